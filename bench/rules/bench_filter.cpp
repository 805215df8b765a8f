// The recipe browser's work per keystroke: filterRecipes over 10,000
// recipes and the content of the shown page, while a search text is typed
// one character at a time. Budget: 2 ms per keystroke (median).

#include "state/rules/Browsing.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <optional>

namespace {

const QStringList words = {
    QStringLiteral("Kartoffel"), QStringLiteral("Gurke"),    QStringLiteral("Nudel"),   QStringLiteral("Apfel"),
    QStringLiteral("Zwiebel"),   QStringLiteral("Möhre"),    QStringLiteral("Käse"),    QStringLiteral("Süßkartoffel"),
    QStringLiteral("Linsen"),    QStringLiteral("Tomate"),   QStringLiteral("Paprika"), QStringLiteral("Brühe"),
    QStringLiteral("Reis"),      QStringLiteral("Spinat"),   QStringLiteral("Öl"),      QStringLiteral("Knoblauch"),
    QStringLiteral("Salz"),      QStringLiteral("Pfeffer"),  QStringLiteral("Hafer"),   QStringLiteral("Bohnen"),
    QStringLiteral("Kürbis"),    QStringLiteral("Ingwer"),   QStringLiteral("Zitrone"), QStringLiteral("Basilikum"),
};
const QStringList dishes = {QStringLiteral("Salat"), QStringLiteral("Suppe"), QStringLiteral("Eintopf"),
                            QStringLiteral("Auflauf"), QStringLiteral("Pfanne"), QStringLiteral("Curry")};
const QStringList tagWords = {QStringLiteral("vegan"), QStringLiteral("schnell"), QStringLiteral("glutenfrei"),
                              QStringLiteral("Sommer"), QStringLiteral("Winter"), QStringLiteral("Party"),
                              QStringLiteral("günstig"), QStringLiteral("scharf")};

QList<lf::RecipeListItem> syntheticRecipes(int count)
{
    // The fixed seed gives every run the same 10,000 recipes, so results are comparable between
    // runs and between sort orders.
    QRandomGenerator random(42);
    // bounded(n) answers a value from 0 to n-1, so the index is always inside the list.
    auto pick = [&](const QStringList &list) { return list.at(int(random.bounded(quint32(list.size())))); };
    QList<lf::RecipeListItem> recipes;
    recipes.reserve(count);
    for (int i = 0; i < count; ++i) {
        lf::RecipeListItem r;
        r.id = QStringLiteral("recipe-%1").arg(i);
        // A title looks like "Gurke-Suppe nach Art des Hauses".
        r.title = pick(words) + u'-' + pick(dishes) + QStringLiteral(" nach Art des Hauses");
        r.description = QStringLiteral("Ein einfaches Rezept mit %1 und %2, dazu passt %3. Schmeckt warm und kalt.")
                            .arg(pick(words), pick(words), pick(words));
        for (int k = 0; k < 8; ++k)
            r.ingredientNames.append(pick(words));
        for (int k = 0; k < 4; ++k)
            r.tags.append(pick(tagWords));
        // i % 6 spreads the recipes over six categories: recipe 13 gets "category-1".
        r.categoryId = QStringLiteral("category-%1").arg(i % 6);
        // Favorite counts fall between 0 and 49, so the most-popular sort has many ties to order.
        r.favoritesCount = random.bounded(50);
        recipes.append(r);
    }
    return recipes;
}

const QList<lf::RecipeListItem> &recipes()
{
    // A function-local static is built on the first call only, so later calls share the same list.
    static const QList<lf::RecipeListItem> list = syntheticRecipes(10000);
    return list;
}

const lf::SearchIndex &index()
{
    // The index is built once over the cached recipes and reused by every keystroke.
    static const lf::SearchIndex built(recipes());
    return built;
}

// The text has 24 characters, which matches the dense range 1 to 24 used below.
const QString typed = QStringLiteral("Kartoffelsalat mit Gurke");

// One keystroke: the filtered list, then the 12 recipes of page 1 (the
// requested page goes back to 1 whenever the search text changes).
void keystroke(const QString &search, lf::SortKey sort)
{
    // filtered holds indices into recipes(), not copies of the recipes.
    const std::vector<qsizetype> filtered = lf::filterRecipes(index(), search, std::nullopt, sort);
    const int pages = lf::pageCount(qsizetype(filtered.size()));
    // pageRange answers a half-open range [first, last) of positions in filtered.
    const auto [first, last] = lf::pageRange(qsizetype(filtered.size()), lf::shownPage(1, pages));
    QList<lf::RecipeListItem> page;
    for (qsizetype i = first; i < last; ++i)
        page.append(recipes()[filtered[size_t(i)]]);
    benchmark::DoNotOptimize(page);
    benchmark::DoNotOptimize(lf::pageNumberWindow(pages, 1));
}

// Each typed prefix on its own; the median over the prefixes is the
// per-keystroke figure.
void BM_Keystroke(benchmark::State &state)
{
    // range(0) is the prefix length: 3 gives "Kar", and 24 gives the whole text.
    const QString search = typed.left(int(state.range(0)));
    // range(1) is 0 for Newest and 1 for MostPopular.
    const lf::SortKey sort = state.range(1) ? lf::SortKey::MostPopular : lf::SortKey::Newest;
    // Calling index() first builds the recipes and the index before timing starts, so the first
    // iteration does not carry that cost.
    index();
    for (auto _ : state)
        keystroke(search, sort);
    state.SetLabel(search.toStdString());
}
// 24 prefix lengths times 2 sort orders give 48 benchmark instances.
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 24, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The whole word typed: time per iteration / 24 keystrokes.
void BM_TypeWord(benchmark::State &state)
{
    index();
    for (auto _ : state) {
        // One iteration types all 24 prefixes, from "K" to the full text.
        for (qsizetype n = 1; n <= typed.size(); ++n)
            keystroke(typed.left(n), lf::SortKey::Newest);
    }
    // With this counter, time per iteration divided by 24 gives the per-keystroke figure.
    state.counters["keystrokes"] = double(typed.size());
}
BENCHMARK(BM_TypeWord)->Unit(benchmark::kMillisecond);

// The once-per-published-list cost: lower-casing every searched text.
void BM_BuildIndex(benchmark::State &state)
{
    // A fresh index is built each iteration, while recipes() stays cached after its first call.
    for (auto _ : state)
        benchmark::DoNotOptimize(lf::SearchIndex(recipes()));
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
