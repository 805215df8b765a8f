#pragma once

namespace lf::detail {

// A finite, non-negative double as its shortest round-trip decimal digits
// (no leading or trailing zeros, "0" for zero) and the decimal exponent:
// value = 0.d1d2d3... × 10^pointPosition.
struct ShortestDecimal
{
    char digits[32] = {};
    int length = 0;
    int pointPosition = 0;

    // The digit at `i` (from 0), '0' outside the significant digits.
    char at(int i) const { return i >= 0 && i < length ? digits[i] : '0'; }
};
ShortestDecimal shortestDecimal(double value);

} // namespace lf::detail
