#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lf {

// What the browsing rules read of a recipe of the list (a RecipeSummary).
struct RecipeListItem
{
    QString id;
    QString title;
    std::optional<QString> description; // none when the row's description is null
    std::optional<QString> categoryId;  // none when the recipe has no category
    QStringList ingredientNames;
    QStringList tags;
    QString createdAt;
    qint64 favoritesCount = 0;
};

enum class SortKey { Newest, MostPopular };

// "newest" (and anything unknown) → Newest, "most_popular" → MostPopular.
SortKey sortKeyFromText(const QString &text);

inline constexpr int recipesPerPage = 12;
// A gap marker in the result of pageNumberWindow.
inline constexpr int pageGap = 0;

// The searchable texts of a list, lower-cased once when the list is
// published, so that each keystroke only compares.
class SearchIndex
{
public:
    SearchIndex() = default;
    explicit SearchIndex(const QList<RecipeListItem> &recipes);

    qsizetype size() const { return qsizetype(m_entries.size()); }

    // True when recipe `index` holds the lower-cased, trimmed `needle` in
    // one of its searched texts.
    bool matches(qsizetype index, QStringView needle) const;

private:
    friend std::vector<qsizetype> filterRecipes(const SearchIndex &, const QString &,
                                                const std::optional<QString> &, SortKey);
    struct Entry
    {
        qsizetype begin = 0; // texts of the recipe in m_text: [begin, end)
        qsizetype end = 0;
        std::optional<QString> categoryId;
        qint64 favoritesCount = 0;
    };
    // All lower-cased texts, each followed by a U+0000 separator.
    QString m_text;
    std::vector<Entry> m_entries;
};

// The positions (into the indexed list) of the recipes to show, in the
// order to show them: category filter, text search, then the order.
std::vector<qsizetype> filterRecipes(const SearchIndex &index, const QString &search,
                                     const std::optional<QString> &categoryId, SortKey sort);

// The same rule over a plain list; builds the index on the way.
QList<RecipeListItem> filterRecipes(const QList<RecipeListItem> &recipes, const QString &search,
                                    const std::optional<QString> &categoryId, SortKey sort);

int pageCount(qsizetype filteredCount);
int shownPage(int requestedPage, int pageCount);
// [first, last) positions of the shown page within the filtered list.
std::pair<qsizetype, qsizetype> pageRange(qsizetype filteredCount, int shownPage);
template<typename T>
QList<T> pageContent(const QList<T> &filtered, int shown)
{
    const auto [first, last] = pageRange(filtered.size(), shown);
    return filtered.mid(first, last - first);
}
// Page numbers between the previous and next buttons; pageGap marks a gap.
std::vector<int> pageNumberWindow(int pageCount, int shownPage);
int previousPage(int shownPage);
int nextPage(int shownPage, int pageCount);

} // namespace lf
