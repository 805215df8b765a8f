// The row-level security matrix of the local backend: guest, the owning
// member and another member, for every table and for select, insert,
// update and delete, against the expected allow or deny. The owner is a
// member made for this test; so is the other member.
#include "tests/devstack/DevstackApi.h"

#include <QtTest>

using namespace lf::test;

// The members and the seeded ids are set up once per run. The owner's recipe, its children, the
// favorite and the comment are rebuilt before each row as needed, because an earlier row may have
// deleted them.
class TestDevstackAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Two fresh members with profiles: the owner whose rows are probed, and an outsider.
        m_owner = m_api.newMember(QStringLiteral("owner"));
        m_other = m_api.newMember(QStringLiteral("other"));
        QVERIFY(!m_owner.id.isEmpty() && !m_other.id.isEmpty());
        // Reads one existing id from each seeded table without a token, so the seed data must be
        // readable by guests; the recipe created first becomes m_seedRecipe.
        m_chapter = m_api.rest("GET", "norbold_families?select=id&limit=1").array().first().toObject().value("id").toString();
        m_category = m_api.rest("GET", "categories?select=id&limit=1").array().first().toObject().value("id").toString();
        m_seedRecipe = m_api.rest("GET", "recipes?select=id&order=created_at.asc&limit=1").array().first().toObject().value("id").toString();
        QVERIFY(!m_chapter.isEmpty() && !m_category.isEmpty() && !m_seedRecipe.isEmpty());
    }

    void cleanupTestCase()
    {
        m_api.dropMember(m_owner);
        m_api.dropMember(m_other);
    }

    void matrix_data()
    {
        // 12 tables × 3 actors × 4 operations give 144 rows, named like "owner update recipes".
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("allowed");

        // table: {select, insert, update, delete} for guest / owner / other.
        struct Row { const char *table; const char *guest; const char *owner; const char *other; };
        // Each letter: s i u d when allowed, - when denied.
        const Row rows[] = {
            {"norbold_families", "s---", "s---", "s---"},
            {"categories", "s---", "s---", "s---"},
            {"invitation_codes", "s---", "s---", "s---"},
            // The owner has a profile already, so inserting one is refused
            // (409); creating the first one is covered by the data API test.
            {"profiles", "s---", "s-u-", "s---"},
            {"recipes", "s---", "s-ud", "s---"},
            {"ingredients", "s---", "s---", "s---"},
            {"steps", "s---", "s---", "s---"},
            {"recipe_tags", "s---", "s---", "s---"},
            {"recipe_utensils", "s---", "s---", "s---"},
            {"recipe_favorite_counts", "s---", "s---", "s---"},
            {"favorites", "----", "si-d", "----"},
            {"comments", "----", "si-d", "s---"},
        };
        const char *ops[] = {"select", "insert", "update", "delete"};
        for (const Row &r : rows) {
            const QPair<const char *, const char *> actors[] = {{"guest", r.guest}, {"owner", r.owner}, {"other", r.other}};
            for (const auto &[actor, rights] : actors) {
                for (int op = 0; op < 4; ++op) {
                    // Each letter's position matches ops, and any character other than '-' means
                    // allowed: for the owner on recipes, "s-ud" expects select, update and delete
                    // to happen and insert to be refused.
                    QTest::addRow("%s %s %s", actor, ops[op], r.table)
                        << QString::fromLatin1(actor) << QString::fromLatin1(r.table) << QString::fromLatin1(ops[op])
                        << (rights[op] != '-');
                }
            }
        }
    }

    void matrix()
    {
        QFETCH(QString, actor);
        QFETCH(QString, table);
        QFETCH(QString, op);
        QFETCH(bool, allowed);
        // Runs before every row, because an allowed delete in an earlier row removes the row that
        // later rows need.
        ensureFixtures();
        // An empty token makes rest send the publishable key as bearer, which is the guest.
        const QString token = actor == QLatin1String("owner") ? m_owner.accessToken
                            : actor == QLatin1String("other") ? m_other.accessToken
                                                              : QString();
        const QString key = keyFilter(table);
        // Writes then answer with the affected rows, so an update or delete that row security
        // blocks can come back as 200 with an empty list; the row count, not the status, decides.
        const QList<QPair<QByteArray, QByteArray>> representation{{"Prefer", "return=representation"}};

        bool happened = false;
        if (op == QLatin1String("select")) {
            const QString columns = table == QLatin1String("profiles") ? QStringLiteral("id,display_name") : QStringLiteral("*");
            const Answer a = m_api.rest("GET", QStringLiteral("%1?select=%2&%3").arg(table, columns, key), token);
            // A select counts only when it returns at least one row; a hidden row yields an empty
            // list.
            happened = a.status == 200 && !a.array().isEmpty();
        } else if (op == QLatin1String("insert")) {
            const Answer a = m_api.rest("POST", table, token, json(newRow(table)));
            happened = a.status == 201;
            // A denied insert must surface as an HTTP error status; any other non-error status
            // besides 201 fails the row, with the body as the message.
            QVERIFY2(happened || a.status >= 400, a.body.constData());
        } else if (op == QLatin1String("update")) {
            const Answer a = m_api.rest("PATCH", QStringLiteral("%1?%2").arg(table, key), token, json(change(table)), representation);
            happened = a.status == 200 && a.array().size() == 1;
        } else {
            const Answer a = m_api.rest("DELETE", QStringLiteral("%1?%2").arg(table, key), token, {}, representation);
            happened = a.status == 200 && a.array().size() == 1;
        }
        // Both an unexpected success and an unexpected refusal fail the row.
        QCOMPARE(happened, allowed);
    }

private:
    // The owner's rows that the matrix reads and writes, made again when an
    // allowed delete removed them.
    void ensureFixtures()
    {
        // The recipe check runs as a guest, which the matrix allows. When the recipe is gone, it
        // is recreated with new child ids, and the favorite and comment ids are cleared so that
        // they are made again for the new recipe.
        if (m_recipe.isEmpty() || m_api.rest("GET", "recipes?select=id&id=eq." + m_recipe).array().isEmpty()) {
            m_recipe = m_api.createRecipe(m_owner, QStringLiteral("Matrix"));
            QVERIFY(!m_recipe.isEmpty());
            // One embedded select returns every child list; the first id of each table goes into
            // m_children for keyFilter.
            const QJsonObject r = m_api.rest("GET", "recipes?select=ingredients(id),steps(id),recipe_tags(id),recipe_utensils(id)&id=eq." + m_recipe)
                                      .array().first().toObject();
            for (const char *t : {"ingredients", "steps", "recipe_tags", "recipe_utensils"})
                m_children[QString::fromLatin1(t)] = r.value(QLatin1String(t)).toArray().first().toObject().value("id").toString();
            m_favorite.clear();
            m_comment.clear();
        }
        // Favorites and comments are checked with the owner's token, since the matrix denies
        // guests any access to them.
        if (m_favorite.isEmpty() || m_api.rest("GET", "favorites?select=id&id=eq." + m_favorite, m_owner.accessToken).array().isEmpty()) {
            // select=id together with return=representation makes the answer carry the new row's
            // id.
            const Answer a = m_api.rest("POST", "favorites?select=id", m_owner.accessToken,
                                        json({{"user_id", m_owner.id}, {"recipe_id", m_recipe}}), {{"Prefer", "return=representation"}});
            m_favorite = a.array().first().toObject().value("id").toString();
        }
        if (m_comment.isEmpty() || m_api.rest("GET", "comments?select=id&id=eq." + m_comment, m_owner.accessToken).array().isEmpty()) {
            const Answer a = m_api.rest("POST", "comments?select=id", m_owner.accessToken,
                                        json({{"recipe_id", m_recipe}, {"author_id", m_owner.id}, {"content", "Fixture"}}),
                                        {{"Prefer", "return=representation"}});
            m_comment = a.array().first().toObject().value("id").toString();
        }
    }

    // Each filter targets the one row this test probes in that table: seeded ids from
    // initTestCase, the owner's profile and recipe, the fixture favorite and comment, and a fixed
    // code for invitation_codes. The remaining tables (ingredients, steps, recipe_tags and
    // recipe_utensils) use the child ids in m_children.
    QString keyFilter(const QString &table) const
    {
        if (table == QLatin1String("norbold_families"))
            return "id=eq." + m_chapter;
        if (table == QLatin1String("categories"))
            return "id=eq." + m_category;
        if (table == QLatin1String("invitation_codes"))
            return QStringLiteral("code=eq.LSTERN-8F3K-Q2ZP-7MWX-D4RA");
        if (table == QLatin1String("profiles"))
            return "id=eq." + m_owner.id;
        if (table == QLatin1String("recipes"))
            return "id=eq." + m_recipe;
        // recipe_favorite_counts is filtered by recipe_id rather than by id.
        if (table == QLatin1String("recipe_favorite_counts"))
            return "recipe_id=eq." + m_recipe;
        if (table == QLatin1String("favorites"))
            return "id=eq." + m_favorite;
        if (table == QLatin1String("comments"))
            return "id=eq." + m_comment;
        return "id=eq." + m_children.value(table);
    }

    // A row in the owner's name (the actor tries to insert it).
    QJsonObject newRow(const QString &table) const
    {
        // Ten hex digits of a fresh UUID give each inserted name or code a new value on every
        // call.
        const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(10);
        if (table == QLatin1String("norbold_families") || table == QLatin1String("categories"))
            return {{"name", "Matrix " + unique}};
        if (table == QLatin1String("invitation_codes"))
            return {{"code", "MATRIX-" + unique}};
        if (table == QLatin1String("profiles"))
            return {{"id", m_owner.id}, {"display_name", "Doppelt"}};
        if (table == QLatin1String("recipes"))
            return {{"title", "Direkt"}, {"servings", 1}, {"author_id", m_owner.id}};
        if (table == QLatin1String("ingredients") || table == QLatin1String("recipe_utensils"))
            return {{"recipe_id", m_recipe}, {"name", "Extra"}};
        if (table == QLatin1String("steps"))
            return {{"recipe_id", m_recipe}, {"instruction", "Extra"}};
        if (table == QLatin1String("recipe_tags"))
            return {{"recipe_id", m_recipe}, {"tag", "Extra"}};
        if (table == QLatin1String("recipe_favorite_counts"))
            return {{"recipe_id", m_recipe}, {"count", 99}};
        // The favorite points at the seeded recipe, because the fixture favorite already links the
        // owner to m_recipe.
        if (table == QLatin1String("favorites"))
            return {{"user_id", m_owner.id}, {"recipe_id", m_seedRecipe}};
        // The remaining case is comments: a comment by the owner on the owner's recipe.
        return {{"recipe_id", m_recipe}, {"author_id", m_owner.id}, {"content", "Eingefügt"}};
    }

    // The update value for each table; the default sets name, which covers norbold_families,
    // categories, ingredients and recipe_utensils.
    static QJsonObject change(const QString &table)
    {
        if (table == QLatin1String("invitation_codes"))
            return {{"is_active", true}};
        // newMember gave the owner the display name "owner", so an allowed update leaves the
        // profile as it was but still returns it.
        if (table == QLatin1String("profiles"))
            return {{"display_name", "owner"}};
        if (table == QLatin1String("recipes"))
            return {{"title", "Matrix"}};
        if (table == QLatin1String("steps"))
            return {{"instruction", "Geändert"}};
        if (table == QLatin1String("recipe_tags"))
            return {{"tag", "Geändert"}};
        if (table == QLatin1String("recipe_favorite_counts"))
            return {{"count", 99}};
        if (table == QLatin1String("favorites"))
            return {{"created_at", "2024-01-01T00:00:00Z"}};
        if (table == QLatin1String("comments"))
            return {{"content", "Geändert"}};
        return {{"name", "Geändert"}};
    }

    DevstackApi m_api;
    Member m_owner;
    Member m_other;
    // Ids of seeded rows, read once in initTestCase and only read afterwards.
    QString m_chapter, m_category, m_seedRecipe;
    // The owner's fixture rows, refreshed by ensureFixtures; an empty value means the row must be
    // made again.
    QString m_recipe, m_favorite, m_comment;
    // The child row id for each child table name, filled whenever the recipe is recreated.
    QHash<QString, QString> m_children;
};

QTEST_GUILESS_MAIN(TestDevstackAccess)
#include "tst_devstack_access.moc"
