#pragma once

#include <string>

namespace lf::detail {

// A finite, non-negative double as its shortest round-trip decimal digits
// (no leading or trailing zeros, "0" for zero) and the decimal exponent:
// value = 0.d1d2d3... × 10^pointPosition.
struct ShortestDecimal
{
    std::string digits;
    int pointPosition = 0;
};
ShortestDecimal shortestDecimal(double value);

} // namespace lf::detail
