#include "state/rules/NumberText.h"

#include "state/rules/DecimalDigits.h"

#include <cmath>
#include <string>

namespace lf {

QString amountText(std::optional<double> amount)
{
    if (!amount)
        return {};
    const double value = *amount;
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return QStringLiteral("0");

    // The number-to-text rule of the scripting languages: plain decimals for
    // 1e-7 < |x| < 1e21, exponent notation outside.
    const auto [digits, n] = detail::shortestDecimal(std::fabs(value));
    const int k = int(digits.size());
    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n)) + '.' + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        const int exponent = n - 1;
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out);
}

} // namespace lf
