/*
 * Tests Navigator's static route matching and its history. The match table checks several rules:
 * literal segments beat :id, extra or missing segments give no route, a trailing slash and a query
 * are ignored, ids are percent-decoded and case matters. The history tests check that back() at
 * the first entry does nothing, and that a push after back() drops the entries ahead. They also
 * check that replace() overwrites the current entry and that an unmatched path is kept but
 * followed by "/".
 */
#include "ui/shell/Navigator.h"

#include <QSignalSpy>
#include <QTest>

using lf::Navigator;

class tst_Navigator : public QObject
{
    Q_OBJECT

private slots:
    void match_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("id");

        // An empty expected route means no route matched, and an empty id means there was no id
        // parameter.
        QTest::newRow("root") << "/" << "/" << "";
        QTest::newRow("favorites") << "/favorites" << "/favorites" << "";
        // "new" would also fit /recipes/:id, so a literal route has to be preferred.
        QTest::newRow("literal wins over :id") << "/recipes/new" << "/recipes/new" << "";
        QTest::newRow("detail") << "/recipes/abc-123" << "/recipes/:id" << "abc-123";
        QTest::newRow("edit") << "/recipes/abc-123/edit" << "/recipes/:id/edit" << "abc-123";
        // With an /edit suffix there is no literal route, so "new" is taken as an id.
        QTest::newRow("edit of 'new'") << "/recipes/new/edit" << "/recipes/:id/edit" << "new";
        QTest::newRow("longer path under /recipes") << "/recipes/a/b" << "" << "";
        QTest::newRow("longer edit path") << "/recipes/a/edit/x" << "" << "";
        QTest::newRow("recipes alone") << "/recipes" << "" << "";
        QTest::newRow("profile edit") << "/profile/edit" << "/profile/edit" << "";
        QTest::newRow("change password") << "/profile/change-password" << "/profile/change-password" << "";
        // "/login/" still matches "/login", so an empty last segment is ignored.
        QTest::newRow("trailing slash") << "/login/" << "/login" << "";
        QTest::newRow("query ignored") << "/info?x=1" << "/info" << "";
        // The id parameter holds the decoded text, "a b", not "a%20b".
        QTest::newRow("percent-encoded id") << "/recipes/a%20b" << "/recipes/:id" << "a b";
        QTest::newRow("unknown") << "/nowhere" << "" << "";
        // "/Login" finds nothing although "/login" exists.
        QTest::newRow("case counts") << "/Login" << "" << "";
    }

    void match()
    {
        QFETCH(QString, path);
        QFETCH(QString, route);
        QFETCH(QString, id);
        const Navigator::Match m = Navigator::match(path);
        QCOMPARE(m.route, route);
        // A missing id gives an invalid QVariant, whose toString() is empty, so routes without :id
        // compare against "".
        QCOMPARE(m.params.value(QStringLiteral("id")).toString(), id);
    }

    void historyPushReplaceBack()
    {
        Navigator nav;
        QCOMPARE(nav.history(), QStringList{"/"});
        // Position 0 stays put, and the path stays "/".
        nav.back(); // first entry: nothing happens
        QCOMPARE(nav.position(), 0);
        QCOMPARE(nav.path(), QStringLiteral("/"));

        nav.push("/recipes/1");
        nav.push("/recipes/1/edit");
        nav.back();
        QCOMPARE(nav.path(), QStringLiteral("/recipes/1"));
        // A push after going back drops the entries after the position.
        nav.push("/info");
        QCOMPARE(nav.history(), (QStringList{"/", "/recipes/1", "/info"}));
        // replace() keeps the history length and the position, changing only the current entry.
        nav.replace("/login");
        QCOMPARE(nav.history(), (QStringList{"/", "/recipes/1", "/login"}));
        QCOMPARE(nav.position(), 2);
        QCOMPARE(nav.route(), QStringLiteral("/login"));
    }

    void unmatchedPathPushesRoot()
    {
        Navigator nav;
        QSignalSpy spy(&nav, &Navigator::changed);
        // Has four segments, one more than /recipes/:id/edit, so no route matches.
        nav.push("/recipes/1/comments/2");
        // The unmatched path stays in history, and "/" is pushed after it. The position ends on
        // the root.
        QCOMPARE(nav.history(), (QStringList{"/", "/recipes/1/comments/2", "/"}));
        QCOMPARE(nav.position(), 2);
        QCOMPARE(nav.route(), QStringLiteral("/"));
        // Two entries are added, yet changed is emitted once.
        QCOMPARE(spy.count(), 1);

        // start() begins a fresh history from the given path, with the same root fallback when the
        // path matches nothing.
        nav.start("/nowhere");
        QCOMPARE(nav.history(), (QStringList{"/nowhere", "/"}));
        QCOMPARE(nav.path(), QStringLiteral("/"));
    }
};

QTEST_GUILESS_MAIN(tst_Navigator)
#include "tst_navigator.moc"
