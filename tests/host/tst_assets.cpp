// The asset table's lookup, content types and the app: service.
#include "host/AppNetwork.h"
#include "host/AssetTable.h"
#include "host/NetworkPolicy.h"

#include <brotli/encode.h>
#include <deque>
#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <vector>

using namespace lf;

namespace {

// A small table like the generated one, compressed the same way.
class Fixture
{
public:
    // Each add call compresses one entry. The keys cover what lookup_data probes: the start page,
    // a hyphenated picture, a script, a stylesheet, html, svg, a nested folder start page, a bare
    // qml page, an unknown extension and an empty qmldir.
    Fixture()
    {
        add("/index.qml", "import QtQuick\nItem {}\n");
        add("/qmldir", "");
        add("/logo-full.png", "png-bytes");
        add("/assets/app.js", "export {};");
        add("/assets/app.css", "body {}");
        add("/page.html", "<!doctype html>");
        add("/logo.svg", "<svg/>");
        add("/docs/index.qml", "Item {}");
        add("/about.qml", "Item {}");
        add("/data.bin", "\x01\x02");
    }
    // The entries' data pointers point into buffers owned by this fixture, and every test below
    // keeps its Fixture alive while it uses the returned table.
    AssetTable table() const { return AssetTable(entries); }

private:
    // The output room is the plain size plus 1024 bytes, so even the empty qmldir gets 1024 bytes
    // to compress into. BrotliEncoderCompress reads the room from size and writes the compressed
    // length back into it. resize then trims the buffer to that length. The entry records the key,
    // the compressed bytes and their count, and the plain size.
    void add(const char *key, const QByteArray &plain)
    {
        std::vector<unsigned char> &out = buffers.emplace_back(plain.size() + 1024);
        std::size_t size = out.size();
        BrotliEncoderCompress(
            BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, size_t(plain.size()),
            reinterpret_cast<const uint8_t *>(plain.constData()), &size, out.data());
        out.resize(size);
        entries.push_back({key, out.data(), out.size(), size_t(plain.size())});
    }
    // emplace_back on a deque leaves earlier elements where they are, so the pointers that entries
    // already holds into them stay valid as more assets are added.
    std::deque<std::vector<unsigned char>> buffers;
    // One entry per add call, in call order, each pointing into the matching buffer.
    std::vector<AssetEntry> entries;
};

} // namespace

// Covers lookup on the fixture table and on the table built into the program, and serving through
// AppNetworkAccessManager.
class TestAssets : public QObject
{
    Q_OBJECT
private slots:
    // Each row maps a requested path to the key the table should answer with and that entry's
    // content type. Root, empty path, unknown routes, a missing file and an unmatched path under
    // /assets all fall back to /index.qml. %2D decodes to a hyphen, and a missing leading slash is
    // added. /about finds /about.qml and /docs/ finds /docs/index.qml.
    void lookup_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("type");
        const QByteArray qml = "text/x-qml";
        QTest::newRow("root") << "/"
                              << "/index.qml" << qml;
        QTest::newRow("empty path") << ""
                                    << "/index.qml" << qml;
        QTest::newRow("start page") << "/index.qml"
                                    << "/index.qml" << qml;
        QTest::newRow("deep route") << "/recipes/3f1c2a9e-7b4d-4e0a-9c55-1d2e3f4a5b6c"
                                    << "/index.qml" << qml;
        QTest::newRow("route with trailing slash") << "/recipes/new/"
                                                   << "/index.qml" << qml;
        QTest::newRow("missing script-like path") << "/assets/index-x.js"
                                                  << "/index.qml" << qml;
        QTest::newRow("%2D in the wide logo") << "/logo%2Dfull.png"
                                              << "/logo-full.png" << QByteArray("image/png");
        QTest::newRow("script") << "/assets/app.js"
                                << "/assets/app.js" << QByteArray("text/javascript");
        QTest::newRow("stylesheet") << "/assets/app.css"
                                    << "/assets/app.css" << QByteArray("text/css");
        QTest::newRow("html") << "/page.html"
                              << "/page.html" << QByteArray("text/html");
        QTest::newRow("svg") << "/logo.svg"
                             << "/logo.svg" << QByteArray("image/svg+xml");
        QTest::newRow("unknown extension") << "/data.bin"
                                           << "/data.bin" << QByteArray("application/octet-stream");
        QTest::newRow("without .qml") << "/about"
                                      << "/about.qml" << qml;
        QTest::newRow("folder start page") << "/docs/"
                                           << "/docs/index.qml" << qml;
        QTest::newRow("engine's qmldir") << "/qmldir"
                                         << "/qmldir" << QByteArray("application/octet-stream");
        QTest::newRow("unknown file") << "/missing.png"
                                      << "/index.qml" << qml;
        QTest::newRow("no leading slash") << "logo-full.png"
                                          << "/logo-full.png" << QByteArray("image/png");
    }
    // A fresh fixture is built per row. QVERIFY on the optional ends the row before asset is
    // dereferenced when lookup finds nothing.
    void lookup()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QByteArray, type);
        Fixture fixture;
        const auto asset = fixture.table().lookup(path);
        QVERIFY(asset);
        QCOMPARE(asset->key, key);
        QCOMPARE(asset->mimeType, type);
    }

    // With no entries there is not even a start page to fall back to, so looking up the root
    // yields nothing.
    void lookupWithoutStartPageFindsNothing()
    {
        const AssetTable empty(std::span<const AssetEntry>{});
        QVERIFY(!empty.lookup("/"));
    }

    // The entry claims a plain size of 10 over three bytes the test expects not to decompress.
    // Lookup must then return nothing rather than fall back to the start page.
    void corruptEntryIsNotServed()
    {
        static const unsigned char junk[] = {0xff, 0x00, 0x13};
        const AssetEntry entries[] = {{"/index.qml", junk, sizeof junk, 10}};
        QVERIFY(!AssetTable(entries).lookup("/"));
    }

    // Uses the default-constructed table, the one built into the program. Its start page must
    // mention ApplicationWindow and its qmldir must exist and be empty. The compact logo must
    // decode as a square PNG, and the full logo as wider than tall.
    void embeddedTableHoldsTheAppFiles()
    {
        const AssetTable table;
        const auto start = table.lookup("/");
        QVERIFY(start);
        QVERIFY(start->content.contains("ApplicationWindow"));
        const auto qmldir = table.lookup("/qmldir");
        QVERIFY(qmldir && qmldir->key == "/qmldir" && qmldir->content.isEmpty());

        const auto compact = table.lookup("/logo-compact.png");
        QVERIFY(compact && compact->key == "/logo-compact.png");
        const QImage square = QImage::fromData(compact->content, "PNG");
        QVERIFY(!square.isNull());
        QCOMPARE(square.width(), square.height());

        const auto full = table.lookup("/logo-full.png");
        QVERIFY(full && full->key == "/logo-full.png");
        const QImage wide = QImage::fromData(full->content, "PNG");
        QVERIFY(wide.width() > wide.height());
        // Keys are checked directly because lookup adds a missing leading slash and would hide a
        // key stored without one.
        for (const AssetEntry &e : table.entries()) {
            QVERIFY2(QByteArray(e.path).startsWith('/'), e.path);
        }
    }

    // The service through the engine's access manager: status, type, and
    // the policy header only on the start page.
    void service_data()
    {
        // The policy header is expected on anything that resolves to the start page, including an
        // unknown route that falls back to it, but not on other qml pages.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("policyHeader");
        QTest::newRow("start page") << "app:///index.qml" << QByteArray("text/x-qml") << true;
        QTest::newRow("deep route") << "app:///recipes/abc" << QByteArray("text/x-qml") << true;
        QTest::newRow("other qml") << "app:///about.qml" << QByteArray("text/x-qml") << false;
        QTest::newRow("picture") << "app:///logo-full.png" << QByteArray("image/png") << false;
        QTest::newRow("script") << "app:///assets/app.js" << QByteArray("text/javascript") << false;
        QTest::newRow("html") << "app:///page.html" << QByteArray("text/html") << false;
    }
    // The reply finishes asynchronously, so the test waits up to two seconds before reading
    // status, headers and body. The body must equal the table's own lookup of the URL's path, so
    // for the deep route it is the start page's content.
    void service()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, type);
        QFETCH(bool, policyHeader);
        Fixture fixture;
        const AssetTable table = fixture.table();
        // This backend address only has to match the policy the header is compared with; the same
        // policy object supplies the expected text.
        const NetworkPolicy policy(QUrl("http://127.0.0.1:54321"));
        AppNetworkAccessManager nam(table, policy);
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(url))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(2000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), type);
        QCOMPARE(reply->hasRawHeader("Content-Security-Policy"), policyHeader);
        if (policyHeader) {
            QCOMPARE(reply->rawHeader("Content-Security-Policy"), policy.text().toUtf8());
        }
        const QByteArray body = reply->readAll();
        QCOMPARE(body, table.lookup(QUrl(url).path())->content);
    }

    // A POST to the app scheme must finish with ContentOperationNotPermittedError and no body,
    // even for a path that exists in the table.
    void serviceRefusesWrites()
    {
        Fixture fixture;
        const AssetTable table = fixture.table();
        const NetworkPolicy policy;
        AppNetworkAccessManager nam(table, policy);
        std::unique_ptr<QNetworkReply> reply(
            nam.post(QNetworkRequest(QUrl("app:///index.qml")), QByteArray("x")));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(2000));
        QCOMPARE(reply->error(), QNetworkReply::ContentOperationNotPermittedError);
        QVERIFY(reply->readAll().isEmpty());
    }
};

// Builds main around a core application, since none of these tests opens a window.
QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
