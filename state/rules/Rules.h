#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace lf {

// The pure rules as a QML singleton: Rules.initialsOf(name) and so on.
// Values that may be absent come back as null.
class Rules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // { emerald: "#1D738A", petrol: ..., violet: ..., purple: ..., darkBlue: ... }
    Q_PROPERTY(QVariantMap palette READ palette CONSTANT)
    // The five palette colours in index order 0..4.
    Q_PROPERTY(QStringList avatarColors READ avatarColors CONSTANT)
    Q_PROPERTY(int recipesPerPage READ recipesPerPage CONSTANT)
    // The value pageNumberWindow uses for a gap marker (0).
    Q_PROPERTY(int pageGap READ pageGap CONSTANT)
    Q_PROPERTY(int comboboxShownMax READ comboboxShownMax CONSTANT)

public:
    using QObject::QObject;

    QVariantMap palette() const;
    QStringList avatarColors() const;
    int recipesPerPage() const;
    int pageGap() const;
    int comboboxShownMax() const;

    // Display helpers.
    Q_INVOKABLE QString initialsOf(const QString &name) const;
    Q_INVOKABLE QString avatarColorOf(const QString &name) const;
    // Age phrase of an ISO 8601 timestamp at the current time.
    Q_INVOKABLE QString relativeTime(const QString &timestamp) const;

    // Scaling and formatting. amount: number or null; unit: text or null.
    // scaleAmount → { amount: number|null, unit: text|null }.
    Q_INVOKABLE QVariantMap scaleAmount(const QVariant &amount, const QVariant &unit,
                                        int storedServings, int chosenServings) const;
    // Text, or null for null.
    Q_INVOKABLE QVariant formatAmount(const QVariant &amount) const;
    // ingredients: [{ amount, unit, name }] → [{ amount: text|null, unit: text|null, name }].
    Q_INVOKABLE QVariantList scaleIngredients(const QVariantList &ingredients, int servings,
                                              int chosenServings) const;

    // Auth.
    Q_INVOKABLE QString authErrorText(const QString &message, const QString &fallbackKey) const;
    Q_INVOKABLE bool meetsPasswordRule(const QString &password) const;

    // Input widgets.
    // Number stepper commit: the whole number to report, or null to report nothing.
    Q_INVOKABLE QVariant stepperCommitValue(const QString &entryText, int min) const;
    // Tag input add: the new list to report, or null to report nothing.
    Q_INVOKABLE QVariant tagInputAdd(const QStringList &tags, const QString &entryText) const;
    // options: [{ value, label }] → { shown: [the first 50 matching options], moreCount: int }.
    Q_INVOKABLE QVariantMap comboboxFilter(const QVariantList &options, const QString &search) const;

    // E-mail fields.
    Q_INVOKABLE bool isValidEmail(const QString &text) const;
    Q_INVOKABLE QString sanitizeEmail(const QString &text) const;

    // Editor: the amount field's text for a stored amount (number or null → "").
    Q_INVOKABLE QString amountText(const QVariant &amount) const;

    // Browsing. recipes: RecipeSummary maps (title, description, ingredients
    // [{name}], tags [{tag}], category {id} or null, favorites_count).
    // categoryId: text or null/empty for all; sortKey "newest" | "most_popular".
    Q_INVOKABLE QVariantList filterRecipes(const QVariantList &recipes, const QString &search,
                                           const QVariant &categoryId, const QString &sortKey) const;
    Q_INVOKABLE int pageCount(int filteredCount) const;
    Q_INVOKABLE int shownPage(int requestedPage, int pageCount) const;
    Q_INVOKABLE QVariantList pageContent(const QVariantList &filtered, int shownPage) const;
    // Page numbers, with pageGap (0) for each gap marker.
    Q_INVOKABLE QVariantList pageNumberWindow(int pageCount, int shownPage) const;
    Q_INVOKABLE int previousPage(int shownPage) const;
    Q_INVOKABLE int nextPage(int shownPage, int pageCount) const;
};

} // namespace lf
