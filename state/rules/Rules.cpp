/*
 * Exposes the rule functions to QML as one stateless singleton. Each invokable converts its
 * QVariant arguments, with null and undefined becoming absent, calls the matching lf function, and
 * converts the result back, with null for absent values. Browsing results are mapped back to the
 * caller's original maps by index, so QML gets its own objects back. Unlike RecipeFilter,
 * filterRecipes builds a new search index on every call.
 */
#include "state/rules/Rules.h"

#include "state/rules/AuthRules.h"
#include "state/rules/Browsing.h"
#include "state/rules/Display.h"
#include "state/rules/EmailRules.h"
#include "state/rules/NumberText.h"
#include "state/rules/RecipeFilter.h"
#include "state/rules/Scaling.h"
#include "state/rules/WidgetRules.h"

#include <cmath>

namespace lf {

namespace {

// A QML number or null/undefined as an optional double.
std::optional<double> optionalNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that does not convert, such as non-numeric text, counts as absent rather than as 0.
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QVariant nullVariant()
{
    // A QVariant holding nullptr, which is the null value the header promises for absent results.
    return QVariant::fromValue(nullptr);
}

QVariant toVariant(const std::optional<double> &value)
{
    return value ? QVariant(*value) : nullVariant();
}

QVariant toVariant(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : nullVariant();
}

} // namespace

QVariantMap Rules::palette() const
{
    QVariantMap map;
    // Keys are the colour names and values are the hex texts, so QML reads Rules.palette.emerald.
    for (const NamedColor &c : lf::palette())
        map.insert(QString::fromLatin1(c.name), QString::fromLatin1(c.color));
    return map;
}

QStringList Rules::avatarColors() const
{
    return lf::avatarColors();
}

int Rules::recipesPerPage() const
{
    return lf::recipesPerPage;
}

int Rules::pageGap() const
{
    return lf::pageGap;
}

int Rules::comboboxShownMax() const
{
    return lf::comboboxShownMax;
}

QString Rules::initialsOf(const QString &name) const
{
    return lf::initialsOf(name);
}

QString Rules::avatarColorOf(const QString &name) const
{
    return lf::avatarColorOf(name);
}

QString Rules::relativeTime(const QString &timestamp) const
{
    return lf::relativeTime(timestamp);
}

QVariantMap Rules::scaleAmount(const QVariant &amount, const QVariant &unit, int storedServings,
                               int chosenServings) const
{
    // A non-numeric amount or a null unit goes in as absent, and the map always has both keys,
    // with null for absent.
    const ScaledAmount scaled = lf::scaleAmount(optionalNumber(amount), optionalText(unit),
                                                storedServings, chosenServings);
    return {{QStringLiteral("amount"), toVariant(scaled.amount)},
            {QStringLiteral("unit"), toVariant(scaled.unit)}};
}

QVariant Rules::formatAmount(const QVariant &amount) const
{
    return toVariant(lf::formatAmount(optionalNumber(amount)));
}

QVariantList Rules::scaleIngredients(const QVariantList &ingredients, int servings,
                                     int chosenServings) const
{
    QList<IngredientAmount> rows;
    rows.reserve(ingredients.size());
    for (const QVariant &value : ingredients) {
        const QVariantMap row = value.toMap();
        // A row's missing name becomes an empty string, while missing amount and unit become
        // absent.
        rows.append({optionalNumber(row.value(QStringLiteral("amount"))),
                     optionalText(row.value(QStringLiteral("unit"))),
                     row.value(QStringLiteral("name")).toString()});
    }
    QVariantList out;
    for (const ScaledIngredient &line : lf::scaleIngredients(rows, servings, chosenServings)) {
        out.append(QVariantMap{{QStringLiteral("amount"), toVariant(line.amount)},
                               {QStringLiteral("unit"), toVariant(line.unit)},
                               {QStringLiteral("name"), line.name}});
    }
    return out;
}

QString Rules::authErrorText(const QString &message, const QString &fallbackKey) const
{
    return lf::authErrorText(message, fallbackKey);
}

bool Rules::meetsPasswordRule(const QString &password) const
{
    return lf::meetsPasswordRule(password);
}

QVariant Rules::stepperCommitValue(const QString &entryText, int min) const
{
    const std::optional<int> value = lf::stepperCommitValue(entryText, min);
    // Null tells the stepper to report nothing, which is distinct from any whole number, including
    // 0.
    return value ? QVariant(*value) : nullVariant();
}

QVariant Rules::tagInputAdd(const QStringList &tags, const QString &entryText) const
{
    const std::optional<QStringList> list = lf::tagInputAdd(tags, entryText);
    return list ? QVariant(*list) : nullVariant();
}

QVariantMap Rules::comboboxFilter(const QVariantList &options, const QString &search) const
{
    QStringList labels;
    labels.reserve(options.size());
    // Only labels are matched. An option without a label matches as an empty text.
    for (const QVariant &option : options)
        labels.append(option.toMap().value(QStringLiteral("label")).toString());
    const ComboboxFilterResult result = lf::comboboxFilter(labels, search);
    QVariantList shown;
    // Indices point back into options, so each shown entry is the full original map, including its
    // value.
    for (const qsizetype i : result.shown)
        shown.append(options[i]);
    return {{QStringLiteral("shown"), shown}, {QStringLiteral("moreCount"), int(result.moreCount)}};
}

bool Rules::isValidEmail(const QString &text) const
{
    return lf::isValidEmail(text);
}

QString Rules::sanitizeEmail(const QString &text) const
{
    return lf::sanitizeEmail(text);
}

QString Rules::amountText(const QVariant &amount) const
{
    return lf::amountText(optionalNumber(amount));
}

QVariantList Rules::filterRecipes(const QVariantList &recipes, const QString &search,
                                  const QVariant &categoryId, const QString &sortKey) const
{
    QList<RecipeListItem> items;
    items.reserve(recipes.size());
    for (const QVariant &row : recipes)
        items.append(recipeListItemOf(row.toMap()));
    std::optional<QString> category = optionalText(categoryId);
    // An empty category id means all categories, the same as null.
    if (category && category->isEmpty())
        category.reset();
    // The index is built from scratch on each call, so the cost grows with the list each time.
    // RecipeFilter keeps its index between changes.
    const SearchIndex index(items);
    QVariantList out;
    for (const qsizetype i : lf::filterRecipes(index, search, category, sortKeyFromText(sortKey)))
        out.append(recipes[i]);
    return out;
}

int Rules::pageCount(int filteredCount) const
{
    return lf::pageCount(filteredCount);
}

int Rules::shownPage(int requestedPage, int pageCount) const
{
    return lf::shownPage(requestedPage, pageCount);
}

QVariantList Rules::pageContent(const QVariantList &filtered, int shownPage) const
{
    return lf::pageContent(filtered, shownPage);
}

QVariantList Rules::pageNumberWindow(int pageCount, int shownPage) const
{
    QVariantList out;
    // Gap markers come through as pageGap (0), mixed in with the page numbers.
    for (const int item : lf::pageNumberWindow(pageCount, shownPage))
        out.append(item);
    return out;
}

int Rules::previousPage(int shownPage) const
{
    return lf::previousPage(shownPage);
}

int Rules::nextPage(int shownPage, int pageCount) const
{
    return lf::nextPage(shownPage, pageCount);
}

} // namespace lf
