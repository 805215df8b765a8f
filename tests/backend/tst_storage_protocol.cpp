// The storage part against the scripted fake server: the upload with its
// checks, path and multipart body, the removal, the error rules and the
// public addresses.
#include "backend/BackendClient.h"
#include "tests/support/TestBackend.h"

#include <QJsonArray>
#include <QtTest>

using namespace lf;
using namespace lf::test;

// Registers ScriptedAnswer with Qt's type system, so uploadErrors_data can use it as a column type
// and uploadErrors can read it back with QFETCH.
Q_DECLARE_METATYPE(lf::test::ScriptedAnswer)

class StorageProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each slot once per row that its *_data twin adds, and QFETCH reads that row's
    // columns; removeObjects and removeObjectsErrorIsAValue have no rows and run once.
    void refusedTypesSendNothing_data();
    void refusedTypesSendNothing();
    void upload_data();
    void upload();
    void uploadErrors_data();
    void uploadErrors();
    void removeObjects();
    void removeObjectsErrorIsAValue();
    void addresses_data();
    void addresses();
};

void StorageProtocolTest::refusedTypesSendNothing_data()
{
    // Each row is a MIME type that the upload must refuse before it touches the network; the empty
    // type is among them, so a missing type is not taken as acceptable.
    QTest::addColumn<QString>("type");
    QTest::newRow("heic") << "image/heic";
    QTest::newRow("empty") << "";
    QTest::newRow("svg") << "image/svg+xml";
}

void StorageProtocolTest::refusedTypesSendNothing()
{
    QFETCH(QString, type);
    TestBackend tb;
    tb.start();
    // The message is built from the type, not from the file name: the svg row expects "Unsupported
    // file type: image/svg+xml".
    const UploadResult r = tb.wait(tb.client->storage().uploadImageFile(
        PickedImageFile{"bild.heic", type, "data"}, Buckets::RecipeImages, "u/1"));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().message, QStringLiteral("Unsupported file type: ") + type);
    // An empty request log proves that the type check ends the call before any request is sent.
    QVERIFY(tb.server.requests().isEmpty());
}

void StorageProtocolTest::upload_data()
{
    // objectPath is what the result reports and keeps the caller's path as given; requestPath is
    // what the fake server sees on the wire.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("upsert");
    QTest::addColumn<QString>("objectPath");
    QTest::addColumn<QByteArray>("requestPath");

    // The extension comes from the file name, lower-cased: "Ich.PNG" with path "m1/avatar" gives
    // "m1/avatar.png".
    QTest::newRow("avatar png, upsert") << "Ich.PNG" << "image/png" << "avatars" << "m1/avatar" << true
                                        << "m1/avatar.png" << QByteArray("/storage/v1/object/avatars/m1/avatar.png");
    // Only the text after the last point counts, and it wins over the type: "foto.b.jpeg" sent as
    // image/png still ends in ".jpeg".
    QTest::newRow("recipe photo, no upsert") << "foto.b.jpeg" << "image/png" << "recipe-images" << "m1/170-abc" << false
                                             << "m1/170-abc.jpeg" << QByteArray("/storage/v1/object/recipe-images/m1/170-abc.jpeg");
    // With no point in the name, the extension falls back to the type, so image/jpeg gives ".jpg",
    // not ".jpeg".
    QTest::newRow("no point: jpg") << "foto" << "image/jpeg" << "recipe-images" << "m1/x" << false
                                   << "m1/x.jpg" << QByteArray("/storage/v1/object/recipe-images/m1/x.jpg");
    // A trailing point leaves an empty extension, which also falls back to the type.
    QTest::newRow("ends with point: jpg") << "foto." << "image/jpeg" << "recipe-images" << "m1/x" << false
                                          << "m1/x.jpg" << QByteArray("/storage/v1/object/recipe-images/m1/x.jpg");
    // Leading and doubled slashes stay in the returned path "/m1//x.gif" but collapse in the
    // request path ".../recipe-images/m1/x.gif".
    QTest::newRow("path normalised in the request only") << "a.gif" << "image/gif" << "recipe-images" << "/m1//x" << false
                                                         << "/m1//x.gif" << QByteArray("/storage/v1/object/recipe-images/m1/x.gif");
}

void StorageProtocolTest::upload()
{
    QFETCH(QString, fileName);
    QFETCH(QString, type);
    QFETCH(QString, bucket);
    QFETCH(QString, path);
    QFETCH(bool, upsert);
    QFETCH(QString, objectPath);
    QFETCH(QByteArray, requestPath);

    TestBackend tb;
    // The Authorization check below expects this stored session's access token.
    tb.storeSession(tb.session(600, "user-token"));
    tb.start();
    // The answer's Key is "k", yet the result must equal objectPath, so the client builds the
    // returned path itself rather than reading it from this body.
    tb.server.on("POST", "/storage/v1/object/*", ScriptedAnswer::json(200, QJsonObject{{"Id", "x"}, {"Key", "k"}}));
    // Fourteen bytes, some of them not printable text, with the length given explicitly, so the
    // byte-exact body check also covers binary content.
    const QByteArray content("\x89PNG\r\n\x1a\n-bytes", 14);
    const UploadResult r = tb.wait(tb.client->storage().uploadImageFile(PickedImageFile{fileName, type, content}, bucket, path, upsert));
    // The failure text reads error() only when the result failed.
    QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
    QCOMPARE(r.value(), objectPath);

    QCOMPARE(tb.server.requests().size(), 1);
    const RecordedRequest req = tb.server.requests().first();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, requestPath);
    // The upsert flag travels as the header text "true" or "false"; both rows require the header
    // to be present.
    QCOMPARE(req.header("x-upsert"), upsert ? QByteArray("true") : QByteArray("false"));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer user-token"));
    QCOMPARE(req.header("apikey"), TestKey.toUtf8());
    QVERIFY(!req.header("X-Client-Info").isEmpty());
    const QByteArray ct = req.header("Content-Type");
    QVERIFY2(ct.startsWith("multipart/form-data; boundary="), ct.constData());
    // "boundary=" is nine characters long, so mid starts right after it. A quoted value such as
    // "abc" in quotes loses its first and last byte and becomes abc, so both header forms pass.
    QByteArray boundary = ct.mid(ct.indexOf("boundary=") + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1).chopped(1);
    // The body must match byte for byte: first a cacheControl part with 3600, then the file part
    // with an empty field name, the given file name and type, then the closing delimiter. Changing
    // the part order, the empty name or any CRLF fails the test.
    const QByteArray expected = "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
        "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"\"; filename=\"" + fileName.toUtf8() + "\"\r\n"
        "Content-Type: " + type.toUtf8() + "\r\n\r\n" + content + "\r\n"
        "--" + boundary + "--\r\n";
    QCOMPARE(req.body, expected);
}

void StorageProtocolTest::uploadErrors_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusCode");

    // The message is taken from msg before message, and from message before error, where error may
    // be text or an object with an inner message; otherwise the whole body is used. statusCode
    // takes the body's statusCode, then code, else the HTTP status as text. status is always the
    // HTTP status, so this row gives 400 with statusCode "409".
    QTest::newRow("duplicate") << ScriptedAnswer::jsonText(400, R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists","code":"ResourceAlreadyExists"})")
                               << "The resource already exists" << 400 << "409";
    QTest::newRow("msg first") << ScriptedAnswer::jsonText(400, R"({"msg":"m","message":"x"})") << "m" << 400 << "400";
    QTest::newRow("error text") << ScriptedAnswer::jsonText(400, R"({"error":"Unauthorized","code":"AccessDenied"})") << "Unauthorized" << 400 << "AccessDenied";
    QTest::newRow("error object") << ScriptedAnswer::jsonText(500, R"({"error":{"message":"inner"}})") << "inner" << 500 << "500";
    QTest::newRow("whole body") << ScriptedAnswer::jsonText(400, R"({"x":1})") << R"({"x":1})" << 400 << "400";
    // A body that is not JSON falls back to the HTTP reason phrase, here "Bad Gateway".
    QTest::newRow("HTML page: status text") << ScriptedAnswer::text(502, "<html>bad</html>", "text/html") << "Bad Gateway" << 502 << "502";
    // A reason of a single space is treated as no reason phrase, which leaves the generic "HTTP
    // 500 error".
    QTest::newRow("no status text") << [] { auto a = ScriptedAnswer::text(500, "oops"); a.reason = " "; return a; }()
                                    << "HTTP 500 error" << 500 << "500";
    // With no answer at all, status is 0 and statusCode is empty; the message text is not fixed,
    // so an empty expected message means that only a non-empty message is checked below.
    QTest::newRow("no answer") << ScriptedAnswer::noAnswer() << "" << 0 << "";
}

void StorageProtocolTest::uploadErrors()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(QString, statusCode);
    TestBackend tb;
    tb.start();
    tb.server.on("POST", "/storage/v1/object/*", answer);
    const UploadResult r = tb.wait(tb.client->storage().uploadImageFile(PickedImageFile{"a.png", "image/png", "x"}, Buckets::Avatars, "m/avatar", true));
    QVERIFY(!r.ok());
    if (message.isEmpty())
        QVERIFY(!r.error().message.isEmpty());
    else
        QCOMPARE(r.error().message, message);
    QCOMPARE(r.error().status, status);
    QCOMPARE(r.error().statusCode, statusCode);
}

void StorageProtocolTest::removeObjects()
{
    TestBackend tb;
    tb.storeSession(tb.session(600, "user-token"));
    tb.start();
    // Removal is a DELETE on the bucket path itself; the answer lists the removed names, but the
    // test only checks that no error came back.
    tb.server.on("DELETE", "/storage/v1/object/recipe-images", ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"name", "m1/x.jpg"}}}));
    const StorageAnswer a = tb.wait(tb.client->storage().removeObjects(Buckets::RecipeImages, {"m1/x.jpg"}));
    QVERIFY(!a.error);
    QCOMPARE(tb.server.requests().size(), 1);
    const RecordedRequest req = tb.server.requests().first();
    QCOMPARE(req.method, QByteArray("DELETE"));
    QCOMPARE(req.path, QByteArray("/storage/v1/object/recipe-images"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer user-token"));
    // The body is compact JSON with the object paths listed under "prefixes"; extra spaces or
    // another key name would fail the comparison.
    QCOMPARE(req.body, QByteArray(R"({"prefixes":["m1/x.jpg"]})"));
}

// A failed removal still yields a StorageAnswer; the error is carried in its error member, which
// the test reads through ->.
void StorageProtocolTest::removeObjectsErrorIsAValue()
{
    TestBackend tb;
    tb.start();
    tb.server.on("DELETE", "/storage/v1/object/avatars", ScriptedAnswer::jsonText(400, R"({"statusCode":"403","message":"denied"})"));
    const StorageAnswer a = tb.wait(tb.client->storage().removeObjects(Buckets::Avatars, {"m/avatar.png"}));
    QVERIFY(a.error);
    QCOMPARE(a.error->message, QStringLiteral("denied"));
    // statusCode comes from the body's "403", not from the HTTP 400, following the same priority
    // as uploads.
    QCOMPARE(a.error->statusCode, QStringLiteral("403"));
}

void StorageProtocolTest::addresses_data()
{
    // The rows pin the encoding: a space becomes %20, non-ASCII goes out as UTF-8 bytes (ä becomes
    // %C3%A4), % itself becomes %25, reserved characters such as ? # & = + stay as they are, and a
    // leading slash is dropped.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // after ".../storage/v1/object/public/avatars/"
    QTest::newRow("plain") << "m/avatar.png" << "m/avatar.png";
    QTest::newRow("space is %20") << "m/mein bild.png" << "m/mein%20bild.png";
    QTest::newRow("non-ASCII as UTF-8") << "m/käse.png" << "m/k%C3%A4se.png";
    QTest::newRow("reserved kept") << "m/a?b#c:d;e,f&g=h+i$j@k.png" << "m/a?b#c:d;e,f&g=h+i$j@k.png";
    QTest::newRow("percent encoded") << "m/100%.png" << "m/100%25.png";
    QTest::newRow("leading slash dropped") << "/m/a.png" << "m/a.png";
}

void StorageProtocolTest::addresses()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // No fake server is started here: the client is created straight from a project URL, and the
    // addresses are plain strings built from it.
    auto made = BackendClient::create(QStringLiteral("https://abcdefghijklmnopqrst.supabase.co"), TestKey,
                                      BackendClientOptions{std::make_shared<MemorySessionStorage>(), std::make_shared<ManualClock>(), true});
    QVERIFY(made.ok());
    Storage &s = made.value()->storage();
    QCOMPARE(s.avatarAddress(path), QStringLiteral("https://abcdefghijklmnopqrst.supabase.co/storage/v1/object/public/avatars/") + expected);
    // Both buckets use the same encoding; only the bucket segment after /public/ differs.
    QCOMPARE(s.recipeImageAddress(path), QStringLiteral("https://abcdefghijklmnopqrst.supabase.co/storage/v1/object/public/recipe-images/") + expected);
}

QTEST_GUILESS_MAIN(StorageProtocolTest)
#include "tst_storage_protocol.moc"
