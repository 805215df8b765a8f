#include "state/rules/Browsing.h"

#include "state/rules/TextCase.h"

#include <algorithm>

namespace lf {

namespace {

constexpr QChar separator(u'\0');

void appendText(QString &buffer, const QString &text)
{
    buffer += fullLower(text);
    buffer += separator;
}

} // namespace

SortKey sortKeyFromText(const QString &text)
{
    return text == QLatin1String("most_popular") ? SortKey::MostPopular : SortKey::Newest;
}

SearchIndex::SearchIndex(const QList<RecipeListItem> &recipes)
{
    m_entries.reserve(size_t(recipes.size()));
    for (const RecipeListItem &recipe : recipes) {
        Entry entry;
        entry.begin = m_text.size();
        appendText(m_text, recipe.title);
        if (recipe.description)
            appendText(m_text, *recipe.description);
        for (const QString &name : recipe.ingredientNames)
            appendText(m_text, name);
        for (const QString &tag : recipe.tags)
            appendText(m_text, tag);
        entry.end = m_text.size();
        entry.categoryId = recipe.categoryId;
        entry.favoritesCount = recipe.favoritesCount;
        m_entries.push_back(std::move(entry));
    }
}

bool SearchIndex::matches(qsizetype index, QStringView needle) const
{
    const Entry &entry = m_entries[size_t(index)];
    const QStringView texts = QStringView(m_text).sliced(entry.begin, entry.end - entry.begin);
    if (!needle.contains(separator))
        return texts.contains(needle);
    // A needle holding the separator itself: compare text by text.
    qsizetype start = 0;
    while (start < texts.size()) {
        const qsizetype end = texts.indexOf(separator, start);
        if (texts.sliced(start, end - start).contains(needle))
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<qsizetype> filterRecipes(const SearchIndex &index, const QString &search,
                                     const std::optional<QString> &categoryId, SortKey sort)
{
    const auto &entries = index.m_entries;
    std::vector<qsizetype> kept;
    kept.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!categoryId || (entries[i].categoryId && *entries[i].categoryId == *categoryId))
            kept.push_back(qsizetype(i));
    }

    if (!trimWhiteSpace(search).isEmpty()) {
        const QString needle = trimWhiteSpace(fullLower(search));
        const QStringView text(index.m_text);
        std::vector<qsizetype> found;
        found.reserve(kept.size());
        if (!needle.contains(separator) && kept.size() == entries.size() && !entries.empty()) {
            // One scan over all texts: after a hit, go on with the next recipe.
            size_t recipe = 0;
            qsizetype from = 0;
            while (recipe < entries.size()) {
                const qsizetype hit = text.indexOf(needle, from);
                if (hit < 0)
                    break;
                while (entries[recipe].end <= hit)
                    ++recipe;
                found.push_back(qsizetype(recipe));
                from = entries[recipe].end;
                ++recipe;
            }
        } else {
            for (const qsizetype i : kept) {
                if (index.matches(i, needle))
                    found.push_back(i);
            }
        }
        kept = std::move(found);
    }

    if (sort == SortKey::MostPopular) {
        std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) {
            return entries[size_t(a)].favoritesCount > entries[size_t(b)].favoritesCount;
        });
    }
    return kept;
}

QList<RecipeListItem> filterRecipes(const QList<RecipeListItem> &recipes, const QString &search,
                                    const std::optional<QString> &categoryId, SortKey sort)
{
    const SearchIndex index(recipes);
    QList<RecipeListItem> out;
    for (const qsizetype i : filterRecipes(index, search, categoryId, sort))
        out.append(recipes[i]);
    return out;
}

int pageCount(qsizetype filteredCount)
{
    const qsizetype pages = (filteredCount + recipesPerPage - 1) / recipesPerPage;
    return int(std::max<qsizetype>(1, pages));
}

int shownPage(int requestedPage, int pageCount)
{
    return std::min(requestedPage, pageCount);
}

std::pair<qsizetype, qsizetype> pageRange(qsizetype filteredCount, int shownPage)
{
    const qsizetype first = std::clamp<qsizetype>(qsizetype(shownPage - 1) * recipesPerPage, 0, filteredCount);
    const qsizetype last = std::clamp<qsizetype>(qsizetype(shownPage) * recipesPerPage, first, filteredCount);
    return {first, last};
}

std::vector<int> pageNumberWindow(int pageCount, int shownPage)
{
    std::vector<int> window;
    int previous = 0;
    for (int page = 1; page <= pageCount; ++page) {
        const bool keep = pageCount <= 7 || page == 1 || page == pageCount
            || std::abs(page - shownPage) <= 1;
        if (!keep)
            continue;
        if (previous != 0 && page - previous > 1)
            window.push_back(pageGap);
        window.push_back(page);
        previous = page;
    }
    return window;
}

int previousPage(int shownPage)
{
    return std::max(1, shownPage - 1);
}

int nextPage(int shownPage, int pageCount)
{
    return std::min(pageCount, shownPage + 1);
}

} // namespace lf
