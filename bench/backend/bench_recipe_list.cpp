// Building the recipe-list request and decoding the answer of 1,000 rows,
// without the network.
#include "backend/DataApi.h"
#include "backend/DataQuery.h"
#include "backend/Rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace lf;

namespace {
// The select text keeps its line breaks and indentation, so whatever select() and buildRequest do
// with them is part of each measured iteration.
const QString ListSelect = QStringLiteral(R"(
  id, title, description, image_path, prep_time_minutes, servings, created_at,
  category:categories(id, name), tags:recipe_tags(tag), ingredients(name),
  author:profiles!author_id(display_name, avatar_path), recipe_favorite_counts(count)
)");

// Each row has eight ingredients, two tags, a nested category and author, and a one-element
// favorite-count array. The id is zero-padded to twelve digits, so row 7 gets
// "00000000-0000-0000-0000-000000000007".
QByteArray recipeListBody(int rows)
{
    QJsonArray a;
    for (int i = 0; i < rows; ++i) {
        QJsonArray ingredients;
        for (int k = 0; k < 8; ++k)
            ingredients.append(QJsonObject{{"name", QStringLiteral("Zutat %1").arg(k)}});
        a.append(QJsonObject{
            {"id", QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QChar('0'))},
            {"title", QStringLiteral("Rezept Nummer %1 mit Käse").arg(i)},
            {"description", QStringLiteral("Eine lange Beschreibung des Rezepts, die ein wenig Text enthält.")},
            {"image_path", QStringLiteral("user/1700000000000-abc%1.jpg").arg(i)},
            {"prep_time_minutes", 30},
            {"servings", 4},
            {"created_at", "2024-05-01T12:00:00.000000+00:00"},
            {"category", QJsonObject{{"id", "c1"}, {"name", "Suppen"}}},
            {"tags", QJsonArray{QJsonObject{{"tag", "warm"}}, QJsonObject{{"tag", "schnell"}}}},
            {"ingredients", ingredients},
            {"author", QJsonObject{{"display_name", "Anna"}, {"avatar_path", QJsonValue::Null}}},
            {"recipe_favorite_counts", QJsonArray{QJsonObject{{"count", 3}}}},
        });
    }
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

void BM_RecipeList1000(benchmark::State &state)
{
    // The body is built once outside the loop, so only request building, decoding and row parsing
    // are timed.
    const QByteArray body = recipeListBody(1000);
    // No transport or token provider is given because only buildRequest is called and nothing is
    // sent.
    DataApi api(QStringLiteral("http://127.0.0.1:54321/rest/v1"), QStringLiteral("key"), "bench", nullptr, nullptr);
    for (auto _ : state) {
        // The query is rebuilt in every iteration so that its construction is part of the measured
        // time.
        const DataQuery q = DataQuery::list("recipes").select(ListSelect).order("created_at", false);
        HttpRequest req = api.buildRequest(q, QStringLiteral("token"));
        benchmark::DoNotOptimize(req);
        // The reply is filled in by hand as an arrived 200 answer with the prepared body.
        HttpReply reply;
        reply.arrived = true;
        reply.status = 200;
        reply.body = body;
        const DataAnswer a = decodeDataAnswer(reply, q.form());
        const QList<RecipeSummary> rows = rowsFromJson<RecipeSummary>(a.data);
        benchmark::DoNotOptimize(rows);
        // A wrong count marks the run as failed instead of reporting a time for a broken decode.
        if (rows.size() != 1000)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_RecipeList1000)->Unit(benchmark::kMillisecond);

// The two halves of the above, to see where the time goes.
void BM_DecodeOnly(benchmark::State &state)
{
    // The body is built once; the loop times decodeDataAnswer with the list form alone.
    const QByteArray body = recipeListBody(1000);
    for (auto _ : state) {
        HttpReply reply;
        reply.arrived = true;
        reply.status = 200;
        reply.body = body;
        benchmark::DoNotOptimize(decodeDataAnswer(reply, DataForm::List));
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_RowsOnly(benchmark::State &state)
{
    // The JSON is parsed once before the loop, so only the conversion into RecipeSummary rows is
    // timed.
    const QJsonValue data = QJsonDocument::fromJson(recipeListBody(1000)).array();
    for (auto _ : state)
        benchmark::DoNotOptimize(rowsFromJson<RecipeSummary>(data));
}
BENCHMARK(BM_RowsOnly)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
