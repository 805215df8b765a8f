#include "state/rules/DecimalDigits.h"

#include <charconv>
#include <cstdlib>

namespace lf::detail {

ShortestDecimal shortestDecimal(double value)
{
    ShortestDecimal out;
    if (value == 0) {
        out.digits = "0";
        out.pointPosition = 1;
        return out;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    // d[.ddd]e±xx
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            out.digits += text[i];
    }
    while (out.digits.size() > 1 && out.digits.back() == '0')
        out.digits.pop_back();
    out.pointPosition = std::atoi(text.c_str() + e + 1) + 1;
    return out;
}

} // namespace lf::detail
