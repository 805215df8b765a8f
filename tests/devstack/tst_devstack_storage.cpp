// The storage API of the local backend: multipart upload with and without
// overwrite, public read with its headers, removal by prefixes, and the
// answers to refused or malformed uploads. Nothing may land outside the
// storage folder.
#include "tests/devstack/DevstackApi.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace lf::test;

namespace {

// Builds a two-part form-data body: a cacheControl field of "3600", which the public read later
// returns as "max-age=3600", and a file part with an empty field name that carries the bytes,
// their content type and the given file name. The object is made without a parent, so the caller
// owns it and must delete it.
QHttpMultiPart *form(const QByteArray &bytes, const QByteArray &type, const QString &fileName)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart cache;
    cache.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"cacheControl\""));
    cache.setBody("3600");
    QHttpPart file;
    // The file name goes into the quoted disposition as it is. upload therefore passes only the
    // last path segment, for example "avatar.png" for "<id>/avatar.png".
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"\"; filename=\"") + fileName.toUtf8() + '"');
    file.setHeader(QNetworkRequest::ContentTypeHeader, type);
    file.setBody(bytes);
    multipart->append(cache);
    multipart->append(file);
    return multipart;
}

} // namespace

class TestDevstackStorage : public QObject {
    Q_OBJECT

private slots:
    // Both members must come back with an id. If either is empty, initTestCase fails and Qt skips
    // every test slot, though cleanupTestCase still runs.
    void initTestCase()
    {
        m_member = m_api.newMember(QStringLiteral("storage"));
        m_other = m_api.newMember(QStringLiteral("storage-other"));
        QVERIFY(!m_member.id.isEmpty() && !m_other.id.isEmpty());
    }

    void cleanupTestCase()
    {
        // Runs once after all slots and drops both members made in initTestCase.
        m_api.dropMember(m_member);
        m_api.dropMember(m_other);
    }

    // Steps one object through its whole life. Each step depends on the state the step before left
    // behind: the duplicate needs the first upload, and the final GET needs the removal.
    void uploadReadReplaceRemove()
    {
        const QString path = m_member.id + QStringLiteral("/avatar.png");
        const Answer up = upload(m_member, "avatars", path, "first-bytes", "image/png", false);
        QCOMPARE(up.status, 200);
        // The returned Key is the bucket name, a slash and the path, for example
        // "avatars/<id>/avatar.png".
        QCOMPARE(up.object().value("Key").toString(), "avatars/" + path);
        QVERIFY(!QUuid::fromString(up.object().value("Id").toString()).isNull());

        Answer read = m_api.send("GET", "/storage/v1/object/public/avatars/" + path);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, QByteArray("first-bytes"));
        QCOMPARE(read.header("content-type"), QByteArray("image/png"));
        // "11" is the byte count of "first-bytes".
        QCOMPARE(read.header("content-length"), QByteArray("11"));
        QCOMPARE(read.header("cache-control"), QByteArray("max-age=3600"));
        QVERIFY(read.header("etag").startsWith('"'));
        QVERIFY(read.header("last-modified").endsWith("GMT"));

        // Without overwrite: the duplicate error; with it: replaced.
        const Answer dup = upload(m_member, "avatars", path, "second", "image/png", false);
        // The HTTP status is 400, while the body's statusCode carries "409" as a string. Every
        // refusal checked in this file follows that shape.
        QCOMPARE(dup.status, 400);
        QCOMPARE(dup.object(), (QJsonObject{{"statusCode", "409"}, {"error", "Duplicate"}, {"message", "The resource already exists"},
                                            {"code", "ResourceAlreadyExists"}}));
        // The same path with x-upsert set to true replaces the stored bytes instead of failing.
        QCOMPARE(upload(m_member, "avatars", path, "second", "image/png", true).status, 200);
        read = m_api.send("GET", "/storage/v1/object/public/avatars/" + path);
        QCOMPARE(read.body, QByteArray("second"));

        // Another member can neither overwrite nor remove it.
        const Answer foreign = upload(m_other, "avatars", path, "evil", "image/png", true);
        // Upsert does not help a member writing into another member's folder: the answer is
        // AccessDenied.
        QCOMPARE(foreign.status, 400);
        QCOMPARE(foreign.object().value("code").toString(), QStringLiteral("AccessDenied"));
        // The other member's removal gets no error, only an empty list of removed objects. The
        // follow-up GET shows the object is still there.
        QCOMPARE(remove(m_other, "avatars", {path}).array(), QJsonArray());
        QCOMPARE(m_api.send("GET", "/storage/v1/object/public/avatars/" + path).body, QByteArray("second"));

        const Answer removed = remove(m_member, "avatars", {path});
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.array().size(), 1);
        // The removed entry's name is the path without the bucket prefix.
        QCOMPARE(removed.array().first().toObject().value("name").toString(), path);
        const Answer gone = m_api.send("GET", "/storage/v1/object/public/avatars/" + path);
        QCOMPARE(gone.status, 400);
        QCOMPARE(gone.object(), (QJsonObject{{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"},
                                             {"code", "NoSuchKey"}}));
        // Removing an object that is already gone again returns an empty list, not an error.
        QCOMPARE(remove(m_member, "avatars", {path}).array(), QJsonArray());
    }

    void recipePhotoWithBlankInName()
    {
        // The name holds a blank after its numeric prefix, so the encoded URL must carry it as
        // "%20".
        const QString path = m_member.id + QStringLiteral("/1700000000000-abc def.jpg");
        QCOMPARE(upload(m_member, "recipe-images", path, "jpeg", "image/jpeg", false).status, 200);
        const QUrl address(m_api.base() + "/storage/v1/object/public/recipe-images/" + path);
        QVERIFY(address.toString(QUrl::FullyEncoded).contains("%20"));
        // The encoded path is sent, so the backend has to decode "%20" back to a blank to find the
        // stored file.
        QCOMPARE(m_api.send("GET", address.path(QUrl::FullyEncoded)).body, QByteArray("jpeg"));
        QCOMPARE(remove(m_member, "recipe-images", {path}).array().size(), 1);
    }

    void seededPicturesAreServed()
    {
        // Depends on the seeded data: the first recipe with a non-null image_path names an object
        // in recipe-images.
        const Answer list = m_api.rest("GET", QStringLiteral("recipes?select=image_path&image_path=not.is.null&limit=1"));
        const QString path = list.array().first().toObject().value("image_path").toString();
        const Answer read = m_api.send("GET", "/storage/v1/object/public/recipe-images/" + path);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.header("content-type"), QByteArray("image/jpeg"));
        // The body must begin with the JPEG start bytes, which agrees with the image/jpeg header.
        QVERIFY(read.body.startsWith("\xff\xd8"));
    }

    // "{me}" and "{other}" are placeholders, because the member ids exist only after initTestCase.
    // "too large" uploads 11 * 1024 * 1024 = 11534336 bytes of 'x'.
    void refusedUploads_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("code");
        QTest::newRow("guest") << "guest" << "avatars" << "{me}/avatar.png" << 10 << "403" << "AccessDenied";
        QTest::newRow("other member's folder") << "member" << "avatars" << "{other}/avatar.png" << 10 << "403" << "AccessDenied";
        QTest::newRow("no folder") << "member" << "recipe-images" << "loose.png" << 10 << "403" << "AccessDenied";
        // "%2F" stays encoded in the name. QFileInfo sees no real slash after "{me}/", so the file
        // part is named "..%2F..%2Fescape.png".
        QTest::newRow("dot-dot") << "member" << "avatars" << "{me}/..%2F..%2Fescape.png" << 10 << "400" << "InvalidKey";
        QTest::newRow("leading slash") << "member" << "avatars" << "/{me}/avatar.png" << 10 << "400" << "InvalidKey";
        QTest::newRow("empty segment") << "member" << "avatars" << "{me}//avatar.png" << 10 << "400" << "InvalidKey";
        QTest::newRow("unknown bucket") << "member" << "secrets" << "{me}/avatar.png" << 10 << "404" << "NoSuchBucket";
        QTest::newRow("too large") << "member" << "recipe-images" << "{me}/big.jpg" << 11 * 1024 * 1024 << "413" << "EntityTooLarge";
    }

    void refusedUploads()
    {
        QFETCH(QString, who);
        QFETCH(QString, bucket);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, statusCode);
        QFETCH(QString, code);
        // replace returns the string itself, so the two replacements chain on the same QString.
        name.replace("{me}", m_member.id).replace("{other}", m_other.id);
        // Every row except "guest" uploads as m_member; "other member's folder" differs only in
        // its path. Member{} has no access token, so upload falls back to the publishable key as
        // the bearer.
        const Member caller = who == QLatin1String("guest") ? Member{} : m_member;
        const Answer a = upload(caller, bucket, name, QByteArray(size, 'x'), "image/jpeg", false);
        // A refusal always arrives as HTTP 400. The real status and the code are read from the
        // JSON body as strings.
        QCOMPARE(a.status, 400);
        QCOMPARE(a.object().value("statusCode").toString(), statusCode);
        QCOMPARE(a.object().value("code").toString(), code);
        QVERIFY(!a.object().value("message").toString().isEmpty());

        // Nothing left the storage folder.
        const QString storage = qEnvironmentVariable("LF_SOURCE_DIR") + QStringLiteral("/.devstack/storage");
        QVERIFY(!QFileInfo::exists(storage + QStringLiteral("/escape.png")));
        QVERIFY(!QFileInfo::exists(storage + QStringLiteral("/../escape.png")));
        QVERIFY(!QFileInfo::exists(storage + QStringLiteral("/avatars/escape.png")));
    }

    // Each row is malformed in its own way: an empty prefixes array, a body with no prefixes key,
    // and a body that is not JSON. All three must give 400.
    void removalNeedsPrefixes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty list") << QByteArray(R"({"prefixes":[]})");
        QTest::newRow("no list") << QByteArray(R"({"paths":["a"]})");
        QTest::newRow("not json") << QByteArray("prefixes");
    }

    void removalNeedsPrefixes()
    {
        QFETCH(QByteArray, body);
        // Sends the raw body through send instead of remove, which could only build a well-formed
        // prefixes list.
        const Answer a = m_api.send("DELETE", QStringLiteral("/storage/v1/object/avatars"),
                                    {{"apikey", kPublishableKey}, {"Authorization", "Bearer " + m_member.accessToken.toUtf8()},
                                     {"Content-Type", "application/json"}},
                                    body);
        QCOMPARE(a.status, 400);
        QCOMPARE(a.object().value("statusCode").toString(), QStringLiteral("400"));
    }

    void publicReadNeedsNoKey()
    {
        // No headers are sent. A NoSuchKey answer shows the public route was reached and looked up
        // without any key.
        const Answer a = m_api.send("GET", QStringLiteral("/storage/v1/object/public/avatars/%1/missing.png").arg(m_member.id));
        QCOMPARE(a.status, 400);
        QCOMPARE(a.object().value("code").toString(), QStringLiteral("NoSuchKey"));
        // Everything else does.
        QCOMPARE(m_api.send("DELETE", QStringLiteral("/storage/v1/object/avatars"), {}, R"({"prefixes":["x"]})").status, 401);
    }

private:
    // Posts the form to /storage/v1/object/<bucket>/<name>, with x-upsert as "true" or "false".
    // The form is freed only after send has returned its Answer.
    Answer upload(const Member &m, const QString &bucket, const QString &name, const QByteArray &bytes, const QByteArray &type,
                  bool upsert)
    {
        QHttpMultiPart *multipart = form(bytes, type, QFileInfo(name).fileName());
        // A guest has an empty token, so the publishable key doubles as its bearer.
        const QByteArray bearer = m.accessToken.isEmpty() ? kPublishableKey : m.accessToken.toUtf8();
        const Answer a = m_api.send("POST", QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, name),
                                    {{"apikey", kPublishableKey}, {"Authorization", "Bearer " + bearer},
                                     {"x-upsert", upsert ? "true" : "false"}},
                                    {}, multipart);
        delete multipart;
        return a;
    }

    // Sends the paths as a JSON object {"prefixes": [...]}. The answer's array lists the objects
    // actually removed and is empty when none were.
    Answer remove(const Member &m, const QString &bucket, const QStringList &paths)
    {
        return m_api.send("DELETE", QStringLiteral("/storage/v1/object/") + bucket,
                          {{"apikey", kPublishableKey}, {"Authorization", "Bearer " + m.accessToken.toUtf8()},
                           {"Content-Type", "application/json"}},
                          json({{"prefixes", QJsonArray::fromStringList(paths)}}));
    }

    DevstackApi m_api;
    // Owns every object uploaded here; its id is the top folder of each path.
    Member m_member;
    // Used only for attempts on m_member's folder, which must be refused.
    Member m_other;
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestDevstackStorage)
#include "tst_devstack_storage.moc"
