/*
 * Scales a stored ingredient amount from its recipe's servings to a chosen count, switches between
 * g/kg and ml/l when the scaled number crosses the conversion factor, and writes the result as
 * German-formatted text. scaleIngredients runs each row through scaleAmount and then formatAmount.
 * formatAmount rounds to hundredths with roundHalfUp and passes the magnitude to germanDigits,
 * which rounds again on the decimal digits, strips zeros and groups thousands.
 */
#include "state/rules/Scaling.h"

#include "state/rules/DecimalDigits.h"

#include <cmath>
#include <algorithm>

namespace lf {

namespace {

// One unit change: a value in `from` is divided (up) or multiplied (down) by `factor` to be
// expressed in `to`.
struct Conversion
{
    const char16_t *from;
    const char16_t *to;
    double factor;
};

constexpr Conversion upConversions[] = {{u"g", u"kg", 1000}, {u"ml", u"l", 1000}};
constexpr Conversion downConversions[] = {{u"kg", u"g", 1000}, {u"l", u"ml", 1000}};

// Nearest whole number, halves towards positive infinity.
double roundHalfUp(double value)
{
    const double floor = std::floor(value);
    // Worked: 2.5 gives 3; -2.5 has floor -3 and a distance of 0.5, so it gives -2.
    return value - floor >= 0.5 ? floor + 1 : floor;
}

// German digits of a non-negative finite value, at most two fraction
// digits (halves away from zero on the decimal digits), no trailing zeros,
// a point between groups of three integer digits.
QString germanDigits(double value)
{
    const detail::ShortestDecimal decimal = detail::shortestDecimal(value);
    const int point = decimal.pointPosition;
    // The digits up to the second fraction digit, as a whole number of
    // hundredths; the third fraction digit decides the rounding.
    QString hundredths;
    for (int i = std::min(point, 0); i < point + 2; ++i)
        hundredths += QLatin1Char(decimal.at(i));
    // Carry: hundredths "1299" with a third fraction digit of 7 become "1300", which later prints
    // as "13"; "99" carries into a new leading "1".
    if (decimal.at(point + 2) >= '5') {
        qsizetype i = hundredths.size() - 1;
        while (i >= 0 && hundredths[i] == u'9')
            hundredths[i--] = u'0';
        if (i < 0)
            hundredths.prepend(u'1');
        else
            hundredths[i] = QChar(hundredths[i].unicode() + 1);
    }
    QString integer = hundredths.first(hundredths.size() - 2);
    QString fraction = hundredths.last(2);
    while (integer.size() > 1 && integer.front() == u'0')
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A point goes before each digit whose count of remaining digits is a multiple of three,
        // so "1234567" becomes "1.234.567".
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += integer[i];
    }
    if (!fraction.isEmpty())
        grouped += u',' + fraction;
    return grouped;
}

} // namespace

ScaledAmount scaleAmount(std::optional<double> amount, const std::optional<QString> &unit,
                         int storedServings, int chosenServings)
{
    if (!amount)
        return {std::nullopt, unit};
    // Zero stored servings would divide by zero, so the amount is returned unscaled.
    if (storedServings == 0)
        return {amount, unit};
    const double factor = double(chosenServings) / double(storedServings);
    double value = *amount * factor;
    std::optional<QString> outUnit = unit;
    if (outUnit) {
        // Example: 250 g stored for 4 servings, chosen 16, gives factor 4 and 1000 g, which
        // reaches the factor and becomes 1 kg. A value that went up is then at least 1, so the
        // down pass cannot undo it.
        for (const Conversion &row : upConversions) {
            if (*outUnit == QStringView(row.from) && row.factor <= value) {
                value /= row.factor;
                outUnit = QString::fromUtf16(row.to);
                break;
            }
        }
        // Example: 0.4 kg for 2 servings, chosen 2, stays 0.4 and, being below 1, becomes 400 g.
        for (const Conversion &row : downConversions) {
            if (*outUnit == QStringView(row.from) && value < 1) {
                value *= row.factor;
                outUnit = QString::fromUtf16(row.to);
                break;
            }
        }
    }
    return {value, outUnit};
}

std::optional<QString> formatAmount(std::optional<double> amount)
{
    if (!amount)
        return std::nullopt;
    const double rounded = roundHalfUp(*amount * 100) / 100;
    if (std::isnan(rounded))
        return QStringLiteral("NaN");
    if (std::isinf(rounded))
        return rounded < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const QString text = germanDigits(std::fabs(rounded));
    // A value that rounds to zero is written "0", never "-0".
    if (rounded < 0 && text != u"0")
        return u'-' + text;
    return text;
}

QList<ScaledIngredient> scaleIngredients(const QList<IngredientAmount> &ingredients,
                                         int servings, int chosenServings)
{
    QList<ScaledIngredient> out;
    out.reserve(ingredients.size());
    for (const IngredientAmount &row : ingredients) {
        const ScaledAmount scaled = scaleAmount(row.amount, row.unit, servings, chosenServings);
        out.append({formatAmount(scaled.amount), scaled.unit, row.name});
    }
    return out;
}

} // namespace lf
