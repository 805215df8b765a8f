/*
 * recipeListItemOf reduces a recipe map to the fields the browsing rules read. RecipeFilter holds
 * the inputs as QML properties and rebuilds its SearchIndex only when the recipe list changes.
 * Results are worked out in two stages: refilter filters and sorts the list and then calls repage,
 * and repage works out the page count, the clamped shown page, the page content and the page
 * window. Search, category and sort changes reset the requested page to 1 before refiltering,
 * while page changes only repage. resultChanged fires once at the end of each repage.
 */
#include "state/rules/RecipeFilter.h"

#include <algorithm>

namespace lf {

RecipeListItem recipeListItemOf(const QVariantMap &row)
{
    // A missing key and an explicit null are both treated as absent, so description and categoryId
    // keep their defaults.
    const auto present = [](const QVariant &v) { return v.isValid() && !v.isNull(); };
    RecipeListItem item;
    item.id = row.value(QStringLiteral("id")).toString();
    item.title = row.value(QStringLiteral("title")).toString();
    const QVariant description = row.value(QStringLiteral("description"));
    if (present(description))
        item.description = description.toString();
    const QVariant category = row.value(QStringLiteral("category"));
    if (present(category)) {
        const QVariant id = category.toMap().value(QStringLiteral("id"));
        if (present(id))
            item.categoryId = id.toString();
    }
    for (const QVariant &ingredient : row.value(QStringLiteral("ingredients")).toList())
        item.ingredientNames.append(ingredient.toMap().value(QStringLiteral("name")).toString());
    for (const QVariant &tag : row.value(QStringLiteral("tags")).toList())
        item.tags.append(tag.toMap().value(QStringLiteral("tag")).toString());
    item.createdAt = row.value(QStringLiteral("created_at")).toString();
    item.favoritesCount = row.value(QStringLiteral("favorites_count")).toLongLong();
    return item;
}

RecipeFilter::RecipeFilter(QObject *parent)
    : QObject(parent)
{
    // Works out the results for the empty list, so pageCount, shownPage and pageWindow are
    // consistent before any property is set.
    refilter();
}

void RecipeFilter::setRecipes(const QVariantList &recipes)
{
    // Compares the lists element by element, so assigning an equal list does not rebuild the index
    // or emit anything.
    if (recipes == m_recipes)
        return;
    m_recipes = recipes;
    QList<RecipeListItem> items;
    items.reserve(recipes.size());
    for (const QVariant &row : recipes)
        items.append(recipeListItemOf(row.toMap()));
    // Index positions match the positions in m_recipes, and refilter relies on this to map
    // filtered indices back to the original maps.
    m_index = SearchIndex(items);
    emit recipesChanged();
    refilter();
}

void RecipeFilter::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    // The page is reset before refiltering, so the single repage inside refilter already shows
    // page 1.
    m_requestedPage = 1;
    emit requestedPageChanged();
    refilter();
}

void RecipeFilter::setCategoryId(const QVariant &categoryId)
{
    if (categoryId == m_categoryId)
        return;
    m_categoryId = categoryId;
    emit categoryIdChanged();
    m_requestedPage = 1;
    emit requestedPageChanged();
    refilter();
}

void RecipeFilter::setSortKey(const QString &sortKey)
{
    if (sortKey == m_sortKey)
        return;
    m_sortKey = sortKey;
    emit sortKeyChanged();
    m_requestedPage = 1;
    emit requestedPageChanged();
    refilter();
}

void RecipeFilter::setRequestedPage(int page)
{
    // Only the lower limit is applied here. A page past the end is stored as requested and clamped
    // by shownPage in repage.
    page = std::max(1, page);
    if (page == m_requestedPage)
        return;
    m_requestedPage = page;
    emit requestedPageChanged();
    repage();
}

void RecipeFilter::previousPage()
{
    // Steps from the shown page, not the requested one, so moving back from a requested page past
    // the end starts at the last real page.
    setRequestedPage(lf::previousPage(m_shownPage));
}

void RecipeFilter::nextPage()
{
    setRequestedPage(lf::nextPage(m_shownPage, m_pageCount));
}

void RecipeFilter::goToPage(int page)
{
    setRequestedPage(page);
}

void RecipeFilter::refilter()
{
    std::optional<QString> category;
    // An empty string counts as "all categories", the same as null.
    if (m_categoryId.isValid() && !m_categoryId.isNull() && !m_categoryId.toString().isEmpty())
        category = m_categoryId.toString();
    m_filtered.clear();
    for (const qsizetype i : filterRecipes(m_index, m_search, category, sortKeyFromText(m_sortKey)))
        m_filtered.append(m_recipes[i]);
    repage();
}

void RecipeFilter::repage()
{
    m_pageCount = lf::pageCount(m_filtered.size());
    m_shownPage = lf::shownPage(m_requestedPage, m_pageCount);
    m_pageContent = lf::pageContent(m_filtered, m_shownPage);
    m_pageWindow.clear();
    for (const int item : lf::pageNumberWindow(m_pageCount, m_shownPage))
        m_pageWindow.append(item);
    emit resultChanged();
}

} // namespace lf
