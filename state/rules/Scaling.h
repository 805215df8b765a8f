#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lf {

struct ScaledAmount
{
    std::optional<double> amount;
    std::optional<QString> unit;
};

// A stored ingredient row as the scaling reads it.
struct IngredientAmount
{
    std::optional<double> amount;
    std::optional<QString> unit;
    QString name;
};

// One displayed ingredient line.
struct ScaledIngredient
{
    std::optional<QString> amount;
    std::optional<QString> unit;
    QString name;
};

ScaledAmount scaleAmount(std::optional<double> amount, const std::optional<QString> &unit,
                         int storedServings, int chosenServings);

// Rounded to two decimals (halves up) and written in German number format;
// none for none.
std::optional<QString> formatAmount(std::optional<double> amount);

QList<ScaledIngredient> scaleIngredients(const QList<IngredientAmount> &ingredients,
                                         int servings, int chosenServings);

} // namespace lf
