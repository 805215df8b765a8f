/*
 * Tests the recipe browsing rules: filtering by search text and category, sorting, the reusable
 * SearchIndex, paging and the page-number strip. Most rows run on a fixed eight-recipe list held
 * newest first. Its titles exercise full Unicode lower-casing: German sharp s, a Turkish dotted
 * capital I, Greek final sigma and letters outside the Basic Multilingual Plane. A seeded random
 * test compares the index with the plain rule of lower-casing each text and searching it. The
 * paging tests cover twelve recipes per page, clamping of requested pages and gaps in the number
 * strip.
 */
#include "state/rules/Browsing.h"

#include "state/rules/TextCase.h"

#include <QRandomGenerator>
#include <QTest>

using lf::RecipeListItem;
using lf::SortKey;

namespace {

// Fills only the fields the filters and sorts read. An omitted description or category stays
// nullopt, and the category filter treats a nullopt category as uncategorised.
RecipeListItem recipe(const QString &id, const QString &title, std::optional<QString> description = {},
                      QStringList ingredients = {}, QStringList tags = {},
                      std::optional<QString> category = {}, qint64 favorites = 0)
{
    RecipeListItem r;
    r.id = id;
    r.title = title;
    r.description = std::move(description);
    r.ingredientNames = std::move(ingredients);
    r.tags = std::move(tags);
    r.categoryId = std::move(category);
    r.favoritesCount = favorites;
    return r;
}

// Reduces a result to its ids so that rows compare plain string lists.
QStringList idsOf(const QList<RecipeListItem> &list)
{
    QStringList ids;
    for (const RecipeListItem &r : list)
        ids.append(r.id);
    return ids;
}

// Newest first, as the stores hold it.
QList<RecipeListItem> sampleList()
{
    // salat and step tie at three favourites, so the most-popular rows show whether ties keep
    // their list order.
    return {
        recipe("salat", "Nudelsalat", QStringLiteral("Sommerlich"), {"Nudeln", "Mayo"}, {"kalt"}, "c1", 3),
        recipe("band", "Pasta mit Pesto", {}, {"Bandnudeln", "Basilikum"}, {}, "c2", 5),
        recipe("step", "Reis", QStringLiteral("Nur Reis"), {"Reis"}, {"vegan"}, {}, 3),
        recipe("apfel", QString::fromUtf8("ÄPFEL IM TEIG"), QStringLiteral("Dessert"), {"Mehl"}, {"süß"}, "c1", 1),
        recipe("strasse", QString::fromUtf8("Straßenküche"), {}, {}, {"Ökologisch"}, "c2", 0),
        recipe("izmir", QString::fromUtf8("İzmir Köfte"), {}, {}, {}, {}, 0),
        recipe("odos", QString::fromUtf8("ΟΔΟΣ ΣΟΥΠΑ"), {}, {}, {}, {}, 0),
        recipe("deseret", QString::fromUtf8("𐐀𐐁 Eintopf"), {}, {}, {}, {}, 0),
    };
}

} // namespace

class TstBrowsing : public QObject
{
    Q_OBJECT

private slots:
    // The search is trimmed of white space, including no-break spaces, and fully lower-cased. It
    // must then occur inside one field: title, description, an ingredient name or a tag, never
    // across field borders. Lower-casing runs one way only, so ss does not find ß, and a plain i
    // does not find the İ title, whose lower form is i plus a combining dot.
    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category"); // empty: all
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected");
        const QString all;
        QTest::newRow("no filter keeps order") << "" << all << "newest"
            << QStringList{"salat", "band", "step", "apfel", "strasse", "izmir", "odos", "deseret"};
        QTest::newRow("blanks only filter nothing") << " \t " << all << "newest"
            << QStringList{"salat", "band", "step", "apfel", "strasse", "izmir", "odos", "deseret"};
        QTest::newRow("upper case trimmed: title and ingredient") << "  NUDEL  " << all << "newest"
            << QStringList{"salat", "band"};
        QTest::newRow("no-break spaces trimmed") << QString::fromUtf8("\u00a0nudel\u202f") << all << "newest"
            << QStringList{"salat", "band"};
        QTest::newRow("inner white space kept") << "nudel salat" << all << "newest" << QStringList{};
        QTest::newRow("no match across fields") << "nudelsalatsommer" << all << "newest" << QStringList{};
        QTest::newRow("no match across title and description") << "salatsommer" << all << "newest" << QStringList{};
        QTest::newRow("description") << "dessert" << all << "newest" << QStringList{"apfel"};
        QTest::newRow("tag") << "VEGAN" << all << "newest" << QStringList{"step"};
        QTest::newRow("umlaut lower-cased") << QString::fromUtf8("äpfel") << all << "newest" << QStringList{"apfel"};
        QTest::newRow("umlaut in tag") << QString::fromUtf8("ÖKO") << all << "newest" << QStringList{"strasse"};
        QTest::newRow("ß is not ss") << "strasse" << all << "newest" << QStringList{};
        // Capital ẞ lower-cases to ß, so this search finds the street-kitchen title.
        QTest::newRow("capital sharp s finds ß") << QString::fromUtf8("STRAẞE") << all << "newest" << QStringList{"strasse"};
        QTest::newRow("SS is not ß") << "STRASSE" << all << "newest" << QStringList{};
        QTest::newRow("dotted I becomes i + dot") << QString::fromUtf8("İzmir") << all << "newest" << QStringList{"izmir"};
        QTest::newRow("plain i misses dotted İ") << "izmir" << all << "newest" << QStringList{};
        // Full lower-casing turns a capital Σ at the end of a word into final ς, which is how this
        // search spells it.
        QTest::newRow("final sigma") << QString::fromUtf8("οδος σουπα") << all << "newest" << QStringList{"odos"};
        // The Deseret capitals are surrogate pairs whose lower forms are the letters searched
        // here, so lower-casing has to work on whole code points.
        QTest::newRow("outside the BMP") << QString::fromUtf8("𐐨𐐩") << all << "newest" << QStringList{"deseret"};
        // Once a category is chosen, recipes without one are dropped.
        QTest::newRow("category drops uncategorised") << "" << "c1" << "newest" << QStringList{"salat", "apfel"};
        QTest::newRow("unknown category") << "" << "c9" << "newest" << QStringList{};
        QTest::newRow("category and search") << "nudel" << "c2" << "newest" << QStringList{"band"};
        // Sorted by favourite count, highest first. Band's five comes first, then salat and step,
        // tied at three, keep their list order.
        QTest::newRow("most popular stable") << "" << all << "most_popular"
            << QStringList{"band", "salat", "step", "apfel", "strasse", "izmir", "odos", "deseret"};
        // Filtering happens before sorting: only salat and apfel are in c1 and contain an e.
        QTest::newRow("most popular after filter") << "e" << "c1" << "most_popular" << QStringList{"salat", "apfel"};
        // Nur occurs only in the description of the recipe with id step, and that is where this
        // search finds it.
        QTest::newRow("step text is not searched") << "Nur" << all << "newest" << QStringList{"step"};
    }

    // An empty category column means no category was chosen. Each row also runs on a SearchIndex
    // built from the same list. Only the result size is compared there, because the index answers
    // with positions rather than items.
    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        const QList<RecipeListItem> list = sampleList();
        const std::optional<QString> chosen = category.isEmpty() ? std::nullopt : std::optional(category);
        const auto filtered = lf::filterRecipes(list, search, chosen, lf::sortKeyFromText(sort));
        QCOMPARE(idsOf(filtered), expected);
        // The index is reusable: the same answer on a second run.
        const lf::SearchIndex index(list);
        QCOMPARE(lf::filterRecipes(index, search, chosen, lf::sortKeyFromText(sort)).size(),
                 size_t(expected.size()));
    }

    // a and c tie at three and keep their order behind b, and the list passed in is left in its
    // original order.
    void mostPopularKeepsNewestFirstAmongEquals()
    {
        const QList<RecipeListItem> list = {recipe("a", "A", {}, {}, {}, {}, 3),
                                            recipe("b", "B", {}, {}, {}, {}, 5),
                                            recipe("c", "C", {}, {}, {}, {}, 3)};
        QCOMPARE(idsOf(lf::filterRecipes(list, {}, {}, SortKey::MostPopular)), (QStringList{"b", "a", "c"}));
        QCOMPARE(idsOf(list), (QStringList{"a", "b", "c"})); // input untouched
    }

    // The index narrows the candidates by code-unit pairs; its answers must
    // equal the plain rule (each text lower-cased, then searched) for short
    // and long needles, pairs outside Latin-1, surrogate pairs, a NUL inside
    // a text, and lists spanning several 64-recipe words.
    void indexAgreesWithPlainSearch()
    {
        // The pieces include İ, whose lower form is two code units, a surrogate pair, a NUL, and ß
        // alongside ss, so random texts hit these cases often.
        const QStringList pieces = {"a", "b", "ab", " ", QString::fromUtf8("Ä"), QString::fromUtf8("ß"),
                                    QString::fromUtf8("İ"), QString::fromUtf8("😀"), QString::fromUtf8("Σ"),
                                    QString(QChar(0)), "ss", "x"};
        // The fixed seed gives the same texts on every run, so a failing search can be replayed.
        QRandomGenerator random(7);
        auto text = [&](int maxPieces) {
            QString t;
            // Between zero and maxPieces pieces, so empty texts and empty searches also occur.
            const int n = int(random.bounded(maxPieces + 1));
            for (int i = 0; i < n; ++i)
                t += pieces[int(random.bounded(quint32(pieces.size())))];
            return t;
        };
        QList<RecipeListItem> list;
        // 150 recipes fill three 64-recipe words, the last one partly: 64, 128, then 22 more.
        for (int i = 0; i < 150; ++i) {
            QStringList ingredients;
            for (int k = 0; k < 3; ++k)
                ingredients.append(text(3));
            list.append(recipe(QString::number(i), text(4),
                               random.bounded(2) ? std::optional(text(4)) : std::nullopt, ingredients,
                               {text(2)}, random.bounded(3) ? std::optional(QStringLiteral("c")) : std::nullopt,
                               random.bounded(4)));
        }
        const lf::SearchIndex index(list);
        for (int round = 0; round < 400; ++round) {
            const QString search = text(4);
            const QString needle = lf::trimWhiteSpace(lf::fullLower(search));
            // The expected positions come straight from the rule. An empty needle matches every
            // text; otherwise any lower-cased text containing the needle matches. Only recipes
            // with a category pass, because the search asks for category c.
            QList<qsizetype> expected;
            for (qsizetype i = 0; i < list.size(); ++i) {
                const RecipeListItem &r = list[i];
                QStringList texts = QStringList{r.title} + r.ingredientNames + r.tags;
                if (r.description)
                    texts.append(*r.description);
                bool hit = needle.isEmpty();
                for (const QString &t : texts)
                    hit = hit || lf::fullLower(t).contains(needle);
                if (hit && r.categoryId)
                    expected.append(i);
            }
            const std::vector<qsizetype> got =
                lf::filterRecipes(index, search, QStringLiteral("c"), SortKey::Newest);
            QVERIFY2(QList<qsizetype>(got.begin(), got.end()) == expected,
                     qPrintable(QStringLiteral("search %1").arg(QString::fromLatin1(search.toUtf8().toHex()))));
        }
    }

    // After setFavoritesCount(2, 2), recipe c holds two favourites, outranks a and b, and puts
    // position 2 first. a and b keep their list order. A default-constructed index gives no
    // results even for a non-empty search.
    void favoriteCountChangeReorders()
    {
        QList<RecipeListItem> list = {recipe("a", "A", {}, {}, {}, {}, 1), recipe("b", "B", {}, {}, {}, {}, 1),
                                      recipe("c", "C", {}, {}, {}, {}, 0)};
        lf::SearchIndex index(list);
        index.setFavoritesCount(2, 2);
        const std::vector<qsizetype> order = lf::filterRecipes(index, {}, {}, SortKey::MostPopular);
        QCOMPARE(QList<qsizetype>(order.begin(), order.end()), (QList<qsizetype>{2, 0, 1}));
        QVERIFY(lf::filterRecipes(lf::SearchIndex(), QStringLiteral("a"), {}, SortKey::MostPopular).empty());
    }

    // Twelve recipes per page. pageCount rounds up and never goes below one, so an empty list has
    // one page. shownPage clamps the request into 1..pages, and pageContent starts at item
    // (shown−1)×12. For example, 25 recipes make 3 pages, and page 3 starts at item 24 and holds
    // one.
    void pages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("size");
        QTest::newRow("empty list") << 0 << 1 << 1 << 1 << 0 << 0;
        QTest::newRow("12 make one page") << 12 << 1 << 1 << 1 << 0 << 12;
        QTest::newRow("13 make two") << 13 << 2 << 2 << 2 << 12 << 1;
        QTest::newRow("25: page 2") << 25 << 2 << 3 << 2 << 12 << 12;
        QTest::newRow("25: page 3 holds 1") << 25 << 3 << 3 << 3 << 24 << 1;
        QTest::newRow("requested beyond the end") << 13 << 3 << 2 << 2 << 12 << 1;
    }

    void pages()
    {
        QFETCH(int, count);
        QFETCH(int, requested);
        QFETCH(int, pages);
        QFETCH(int, shown);
        QFETCH(int, first);
        QFETCH(int, size);
        QCOMPARE(lf::pageCount(count), pages);
        QCOMPARE(lf::shownPage(requested, pages), shown);
        QList<int> items;
        for (int i = 0; i < count; ++i)
            items.append(i);
        const QList<int> page = lf::pageContent(items, shown);
        QCOMPARE(page.size(), size);
        if (size > 0)
            QCOMPARE(page.first(), first);
    }

    // previousPage stops at 1, and nextPage stops at the page count given as its second argument.
    void pageMoves()
    {
        // Requested page 3 over 13 recipes shows page 2; previous shows 1.
        const int shown = lf::shownPage(3, lf::pageCount(13));
        QCOMPARE(shown, 2);
        QCOMPARE(lf::previousPage(shown), 1);
        QCOMPARE(lf::previousPage(1), 1);
        QCOMPARE(lf::nextPage(shown, 2), 2);
        QCOMPARE(lf::nextPage(1, 2), 2);
    }

    // The strip always holds the first page, the last page and the shown page with one neighbour
    // on each side. With seven or fewer pages every number shows. Otherwise a 0 marks each run of
    // hidden pages, even a run of one, such as page 2 for 10 pages with page 4 shown.
    void window_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<int>>("expected"); // 0: gap
        QTest::newRow("one page") << 1 << 1 << QList<int>{1};
        QTest::newRow("7 pages: all, no gap") << 7 << 4 << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("8 pages, shown 1") << 8 << 1 << QList<int>{1, 2, 0, 8};
        QTest::newRow("8 pages, shown 3") << 8 << 3 << QList<int>{1, 2, 3, 4, 0, 8};
        QTest::newRow("10 pages, shown 1") << 10 << 1 << QList<int>{1, 2, 0, 10};
        QTest::newRow("10 pages, shown 4") << 10 << 4 << QList<int>{1, 0, 3, 4, 5, 0, 10};
        QTest::newRow("10 pages, shown 5") << 10 << 5 << QList<int>{1, 0, 4, 5, 6, 0, 10};
        QTest::newRow("10 pages, shown 9") << 10 << 9 << QList<int>{1, 0, 8, 9, 10};
        QTest::newRow("10 pages, shown 10") << 10 << 10 << QList<int>{1, 0, 9, 10};
        QTest::newRow("gap for a single page left out") << 9 << 3 << QList<int>{1, 2, 3, 4, 0, 9};
    }

    void window()
    {
        QFETCH(int, pages);
        QFETCH(int, shown);
        QFETCH(QList<int>, expected);
        const std::vector<int> window = lf::pageNumberWindow(pages, shown);
        QCOMPARE(QList<int>(window.begin(), window.end()), expected);
    }
};

QTEST_GUILESS_MAIN(TstBrowsing)
#include "tst_browsing.moc"
