/*
 * Splits a double into its shortest round-trip significant digits and a decimal point position. It
 * prints the value with std::to_chars in scientific form and parses the exponent back.
 */
#include "state/rules/DecimalDigits.h"

#include <charconv>

namespace lf::detail {

ShortestDecimal shortestDecimal(double value)
{
    ShortestDecimal out;
    if (value == 0) {
        out.digits[0] = '0';
        out.length = 1;
        out.pointPosition = 1;
        return out;
    }
    // Shortest round-trip form "d[.ddd]e±xx".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const char *p = text;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.' && out.length < int(sizeof out.digits))
            out.digits[out.length++] = *p;
    }
    // Example: 1250.0 prints as "1.25e+03", giving digits "125" and exponent 3, so pointPosition
    // is 4, that is 0.125 × 10^4.
    while (out.length > 1 && out.digits[out.length - 1] == '0')
        --out.length;
    int exponent = 0;
    if (p < result.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
    out.pointPosition = exponent + 1;
    return out;
}

} // namespace lf::detail
