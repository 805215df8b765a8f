// The data part against the scripted fake server: exact requests of every
// request form, and how answers (good, bad, missing) become data answers.
#include "backend/BackendClient.h"
#include "tests/support/TestBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lf;
using namespace lf::test;

// Registers both types with Qt's meta-type system so they can be used as QTest data columns and
// read back with QFETCH.
Q_DECLARE_METATYPE(lf::DataQuery)
Q_DECLARE_METATYPE(lf::test::ScriptedAnswer)

namespace {
// The list select clause, with line breaks, indentation and spaces after commas; the "recipe list"
// row expects all that white space removed and the commas, colons, parentheses and '!'
// percent-encoded.
const QString ListSelect = QStringLiteral(R"(
  id, title, description, image_path, prep_time_minutes, servings, created_at,
  category:categories(id, name),
  tags:recipe_tags(tag),
  ingredients(name),
  author:profiles!author_id(display_name, avatar_path),
  recipe_favorite_counts(count)
)");

// Builds n small objects whose ids are "0" to "n-1" and whose names are "C0", "C1" and so on; with
// n = 1000 it fills a whole chapter page, so the paging loop has to ask again.
QJsonArray rows(int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(QJsonObject{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("name"), QStringLiteral("C%1").arg(i)}});
    return a;
}
} // namespace

// Each slot and data row makes its own TestBackend, so queued answers and recorded requests never
// carry over from one case to the next.
class DataProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void requestForms_data();
    void requestForms();
    void answers_data();
    void answers();
    void noAnswerIsAnErrorValue();
    void optionalRowWithTwoRows();
    void chapterPagingStopsAfterEmptyPage();
    void tokenProviderAskedBeforeEveryRequest();
    void queryStrings_data();
    void queryStrings();
};

// One row per request form, giving the exact method, path, raw query, Accept, Prefer and body;
// reads are expected with Accept-Profile and writes with Content-Profile.
void DataProtocolTest::requestForms_data()
{
    QTest::addColumn<DataQuery>("query");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("rawQuery");
    QTest::addColumn<QByteArray>("profileHeader"); // Accept-Profile or Content-Profile
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("body");

    // Fixed ids, compared byte for byte inside the expected query strings.
    const QByteArray uid = "11111111-1111-1111-1111-111111111111";
    const QByteArray rid = "22222222-2222-2222-2222-222222222222";

    // The single form adds the object Accept header; the select "*, x:y(*)" loses the space after
    // the comma and its ',', ':', '(' and ')' are percent-encoded.
    QTest::newRow("profile read")
        << DataQuery::single("profiles").select("*, norbold_family:norbold_families(*)").eq("id", QString::fromLatin1(uid))
        << QByteArray("GET") << QByteArray("/rest/v1/profiles")
        << QByteArray("select=*%2Cnorbold_family%3Anorbold_families%28*%29&id=eq." + uid)
        << QByteArray("Accept-Profile") << QByteArray("application/vnd.pgrst.object+json") << QByteArray() << QByteArray();
    // A space in a filter value is encoded as '+', and a boolean filter is written as "true".
    QTest::newRow("invitation code check")
        << DataQuery::single("invitation_codes").select("id").eq("code", QStringLiteral("KOCH 2024")).eq("is_active", true)
        << QByteArray("GET") << QByteArray("/rest/v1/invitation_codes")
        << QByteArray("select=id&code=eq.KOCH+2024&is_active=eq.true")
        << QByteArray("Accept-Profile") << QByteArray("application/vnd.pgrst.object+json") << QByteArray() << QByteArray();
    // The list form is given an empty Accept expectation, so requestForms does not check Accept;
    // order(..., false) becomes ".desc".
    QTest::newRow("recipe list")
        << DataQuery::list("recipes").select(ListSelect).order("created_at", false)
        << QByteArray("GET") << QByteArray("/rest/v1/recipes")
        << QByteArray("select=id%2Ctitle%2Cdescription%2Cimage_path%2Cprep_time_minutes%2Cservings%2Ccreated_at%2C"
                      "category%3Acategories%28id%2Cname%29%2Ctags%3Arecipe_tags%28tag%29%2Cingredients%28name%29%2C"
                      "author%3Aprofiles%21author_id%28display_name%2Cavatar_path%29%2Crecipe_favorite_counts%28count%29"
                      "&order=created_at.desc")
        << QByteArray("Accept-Profile") << QByteArray() << QByteArray() << QByteArray();
    // The duplicate "a" is dropped and first-seen order is kept; the element "x,y" contains a
    // comma, so it is wrapped in double quotes, giving in.(a,b,"x,y") before encoding.
    QTest::newRow("favourite recipes, in-list dedupe and quoting")
        << DataQuery::list("recipes").select("id").in("id", {"a", "b", "a", "x,y"}).order("created_at", false)
        << QByteArray("GET") << QByteArray("/rest/v1/recipes")
        << QByteArray("select=id&id=in.%28a%2Cb%2C%22x%2Cy%22%29&order=created_at.desc")
        << QByteArray("Accept-Profile") << QByteArray() << QByteArray() << QByteArray();
    // Unlike single, maybeSingle is not checked for the object Accept header; answers() shows how
    // the array it gets back is turned into none or one row.
    QTest::newRow("favourite flag (optional row)")
        << DataQuery::maybeSingle("favorites").select("id").eq("user_id", QString::fromLatin1(uid)).eq("recipe_id", QString::fromLatin1(rid))
        << QByteArray("GET") << QByteArray("/rest/v1/favorites")
        << QByteArray("select=id&user_id=eq." + uid + "&recipe_id=eq." + rid)
        << QByteArray("Accept-Profile") << QByteArray() << QByteArray() << QByteArray();
    // range(1000, 1999) has inclusive bounds, so it becomes offset=1000 and
    // limit=1999-1000+1=1000; order("name") with no direction gives ".asc".
    QTest::newRow("chapter page")
        << DataQuery::list("norbold_families").select("*").order("name").range(1000, 1999)
        << QByteArray("GET") << QByteArray("/rest/v1/norbold_families")
        << QByteArray("select=*&order=name.asc&offset=1000&limit=1000")
        << QByteArray("Accept-Profile") << QByteArray() << QByteArray() << QByteArray();
    // Insert sends no query string and no Prefer, and the body is compact JSON with its keys in
    // sorted order, so recipe_id comes before user_id.
    QTest::newRow("insert favourite")
        << DataQuery::insert("favorites", {{"user_id", QString::fromLatin1(uid)}, {"recipe_id", QString::fromLatin1(rid)}})
        << QByteArray("POST") << QByteArray("/rest/v1/favorites") << QByteArray()
        << QByteArray("Content-Profile") << QByteArray() << QByteArray()
        << QByteArray(R"({"recipe_id":")" + rid + R"(","user_id":")" + uid + R"("})");
    // insertReturning puts the select in the query, asks for the object media type and adds Prefer
    // return=representation, so one row comes back.
    QTest::newRow("insert comment returning row")
        << DataQuery::insertReturning("comments", {{"content", "Lecker"}}, "*, author:profiles!comments_author_profile_fk(display_name, avatar_path)")
        << QByteArray("POST") << QByteArray("/rest/v1/comments")
        << QByteArray("select=*%2Cauthor%3Aprofiles%21comments_author_profile_fk%28display_name%2Cavatar_path%29")
        << QByteArray("Content-Profile") << QByteArray("application/vnd.pgrst.object+json") << QByteArray("return=representation")
        << QByteArray(R"({"content":"Lecker"})");
    // The filter goes only into the query, and a Null value stays an explicit JSON null in the
    // PATCH body.
    QTest::newRow("update profile")
        << DataQuery::update("profiles", {{"display_name", "Anna"}, {"norbold_family_id", QJsonValue::Null}}).eq("id", QString::fromLatin1(uid))
        << QByteArray("PATCH") << QByteArray("/rest/v1/profiles") << QByteArray("id=eq." + uid)
        << QByteArray("Content-Profile") << QByteArray() << QByteArray()
        << QByteArray(R"({"display_name":"Anna","norbold_family_id":null})");
    // Delete carries its filters in the query string and sends an empty body.
    QTest::newRow("delete favourite")
        << DataQuery::remove("favorites").eq("user_id", QString::fromLatin1(uid)).eq("recipe_id", QString::fromLatin1(rid))
        << QByteArray("DELETE") << QByteArray("/rest/v1/favorites") << QByteArray("user_id=eq." + uid + "&recipe_id=eq." + rid)
        << QByteArray("Content-Profile") << QByteArray() << QByteArray() << QByteArray();
    // An rpc with no arguments still posts the JSON text "{}" rather than an empty body.
    QTest::newRow("delete_account sends {}")
        << DataQuery::rpc("delete_account")
        << QByteArray("POST") << QByteArray("/rest/v1/rpc/delete_account") << QByteArray()
        << QByteArray("Content-Profile") << QByteArray() << QByteArray() << QByteArray("{}");
    // Only the arguments that are passed appear in the body, with keys in sorted order; empty
    // arrays are sent as [] and not dropped.
    QTest::newRow("create recipe, absent arguments left out")
        << DataQuery::rpc("create_recipe_with_related", {{"p_title", "Suppe"}, {"p_servings", 2}, {"p_ingredients", QJsonArray()},
                                                         {"p_steps", QJsonArray()}, {"p_tags", QJsonArray()}, {"p_utensils", QJsonArray()}})
        << QByteArray("POST") << QByteArray("/rest/v1/rpc/create_recipe_with_related") << QByteArray()
        << QByteArray("Content-Profile") << QByteArray() << QByteArray()
        << QByteArray(R"({"p_ingredients":[],"p_servings":2,"p_steps":[],"p_tags":[],"p_title":"Suppe","p_utensils":[]})");
}

// Sends the row's query to a server that has one queued 200 [] answer, then checks that exactly
// one request arrived and that it matches the row.
void DataProtocolTest::requestForms()
{
    QFETCH(DataQuery, query);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, rawQuery);
    QFETCH(QByteArray, profileHeader);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, body);

    TestBackend tb;
    tb.start();
    // The queued answer lets the query finish, so wait() returns; without it the call would have
    // nothing to complete it.
    tb.server.enqueue(ScriptedAnswer::json(200, QJsonArray()));
    tb.wait(tb.client->query(query));

    QCOMPARE(tb.server.requests().size(), 1);
    const RecordedRequest r = tb.server.requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.query, rawQuery);
    // The row's profile header must read "public", and the opposite profile header must be missing
    // altogether.
    QCOMPARE(r.header(profileHeader), QByteArray("public"));
    const QByteArray otherProfile = profileHeader == "Accept-Profile" ? "Content-Profile" : "Accept-Profile";
    QVERIFY(!r.hasHeader(otherProfile));
    QCOMPARE(r.header("apikey"), TestKey.toUtf8());
    // No session is stored, so Authorization repeats the key; tokenProviderAskedBeforeEveryRequest
    // covers the case with a session.
    QCOMPARE(r.header("Authorization"), "Bearer " + TestKey.toUtf8()); // no session: the key
    QVERIFY(r.header("X-Client-Info").startsWith("loeffelstern-qt/"));
    // GET must carry no Content-Type; every other method sends application/json, even when the
    // body is empty.
    QCOMPARE(r.header("Content-Type"), method == "GET" ? QByteArray() : QByteArray("application/json"));
    // An empty Accept expectation means Accept is not checked at all, while Prefer below is always
    // compared, so an empty Prefer column requires an empty header.
    if (!accept.isEmpty())
        QCOMPARE(r.header("Accept"), accept);
    QCOMPARE(r.header("Prefer"), prefer);
    QCOMPARE(r.body, body);
}

// Each row maps one scripted answer to the DataAnswer fields it should give; the expected status
// can differ from the HTTP status (404 with [] gives 200, and 404 with no body gives 204).
void DataProtocolTest::answers_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QByteArray>("data"); // compact JSON; "none" for no data
    QTest::addColumn<QString>("errorMessage"); // empty: no error
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<int>("status");

    // Forms are stored as ints in the data columns; answers() turns them back into a query.
    const int list = int(DataForm::List);
    const int maybe = int(DataForm::MaybeSingle);
    const int rpc = int(DataForm::Rpc);
    QTest::newRow("list") << list << ScriptedAnswer::jsonText(200, R"([{"id":"1"}])") << QByteArray(R"([{"id":"1"}])") << QString() << QString() << 200;
    // An empty 204 gives no data and no error, and the status 204 is kept.
    QTest::newRow("empty 204") << rpc << ScriptedAnswer::empty(204) << QByteArray("none") << QString() << QString() << 204;
    QTest::newRow("rpc scalar id") << rpc << ScriptedAnswer::jsonText(200, R"("abc")") << QByteArray(R"("abc")") << QString() << QString() << 200;
    // A JSON error object gives its message and code as the error; there is no data and the HTTP
    // status 409 is kept.
    QTest::newRow("server error object")
        << list << ScriptedAnswer::jsonText(409, R"({"code":"23505","details":"Key exists","hint":null,"message":"duplicate key"})")
        << QByteArray("none") << QStringLiteral("duplicate key") << QStringLiteral("23505") << 409;
    // A body that is not JSON becomes the error message as text, with an empty code.
    QTest::newRow("HTML error page")
        << list << ScriptedAnswer::text(500, "<html><body>Bad things</body></html>", "text/html")
        << QByteArray("none") << QStringLiteral("<html><body>Bad things</body></html>") << QString() << 500;
    // A 404 whose body is a JSON array is treated as success with an empty list, and the status is
    // reported as 200.
    QTest::newRow("404 with array is an empty list") << list << ScriptedAnswer::jsonText(404, "[]") << QByteArray("[]") << QString() << QString() << 200;
    // A 404 with no body becomes a success with no data and status 204.
    QTest::newRow("404 empty is none") << list << ScriptedAnswer::empty(404) << QByteArray("none") << QString() << QString() << 204;
    // A 404 that carries an error object stays an error, and its status 404 is kept.
    QTest::newRow("404 with error object")
        << rpc << ScriptedAnswer::jsonText(404, R"({"code":"PGRST202","message":"Could not find the function"})")
        << QByteArray("none") << QStringLiteral("Could not find the function") << QStringLiteral("PGRST202") << 404;
    // Broken JSON on a 200 gives an error whose message begins with the given text; the status
    // stays 200 and there is no data.
    QTest::newRow("truncated JSON on success")
        << list << ScriptedAnswer::jsonText(200, R"([{"id":"1"},{"id":)")
        << QByteArray("none") << QStringLiteral("The answer is not valid JSON") << QString() << 200;
    // For the optional-row form, an empty array means no data and no error.
    QTest::newRow("optional row: none") << maybe << ScriptedAnswer::jsonText(200, "[]") << QByteArray("none") << QString() << QString() << 200;
    // A one-element array is unwrapped, so the data is the object {"id":"f"} and not the array.
    QTest::newRow("optional row: one") << maybe << ScriptedAnswer::jsonText(200, R"([{"id":"f"}])") << QByteArray(R"({"id":"f"})") << QString() << QString() << 200;
}

void DataProtocolTest::answers()
{
    QFETCH(int, form);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QByteArray, data);
    QFETCH(QString, errorMessage);
    QFETCH(QString, errorCode);
    QFETCH(int, status);

    TestBackend tb;
    tb.start();
    tb.server.enqueue(answer);
    // Rpc rows call "f", MaybeSingle rows read favorites, and any other form falls through to a
    // list of "t".
    DataQuery q = form == int(DataForm::Rpc) ? DataQuery::rpc("f")
        : form == int(DataForm::MaybeSingle) ? DataQuery::maybeSingle("favorites").select("id")
                                             : DataQuery::list("t").select("*");
    const DataAnswer a = tb.wait(tb.client->query(q));

    QCOMPARE(a.status, status);
    if (data == "none") {
        QVERIFY(!a.hasData());
    } else {
        // The expected text is wrapped in brackets and the first element is taken, because
        // QJsonDocument only parses an array or object at top level and a scalar like "abc" would
        // fail on its own.
        QJsonValue expected = QJsonDocument::fromJson("[" + data + "]").array().first();
        QCOMPARE(a.data, expected);
    }
    if (errorMessage.isEmpty()) {
        // If an error turns up where none is expected, its message is printed with the failure.
        QVERIFY2(!a.error, qPrintable(a.error ? a.error->message : QString()));
    } else {
        QVERIFY(a.error);
        // Only a prefix is compared, so the client may add text after the server's message.
        QVERIFY2(a.error->message.startsWith(errorMessage), qPrintable(a.error->message));
        QCOMPARE(a.error->code, errorCode);
    }
}

// A request that gets no answer still produces a DataAnswer value: an error with status 0, no data
// and an empty code.
void DataProtocolTest::noAnswerIsAnErrorValue()
{
    TestBackend tb;
    tb.start();
    // The answer is bound to the route with on(), not queued with enqueue().
    tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::noAnswer());
    const DataAnswer a = tb.wait(tb.client->query(DataQuery::list("recipes").select("*")));
    QVERIFY(a.error);
    QCOMPARE(a.status, 0);
    QVERIFY(!a.hasData());
    QVERIFY(a.error->code.isEmpty());
    // "<kind>: <text>", with the cause in details
    QVERIFY2(a.error->message.contains(QLatin1String(": ")), qPrintable(a.error->message));
    // Details must hold the underlying cause, while the message keeps the short form.
    QVERIFY(!a.error->details.isEmpty());
}

// Two rows for an optional-row query turn into an error built by the client, with code PGRST116,
// status 406 "Not Acceptable", and details that give the real row count, here 2.
void DataProtocolTest::optionalRowWithTwoRows()
{
    TestBackend tb;
    tb.start();
    tb.server.enqueue(ScriptedAnswer::jsonText(200, R"([{"id":"a"},{"id":"b"}])"));
    const DataAnswer a = tb.wait(tb.client->query(DataQuery::maybeSingle("favorites").select("id")));
    QVERIFY(a.error);
    QVERIFY(!a.hasData());
    QCOMPARE(a.error->code, QStringLiteral("PGRST116"));
    QCOMPARE(a.error->message, QStringLiteral("JSON object requested, multiple (or no) rows returned"));
    QCOMPARE(a.error->details, QStringLiteral("Results contain 2 rows, application/vnd.pgrst.object+json requires 1 row"));
    QVERIFY(a.error->hint.isEmpty());
    QCOMPARE(a.status, 406);
    QCOMPARE(a.statusText, QStringLiteral("Not Acceptable"));
}

// The first page is full (1000 rows) and the second is empty, so exactly two requests go out, with
// offsets 0 and 1000.
void DataProtocolTest::chapterPagingStopsAfterEmptyPage()
{
    // The chapter list reads pages of 1000 until one is short or empty.
    TestBackend tb;
    tb.start();
    tb.server.enqueue(ScriptedAnswer::json(200, rows(1000)));
    tb.server.enqueue(ScriptedAnswer::json(200, QJsonArray()));
    QList<NorboldFamily> all;
    // The inclusive end is from + 999, so each request asks for limit=1000.
    for (qint64 from = 0;; from += 1000) {
        const DataAnswer a = tb.wait(tb.client->query(
            DataQuery::list("norbold_families").select("*").order("name").range(from, from + 999)));
        QVERIFY(!a.error);
        const auto page = rowsFromJson<NorboldFamily>(a.data);
        all += page;
        // A page of exactly 1000 cannot show that the list is over, so the loop asks again; here
        // only the empty second page stops it.
        if (page.size() < 1000)
            break;
    }
    QCOMPARE(all.size(), 1000);
    const auto reqs = tb.server.requestsTo("/rest/v1/norbold_families");
    QCOMPARE(reqs.size(), 2);
    QCOMPARE(reqs[0].query, QByteArray("select=*&order=name.asc&offset=0&limit=1000"));
    QCOMPARE(reqs[1].query, QByteArray("select=*&order=name.asc&offset=1000&limit=1000"));
}

void DataProtocolTest::tokenProviderAskedBeforeEveryRequest()
{
    TestBackend tb;
    // The session is stored before start(), so the first request already carries user-token and
    // not the key.
    tb.storeSession(tb.session(600, QStringLiteral("user-token")));
    tb.start();
    tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonArray()));
    tb.wait(tb.client->query(DataQuery::list("recipes").select("id")));
    QCOMPARE(tb.server.requests().last().header("Authorization"), QByteArray("Bearer user-token"));
    // The session changes in storage between requests; the next request sees it.
    tb.storeSession(tb.session(600, QStringLiteral("other-token")));
    tb.wait(tb.client->query(DataQuery::list("recipes").select("id")));
    QCOMPARE(tb.server.requests().last().header("Authorization"), QByteArray("Bearer other-token"));
    QCOMPARE(tb.server.count("/auth/v1/token"), 0); // valid for > 90 s: no extra round trip

    // Without a session every request carries the key, request after request.
    TestBackend guest;
    guest.start();
    guest.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonArray()));
    // Three requests show that the key is used every time, not only on the first request.
    for (int i = 0; i < 3; ++i)
        guest.wait(guest.client->query(DataQuery::list("recipes").select("id")));
    for (const auto &r : guest.server.requests())
        QCOMPARE(r.header("Authorization"), "Bearer " + TestKey.toUtf8());
}

// Checks query-string building directly, with no server involved.
void DataProtocolTest::queryStrings_data()
{
    QTest::addColumn<DataQuery>("query");
    QTest::addColumn<QByteArray>("expected");
    // White space outside double quotes is removed, while the space inside "b c" is kept and
    // encoded as '+'.
    QTest::newRow("select white space outside quotes removed")
        << DataQuery::list("t").select("a, \"b c\" ,\n d") << QByteArray("select=a%2C%22b+c%22%2Cd");
    // Parameters come out in call order: order, then eq, then range; range(0, 9) becomes limit=10.
    QTest::newRow("parameters in caller order")
        << DataQuery::list("t").select("*").order("x").eq("y", QStringLiteral("1")).range(0, 9)
        << QByteArray("select=*&order=x.asc&y=eq.1&offset=0&limit=10");
    QTest::newRow("in-list dedupe")
        << DataQuery::list("t").in("id", {"1", "1", "2"}) << QByteArray("id=in.%281%2C2%29");
    QTest::newRow("booleans") << DataQuery::list("t").eq("a", false) << QByteArray("a=eq.false");
    // Non-ASCII text is percent-encoded as UTF-8, so 'ä' becomes %C3%A4.
    QTest::newRow("non-ASCII value") << DataQuery::list("t").eq("n", QStringLiteral("Käse")) << QByteArray("n=eq.K%C3%A4se");
}

void DataProtocolTest::queryStrings()
{
    QFETCH(DataQuery, query);
    QFETCH(QByteArray, expected);
    QCOMPARE(query.queryString(), expected);
    // The URL keeps the query exactly as built.
    const HttpRequest r = query.toRequest(QStringLiteral("http://127.0.0.1:1/rest/v1"));
    // Comparing the fully encoded query shows that QUrl neither decodes nor re-encodes the built
    // string, for example '+' or %2C.
    QCOMPARE(r.url.query(QUrl::FullyEncoded).toLatin1(), expected);
}

QTEST_GUILESS_MAIN(DataProtocolTest)
#include "tst_data_protocol.moc"
