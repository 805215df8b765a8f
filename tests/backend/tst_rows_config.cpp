// Row parsing (unknown fields kept, wrong types give empty values) and the
// client's configuration rules.
#include "backend/BackendClient.h"
#include "backend/Rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lf;

namespace {
// Wraps the text in brackets so that scalars and null can be parsed too, then returns the first
// element.
QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}
} // namespace

class RowsConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void recipeSummary();
    void recipeDetail();
    void profileAndComment();
    void wrongTypesGiveEmptyValues_data();
    void wrongTypesGiveEmptyValues();
    void config_data();
    void config();
    void derivedAddresses();
};

// Nested objects become optional members, and a JSON null (description, avatar_path) becomes an
// empty optional.
void RowsConfigTest::recipeSummary()
{
    const QJsonValue v = parse(R"({"id":"r1","title":"Suppe","description":null,"image_path":"u/1.jpg",
        "prep_time_minutes":30,"servings":4,"created_at":"2024-01-01T00:00:00Z",
        "category":{"id":"c1","name":"Suppen"},"tags":[{"tag":"warm"}],"ingredients":[{"name":"Wasser"}],
        "author":{"display_name":"Anna","avatar_path":null},"recipe_favorite_counts":[{"count":3}],"extra":{"k":1}})");
    const RecipeSummary r = RecipeSummary::fromJson(v);
    QCOMPARE(r.id, QStringLiteral("r1"));
    QVERIFY(!r.description);
    QCOMPARE(*r.image_path, QStringLiteral("u/1.jpg"));
    QCOMPARE(*r.prep_time_minutes, 30);
    QCOMPARE(r.servings, 4);
    QCOMPARE(r.category->name, QStringLiteral("Suppen"));
    QCOMPARE(r.tags.first().tag, QStringLiteral("warm"));
    QCOMPARE(r.ingredients.first().name, QStringLiteral("Wasser"));
    QCOMPARE(r.author->display_name, QStringLiteral("Anna"));
    QVERIFY(!r.author->avatar_path);
    QCOMPARE(r.recipe_favorite_counts.first().count, 3);
    // Unknown fields survive a round trip.
    const QJsonObject back = r.toJson();
    QCOMPARE(back.value("extra").toObject().value("k").toInt(), 1);
    QCOMPARE(back.value("description"), QJsonValue(QJsonValue::Null));
    QCOMPARE(back.value("category").toObject().value("name").toString(), QStringLiteral("Suppen"));
}

// A null category and a null category_id both give empty optionals, and an ingredient's null
// amount and unit stay empty.
void RowsConfigTest::recipeDetail()
{
    const QJsonValue v = parse(R"({"id":"r1","title":"T","servings":2,"category_id":null,"author_id":"a",
        "category":null,"ingredients":[{"name":"Mehl","amount":1.5,"unit":"g","sort_order":1,"id":"i1"},{"name":"Salz","amount":null,"unit":null,"sort_order":0}],
        "steps":[{"id":"s","instruction":"Rühren","sort_order":0}],"tags":[],"utensils":[{"name":"Topf"}],
        "author":null,"recipe_favorite_counts":[]})");
    const RecipeDetail d = RecipeDetail::fromJson(v);
    QVERIFY(!d.category);
    QVERIFY(!d.category_id);
    QCOMPARE(d.ingredients.size(), 2);
    QCOMPARE(*d.ingredients[0].amount, 1.5);
    QVERIFY(!d.ingredients[1].amount);
    QVERIFY(!d.ingredients[1].unit);
    // Fields that are not modelled, such as an ingredient's id, stay in the row's json object.
    QCOMPARE(d.ingredients[0].json.value("id").toString(), QStringLiteral("i1"));
    QCOMPARE(d.steps.first().instruction, QStringLiteral("Rühren"));
    QCOMPARE(d.utensils.first().name, QStringLiteral("Topf"));
    QVERIFY(!d.author);
    QVERIFY(d.recipe_favorite_counts.isEmpty());
    QCOMPARE(d.toJson().value("ingredients").toArray().at(1).toObject().value("amount"), QJsonValue(QJsonValue::Null));
}

// A nested object also keeps its unmodelled fields, here the family's created_at.
void RowsConfigTest::profileAndComment()
{
    const Profile p = Profile::fromJson(parse(R"({"id":"u","display_name":"Anna","avatar_path":null,
        "norbold_family_id":"f","updated_at":"x","norbold_family":{"id":"f","name":"Nord","created_at":"y"}})"));
    QCOMPARE(p.norbold_family->name, QStringLiteral("Nord"));
    QCOMPARE(p.norbold_family->json.value("created_at").toString(), QStringLiteral("y"));
    QCOMPARE(*p.norbold_family_id, QStringLiteral("f"));
    const Comment c = Comment::fromJson(parse(R"({"id":"c","recipe_id":"r","author_id":"u","content":"Lecker","created_at":"t",
        "author":{"display_name":"Bo","avatar_path":"u/avatar.png"}})"));
    QCOMPARE(c.content, QStringLiteral("Lecker"));
    QCOMPARE(*c.author->avatar_path, QStringLiteral("u/avatar.png"));
    const auto cats = rowsFromJson<Category>(parse(R"([{"id":"1","name":"A","sort_order":2},{"id":"2","name":"B"}])"));
    QCOMPARE(cats.size(), 2);
    // The first category's sort_order of 2 is read as the double 2.0; the second row has no
    // sort_order and is still returned.
    QCOMPARE(cats[0].sort_order, 2.0);
}

// Every row must give an empty RecipeSummary: wrong field types, values that are not objects,
// null, and numbers far outside the int range.
void RowsConfigTest::wrongTypesGiveEmptyValues_data()
{
    QTest::addColumn<QByteArray>("json");
    // Each field holds a value of the wrong type, and the counts array mixes null with a count
    // given as a string.
    QTest::newRow("wrong types") << QByteArray(R"({"id":5,"title":null,"servings":"4","tags":"x","category":[],"author":"a",
        "prep_time_minutes":"10","ingredients":{"name":1},"recipe_favorite_counts":[null,{"count":"7"}],"steps":[1,2]})");
    QTest::newRow("array") << QByteArray("[1,2]");
    QTest::newRow("string") << QByteArray(R"("text")");
    QTest::newRow("null") << QByteArray("null");
    // 1e300 and -1e300 do not fit the integer fields, so servings stays 0 and prep_time_minutes
    // stays empty.
    QTest::newRow("huge numbers") << QByteArray(R"({"servings":1e300,"prep_time_minutes":-1e300})");
}

// The same value goes through several parsers; each one must give empty or default values.
void RowsConfigTest::wrongTypesGiveEmptyValues()
{
    QFETCH(QByteArray, json);
    const QJsonValue v = parse(json.constData());
    const RecipeSummary s = RecipeSummary::fromJson(v);
    QVERIFY(s.id.isEmpty());
    QVERIFY(s.title.isEmpty());
    QCOMPARE(s.servings, 0);
    QVERIFY(!s.prep_time_minutes);
    QVERIFY(!s.category);
    QVERIFY(!s.author);
    QVERIFY(s.tags.isEmpty());
    QVERIFY(s.ingredients.isEmpty());
    // Count entries may exist, but any count that comes from null or a string must be 0.
    for (const auto &c : s.recipe_favorite_counts)
        QCOMPARE(c.count, 0);
    const RecipeDetail d = RecipeDetail::fromJson(v);
    for (const auto &st : d.steps)
        QVERIFY(st.instruction.isEmpty());
    QVERIFY(Profile::fromJson(v).display_name.isEmpty());
    QVERIFY(!Comment::fromJson(v).author);
    // rowsFromJson gives one row per array element, even when elements are not objects, so [1,2]
    // gives 2 rows and any non-array gives none.
    QCOMPARE(rowsFromJson<Category>(v).size(), v.isArray() ? 2 : 0);
}

// Each row gives an address and key, and says whether the configuration is accepted.
void RowsConfigTest::config_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty address") << "" << "k" << false;
    QTest::newRow("not http") << "ftp://abc.supabase.co" << "k" << false;
    QTest::newRow("no scheme") << "abc.supabase.co" << "k" << false;
    QTest::newRow("malformed") << "https://" << "k" << false;
    QTest::newRow("malformed host") << "https://exa mple.com" << "k" << false;
    QTest::newRow("empty key") << "https://abc.supabase.co" << "" << false;
    QTest::newRow("hosted") << "https://abcdefghijklmnopqrst.supabase.co" << "k" << true;
    // Local http with a port and a trailing slash is accepted.
    QTest::newRow("local") << "http://127.0.0.1:54321/" << "k" << true;
}

void RowsConfigTest::config()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(bool, ok);
    const auto c = BackendConfig::make(url, key);
    QCOMPARE(c.ok(), ok);
    // A rejected configuration must also explain why with a non-empty error.
    if (!ok)
        QVERIFY(!c.error().isEmpty());
    // Creating a client fails for the same cases.
    const auto client = BackendClient::create(url, key, BackendClientOptions{std::make_shared<MemorySessionStorage>(), std::make_shared<ManualClock>(), true});
    QCOMPARE(client.ok(), ok);
}

// The auth, rest and storage addresses hang off the base address, and the storage key is built
// from the first host label as "sb-<label>-auth-token".
void RowsConfigTest::derivedAddresses()
{
    const auto c = BackendConfig::make(QStringLiteral("https://abcdefghijklmnopqrst.supabase.co"), QStringLiteral("k"));
    QCOMPARE(c.value().authUrl(), QStringLiteral("https://abcdefghijklmnopqrst.supabase.co/auth/v1"));
    QCOMPARE(c.value().restUrl(), QStringLiteral("https://abcdefghijklmnopqrst.supabase.co/rest/v1"));
    QCOMPARE(c.value().storageUrl(), QStringLiteral("https://abcdefghijklmnopqrst.supabase.co/storage/v1"));
    QCOMPARE(c.value().storageKey(), QStringLiteral("sb-abcdefghijklmnopqrst-auth-token"));
    QCOMPARE(BackendConfig::builtInUrl(), QStringLiteral("http://127.0.0.1:54321"));
    QVERIFY(!BackendConfig::builtInPublishableKey().isEmpty());
}

QTEST_GUILESS_MAIN(RowsConfigTest)
#include "tst_rows_config.moc"
