#pragma once

#include "state/rules/Browsing.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantList>

namespace lf {

// The browsing rules over one list, for a screen: holds the list's search
// index (built once per published list) and works out the filtered list,
// the pages and the page window whenever an input changes.
//
//   RecipeFilter { recipes: RecipeStore.recipes; search: field.text; sortKey: "newest" }
//
// Changing the search text, the category or the sort key sets the requested
// page back to 1; a new list does not (the shown page is then clamped).
class RecipeFilter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // RecipeSummary maps: title, description, ingredients [{name}], tags
    // [{tag}], category {id} or null, favorites_count.
    Q_PROPERTY(QVariantList recipes READ recipes WRITE setRecipes NOTIFY recipesChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // A category id, or null / "" for all categories.
    Q_PROPERTY(QVariant categoryId READ categoryId WRITE setCategoryId NOTIFY categoryIdChanged)
    // "newest" or "most_popular".
    Q_PROPERTY(QString sortKey READ sortKey WRITE setSortKey NOTIFY sortKeyChanged)
    Q_PROPERTY(int requestedPage READ requestedPage WRITE setRequestedPage NOTIFY requestedPageChanged)

    Q_PROPERTY(QVariantList filtered READ filtered NOTIFY resultChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY resultChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY resultChanged)
    Q_PROPERTY(int shownPage READ shownPage NOTIFY resultChanged)
    Q_PROPERTY(QVariantList pageContent READ pageContent NOTIFY resultChanged)
    // Page numbers, 0 (Rules.pageGap) for each gap marker.
    Q_PROPERTY(QVariantList pageWindow READ pageWindow NOTIFY resultChanged)

public:
    explicit RecipeFilter(QObject *parent = nullptr);

    QVariantList recipes() const { return m_recipes; }
    void setRecipes(const QVariantList &recipes);
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QVariant categoryId() const { return m_categoryId; }
    void setCategoryId(const QVariant &categoryId);
    QString sortKey() const { return m_sortKey; }
    void setSortKey(const QString &sortKey);
    int requestedPage() const { return m_requestedPage; }
    void setRequestedPage(int page);

    QVariantList filtered() const { return m_filtered; }
    int filteredCount() const { return int(m_filtered.size()); }
    int pageCount() const { return m_pageCount; }
    int shownPage() const { return m_shownPage; }
    QVariantList pageContent() const { return m_pageContent; }
    QVariantList pageWindow() const { return m_pageWindow; }

    // Page moves (they set requestedPage).
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void resetPage() { setRequestedPage(1); }

signals:
    void recipesChanged();
    void searchChanged();
    void categoryIdChanged();
    void sortKeyChanged();
    void requestedPageChanged();
    void resultChanged();

private:
    void refilter();
    void repage();

    QVariantList m_recipes;
    SearchIndex m_index;
    QString m_search;
    QVariant m_categoryId;
    QString m_sortKey = QStringLiteral("newest");
    int m_requestedPage = 1;

    QVariantList m_filtered;
    int m_pageCount = 1;
    int m_shownPage = 1;
    QVariantList m_pageContent;
    QVariantList m_pageWindow;
};

// What the browsing rules read of a RecipeSummary map.
RecipeListItem recipeListItemOf(const QVariantMap &row);

} // namespace lf
