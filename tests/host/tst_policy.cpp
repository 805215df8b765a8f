// The network policy: its text and the addresses the engine may load.
#include "host/AppNetwork.h"
#include "host/AssetTable.h"
#include "host/NetworkPolicy.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace lf;
using Use = NetworkPolicy::Use;

// Tests NetworkPolicy's policy text, its admits rule for data and for pictures, and how
// AppNetworkAccessManager applies that rule to requests.
class TestPolicy : public QObject
{
    Q_OBJECT
private slots:
    // The backend column is the source list placed after 'self' in connect-src and img-src, with
    // the vendor wildcard first in every row. The project address is appended as scheme and host,
    // plus its port when that is not the scheme's default, and any path is dropped. An address
    // under the wildcard on port 443 adds nothing, and an empty address leaves the wildcard alone.
    void text_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("backend");
        QTest::newRow("local backend") << "http://127.0.0.1:54321"
                                       << "https://*.supabase.co http://127.0.0.1:54321";
        QTest::newRow("hosted project") << "https://abcdefghij.supabase.co"
                                        << "https://*.supabase.co";
        QTest::newRow("hosted, explicit port 443") << "https://abc.supabase.co:443/"
                                                   << "https://*.supabase.co";
        QTest::newRow("hosted, other port") << "https://abc.supabase.co:8443"
                                            << "https://*.supabase.co https://abc.supabase.co:8443";
        QTest::newRow("own domain") << "https://api.example.org/base/"
                                    << "https://*.supabase.co https://api.example.org";
        QTest::newRow("no address") << ""
                                    << "https://*.supabase.co";
    }
    void text()
    {
        QFETCH(QString, project);
        QFETCH(QString, backend);
        // Braces are used here because parentheses would make this line declare a function taking
        // a QUrl named project.
        const NetworkPolicy policy{QUrl(project)};
        QCOMPARE(policy.text(),
                 QString("default-src 'self'; script-src 'self'; connect-src 'self' %1; "
                         "img-src 'self' %1 blob: data:; style-src 'self' 'unsafe-inline'")
                     .arg(backend));
    }

    // Data admits the app's own assets, https hosts below the vendor domain on the default port,
    // and the configured backend's exact scheme, host and port. Pictures admit all of these plus
    // data:, file: and qrc: addresses. The bare vendor domain, a longer name ending in the same
    // letters and the vendor domain followed by more labels are refused. So are plain http,
    // another port and an invalid URL.
    void admits_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("data");
        QTest::addColumn<bool>("picture");
        QTest::newRow("own asset") << "app:///logo-full.png" << true << true;
        QTest::newRow("vendor host") << "https://xyz.supabase.co/rest/v1/recipes" << true << true;
        QTest::newRow("vendor storage picture")
            << "https://xyz.supabase.co/storage/v1/object/public/recipe-images/a.jpg" << true
            << true;
        QTest::newRow("local backend")
            << "http://127.0.0.1:54321/storage/v1/object/public/avatars/a.png" << true << true;
        QTest::newRow("local backend, other port") << "http://127.0.0.1:5432/x" << false << false;
        QTest::newRow("vendor over http") << "http://xyz.supabase.co/x" << false << false;
        QTest::newRow("vendor apex") << "https://supabase.co/x" << false << false;
        QTest::newRow("look-alike host") << "https://evilsupabase.co/x" << false << false;
        QTest::newRow("suffix trick") << "https://xyz.supabase.co.evil.org/x" << false << false;
        QTest::newRow("vendor, other port") << "https://xyz.supabase.co:8443/x" << false << false;
        QTest::newRow("data url") << "data:image/png;base64,iVBORw0KGgo=" << false << true;
        QTest::newRow("picked local file") << "file:///home/m/Bilder/kuchen.jpg" << false << true;
        QTest::newRow("compiled-in resource") << "qrc:/Loeffelstern/Kit/icon.svg" << false << true;
        QTest::newRow("other web site") << "https://example.org/pic.png" << false << false;
        QTest::newRow("ftp") << "ftp://example.org/x" << false << false;
        QTest::newRow("invalid") << "http://[::1" << false << false;
    }
    void admits()
    {
        QFETCH(QString, url);
        QFETCH(bool, data);
        QFETCH(bool, picture);
        // The same local backend as the first text row, so its port 54321 is admitted and 5432 is
        // not.
        const NetworkPolicy policy{QUrl("http://127.0.0.1:54321")};
        QCOMPARE(policy.admits(QUrl(url), Use::Data), data);
        QCOMPARE(policy.admits(QUrl(url), Use::Picture), picture);
    }

    // The engine's access manager refuses with a network error and one console line.
    void accessManagerRefuses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("post");
        QTest::newRow("other web site") << "https://example.org/pic.png" << false;
        QTest::newRow("data url sent as data") << "data:text/plain,x" << true;
    }
    // Besides an unlisted site, a data: address is refused when posted, since a POST is judged as
    // data use and data: is admitted only for pictures. The refusal must emit errorOccurred
    // exactly once, finish with ContentAccessDenied and deliver no bytes.
    void accessManagerRefuses()
    {
        QFETCH(QString, url);
        QFETCH(bool, post);
        const AssetTable table;
        const NetworkPolicy policy{QUrl("http://127.0.0.1:54321")};
        AppNetworkAccessManager nam(table, policy);
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^Refused to load .* not admitted by the network policy$"));
        QNetworkRequest request{QUrl(url)};
        std::unique_ptr<QNetworkReply> reply(post ? nam.post(request, QByteArray("x"))
                                                  : nam.get(request));
        QSignalSpy failed(reply.get(), &QNetworkReply::errorOccurred);
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(2000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QVERIFY(reply->readAll().isEmpty());
    }

    // A GET of a data: address passes the policy, and the access manager itself serves it, so the
    // body is the decoded text after the comma.
    void accessManagerPassesAdmittedAddresses()
    {
        const AssetTable table;
        const NetworkPolicy policy{QUrl("http://127.0.0.1:54321")};
        AppNetworkAccessManager nam(table, policy);
        std::unique_ptr<QNetworkReply> reply(
            nam.get(QNetworkRequest(QUrl("data:text/plain,hallo"))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.count() == 1 || finished.wait(2000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("hallo"));
    }
};

QTEST_GUILESS_MAIN(TestPolicy)
#include "tst_policy.moc"
