/*
 * Formats an optional double the way script engines turn numbers into text: the shortest digits
 * that read back to the same value, placed according to the decimal point position. Absent gives
 * an empty text, and NaN and the infinities get fixed words.
 */
#include "state/rules/NumberText.h"

#include "state/rules/DecimalDigits.h"

#include <cmath>
#include <cstdlib>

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
    const detail::ShortestDecimal decimal = detail::shortestDecimal(std::fabs(value));
    const QString digits = QString::fromLatin1(decimal.digits, decimal.length);
    const int k = decimal.length;
    const int n = decimal.pointPosition;
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // In these branches the value is digits × 10^(n−k). 250 has digits "25" with n = 3, giving
    // "250". 1.5 has "15" with n = 1, giving "1.5". 0.001 has "1" with n = -2, giving "0.001".
    // 1e21 has n = 22, giving "1e+21".
    if (k <= n && n <= 21) {
        out += digits + QString(n - k, u'0');
    } else if (0 < n && n <= 21) {
        out += digits.first(n) + u'.' + digits.sliced(n);
    } else if (-6 < n && n <= 0) {
        out += QStringLiteral("0.") + QString(-n, u'0') + digits;
    } else {
        out += digits.first(1);
        if (k > 1)
            out += u'.' + digits.sliced(1);
        const int exponent = n - 1;
        out += exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+");
        out += QString::number(std::abs(exponent));
    }
    return out;
}

} // namespace lf
