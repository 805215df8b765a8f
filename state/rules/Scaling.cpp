#include "state/rules/Scaling.h"

#include "state/rules/DecimalDigits.h"

#include <cmath>
#include <string>

namespace lf {

namespace {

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
    return value - floor >= 0.5 ? floor + 1 : floor;
}

// German digits of a non-negative finite value, at most two fraction
// digits (halves away from zero on the decimal digits), no trailing zeros,
// a point between groups of three integer digits.
std::string germanDigits(double value)
{
    auto [digits, point] = detail::shortestDecimal(value);
    // Integer digits and (up to) two fraction digits.
    std::string integer;
    std::string fraction;
    for (int i = 0; i < point; ++i)
        integer += i < int(digits.size()) ? digits[size_t(i)] : '0';
    for (int i = point; i < point + 3; ++i)
        fraction += (i >= 0 && i < int(digits.size())) ? digits[size_t(i)] : '0';
    if (integer.empty())
        integer = "0";
    // Round at the second fraction digit: look at the third and beyond.
    const bool roundUp = fraction[2] >= '5';
    fraction.resize(2);
    if (roundUp) {
        std::string all = integer + fraction;
        int i = int(all.size()) - 1;
        while (i >= 0 && all[size_t(i)] == '9')
            all[size_t(i--)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[size_t(i)];
        integer = all.substr(0, all.size() - 2);
        fraction = all.substr(all.size() - 2);
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += '.';
        grouped += integer[i];
    }
    if (!fraction.empty())
        grouped += ',' + fraction;
    return grouped;
}

} // namespace

ScaledAmount scaleAmount(std::optional<double> amount, const std::optional<QString> &unit,
                         int storedServings, int chosenServings)
{
    if (!amount)
        return {std::nullopt, unit};
    if (storedServings == 0)
        return {amount, unit};
    const double factor = double(chosenServings) / double(storedServings);
    double value = *amount * factor;
    std::optional<QString> outUnit = unit;
    if (outUnit) {
        for (const Conversion &row : upConversions) {
            if (*outUnit == QStringView(row.from) && row.factor <= value) {
                value /= row.factor;
                outUnit = QString::fromUtf16(row.to);
                break;
            }
        }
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
    std::string text = germanDigits(std::fabs(rounded));
    // A value that rounds to zero is written "0", never "-0".
    if (rounded < 0 && text != "0")
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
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
