// What QML sees: operations answer Promises that resolve with the result or
// reject with Error(message); the editor's form and a picked file become the
// stores' values.
#include "tests/stores/StoreFixture.h"

#include "state/stores/QmlStores.h"

#include <QJSEngine>
#include <QTemporaryDir>

using namespace lf;
using namespace lf::test;

class TestQmlBridge : public QObject
{
    Q_OBJECT

private slots:
    void promisesSettle_data();
    void promisesSettle();
    void pickedImageFile_data();
    void pickedImageFile();
    void recipeDraftFromForm();
};

// Three answers to the invitation-code lookup. A returned row resolves true, no row resolves
// false, and a database error rejects with the backend message.
void TestQmlBridge::promisesSettle_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("resolves with the result") << ScriptedAnswer::json(200, QJsonObject{{"id", "c"}}) << "value:true";
    QTest::newRow("resolves false") << noRow() << "value:false";
    QTest::newRow("rejects with the message") << dbError(500, "XX000", "kaputt") << "error:kaputt";
}

void TestQmlBridge::promisesSettle()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, expected);

    TestBackend tb;
    tb.start();
    QJSEngine engine;
    AuthStoreQml store(tb.client.get());
    // The store is handed the engine that evaluates the script below, before any operation is
    // called on it.
    store.setJsEngine(&engine);
    tb.server.on("GET", "/rest/v1/invitation_codes", answer);

    engine.globalObject().setProperty("store", engine.newQObject(&store));
    // newQObject gives a parentless object to JavaScript ownership by default. This stack object
    // must stay owned by C++ so the engine never deletes it.
    QJSEngine::setObjectOwnership(&store, QJSEngine::CppOwnership);
    // The code is padded with spaces. Whichever handler runs writes its result into the global
    // outcome, which is prefixed to tell value from error.
    engine.evaluate("var outcome = ''; store.validateInviteCode(' c ').then("
                    "function(v) { outcome = 'value:' + v; }, function(e) { outcome = 'error:' + e.message; });");
    // The promise settles only after the fake server has answered, so the check polls.
    QTRY_COMPARE(engine.globalObject().property("outcome").toString(), expected);
    tb.client.reset();
}

// The media type comes from the last extension, case-insensitively: Foto.JPG gives image/jpeg and
// a.b.webp gives image/webp. A name with no extension gives an empty type.
void TestQmlBridge::pickedImageFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mediaType");
    QTest::newRow("png") << "Foto.png" << "image/png";
    QTest::newRow("upper-case JPG") << "Foto.JPG" << "image/jpeg";
    QTest::newRow("webp") << "a.b.webp" << "image/webp";
    QTest::newRow("gif") << "x.gif" << "image/gif";
    QTest::newRow("no extension") << "bild" << "";
}

void TestQmlBridge::pickedImageFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mediaType);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("bytes");
    out.close();

    // fromUrl reads the file into a QVariant. pickedImageFromVariant turns that back into name,
    // media type and raw bytes.
    ImageFiles files;
    const QVariant picked = files.fromUrl(QUrl::fromLocalFile(path));
    const std::optional<PickedImageFile> file = pickedImageFromVariant(picked);
    QVERIFY(file.has_value());
    QCOMPARE(file->name, fileName);
    QCOMPARE(file->mediaType, mediaType);
    QCOMPARE(file->content, QByteArray("bytes"));
    // Through the JavaScript engine and back, as the screens hand it over.
    QJSEngine engine;
    // Converting the variant to a JavaScript value and back, as the screens do, must keep the file
    // bytes intact.
    QCOMPARE(pickedImageFromVariant(engine.toScriptValue(picked).toVariant())->content, QByteArray("bytes"));

    // A path that does not exist yields a null variant rather than an empty file.
    QVERIFY(files.fromUrl(QUrl::fromLocalFile(dir.filePath("missing.png"))).isNull());
}

void TestQmlBridge::recipeDraftFromForm()
{
    QJSEngine engine;
    const QJSValue form = engine.evaluate(
        "({ title: 'Suppe', description: '', imageFile: null, prep_time_minutes: null, servings: 2,"
        "   category_id: '', tags: ['vegan'], utensils: [],"
        "   ingredients: [{ amount: '1,5', unit: '', name: 'Wasser' }], steps: [{ instruction: 'Kochen' }] })");
    // JavaScript null and the empty string both become absent optionals: imageFile,
    // prep_time_minutes and category_id are all unset here.
    const RecipeDraft d = recipeDraftFromVariant(form.toVariant().toMap());
    QCOMPARE(d.title, QStringLiteral("Suppe"));
    QVERIFY(!d.imageFile);
    QVERIFY(!d.prep_time_minutes);
    QVERIFY(!d.category_id);
    QCOMPARE(d.servings, 2);
    QCOMPARE(d.tags, QStringList{"vegan"});
    QCOMPARE(d.ingredients.size(), 1);
    // The amount stays as the text typed, comma included, and the draft does not convert it to a
    // number.
    QCOMPARE(d.ingredients.first().amount, QStringLiteral("1,5"));
    QCOMPARE(d.steps.first().instruction, QStringLiteral("Kochen"));
}

QTEST_GUILESS_MAIN(TestQmlBridge)
#include "tst_qml_bridge.moc"
