#pragma once

#include <QHash>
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

    // A changed favourite count needs no new index (the texts are the same).
    void setFavoritesCount(qsizetype index, qint64 count);

    // True when recipe `index` holds the lower-cased, trimmed `needle` in
    // one of its searched texts.
    bool matches(qsizetype index, QStringView needle) const;
    // The same, scanning for needle[anchor] first (pick a rare code unit).
    bool matchesAt(qsizetype index, QStringView needle, qsizetype anchor) const;
    // The position of the needle's code unit that occurs least often.
    qsizetype rarestUnit(QStringView needle) const;

    // The positions of the recipes whose texts hold `needle` (lower-cased,
    // trimmed), in list order.
    std::vector<qsizetype> search(QStringView needle) const;

    // Calls `visit(position)` for each recipe, in list order, that may hold
    // `needle`: a superset of the matches, with a bit per recipe. Returns
    // false when the candidates are the exact matches, true when each one
    // must still be checked with matches().
    bool candidates(QStringView needle, std::vector<quint64> &bits) const;

private:
    friend std::vector<qsizetype> filterRecipes(const SearchIndex &, const QString &,
                                                const std::optional<QString> &, SortKey);
    struct Entry
    {
        qsizetype begin = 0; // texts of the recipe in m_text: [begin, end)
        qsizetype end = 0;
        qsizetype firstText = 0; // its texts in m_textEnds: [firstText, lastText)
        qsizetype lastText = 0;
        std::optional<QString> categoryId;
        qint64 favoritesCount = 0;
    };
    // The recipes holding `gram` (one or two code units), as a bit set;
    // nullptr when no recipe holds it.
    const quint64 *gramSet(char16_t first, std::optional<char16_t> second) const;
    void addGram(char16_t first, std::optional<char16_t> second, qsizetype recipe);

    // All lower-cased texts, each followed by a U+0000 separator, and where
    // each text ends (a text may hold U+0000 itself).
    QString m_text;
    std::vector<qsizetype> m_textEnds;
    std::vector<Entry> m_entries;
    // For each code unit and each pair of adjacent code units inside one
    // text, the set of recipes holding it: one bit per recipe, m_words
    // words per set, stored one after another in m_bits. A needle can only
    // occur in a recipe that holds all of its pairs, so only those few
    // recipes are compared.
    qsizetype m_words = 0;
    std::vector<quint64> m_bits;
    // All positions ordered by favourite count, highest first, equal counts
    // in list order: "most_popular" walks it instead of sorting.
    std::vector<qsizetype> m_popularOrder;
    void orderByPopularity();
    std::vector<qint32> m_unitSlots;       // by code unit
    std::vector<quint32> m_unitCounts;     // occurrences of each code unit
    std::vector<qint32> m_latinPairSlots;  // by (first << 8 | second), both below U+0100
    QHash<quint32, qint32> m_otherPairSlots; // by (first << 16 | second)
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
