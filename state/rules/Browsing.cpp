/*
 * Filters, orders and pages the recipe list. SearchIndex lower-cases each recipe's title,
 * description, ingredient names and tags once into one separator-joined buffer. For each code
 * unit, and for each adjacent pair inside a text, it records a bit set of the recipes that hold
 * it. A search ANDs the sets of the needle's pairs to get candidates, and confirms longer needles
 * by a scan anchored on the rarest code unit. filterRecipes adds the category filter in the same
 * pass and reads the result out in list order or through the stored popularity order, and the
 * paging helpers then cut it into pages.
 */
#include "state/rules/Browsing.h"

#include "state/rules/TextCase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <iterator>

namespace lf {

namespace {

constexpr QChar separator(u'\0');

// The end is recorded before the separator is appended, so m_textEnds[t] is the position of the
// separator that closes text t, and the next text starts at m_textEnds[t] + 1.
void appendText(QString &buffer, std::vector<qsizetype> &ends, const QString &text)
{
    buffer += fullLower(text);
    ends.push_back(buffer.size());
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
    qsizetype length = 0;
    for (const RecipeListItem &recipe : recipes) {
        length += recipe.title.size() + recipe.description.value_or(QString()).size() + 2;
        for (const QString &name : recipe.ingredientNames)
            length += name.size() + 1;
        for (const QString &tag : recipe.tags)
            length += tag.size() + 1;
    }
    m_text.reserve(length);
    for (const RecipeListItem &recipe : recipes) {
        Entry entry;
        entry.begin = m_text.size();
        entry.firstText = qsizetype(m_textEnds.size());
        appendText(m_text, m_textEnds, recipe.title);
        if (recipe.description)
            appendText(m_text, m_textEnds, *recipe.description);
        for (const QString &name : recipe.ingredientNames)
            appendText(m_text, m_textEnds, name);
        for (const QString &tag : recipe.tags)
            appendText(m_text, m_textEnds, tag);
        entry.end = m_text.size();
        entry.lastText = qsizetype(m_textEnds.size());
        entry.categoryId = recipe.categoryId;
        entry.favoritesCount = recipe.favoritesCount;
        m_entries.push_back(std::move(entry));
    }
    // One bit per recipe, rounded up to whole words: 70 recipes need 2 words.
    m_words = (qsizetype(m_entries.size()) + 63) / 64;
    // A slot holds the index of a set in m_bits, or -1 while no recipe holds that gram; a full
    // 65536-entry table lets any code unit index it directly.
    m_unitSlots.assign(0x10000, -1);
    m_unitCounts.assign(0x10000, 0);
    m_latinPairSlots.assign(0x10000, -1);
    const QStringView text(m_text);
    for (size_t r = 0; r < m_entries.size(); ++r) {
        for (qsizetype i = m_entries[r].begin; i < m_entries[r].end; ++i) {
            const char16_t c = text[i].unicode();
            // Separator units, including a U+0000 inside a text, join no gram, so no pair spans
            // two texts; this is why candidates() compares every recipe for a needle that holds
            // U+0000.
            if (c == separator)
                continue;
            ++m_unitCounts[c];
            addGram(c, std::nullopt, qsizetype(r));
            const char16_t next = text[i + 1].unicode(); // every text ends with a separator
            if (next != separator)
                addGram(c, next, qsizetype(r));
        }
    }
    orderByPopularity();
}

void SearchIndex::setFavoritesCount(qsizetype index, qint64 count)
{
    if (m_entries[size_t(index)].favoritesCount == count)
        return;
    m_entries[size_t(index)].favoritesCount = count;
    orderByPopularity();
}

void SearchIndex::orderByPopularity()
{
    m_popularOrder.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_popularOrder[i] = qsizetype(i);
    std::stable_sort(m_popularOrder.begin(), m_popularOrder.end(), [this](qsizetype a, qsizetype b) {
        return m_entries[size_t(a)].favoritesCount > m_entries[size_t(b)].favoritesCount;
    });
}

void SearchIndex::addGram(char16_t first, std::optional<char16_t> second, qsizetype recipe)
{
    qint32 *slot = nullptr;
    // A pair of code units both below U+0100 fits (first << 8) | second into 16 bits and indexes
    // the table directly; any other pair goes through the hash with a 32-bit key.
    if (!second)
        slot = &m_unitSlots[first];
    else if (first < 0x100 && *second < 0x100)
        slot = &m_latinPairSlots[size_t(first) << 8 | *second];
    else {
        const quint32 key = quint32(first) << 16 | *second;
        auto it = m_otherPairSlots.find(key);
        if (it == m_otherPairSlots.end())
            it = m_otherPairSlots.insert(key, -1); // -1: no set yet
        slot = &*it;
    }
    // A new set's index is the current number of sets. The slot pointer survives the resize
    // because it points into the slot tables or the hash, not into m_bits.
    if (*slot < 0) {
        *slot = qint32(m_bits.size() / size_t(m_words));
        m_bits.resize(m_bits.size() + size_t(m_words), 0);
    }
    // Sets bit recipe % 64 of word recipe / 64 within the slot's set: recipe 70 sets bit 6 of the
    // set's second word.
    m_bits[size_t(*slot) * size_t(m_words) + size_t(recipe / 64)] |= quint64(1) << (recipe % 64);
}

const quint64 *SearchIndex::gramSet(char16_t first, std::optional<char16_t> second) const
{
    qint32 slot = -1;
    if (!second)
        slot = m_unitSlots[first];
    else if (first < 0x100 && *second < 0x100)
        slot = m_latinPairSlots[size_t(first) << 8 | *second];
    else
        slot = m_otherPairSlots.value(quint32(first) << 16 | *second, -1);
    return slot < 0 ? nullptr : m_bits.data() + size_t(slot) * size_t(m_words);
}

bool SearchIndex::candidates(QStringView needle, std::vector<quint64> &bits) const
{
    bits.assign(size_t(m_words), 0);
    // With no entries m_words is 0 and the loop sets nothing. For a needle that holds U+0000 the
    // pair sets cannot help, because such units were never indexed.
    if (m_entries.empty() || needle.isEmpty() || needle.contains(separator)) {
        // Every recipe, each to be compared.
        for (size_t i = 0; i < m_entries.size(); ++i)
            bits[i / 64] |= quint64(1) << (i % 64);
        return true;
    }
    // The recipes that hold every code unit pair of the needle (its only
    // code unit, for a needle of one). Up to two code units this is exact.
    std::fill(bits.begin(), bits.end(), ~quint64(0));
    // Example: "tofu" gives the three pairs to, of and fu, each ANDed into the bits; a one-unit
    // needle uses its single-unit set once.
    const qsizetype grams = needle.size() == 1 ? 1 : needle.size() - 1;
    for (qsizetype i = 0; i < grams; ++i) {
        const std::optional<char16_t> second =
            needle.size() > 1 ? std::optional<char16_t>(needle[i + 1].unicode()) : std::nullopt;
        const quint64 *set = gramSet(needle[i].unicode(), second);
        // A gram that no recipe holds rules out every recipe, so this empty result is exact and
        // needs no comparison.
        if (!set) {
            std::fill(bits.begin(), bits.end(), 0);
            return false;
        }
        for (qsizetype w = 0; w < m_words; ++w)
            bits[size_t(w)] &= set[w];
    }
    // The pairs may lie in different places within a recipe, so a needle of three or more units
    // gives only a superset that must still be compared.
    return needle.size() > 2;
}

std::vector<qsizetype> SearchIndex::search(QStringView needle) const
{
    std::vector<quint64> bits;
    const bool compare = candidates(needle, bits);
    const qsizetype anchor = compare ? rarestUnit(needle) : 0;
    std::vector<qsizetype> found;
    for (qsizetype w = 0; w < m_words; ++w) {
        // set &= set - 1 clears the lowest set bit and countr_zero gives its position, so the loop
        // visits only the set bits, lowest recipe first.
        for (quint64 set = bits[size_t(w)]; set != 0; set &= set - 1) {
            const qsizetype recipe = w * 64 + std::countr_zero(set);
            if (!compare || matchesAt(recipe, needle, anchor))
                found.push_back(recipe);
        }
    }
    return found;
}

qsizetype SearchIndex::rarestUnit(QStringView needle) const
{
    qsizetype best = 0;
    // Ties keep the earlier position. The empty check covers a default-constructed index, whose
    // count table was never sized.
    for (qsizetype i = 1; i < needle.size() && !m_unitCounts.empty(); ++i) {
        if (m_unitCounts[needle[i].unicode()] < m_unitCounts[needle[best].unicode()])
            best = i;
    }
    return best;
}

bool SearchIndex::matchesAt(qsizetype index, QStringView needle, qsizetype anchor) const
{
    if (needle.contains(separator))
        return matches(index, needle);
    const Entry &entry = m_entries[size_t(index)];
    const QStringView texts = QStringView(m_text).sliced(entry.begin, entry.end - entry.begin);
    const qsizetype m = needle.size();
    const QChar unit = needle[anchor];
    // Scanning starts at anchor because the needle's anchor unit cannot sit earlier, and it stops
    // once the needle would run past the texts. Example: "tofu" anchored at 2 ('f') with an 'f' at
    // 10 compares units 8 to 11.
    for (qsizetype pos = texts.indexOf(unit, anchor); pos >= 0 && pos - anchor + m <= texts.size();
         pos = texts.indexOf(unit, pos + 1)) {
        // A match cannot straddle two texts, because the needle holds no separator and every text
        // ends with one.
        if (std::memcmp(texts.data() + (pos - anchor), needle.data(), size_t(m) * sizeof(QChar)) == 0)
            return true;
    }
    return false;
}

bool SearchIndex::matches(qsizetype index, QStringView needle) const
{
    const Entry &entry = m_entries[size_t(index)];
    const QStringView texts = QStringView(m_text).sliced(entry.begin, entry.end - entry.begin);
    if (!needle.contains(separator))
        return texts.contains(needle);
    // A needle holding the separator character itself: compare text by text.
    qsizetype start = entry.begin;
    for (qsizetype t = entry.firstText; t < entry.lastText; ++t) {
        const qsizetype end = m_textEnds[size_t(t)];
        if (QStringView(m_text).sliced(start, end - start).contains(needle))
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<qsizetype> filterRecipes(const SearchIndex &index, const QString &search,
                                     const std::optional<QString> &categoryId, SortKey sort)
{
    const auto &entries = index.m_entries;
    // A search of only white space counts as no search. The needle is lower-cased as the indexed
    // texts were, then trimmed.
    const bool searching = !trimWhiteSpace(search).isEmpty();
    const QString needle = searching ? trimWhiteSpace(fullLower(search)) : QString();
    std::vector<quint64> bits;
    const bool compare = searching ? index.candidates(needle, bits) : false;
    if (!searching)
        bits.assign(size_t(index.m_words), ~quint64(0));

    // One pass in list order (the texts lie in that order in memory): clear
    // the bits of the recipes that fail the category or the comparison.
    const qsizetype anchor = compare ? index.rarestUnit(needle) : 0;
    qsizetype count = 0;
    for (qsizetype w = 0; w < index.m_words; ++w) {
        for (quint64 set = bits[size_t(w)]; set != 0; set &= set - 1) {
            const qsizetype i = w * 64 + std::countr_zero(set);
            // With a category filter, a recipe that has no category is dropped.
            const bool keep = i < qsizetype(entries.size())
                && (!categoryId
                    || (entries[size_t(i)].categoryId && *entries[size_t(i)].categoryId == *categoryId))
                && (!compare || index.matchesAt(i, needle, anchor));
            if (keep)
                ++count;
            else
                bits[size_t(w)] &= ~(quint64(1) << (i % 64));
        }
    }

    std::vector<qsizetype> kept;
    kept.reserve(size_t(count));
    if (sort == SortKey::MostPopular) {
        // The stable order by favourite count, kept from the index.
        for (const qsizetype i : index.m_popularOrder) {
            if (bits[size_t(i / 64)] >> (i % 64) & 1)
                kept.push_back(i);
        }
        return kept;
    }
    for (qsizetype w = 0; w < index.m_words; ++w) {
        for (quint64 set = bits[size_t(w)]; set != 0; set &= set - 1)
            kept.push_back(w * 64 + std::countr_zero(set));
    }
    return kept;
}

QList<RecipeListItem> filterRecipes(const QList<RecipeListItem> &recipes, const QString &search,
                                    const std::optional<QString> &categoryId, SortKey sort)
{
    // Builds a fresh index on every call; a caller that searches one list repeatedly can keep a
    // SearchIndex and use the overload above.
    const SearchIndex index(recipes);
    QList<RecipeListItem> out;
    for (const qsizetype i : filterRecipes(index, search, categoryId, sort))
        out.append(recipes[i]);
    return out;
}

int pageCount(qsizetype filteredCount)
{
    // Ceiling division, with at least one page: 25 recipes give 3 pages, and none gives 1.
    const qsizetype pages = (filteredCount + recipesPerPage - 1) / recipesPerPage;
    return int(std::max<qsizetype>(1, pages));
}

int shownPage(int requestedPage, int pageCount)
{
    return std::min(requestedPage, pageCount);
}

std::pair<qsizetype, qsizetype> pageRange(qsizetype filteredCount, int shownPage)
{
    // Both ends are clamped to the list: page 3 of 25 recipes gives [24, 25), and a page past the
    // end gives an empty range.
    const qsizetype first = std::clamp<qsizetype>(qsizetype(shownPage - 1) * recipesPerPage, 0, filteredCount);
    const qsizetype last = std::clamp<qsizetype>(qsizetype(shownPage) * recipesPerPage, first, filteredCount);
    return {first, last};
}

std::vector<int> pageNumberWindow(int pageCount, int shownPage)
{
    std::vector<int> window;
    int previous = 0;
    for (int page = 1; page <= pageCount; ++page) {
        // Up to seven pages all show; otherwise only the first, the last, and the shown page with
        // its neighbours show. Example: 10 pages with page 5 shown gives 1, gap, 4, 5, 6, gap, 10.
        const bool keep = pageCount <= 7 || page == 1 || page == pageCount
            || std::abs(page - shownPage) <= 1;
        if (!keep)
            continue;
        // previous is 0 until a page is kept, so no gap ever comes before the first entry.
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
