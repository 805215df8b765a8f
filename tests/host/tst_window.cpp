// The window "main" and the external link element, offscreen.
#include "host/AppConfig.h"
#include "host/Opener.h"
#include "host/Startup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace lf;

// Loads the real main window through AppHost and a small window holding one ExternalLink, then
// drives it with synthetic input.
class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    // Resets the handler so the capturing lambda from externalLink, which refers to that row's
    // local list, is not left installed.
    void cleanup() { Opener::setHandler({}); }

    // The route is given without a leading slash and must reach QML as /recipes/42. load returns
    // an empty string on success and the error text otherwise. The window must be visible and
    // framed, sized 1200x800 with a 900x600 minimum, and must carry a 32x32 icon.
    void mainWindow()
    {
        AppHost host(buildAppContext(), QStringLiteral("recipes/42"));
        const QString error = host.load();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QQuickWindow *window = host.window();
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->title(), QStringLiteral("Löffelstern"));
        QCOMPARE(window->size(), QSize(1200, 800));
        QCOMPARE(window->minimumSize(), QSize(900, 600));
        // A maximum above 100000 in both directions counts as no maximum having been set.
        QVERIFY(window->maximumSize().width() > 100000 && window->maximumSize().height() > 100000);
        QVERIFY(window->isVisible());
        QVERIFY(!(window->flags() & Qt::FramelessWindowHint));
        QVERIFY(window->icon().availableSizes().contains(QSize(32, 32)));

        // The command line's route reaches the interface through Host.
        QQmlComponent probe(&host.engine());
        // The probe is compiled in the host's own engine, so its Host import resolves to what the
        // loaded window sees.
        probe.setData("import QtQml\nimport Loeffelstern.Host\nQtObject { property string route: "
                      "Host.initialRoute }",
                      QUrl("qrc:/probe.qml"));
        std::unique_ptr<QObject> object(probe.create());
        QVERIFY2(object, qPrintable(probe.errorString()));
        QCOMPARE(object->property("route").toString(), QStringLiteral("/recipes/42"));
    }

    // A button of 0 means the row presses key instead of clicking. Only a plain, Ctrl- or
    // Shift-left click, Enter or Space should open the link. Middle and right clicks, Alt or Meta
    // with the left button, and other keys do nothing. The ftp link reaches the opener but is
    // refused there.
    void externalLink_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("button"); // 0: keyboard
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opened");
        const int none = Qt::NoModifier;
        const QString web = QStringLiteral("https://example.org/info");
        QTest::newRow("primary click") << web << int(Qt::LeftButton) << none << 0 << true;
        QTest::newRow("ctrl click")
            << web << int(Qt::LeftButton) << int(Qt::ControlModifier) << 0 << true;
        QTest::newRow("shift click")
            << web << int(Qt::LeftButton) << int(Qt::ShiftModifier) << 0 << true;
        QTest::newRow("middle click") << web << int(Qt::MiddleButton) << none << 0 << false;
        QTest::newRow("right click") << web << int(Qt::RightButton) << none << 0 << false;
        QTest::newRow("alt click")
            << web << int(Qt::LeftButton) << int(Qt::AltModifier) << 0 << false;
        QTest::newRow("meta click")
            << web << int(Qt::LeftButton) << int(Qt::MetaModifier) << 0 << false;
        QTest::newRow("enter") << web << 0 << none << int(Qt::Key_Return) << true;
        QTest::newRow("space") << web << 0 << none << int(Qt::Key_Space) << true;
        QTest::newRow("other key") << web << 0 << none << int(Qt::Key_A) << false;
        QTest::newRow("mailto") << "mailto:koch@example.org" << int(Qt::LeftButton) << none << 0
                                << true;
        QTest::newRow("ftp is refused")
            << "ftp://example.org/x" << int(Qt::LeftButton) << none << 0 << false;
    }
    void externalLink()
    {
        QFETCH(QString, href);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(bool, opened);
        QList<QUrl> handed;
        Opener::setHandler([&](const QUrl &url) {
            handed << url;
            return true;
        });
        // Only the ftp row calls the opener with a refused scheme, so only that row expects the
        // warning.
        if (href.startsWith("ftp")) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Opener refused "));
        }

        QQmlEngine engine;
        // The :/ import path lets the engine find the Loeffelstern.Host module among the
        // compiled-in resources.
        engine.addImportPath(QStringLiteral(":/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Loeffelstern.Host\n"
                          "Window { width: 200; height: 100; visible: true\n"
                          "  ExternalLink { objectName: \"link\"; anchors.fill: parent } }",
                          QUrl("qrc:/test.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        // Waiting for exposure lets the window receive the synthetic input that follows.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *link = root->findChild<QQuickItem *>("link");
        // href is set after creation, so one inline QML text serves every row.
        link->setProperty("href", href);

        if (button) {
            // The point (100, 50) is the centre of the 200x100 window that the link fills.
            QTest::mouseClick(window, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                              QPoint(100, 50));
        } else {
            // Keyboard rows need the link to hold active focus, or the key press reaches nothing.
            link->forceActiveFocus();
            QTest::keyClick(window, Qt::Key(key));
        }
        QCOMPARE(handed.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(handed.first(), QUrl(href));
        }
    }
};

// Unlike the other host tests, this one needs a GUI application because it creates windows.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
