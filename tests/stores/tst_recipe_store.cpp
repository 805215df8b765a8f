// The recipe store against the scripted fake server: projections, mappers,
// reads, create/update/delete with photos, counts and the signed-out refusals.
#include "tests/stores/StoreFixture.h"

#include "backend/DataQuery.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace lf;
using namespace lf::test;

namespace {
// Passing an undefined counts value leaves recipe_favorite_counts out entirely, which gives the
// missing case.
QJsonObject listRow(const QString &id, const QJsonValue &counts)
{
    QJsonObject r{{"id", id}, {"title", "Suppe " + id}, {"created_at", "2024-01-01T00:00:00Z"}};
    if (!counts.isUndefined())
        r.insert("recipe_favorite_counts", counts);
    return r;
}

// Holds only the fields a recipe must have. The second ingredient has a blank amount and an empty
// unit, and the third uses a decimal comma.
RecipeDraft bareDraft()
{
    RecipeDraft d;
    d.title = "Linsensuppe";
    d.servings = 4;
    d.ingredients = {{"250", "g", "Linsen"}, {" ", "", "Salz"}, {"1,5", "l", "Wasser"}};
    d.steps = {{"Kochen."}, {"Würzen."}};
    return d;
}

// Builds the expected select part the same way the store's query does: cleanSelect, then form
// encoding.
QByteArray selectOf(const QString &select)
{
    return "select=" + formEncode(cleanSelect(select));
}
} // namespace

class TestRecipeStore : public QObject
{
    Q_OBJECT

private slots:
    void favoritesCount_data();
    void favoritesCount();
    void fetchRecipesSendsListProjection();
    void fetchRecipesFailureKeepsList();
    void fetchRecipeGuestAndMember_data();
    void fetchRecipeGuestAndMember();
    void favoritesCountNeverBelowZero();
    void signedOutRefusedBeforeAnyCall_data();
    void signedOutRefusedBeforeAnyCall();
    void createRecipeLeavesOutAbsentArguments();
    void createRecipeWithoutIdFails();
    void updateRecipeWithNewPhoto_data();
    void updateRecipeWithNewPhoto();
    void deleteRecipeRemovesPhotoAndEntry();
    void loadCategoriesOrdered();
};

// favorites_count is the count of the first element of recipe_favorite_counts. An empty list, a
// missing key, a non-list or a non-numeric count all fall back to 0.
void TestRecipeStore::favoritesCount_data()
{
    QTest::addColumn<QJsonValue>("counts");
    QTest::addColumn<int>("expected");
    QTest::newRow("first element") << QJsonValue(QJsonArray{QJsonObject{{"count", 3}}, QJsonObject{{"count", 9}}}) << 3;
    QTest::newRow("empty list") << QJsonValue(QJsonArray()) << 0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
    QTest::newRow("not a list") << QJsonValue(QJsonObject{{"count", 4}}) << 0;
    QTest::newRow("count not a number") << QJsonValue(QJsonArray{QJsonObject{{"count", "4"}}}) << 0;
}

void TestRecipeStore::favoritesCount()
{
    QFETCH(QJsonValue, counts);
    QFETCH(int, expected);
    const QJsonObject row = listRow("r1", counts);
    // The mapper adds favorites_count while keeping the raw recipe_favorite_counts field as the
    // backend sent it.
    const QJsonObject summary = toRecipeSummary(row);
    QCOMPARE(summary.value("favorites_count").toInt(), expected);
    // Everything the backend sent stays.
    QCOMPARE(summary.value("recipe_favorite_counts"), row.value("recipe_favorite_counts"));
    // The detail mapper also takes is_favorited from its second argument.
    const QJsonObject detail = toRecipeDetail(row, true);
    QCOMPARE(detail.value("favorites_count").toInt(), expected);
    QCOMPARE(detail.value("is_favorited").toBool(), true);
}

void TestRecipeStore::fetchRecipesSendsListProjection()
{
    StoreFixture f;
    f.startGuest();
    f.tb.server.on("GET", "/rest/v1/recipes",
                   ScriptedAnswer::json(200, QJsonArray{listRow("b", QJsonArray{QJsonObject{{"count", 2}}}),
                                                        listRow("a", QJsonArray())}));
    QSignalSpy loading(f.recipes.get(), &RecipeStore::isLoadingChanged);
    QSignalSpy changed(f.recipes.get(), &RecipeStore::recipesChanged);
    QVERIFY(f.wait(f.recipes->fetchRecipes()).ok());
    // isLoadingChanged fires twice, once on and once off, while recipesChanged fires once for the
    // new list.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(changed.count(), 1);
    const RecordedRequest req = f.tb.server.requests().first();
    QCOMPARE(req.query, selectOf(listSelect) + "&order=created_at.desc");
    // The list projection asks only for the summary columns plus name-only ingredients, whereas
    // the detail projection takes full rows of every relation.
    QCOMPARE(cleanSelect(listSelect),
             QStringLiteral("id,title,description,image_path,prep_time_minutes,servings,created_at,"
                            "category:categories(id,name),tags:recipe_tags(tag),ingredients(name),"
                            "author:profiles!author_id(display_name,avatar_path),recipe_favorite_counts(count)"));
    QCOMPARE(cleanSelect(detailSelect),
             QStringLiteral("*,category:categories(*),ingredients(*),steps(*),tags:recipe_tags(*),"
                            "utensils:recipe_utensils(*),author:profiles!author_id(display_name,avatar_path),"
                            "recipe_favorite_counts(count)"));
    // The store keeps the server's order, b before a, and shows the same rows through recipes(),
    // the model and the variant list.
    QCOMPARE(f.recipes->recipes().size(), 2);
    QCOMPARE(f.recipes->recipes().at(0).value("id").toString(), QStringLiteral("b"));
    QCOMPARE(f.recipes->recipes().at(0).value("favorites_count").toInt(), 2);
    QCOMPARE(f.recipes->recipesModel()->rowCount(), 2);
    QCOMPARE(f.recipes->recipesList().at(1).toMap().value("favorites_count").toInt(), 0);
}

// A failed refetch returns the backend message but keeps the previously loaded list and clears the
// loading flag.
void TestRecipeStore::fetchRecipesFailureKeepsList()
{
    StoreFixture f;
    f.startGuest();
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonArray{listRow("a", QJsonArray())}), 1);
    QVERIFY(f.wait(f.recipes->fetchRecipes()).ok());
    f.tb.server.on("GET", "/rest/v1/recipes", dbError(500, "XX000", "kaputt"));
    const Outcome<> r = f.wait(f.recipes->fetchRecipes());
    QVERIFY(!r.ok());
    QCOMPARE(r.error().message, QStringLiteral("kaputt"));
    QCOMPARE(f.recipes->recipes().size(), 1);
    QVERIFY(!f.recipes->isLoading());
}

// A guest causes one read. A member causes a second read for the favourite lookup, and a failed
// lookup only means not favourited.
void TestRecipeStore::fetchRecipeGuestAndMember_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<ScriptedAnswer>("favoriteAnswer");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("favorited");
    QTest::newRow("guest") << false << ScriptedAnswer::json(200, QJsonArray()) << 1 << false;
    QTest::newRow("member, favourite") << true << ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"id", "f"}}}) << 2
                                       << true;
    QTest::newRow("member, not favourite") << true << ScriptedAnswer::json(200, QJsonArray()) << 2 << false;
    QTest::newRow("member, lookup fails") << true << dbError(500, "XX000", "x") << 2 << false;
}

void TestRecipeStore::fetchRecipeGuestAndMember()
{
    QFETCH(bool, member);
    QFETCH(ScriptedAnswer, favoriteAnswer);
    QFETCH(int, reads);
    QFETCH(bool, favorited);

    StoreFixture f;
    member ? f.startSignedIn() : f.startGuest();
    // Ingredients arrive out of order with a tie at sort_order 0 (a1 before a2), steps arrive
    // reversed, and tags arrive as z then a.
    const QJsonObject row{
        {"id", "r1"},
        {"title", "Suppe"},
        {"recipe_favorite_counts", QJsonArray{QJsonObject{{"count", 5}}}},
        {"ingredients", QJsonArray{QJsonObject{{"name", "c"}, {"sort_order", 2}}, QJsonObject{{"name", "a1"}, {"sort_order", 0}},
                                   QJsonObject{{"name", "b"}, {"sort_order", 1}}, QJsonObject{{"name", "a2"}, {"sort_order", 0}}}},
        {"steps", QJsonArray{QJsonObject{{"instruction", "2"}, {"sort_order", 1}}, QJsonObject{{"instruction", "1"}, {"sort_order", 0}}}},
        {"tags", QJsonArray{QJsonObject{{"tag", "z"}}, QJsonObject{{"tag", "a"}}}},
    };
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, row));
    f.tb.server.on("GET", "/rest/v1/favorites", favoriteAnswer);
    const std::optional<QJsonObject> detail = f.wait(f.recipes->fetchRecipe("r1"));
    QVERIFY(detail.has_value());
    QCOMPARE(f.tb.server.requests().size(), reads);
    QCOMPARE(f.tb.server.requests().first().query, selectOf(detailSelect) + "&id=eq.r1");
    if (member)
        QCOMPARE(f.tb.server.requests().at(1).query, "select=id&user_id=eq." + Uid.toUtf8() + "&recipe_id=eq.r1");
    QCOMPARE(detail->value("is_favorited").toBool(), favorited);
    QCOMPARE(detail->value("favorites_count").toInt(), 5);
    QStringList names;
    for (const QJsonValue &i : detail->value("ingredients").toArray())
        names.append(i.toObject().value("name").toString());
    // Ingredients are sorted by sort_order, and equal keys keep the server's order, so a1 stays
    // ahead of a2.
    QCOMPARE(names, (QStringList{"a1", "a2", "b", "c"}));
    QCOMPARE(detail->value("steps").toArray().first().toObject().value("instruction").toString(), QStringLiteral("1"));
    // Tags are not sorted, so z stays first.
    QCOMPARE(detail->value("tags").toArray().first().toObject().value("tag").toString(), QStringLiteral("z"));

    // A missing recipe gives none.
    f.tb.server.clearScript();
    // noRow() makes fetchRecipe return no value rather than an error.
    f.tb.server.on("GET", "/rest/v1/recipes", noRow());
    QVERIFY(!f.wait(f.recipes->fetchRecipe("gone")).has_value());
}

void TestRecipeStore::favoritesCountNeverBelowZero()
{
    StoreFixture f;
    f.startGuest();
    f.tb.server.on("GET", "/rest/v1/recipes",
                   ScriptedAnswer::json(200, QJsonArray{listRow("a", QJsonArray()), listRow("b", QJsonArray{QJsonObject{{"count", 1}}})}));
    QVERIFY(f.wait(f.recipes->fetchRecipes()).ok());
    f.tb.server.clearRequests();
    // a goes 0 → 0 because the count is clamped at zero. b goes 1 → 0 → 0 → 1. All of this happens
    // locally, without any request.
    f.recipes->updateFavoritesCount("a", -1);
    f.recipes->updateFavoritesCount("b", -1);
    f.recipes->updateFavoritesCount("b", -1);
    f.recipes->updateFavoritesCount("b", +1);
    QSignalSpy changed(f.recipes.get(), &RecipeStore::recipesChanged);
    // An id the store does not hold changes nothing and emits no recipesChanged.
    f.recipes->updateFavoritesCount("unknown", +1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.recipes->recipes().at(0).value("favorites_count").toInt(), 0);
    QCOMPARE(f.recipes->recipes().at(1).value("favorites_count").toInt(), 1);
    QCOMPARE(f.tb.server.requests().size(), 0);
}

void TestRecipeStore::signedOutRefusedBeforeAnyCall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("createRecipe") << "create";
    QTest::newRow("updateRecipe") << "update";
    QTest::newRow("deleteRecipe") << "delete";
    QTest::newRow("uploadImage") << "upload";
}

// Each write refuses a guest with the same message before sending anything, and neither busy flag
// is left raised.
void TestRecipeStore::signedOutRefusedBeforeAnyCall()
{
    QFETCH(QString, operation);
    StoreFixture f;
    f.startGuest();
    RecipeDraft draft = bareDraft();
    draft.imageFile = PickedImageFile{"a.png", "image/png", "x"};
    const PickedImageFile file{"a.png", "image/png", "x"};
    QString message;
    if (operation == "create")
        message = f.wait(f.recipes->createRecipe(draft)).error().message;
    else if (operation == "update")
        message = f.wait(f.recipes->updateRecipe("r1", draft)).error().message;
    else if (operation == "delete")
        message = f.wait(f.recipes->deleteRecipe("r1")).error().message;
    else
        message = f.wait(f.recipes->uploadImage(file)).error().message;
    QCOMPARE(message, QStringLiteral("Nicht angemeldet"));
    QCOMPARE(f.tb.server.requests().size(), 0);
    QVERIFY(!f.recipes->isSubmitting());
    QVERIFY(!f.recipes->isLoading());
}

void TestRecipeStore::createRecipeLeavesOutAbsentArguments()
{
    StoreFixture f;
    f.startSignedIn();
    // The RPC answers a bare JSON string, which becomes the new recipe's id.
    f.tb.server.on("POST", "/rest/v1/rpc/create_recipe_with_related", ScriptedAnswer::jsonText(200, "\"new-id\""));
    QSignalSpy submitting(f.recipes.get(), &RecipeStore::isSubmittingChanged);
    const Outcome<QString> r = f.wait(f.recipes->createRecipe(bareDraft()));
    QVERIFY(r.ok());
    QCOMPARE(r.value(), QStringLiteral("new-id"));
    QCOMPARE(submitting.count(), 2);
    const QJsonObject body = f.tb.server.requests().first().json().toObject();
    QStringList keys = body.keys();
    keys.sort();
    // Absent optional fields (description, prep time, category and image) are left out of the
    // body, but p_tags is always sent, even when empty.
    QCOMPARE(keys, (QStringList{"p_ingredients", "p_servings", "p_steps", "p_tags", "p_title", "p_utensils"}));
    QCOMPARE(body.value("p_tags"), QJsonValue(QJsonArray()));
    const QJsonArray ingredients = body.value("p_ingredients").toArray();
    // An amount of "250" is sent as a number and sort_order is the position in the draft. For Salz
    // the blank amount and empty unit both become null.
    QCOMPARE(ingredients.at(0), QJsonValue(QJsonObject{{"amount", 250}, {"unit", "g"}, {"name", "Linsen"}, {"sort_order", 0}}));
    QCOMPARE(ingredients.at(1), QJsonValue(QJsonObject{{"amount", QJsonValue::Null}, {"unit", QJsonValue::Null}, {"name", "Salz"}, {"sort_order", 1}}));
    QCOMPARE(ingredients.at(2).toObject().value("amount").toDouble(), 1.0);
    QCOMPARE(body.value("p_steps").toArray().at(1), QJsonValue(QJsonObject{{"instruction", "Würzen."}, {"sort_order", 1}}));

    // With everything given, the optional arguments go along.
    f.tb.server.clearRequests();
    f.tb.server.on("POST", "/storage/v1/object/recipe-images/*", ScriptedAnswer::json(200, QJsonObject{{"Key", "k"}}));
    RecipeDraft full = bareDraft();
    full.description = "Warm";
    full.prep_time_minutes = 30;
    full.category_id = "cat-1";
    full.tags = {"vegan"};
    full.imageFile = PickedImageFile{"Foto.JPG", "image/jpeg", "jpg"};
    QVERIFY(f.wait(f.recipes->createRecipe(full)).ok());
    // With a photo, the upload comes first, so its request is index 0 and the RPC is index 1.
    const RecordedRequest upload = f.tb.server.requests().first();
    // The stored name is <user id>/<digits>-<1 to 9 lower-case letters or digits>, with the
    // extension lowered from .JPG to .jpg.
    QVERIFY(QRegularExpression("^/storage/v1/object/recipe-images/" + Uid + R"(/\d+-[0-9a-z]{1,9}\.jpg$)")
                .match(QString::fromUtf8(upload.path))
                .hasMatch());
    QCOMPARE(upload.header("x-upsert"), QByteArray("false"));
    const QJsonObject fullBody = f.tb.server.requests().at(1).json().toObject();
    QCOMPARE(fullBody.value("p_description").toString(), QStringLiteral("Warm"));
    QCOMPARE(fullBody.value("p_prep_time_minutes").toInt(), 30);
    QCOMPARE(fullBody.value("p_category_id").toString(), QStringLiteral("cat-1"));
    // The path passed to the RPC is exactly the uploaded object's path without the bucket prefix.
    QCOMPARE("/storage/v1/object/recipe-images/" + fullBody.value("p_image_path").toString(), QString::fromUtf8(upload.path));
}

void TestRecipeStore::createRecipeWithoutIdFails()
{
    StoreFixture f;
    f.startSignedIn();
    // An empty 200 answer carries no id, so creation fails with a fixed message and the submitting
    // flag is cleared.
    f.tb.server.on("POST", "/rest/v1/rpc/create_recipe_with_related", ScriptedAnswer::empty(200));
    const Outcome<QString> r = f.wait(f.recipes->createRecipe(bareDraft()));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().message, QStringLiteral("Rezept konnte nicht erstellt werden"));
    QVERIFY(!f.recipes->isSubmitting());
}

void TestRecipeStore::updateRecipeWithNewPhoto_data()
{
    QTest::addColumn<bool>("newPhoto");
    QTest::addColumn<QJsonValue>("storedPath");
    QTest::addColumn<bool>("cleanupFails");
    QTest::addColumn<QStringList>("expected");

    // These are the expected request lines, method plus path. Upload paths are normalised to the *
    // form before they are compared.
    const QString read = "GET /rest/v1/recipes", patch = "PATCH /rest/v1/recipes",
                  related = "POST /rest/v1/rpc/update_recipe_related", remove = "DELETE /storage/v1/object/recipe-images";
    const QString upload = "POST /storage/v1/object/recipe-images/*";
    // Without a new photo there is no storage traffic. With one, the upload comes before the
    // PATCH, and the old file is removed only when a path was stored.
    QTest::newRow("no new photo keeps the stored one") << false << QJsonValue("u/old.png") << false
                                                       << QStringList{read, patch, related};
    QTest::newRow("new photo replaces the stored one") << true << QJsonValue("u/old.png") << false
                                                       << QStringList{read, upload, patch, remove, related};
    QTest::newRow("new photo, none stored") << true << QJsonValue(QJsonValue::Null) << false
                                            << QStringList{read, upload, patch, related};
    // A failed removal of the old file is only logged, and the update still succeeds.
    QTest::newRow("cleanup fails, update goes on") << true << QJsonValue("u/old.png") << true
                                                   << QStringList{read, upload, patch, remove, related};
}

void TestRecipeStore::updateRecipeWithNewPhoto()
{
    QFETCH(bool, newPhoto);
    QFETCH(QJsonValue, storedPath);
    QFETCH(bool, cleanupFails);
    QFETCH(QStringList, expected);

    StoreFixture f;
    f.startSignedIn();
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonObject{{"image_path", storedPath}}));
    f.tb.server.on("POST", "/storage/v1/object/recipe-images/*", ScriptedAnswer::json(200, QJsonObject{{"Key", "k"}}));
    f.tb.server.on("PATCH", "/rest/v1/recipes", ScriptedAnswer::empty(204));
    // The storage error body carries its own statusCode and message. That message is what ends up
    // in the log line.
    f.tb.server.on("DELETE", "/storage/v1/object/recipe-images",
                   cleanupFails ? ScriptedAnswer::json(400, QJsonObject{{"statusCode", "403"}, {"message", "denied"}})
                                : ScriptedAnswer::json(200, QJsonArray()));
    f.tb.server.on("POST", "/rest/v1/rpc/update_recipe_related", ScriptedAnswer::empty(204));
    // Records log lines starting with this prefix, so the cleanup failure can be checked.
    LogCapture log(QStringLiteral("Failed to cleanup old recipe image:"));

    RecipeDraft draft = bareDraft();
    if (newPhoto)
        draft.imageFile = PickedImageFile{"neu.png", "image/png", "png"};
    QVERIFY(f.wait(f.recipes->updateRecipe("r1", draft)).ok());
    // The old file is removed in the background, so its request may arrive after updateRecipe has
    // finished.
    QTRY_COMPARE(f.tb.server.requests().size(), expected.size());
    if (cleanupFails) {
        QTRY_COMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first(), QStringLiteral("Failed to cleanup old recipe image: denied"));
    }
    QStringList sent = lines(f.tb.server);
    for (QString &l : sent) {
        if (l.startsWith("POST /storage/v1/object/recipe-images/"))
            l = "POST /storage/v1/object/recipe-images/*";
    }
    // The background removal may reach the server before or after the function call.
    if (expected.contains("DELETE /storage/v1/object/recipe-images") && sent.size() == expected.size()) {
        QCOMPARE(sent.mid(0, 3), expected.mid(0, 3));
        QCOMPARE(QSet<QString>(sent.begin() + 3, sent.end()), QSet<QString>(expected.begin() + 3, expected.end()));
    } else {
        QCOMPARE(sent, expected);
    }
    QCOMPARE(f.tb.server.requests().first().query, QByteArray("select=image_path&id=eq.r1"));
    const QJsonObject row = f.tb.server.requestsTo("/rest/v1/recipes", "PATCH").first().json().toObject();
    QStringList keys = row.keys();
    keys.sort();
    // Unlike creation, the PATCH always sends every column, plus updated_at. A missing description
    // is sent as null.
    QCOMPARE(keys, (QStringList{"category_id", "description", "image_path", "prep_time_minutes", "servings", "title",
                                "updated_at"}));
    QCOMPARE(row.value("description"), QJsonValue(QJsonValue::Null));
    if (newPhoto)
        QVERIFY(row.value("image_path").toString().startsWith(Uid + "/"));
    else
        QCOMPARE(row.value("image_path"), storedPath);
    const QJsonObject args = f.tb.server.requestsTo("/rest/v1/rpc/update_recipe_related").first().json().toObject();
    QCOMPARE(args.value("p_recipe_id").toString(), QStringLiteral("r1"));
    QVERIFY(!f.recipes->isSubmitting());
    // settle lets any background cleanup finish before checking that nothing was logged.
    f.settle();
    if (!cleanupFails)
        QVERIFY(log.lines().isEmpty());
}

void TestRecipeStore::deleteRecipeRemovesPhotoAndEntry()
{
    StoreFixture f;
    f.startSignedIn();
    f.tb.server.on("GET", "/rest/v1/recipes",
                   ScriptedAnswer::json(200, QJsonArray{listRow("r1", QJsonArray()), listRow("r2", QJsonArray())}), 1);
    QVERIFY(f.wait(f.recipes->fetchRecipes()).ok());
    f.tb.server.clearRequests();
    // Each recipe delete first reads image_path. The two one-shot answers serve r1 (with a photo)
    // and then r2 (without one).
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonObject{{"image_path", "u/r1.png"}}), 1);
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonObject{{"image_path", QJsonValue::Null}}), 1);
    f.tb.server.on("DELETE", "/rest/v1/recipes", ScriptedAnswer::empty(204));
    f.tb.server.on("DELETE", "/storage/v1/object/recipe-images", ScriptedAnswer::json(200, QJsonArray()));
    QVERIFY(f.wait(f.recipes->deleteRecipe("r1")).ok());
    QCOMPARE(lines(f.tb.server), (QStringList{"GET /rest/v1/recipes", "DELETE /rest/v1/recipes",
                                              "DELETE /storage/v1/object/recipe-images"}));
    // The row delete filters on the recipe id and is sent before the photo removal.
    QCOMPARE(f.tb.server.requests().at(1).query, QByteArray("id=eq.r1"));
    // The deleted recipe also leaves the store's list.
    QCOMPARE(f.recipes->recipes().size(), 1);
    // Without a photo there is no storage call.
    f.tb.server.clearRequests();
    QVERIFY(f.wait(f.recipes->deleteRecipe("r2")).ok());
    QCOMPARE(lines(f.tb.server), (QStringList{"GET /rest/v1/recipes", "DELETE /rest/v1/recipes"}));
    QCOMPARE(f.recipes->recipes().size(), 0);
}

void TestRecipeStore::loadCategoriesOrdered()
{
    StoreFixture f;
    f.startGuest();
    f.tb.server.on("GET", "/rest/v1/categories", ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"id", "c1"}}}), 1);
    f.tb.server.on("GET", "/rest/v1/categories", dbError(500, "XX000", "x"), 1);
    // Categories are read ordered by sort_order. A failed read yields an empty list rather than an
    // error.
    QCOMPARE(f.wait(f.recipes->loadCategories()).size(), 1);
    QCOMPARE(f.tb.server.requests().first().query, QByteArray("select=*&order=sort_order.asc"));
    QCOMPARE(f.wait(f.recipes->loadCategories()).size(), 0);
}

QTEST_GUILESS_MAIN(TestRecipeStore)
#include "tst_recipe_store.moc"
