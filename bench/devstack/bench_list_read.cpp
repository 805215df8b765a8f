// The recipe list read with the client's list projection, against a local
// backend that holds 1,000 recipes. Target: the gateway answers in at most
// 50 ms. The recipes beyond the sample community belong to a member made
// for this run and are removed with it afterwards, so the sample stays as
// it was. Run devstack/start.sh first.
#include "tests/devstack/DevstackApi.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kListQuery = QStringLiteral(
    "recipes?select=id,title,description,image_path,prep_time_minutes,servings,created_at,"
    "category:categories(id,name),tags:recipe_tags(tag),ingredients(name),"
    "author:profiles!author_id(display_name,avatar_path),recipe_favorite_counts(count)&order=created_at.desc");

lf::test::DevstackApi *api = nullptr;

void BM_RecipeListRead(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const lf::test::Answer a = api->rest("GET", kListQuery);
        if (a.status != 200) {
            state.SkipWithError("the list read failed");
            break;
        }
        bytes += a.body.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RecipeListRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    lf::test::DevstackApi local;
    api = &local;

    const lf::test::Answer probe = local.rest("GET", QStringLiteral("recipes?select=id"));
    if (probe.status != 200) {
        std::fprintf(stderr, "bench: the local backend does not answer; run devstack/start.sh first\n");
        return 1;
    }
    const qsizetype existing = probe.array().size();
    const lf::test::Member bench = local.newMember(QStringLiteral("Bench"));
    for (qsizetype i = existing; i < 1000; ++i) {
        if (local.createRecipe(bench, QStringLiteral("Benchrezept %1").arg(i)).isEmpty()) {
            std::fprintf(stderr, "bench: could not create the extra recipes\n");
            local.dropMember(bench);
            return 1;
        }
    }
    std::fprintf(stderr, "bench: %lld recipes in the list\n",
                 static_cast<long long>(local.rest("GET", QStringLiteral("recipes?select=id")).array().size()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    local.dropMember(bench);
    return 0;
}
