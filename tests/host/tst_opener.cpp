// The opener admits http, https, mailto and tel only.
#include "host/Opener.h"

#include <QTest>

using namespace lf;

// Checks the opener's scheme filter through a replaceable handler, so no real browser or mail
// client is started.
class TestOpener : public QObject
{
    Q_OBJECT
private slots:
    // Resets the handler after every test. Otherwise a capturing lambda that refers to one test's
    // local list could be called later.
    void cleanup() { Opener::setHandler({}); }

    // Scheme matching ignores case. Relative, empty and malformed addresses are refused along with
    // every scheme other than http, https, mailto and tel.
    void schemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/rezepte" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("mailto") << "mailto:koch@example.org" << true;
        QTest::newRow("tel") << "tel:+49301234567" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
        QTest::newRow("ftp") << "ftp://example.org/file" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("app") << "app:///index.qml" << false;
        QTest::newRow("relative") << "/recipes/1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("malformed") << "http://exa mple.org" << false;
    }
    void schemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> handed;
        Opener::setHandler([&](const QUrl &u) {
            handed << u;
            return true;
        });
        if (!opened) {
            // Each refusal is expected to log one warning beginning "Opener refused". Once
            // announced, the test fails if that warning does not appear.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Opener refused "));
        }
        Opener opener;
        QCOMPARE(opener.openUrl(url), opened);
        QCOMPARE(handed.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(handed.first(), QUrl(url));
        }
    }

    // openUrl passes on the handler's own answer, so an admitted address can still yield false.
    void handlerAnswerIsReturned()
    {
        Opener::setHandler([](const QUrl &) { return false; });
        QVERIFY(!Opener().openUrl("https://example.org"));
    }
};

QTEST_GUILESS_MAIN(TestOpener)
#include "tst_opener.moc"
