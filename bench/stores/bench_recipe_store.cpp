// fetchRecipes from the answer to the published model: decoding 1,000 list
// rows, converting them, publishing them to the list model, and a view reading
// the first page. Target: at most 30 ms per iteration.
#include "backend/DataQuery.h"
#include "state/stores/RecipeStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Builds a compact JSON array of count list rows, each with eight ingredients, a nested category,
// two tags, an author and one favourite count. Ids are zero-padded to 12 digits: i = 7 gives a
// last group of 000000000007, so every id has the same length.
QByteArray recipeListBody(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QJsonArray ingredients;
        for (int k = 0; k < 8; ++k)
            ingredients.append(QJsonObject{{"name", QStringLiteral("Zutat %1-%2").arg(i).arg(k)}});
        rows.append(QJsonObject{
            {"id", QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"title", QStringLiteral("Rezept Nummer %1 mit Linsen").arg(i)},
            {"description", QStringLiteral("Eine warme Suppe für kalte Tage, Nummer %1.").arg(i)},
            {"image_path", QStringLiteral("a11ce000/%1-abc.png").arg(i)},
            {"prep_time_minutes", 30},
            {"servings", 4},
            {"created_at", "2024-05-01T12:00:00.000000+00:00"},
            {"category", QJsonObject{{"id", "cat-1"}, {"name", "Suppen"}}},
            {"tags", QJsonArray{QJsonObject{{"tag", "vegan"}}, QJsonObject{{"tag", "schnell"}}}},
            {"ingredients", ingredients},
            {"author", QJsonObject{{"display_name", "Anna Berger"}, {"avatar_path", "a/avatar.png"}}},
            {"recipe_favorite_counts", QJsonArray{QJsonObject{{"count", i % 7}}}},
        });
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// The reply is built once, outside the loop. Each iteration times decoding, publishing and reading
// every role of the first 12 rows. The argument is the row count.
void BM_FetchRecipesAnswerToModel(benchmark::State &state)
{
    lf::HttpReply reply;
    reply.arrived = true;
    reply.status = 200;
    reply.body = recipeListBody(int(state.range(0)));
    // Built with null for both constructor arguments; only publishing and the model are exercised.
    lf::RecipeStore store(nullptr, nullptr);
    for (auto _ : state) {
        const lf::DataAnswer answer = lf::decodeDataAnswer(reply, lf::DataForm::List);
        store.publishRecipes(answer.data);
        // A view reads the first page of cards.
        lf::RowListModel *model = store.recipesModel();
        const QHash<int, QByteArray> roles = model->roleNames();
        // Reads rows 0 to 11 for every role that the model names.
        for (int row = 0; row < 12; ++row)
            for (auto it = roles.cbegin(); it != roles.cend(); ++it)
                benchmark::DoNotOptimize(model->data(model->index(row), it.key()));
    }
    // Counts rows, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FetchRecipesAnswerToModel)->Arg(1000)->Unit(benchmark::kMillisecond);

// The list as QML's browsing rules take it, built once per published list.
void BM_RecipesAsQmlList(benchmark::State &state)
{
    lf::RecipeStore store(nullptr, nullptr);
    const QByteArray body = recipeListBody(int(state.range(0)));
    // Parsed once, outside the loop, so unlike the benchmark above only publishing and building
    // the QML list are timed.
    const QJsonValue data = QJsonDocument::fromJson(body).array();
    for (auto _ : state) {
        store.publishRecipes(data);
        benchmark::DoNotOptimize(store.recipesList());
    }
}
BENCHMARK(BM_RecipesAsQmlList)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
