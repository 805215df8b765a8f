// The whole app end to end: the host's start-up builds the context, loads the
// `app:` start page into the window "main" and the shell talks to the local
// backend. Each scenario opens a window of its own; the earlier windows stay
// (hidden) until the end, because the process-wide auth store follows the
// session once per program and a closed shell ends that following.
#include "host/Startup.h"
#include "state/stores/QmlStores.h"

#include <memory>
#include <QCoroTask>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <vector>

using namespace lf;

namespace {
// The process-wide auth store with its coroutine operations (the QML type
// hides them behind Promise-returning ones).
AuthStore &store()
{
    return *Stores::instance().auth;
}

const QString AnnaEmail = QStringLiteral("anna@loeffelstern.test");
const QString AnnaPassword = QStringLiteral("Loeffelstern1");
constexpr int Timeout = 10000;

// Searches the visual tree, the object tree and the pop-ups' content (a
// closed pop-up's items are in neither tree of the window).
QObject *findNamed(QObject *object, const QString &name, QSet<QObject *> &seen)
{
    if (!object || seen.contains(object))
        return nullptr;
    seen.insert(object);
    if (object->objectName() == name)
        return object;
    QList<QObject *> next = object->children();
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            next << child;
    }
    if (object->metaObject()->indexOfProperty("contentItem") >= 0)
        next << object->property("contentItem").value<QObject *>();
    if (object->metaObject()->indexOfProperty("contentData") >= 0) {
        const QQmlListReference list(object, "contentData");
        for (qsizetype i = 0; i < list.count(); ++i)
            next << list.at(i);
    }
    for (QObject *child : std::as_const(next)) {
        if (QObject *found = findNamed(child, name, seen))
            return found;
    }
    return nullptr;
}

template <typename T = QQuickItem> T *findItem(QObject *root, const char *objectName)
{
    QSet<QObject *> seen;
    return qobject_cast<T *>(findNamed(root, QLatin1String(objectName), seen));
}

// The app shell: the item that owns the navigator.
QQuickItem *findShell(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (item->property("navigator").value<QObject *>())
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findShell(child))
            return found;
    }
    return nullptr;
}

bool shown(const QQuickItem *item)
{
    return item && item->isVisible();
}
} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void guestStart_data();
    void guestStart();
    void signInAndOutThroughUserMenu_data();
    void signInAndOutThroughUserMenu();
    void newRecipeShortcut_data();
    void newRecipeShortcut();
    void cleanup();
    void cleanupTestCase();

private:
    // Starts the app at `route` the way the executable does and waits until
    // its window is shown and active.
    bool open(const QString &route);
    bool signInAsAnna();
    QQuickWindow *window() const { return m_hosts.back()->window(); }
    QQuickItem *item(const char *objectName) const { return findItem(window(), objectName); }
    QObject *navigator() const
    {
        QQuickItem *shell = findShell(window()->contentItem());
        return shell ? shell->property("navigator").value<QObject *>() : nullptr;
    }
    QString path() const
    {
        QObject *nav = navigator();
        return nav ? nav->property("path").toString() : QString();
    }
    // A property of the screen the page frame shows ("" without a screen).
    QString screenProperty(const char *name) const
    {
        QQuickItem *loader = item("screenLoader");
        auto *screen = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        return screen ? screen->property(name).toString() : QString();
    }
    QString screenName() const { return screenProperty("screenName"); }
    void click(QQuickItem *target)
    {
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    std::vector<std::unique_ptr<AppHost>> m_hosts;
};

bool TestApp::open(const QString &route)
{
    if (!m_hosts.empty() && window())
        window()->hide();
    QString error;
    std::optional<AppContext> context = buildContextOnWorker(StartupHooks{}, &error);
    if (!context) {
        qWarning("building the context failed: %s", qPrintable(error));
        return false;
    }
    applyPackageInfo(context->config);
    m_hosts.push_back(std::make_unique<AppHost>(std::move(*context), route));
    error = m_hosts.back()->load();
    if (!error.isEmpty()) {
        qWarning("loading the start page failed: %s", qPrintable(error));
        return false;
    }
    return window() && QTest::qWaitForWindowActive(window(), Timeout);
}

bool TestApp::signInAsAnna()
{
    const Outcome<> signedIn = QCoro::waitFor(store().signIn(AnnaEmail, AnnaPassword));
    if (!signedIn.ok())
        qWarning("signing in failed: %s", qPrintable(signedIn.error().message));
    return signedIn.ok();
}

void TestApp::cleanup()
{
    if (store().session())
        QCoro::waitFor(store().signOut());
}

void TestApp::cleanupTestCase()
{
    // Newest first: the first shell ends the auth store's following.
    while (!m_hosts.empty())
        m_hosts.pop_back();
}

// A guest's start: the init gate gives way to the frame, the header offers
// the sign-in and no user menu, and member-only routes lead to "/login".
// The first row meets a store that is not initialised yet.
void TestApp::guestStart_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("member-only route") << "/recipes/new"
                                       << "/login";
    QTest::newRow("home") << "/"
                          << "/";
    QTest::newRow("member-only route with id") << "/recipes/42/edit"
                                               << "/login";
    QTest::newRow("public route with id") << "/recipes/42"
                                          << "/recipes/42";
    QTest::newRow("unknown path") << "/nowhere"
                                  << "/";
}

void TestApp::guestStart()
{
    QFETCH(QString, route);
    QFETCH(QString, expectedPath);
    QVERIFY(open(route));

    QQuickItem *gate = item("initGate");
    QVERIFY(gate);
    QTRY_VERIFY_WITH_TIMEOUT(!gate->isVisible(), Timeout);
    QVERIFY(store().isInitialized());
    QTRY_COMPARE_WITH_TIMEOUT(path(), expectedPath, Timeout);
    // The screen shown is the one for that path.
    QTRY_COMPARE_WITH_TIMEOUT(screenProperty("path"), expectedPath, Timeout);

    QQuickItem *login = item("loginButton");
    QVERIFY(login);
    QVERIFY(shown(item("header")));
    QVERIFY(shown(login));
    QCOMPARE(login->property("text").toString(), QStringLiteral("Anmelden"));
    QVERIFY(!shown(item("userMenuButton")));
    QVERIFY(!shown(item("newRecipeButton")));
}

// Signed in, the header shows the user menu with the profile's name; its
// sign-out entry, chosen with a click or the keyboard (arrow keys move, Enter
// or Space chooses), brings back the sign-in button. Escape on that entry
// only closes the menu.
void TestApp::signInAndOutThroughUserMenu_data()
{
    QTest::addColumn<int>("chooseKey"); // 0: a click
    QTest::addColumn<bool>("signsOut");
    QTest::newRow("click") << 0 << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false;
}

void TestApp::signInAndOutThroughUserMenu()
{
    QFETCH(int, chooseKey);
    QFETCH(bool, signsOut);
    QVERIFY(open(QStringLiteral("/")));
    QQuickItem *login = item("loginButton");
    QVERIFY(login);
    QTRY_VERIFY_WITH_TIMEOUT(shown(login), Timeout);

    QVERIFY(signInAsAnna());
    QQuickItem *menuButton = item("userMenuButton");
    QVERIFY(menuButton);
    QTRY_VERIFY_WITH_TIMEOUT(shown(menuButton), Timeout);
    QVERIFY(!shown(login));
    QVERIFY(shown(item("newRecipeButton")));
    QTRY_COMPARE_WITH_TIMEOUT(menuButton->property("displayName").toString(),
                              QStringLiteral("Anna Berger"), Timeout);
    QQuickItem *avatar = item("userAvatar");
    QVERIFY(avatar);
    QCOMPARE(avatar->property("name").toString(), QStringLiteral("Anna Berger"));
    // Anna's picture comes from the backend's storage.
    QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showsPicture").toBool(), Timeout);

    auto *menu = findItem<QObject>(menuButton, "userMenu");
    QVERIFY(menu);
    click(menuButton);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), Timeout);

    auto *logout = findItem(menuButton, "menuLogout");
    QVERIFY(logout);
    QCOMPARE(logout->property("text").toString(), QStringLiteral("Abmelden"));
    if (chooseKey) {
        // Down walks the entries (separators are skipped); the sign-out is
        // the last one.
        for (int i = 0; i < 10 && !logout->hasActiveFocus(); ++i)
            QTest::keyClick(window(), Qt::Key_Down);
        QVERIFY(logout->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key(chooseKey));
    } else {
        click(logout);
    }

    if (!signsOut) {
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("opened").toBool(), Timeout);
        // A chosen entry runs as the menu closes; a sign-out would be under way.
        QVERIFY(!store().isLoading());
        QVERIFY(store().session());
        QVERIFY(shown(menuButton));
        QVERIFY(!shown(login));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(shown(login), Timeout);
    QVERIFY(!shown(menuButton));
    QVERIFY(!shown(item("newRecipeButton")));
    QVERIFY(!menu->property("opened").toBool());
    QVERIFY(!store().session());
    QCOMPARE(path(), QStringLiteral("/"));
}

// Ctrl+N opens the recipe editor for a member and does nothing for a guest.
void TestApp::newRecipeShortcut_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("expectedScreen");
    QTest::newRow("member") << true << "/recipes/new"
                            << "RecipeEditor";
    QTest::newRow("guest") << false << "/"
                           << "RecipeBrowser";
}

void TestApp::newRecipeShortcut()
{
    QFETCH(bool, member);
    QFETCH(QString, expectedPath);
    QFETCH(QString, expectedScreen);
    QVERIFY(open(QStringLiteral("/")));
    QTRY_COMPARE_WITH_TIMEOUT(screenName(), QStringLiteral("RecipeBrowser"), Timeout);
    if (member) {
        QVERIFY(signInAsAnna());
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("userMenuButton")), Timeout);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("loginButton")), Timeout);
    }

    QTest::keyClick(window(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(screenName(), expectedScreen, Timeout);
    QCOMPARE(path(), expectedPath);
    QObject *nav = navigator();
    QVERIFY(nav);
    // A guest's Ctrl+N adds no history entry either.
    QCOMPARE(nav->property("canGoBack").toBool(), member);
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
