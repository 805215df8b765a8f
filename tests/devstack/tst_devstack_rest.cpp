// The data API of the local backend, request form by request form as the
// client sends them, plus its error answers and the atomicity of the
// remote functions.
#include "tests/devstack/DevstackApi.h"

#include <QMessageAuthenticationCode>
#include <QtTest>

using namespace lf::test;

namespace {
// Exercises the data routes of the local backend through DevstackApi: reads with the list and
// detail projections, writes to profiles, favourites and comments, the recipe functions, account
// deletion, error bodies, and key and token checks. initTestCase makes two members that all slots
// share. m_member owns the recipes, and m_other is the second user for comments and for writes
// that must be refused. The list projection renames embeds with alias:table and reaches profiles
// through author_id via the ! hint. recipeListWithListProjection checks its key set exactly.
const QString kListSelect = QStringLiteral(
    "id,title,description,image_path,prep_time_minutes,servings,created_at,category:categories(id,name),"
    "tags:recipe_tags(tag),ingredients(name),author:profiles!author_id(display_name,avatar_path),"
    "recipe_favorite_counts(count)");
// '*' takes every recipe column, and each aliased embed returns full child rows. That is why the
// tests can read author_id, amount, unit and the step and utensil counts.
const QString kDetailSelect = QStringLiteral(
    "*,category:categories(*),ingredients(*),steps(*),tags:recipe_tags(*),utensils:recipe_utensils(*),"
    "author:profiles!author_id(display_name,avatar_path),recipe_favorite_counts(count)");
// The comment author is reached through a named foreign key rather than a column, which the ! hint
// after profiles selects.
const QString kCommentSelect = QStringLiteral("*,author:profiles!comments_author_profile_fk(display_name,avatar_path)");
// Asks for a single object instead of an array. Zero rows or several rows then answer 406 with
// PGRST116 and the row count in details.
const QList<QPair<QByteArray, QByteArray>> kSingle{{"Accept", "application/vnd.pgrst.object+json"}};
// return=representation makes an insert answer 201 with the new row as one object. Without it,
// inserts answer 201 with an empty body, as the favourite and profile inserts expect.
const QList<QPair<QByteArray, QByteArray>> kReturnRow{{"Prefer", "return=representation"},
                                                     {"Accept", "application/vnd.pgrst.object+json"}};

// Percent-encodes everything outside the unreserved URL characters, so commas, parentheses,
// colons, '!', '*' and spaces travel as literal text. For example, "id,title" becomes
// "id%2Ctitle".
QString enc(const QString &s)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

// Returns the keys in sorted order, so a row's shape compares as one QStringList against an
// alphabetical expectation.
QStringList keysOf(const QJsonObject &o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}
} // namespace

class TestDevstackRest : public QObject {
    Q_OBJECT

private slots:
    // Both members use newMember's default second argument, unlike the false passed in
    // profileReadAndWrite. The checks stop the run early if either sign-up failed.
    void initTestCase()
    {
        m_member = m_api.newMember(QStringLiteral("rest"));
        m_other = m_api.newMember(QStringLiteral("rest-other"));
        QVERIFY(!m_member.id.isEmpty());
        QVERIFY(!m_other.id.isEmpty());
    }

    void cleanupTestCase()
    {
        m_api.dropMember(m_member);
        m_api.dropMember(m_other);
    }

    void recipeListWithListProjection()
    {
        const Answer a = m_api.rest("GET", QStringLiteral("recipes?select=%1&order=created_at.desc").arg(enc(kListSelect)));
        QCOMPARE(a.status, 200);
        QVERIFY(a.header("content-type").startsWith("application/json"));
        const QJsonArray rows = a.array();
        QVERIFY2(rows.size() >= 40, "the sample community has about forty recipes");
        QCOMPARE(a.header("content-range"), QByteArray("0-%1/*").replace("%1", QByteArray::number(rows.size() - 1)));
        // Starts above any timestamp so the first row passes. created_at strings are compared as
        // text for descending order.
        QString previous = QStringLiteral("9999");
        bool sawNullCategory = false, sawCount = false;
        for (const QJsonValue &v : rows) {
            const QJsonObject r = v.toObject();
            QCOMPARE(keysOf(r), (QStringList{"author", "category", "created_at", "description", "id", "image_path",
                                             "ingredients", "prep_time_minutes", "recipe_favorite_counts", "servings",
                                             "tags", "title"}));
            QVERIFY(r.value("created_at").toString() <= previous);
            previous = r.value("created_at").toString();
            QVERIFY(r.value("tags").isArray());
            QVERIFY(r.value("ingredients").isArray());
            QVERIFY(r.value("recipe_favorite_counts").isArray());
            // The seed data needs at least one recipe without a category and one with favourites;
            // otherwise the two checks after the loop fail.
            sawNullCategory |= r.value("category").isNull();
            if (r.value("category").isObject())
                QCOMPARE(keysOf(r.value("category").toObject()), (QStringList{"id", "name"}));
            if (r.value("author").isObject())
                QCOMPARE(keysOf(r.value("author").toObject()), (QStringList{"avatar_path", "display_name"}));
            const QJsonArray counts = r.value("recipe_favorite_counts").toArray();
            if (!counts.isEmpty()) {
                sawCount = true;
                // The count embed is an empty array for a recipe nobody favourited. Otherwise it
                // holds one object whose count is at least 1.
                QVERIFY(counts.first().toObject().value("count").toInt() >= 1);
            }
        }
        QVERIFY(sawNullCategory);
        QVERIFY(sawCount);
    }

    // createRecipe supplies the expected 250 g ingredient, the single step, the "Test" tag and the
    // single utensil. Changing that helper means changing these checks.
    void oneRecipeWithDetailProjection()
    {
        const QString id = m_api.createRecipe(m_member, QStringLiteral("Detailtest"));
        QVERIFY(!id.isEmpty());
        const Answer a = m_api.rest("GET", QStringLiteral("recipes?select=%1&id=eq.%2").arg(enc(kDetailSelect), id), {}, {},
                                    kSingle);
        QCOMPARE(a.status, 200);
        QVERIFY(a.header("content-type").startsWith("application/vnd.pgrst.object+json"));
        const QJsonObject r = a.object();
        QCOMPARE(r.value("id").toString(), id);
        QCOMPARE(r.value("author_id").toString(), m_member.id);
        // A null relation comes back as JSON null, not as an empty object.
        QVERIFY(r.value("category").isNull());
        QVERIFY(r.value("description").isNull());
        QCOMPARE(r.value("ingredients").toArray().first().toObject().value("amount").toDouble(), 250.0);
        QCOMPARE(r.value("ingredients").toArray().first().toObject().value("unit").toString(), QStringLiteral("g"));
        QCOMPARE(r.value("steps").toArray().size(), 1);
        QCOMPARE(r.value("tags").toArray().first().toObject().value("tag").toString(), QStringLiteral("Test"));
        QCOMPARE(r.value("utensils").toArray().size(), 1);
        // A new recipe has no favourites, so its count embed is an empty array rather than a zero
        // count.
        QCOMPARE(r.value("recipe_favorite_counts").toArray(), QJsonArray());
        QCOMPARE(r.value("author").toObject().value("display_name").toString(), QStringLiteral("rest"));

        // The photo-path read.
        const Answer photo = m_api.rest("GET", QStringLiteral("recipes?select=image_path&id=eq.%1").arg(id), {}, {}, kSingle);
        QCOMPARE(photo.status, 200);
        QCOMPARE(keysOf(photo.object()), QStringList{"image_path"});

        // A missing recipe: 406 with PGRST116.
        const Answer none = m_api.rest("GET", QStringLiteral("recipes?select=%1&id=eq.%2")
                                                  .arg(enc(kDetailSelect), QUuid::createUuid().toString(QUuid::WithoutBraces)),
                                       {}, {}, kSingle);
        QCOMPARE(none.status, 406);
        QCOMPARE(none.object().value("code").toString(), QStringLiteral("PGRST116"));
        QCOMPARE(none.object().value("details").toString(), QStringLiteral("The result contains 0 rows"));
        QCOMPARE(none.object().value("message").toString(), QStringLiteral("Cannot coerce the result to a single JSON object"));
    }

    // The member made with false must not have a profile yet, because the POST below expects 201.
    // The test then inserts, patches and reads the profile with the member's own token.
    void profileReadAndWrite()
    {
        // Creation and update by the member, read with the chapter embedded.
        const Member fresh = m_api.newMember(QStringLiteral("profil"), false);
        const Answer chapters = m_api.rest("GET", QStringLiteral("norbold_families?select=*&order=name.asc&offset=0&limit=1000"));
        const QString chapter = chapters.array().first().toObject().value("id").toString();
        const Answer created = m_api.rest("POST", QStringLiteral("profiles"), fresh.accessToken,
                                          json({{"id", fresh.id}, {"display_name", "Profil"}, {"norbold_family_id", chapter}}));
        QCOMPARE(created.status, 201);
        QVERIFY(created.body.isEmpty());
        // The PATCH answers 204 without a return preference. Setting norbold_family_id to null
        // detaches the chapter, which the read then shows as a null embed.
        const Answer updated = m_api.rest("PATCH", QStringLiteral("profiles?id=eq.%1").arg(fresh.id), fresh.accessToken,
                                          json({{"display_name", "Profil Neu"}, {"norbold_family_id", QJsonValue::Null},
                                                {"updated_at", "2024-05-01T10:00:00.000Z"}, {"avatar_path", QJsonValue::Null}}));
        QCOMPARE(updated.status, 204);
        const Answer read = m_api.rest("GET", QStringLiteral("profiles?select=%1&id=eq.%2")
                                                  .arg(enc(QStringLiteral("*,norbold_family:norbold_families(*)")), fresh.id),
                                       fresh.accessToken, {}, kSingle);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.object().value("display_name").toString(), QStringLiteral("Profil Neu"));
        QVERIFY(read.object().value("norbold_family").isNull());
        // avatar_path stays present as a key even when it is null.
        QVERIFY(read.object().contains("avatar_path"));

        // The demo member with an avatar and a chapter.
        const Member anna = m_api.signIn(QStringLiteral("anna@loeffelstern.test"), kDemoPassword);
        QVERIFY(!anna.id.isEmpty());
        const Answer annaProfile = m_api.rest("GET", QStringLiteral("profiles?select=%1&id=eq.%2")
                                                         .arg(enc(QStringLiteral("*,norbold_family:norbold_families(*)")), anna.id),
                                              anna.accessToken, {}, kSingle);
        QCOMPARE(annaProfile.object().value("norbold_family").toObject().value("name").toString(),
                 QStringLiteral("Hamburger Hafenküche"));
        QVERIFY(annaProfile.object().value("avatar_path").toString().endsWith(QLatin1String("/avatar.png")));
        // Ends only this sign-in's session. fresh is dropped here because it is not a field, so
        // cleanupTestCase does not know it.
        m_api.auth("POST", QStringLiteral("logout?scope=local"), {}, anna.accessToken);
        m_api.dropMember(fresh);
    }

    // The check filters on the exact code and is_active=eq.true under kSingle, so anything but
    // exactly one active row answers 406. The inactive and unknown rows count 0, and the row
    // stored twice counts 2.
    void invitationCodeCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("details");
        QTest::newRow("active") << "LSTERN-8F3K-Q2ZP-7MWX-D4RA" << 200 << "";
        QTest::newRow("inactive") << "LSTERN-V6NB-H3TQ-9KLE-P2WS" << 406 << "The result contains 0 rows";
        QTest::newRow("stored twice") << "LSTERN-DUPE-5KQ8-W2RX-9TLC" << 406 << "The result contains 2 rows";
        QTest::newRow("unknown") << "LSTERN-NOPE" << 406 << "The result contains 0 rows";
    }

    void invitationCodeCheck()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, details);
        // The code is encoded because it is placed in a filter value.
        const Answer a = m_api.rest("GET", QStringLiteral("invitation_codes?select=id&code=eq.%1&is_active=eq.true").arg(enc(code)),
                                    {}, {}, kSingle);
        QCOMPARE(a.status, status);
        if (status == 200)
            QCOMPARE(keysOf(a.object()), QStringList{"id"});
        else
            QCOMPARE(a.object().value("details").toString(), details);
    }

    // Looking up one code by equality returns its id, but selecting the code column itself is
    // refused with 401 and code 42501.
    void invitationCodesCannotBeListed()
    {
        const Answer a = m_api.rest("GET", QStringLiteral("invitation_codes?select=code"));
        QCOMPARE(a.status, 401);
        QCOMPARE(a.object().value("code").toString(), QStringLiteral("42501"));
    }

    void chapterPagesAndCategories()
    {
        const Answer first = m_api.rest("GET", QStringLiteral("norbold_families?select=*&order=name.asc&offset=0&limit=1000"));
        QCOMPARE(first.status, 200);
        const QJsonArray chapters = first.array();
        QVERIFY(chapters.size() >= 30);
        QVERIFY(chapters.first().toObject().value("name").toString() < chapters.last().toObject().value("name").toString());
        const Answer second = m_api.rest("GET", QStringLiteral("norbold_families?select=*&order=name.asc&offset=1000&limit=1000"));
        QCOMPARE(second.status, 200);
        QCOMPARE(second.array(), QJsonArray());
        QCOMPARE(second.header("content-range"), QByteArray("*/*"));

        const Answer categories = m_api.rest("GET", QStringLiteral("categories?select=*&order=sort_order.asc"));
        // Exactly nine seeded categories, with Hauptgericht lowest in sort_order.
        QCOMPARE(categories.array().size(), 9);
        QCOMPARE(categories.array().first().toObject().value("name").toString(), QStringLiteral("Hauptgericht"));
        QCOMPARE(keysOf(categories.array().first().toObject()), (QStringList{"created_at", "id", "name", "sort_order"}));
    }

    // Uses the two newest recipes. m_member must have no favourites at the start, because the id
    // list is compared to exactly one entry. The test favourites r1, then checks that a duplicate
    // conflicts with 409, the list and flag reads, an in() read of both recipes, and the delete.
    void favouritesRoundTrip()
    {
        const Answer list = m_api.rest("GET", QStringLiteral("recipes?select=id&order=created_at.desc&limit=2"));
        const QString r1 = list.array().at(0).toObject().value("id").toString();
        const QString r2 = list.array().at(1).toObject().value("id").toString();
        const QString token = m_member.accessToken;

        const Answer add = m_api.rest("POST", QStringLiteral("favorites"), token, json({{"user_id", m_member.id}, {"recipe_id", r1}}));
        QCOMPARE(add.status, 201);
        QVERIFY(add.body.isEmpty());
        QCOMPARE(m_api.rest("POST", QStringLiteral("favorites"), token, json({{"user_id", m_member.id}, {"recipe_id", r1}})).status,
                 409);

        const Answer ids = m_api.rest("GET", QStringLiteral("favorites?select=recipe_id&user_id=eq.%1").arg(m_member.id), token);
        QCOMPARE(ids.array(), (QJsonArray{QJsonObject{{"recipe_id", r1}}}));
        const Answer flag = m_api.rest("GET", QStringLiteral("favorites?select=id&user_id=eq.%1&recipe_id=eq.%2").arg(m_member.id, r1), token);
        QCOMPARE(flag.array().size(), 1);

        const Answer recipes = m_api.rest("GET", QStringLiteral("recipes?select=%1&id=in.(%2,%3)&order=created_at.desc")
                                                     .arg(enc(kListSelect), r1, r2), token);
        QCOMPARE(recipes.status, 200);
        QCOMPARE(recipes.array().size(), 2);
        // An empty in() list is valid and matches nothing.
        QCOMPARE(m_api.rest("GET", QStringLiteral("recipes?select=id&id=in.()")).array(), QJsonArray());

        const QString remove = QStringLiteral("favorites?user_id=eq.%1&recipe_id=eq.%2").arg(m_member.id, r1);
        QCOMPARE(m_api.rest("DELETE", remove, token).status, 204);
        // The second DELETE matches no row and still answers 204.
        QCOMPARE(m_api.rest("DELETE", remove, token).status, 204);   // no match is no error
        QCOMPARE(m_api.rest("GET", QStringLiteral("favorites?select=id&user_id=eq.%1").arg(m_member.id), token).array(), QJsonArray());
    }

    void commentsRoundTrip()
    {
        const QString recipe = m_api.createRecipe(m_member, QStringLiteral("Kommentartest"));
        // m_other comments on m_member's recipe using kReturnRow. The 201 answer is the inserted
        // row with the author embed already resolved, which the checks below read.
        const Answer added = m_api.rest("POST", QStringLiteral("comments?select=%1").arg(enc(kCommentSelect)), m_other.accessToken,
                                        json({{"recipe_id", recipe}, {"author_id", m_other.id}, {"content", "Lecker!"}}), kReturnRow);
        QCOMPARE(added.status, 201);
        QVERIFY(added.header("content-type").startsWith("application/vnd.pgrst.object+json"));
        const QJsonObject c = added.object();
        QCOMPARE(c.value("content").toString(), QStringLiteral("Lecker!"));
        QCOMPARE(c.value("author").toObject(), (QJsonObject{{"display_name", "rest-other"}, {"avatar_path", QJsonValue::Null}}));
        // A second comment, by the recipe owner, posted without a return preference; its answer is
        // not checked.
        m_api.rest("POST", QStringLiteral("comments"), m_member.accessToken,
                   json({{"recipe_id", recipe}, {"author_id", m_member.id}, {"content", "Danke"}}));

        const Answer list = m_api.rest("GET", QStringLiteral("comments?select=%1&recipe_id=eq.%2&order=created_at.asc")
                                                  .arg(enc(kCommentSelect), recipe), m_member.accessToken);
        QCOMPARE(list.status, 200);
        QCOMPARE(list.array().size(), 2);
        // Ascending created_at puts m_other's comment first, so its id must equal the one from the
        // insert.
        QCOMPARE(list.array().at(0).toObject().value("id"), c.value("id"));
        QCOMPARE(list.array().at(1).toObject().value("content").toString(), QStringLiteral("Danke"));

        // m_other deletes its own comment, which leaves only the owner's comment.
        QCOMPARE(m_api.rest("DELETE", QStringLiteral("comments?id=eq.%1").arg(c.value("id").toString()), m_other.accessToken).status, 204);
        QCOMPARE(m_api.rest("GET", QStringLiteral("comments?select=id&recipe_id=eq.%1").arg(recipe), m_member.accessToken).array().size(), 1);
    }

    void createUpdateDeleteRecipe()
    {
        // Optional arguments left out: their defaults apply.
        const Answer created = m_api.rest("POST", QStringLiteral("rpc/create_recipe_with_related"), m_member.accessToken,
                                          json({{"p_title", "Minimal"}, {"p_servings", 1}, {"p_ingredients", QJsonArray()},
                                                {"p_steps", QJsonArray()}, {"p_tags", QJsonArray()}, {"p_utensils", QJsonArray()}}));
        QCOMPARE(created.status, 200);
        // doc() is expected to be null for the bare JSON string the function returns, so the id is
        // read from the raw body with its quotes stripped. If doc() did parse, id would stay empty
        // and the UUID check would fail.
        const QString id = created.doc().isNull() ? QString::fromUtf8(created.body).remove('"') : QString();
        // QUuid::fromString gives a null UUID for anything that is not a UUID.
        QVERIFY(!QUuid::fromString(id).isNull());

        const Answer category = m_api.rest("GET", QStringLiteral("categories?select=id&order=sort_order.asc&limit=1"));
        const QString categoryId = category.array().first().toObject().value("id").toString();
        const Answer updated = m_api.rest("PATCH", QStringLiteral("recipes?id=eq.%1").arg(id), m_member.accessToken,
                                          json({{"title", "Minimal 2"}, {"description", QJsonValue::Null}, {"image_path", QJsonValue::Null},
                                                {"prep_time_minutes", 15}, {"servings", 3}, {"category_id", categoryId},
                                                {"updated_at", "2024-05-01T10:00:00.000Z"}}));
        QCOMPARE(updated.status, 204);
        // The lists are replaced through the function: one ingredient with null amount and unit,
        // and one tag. The function answers 204 with no body.
        const Answer related = m_api.rest("POST", QStringLiteral("rpc/update_recipe_related"), m_member.accessToken,
                                          json({{"p_recipe_id", id},
                                                {"p_ingredients", QJsonArray{QJsonObject{{"amount", QJsonValue::Null}, {"unit", QJsonValue::Null},
                                                                                          {"name", "Salz"}, {"sort_order", 0}}}},
                                                {"p_steps", QJsonArray()}, {"p_tags", QJsonArray{QJsonObject{{"tag", "neu"}}}},
                                                {"p_utensils", QJsonArray()}}));
        QCOMPARE(related.status, 204);
        QVERIFY(related.body.isEmpty());
        // Read without a token: recipes are readable anonymously.
        const QJsonObject r = m_api.rest("GET", QStringLiteral("recipes?select=%1&id=eq.%2").arg(enc(kDetailSelect), id), {}, {}, kSingle).object();
        QCOMPARE(r.value("title").toString(), QStringLiteral("Minimal 2"));
        QCOMPARE(r.value("category").toObject().value("id").toString(), categoryId);
        QCOMPARE(r.value("ingredients").toArray().size(), 1);
        QVERIFY(r.value("ingredients").toArray().first().toObject().value("amount").isNull());
        QCOMPARE(r.value("tags").toArray().first().toObject().value("tag").toString(), QStringLiteral("neu"));

        // Another member may not replace the lists, nor update or delete.
        const Answer foreign = m_api.rest("POST", QStringLiteral("rpc/update_recipe_related"), m_other.accessToken,
                                          json({{"p_recipe_id", id}, {"p_ingredients", QJsonArray()}, {"p_steps", QJsonArray()},
                                                {"p_tags", QJsonArray()}, {"p_utensils", QJsonArray()}}));
        QCOMPARE(foreign.status, 403);
        QCOMPARE(foreign.object().value("code").toString(), QStringLiteral("42501"));
        QCOMPARE(m_api.rest("DELETE", QStringLiteral("recipes?id=eq.%1").arg(id), m_other.accessToken).status, 204);
        QCOMPARE(m_api.rest("GET", QStringLiteral("recipes?select=id&id=eq.%1").arg(id)).array().size(), 1);

        QCOMPARE(m_api.rest("DELETE", QStringLiteral("recipes?id=eq.%1").arg(id), m_member.accessToken).status, 204);
        QCOMPARE(m_api.rest("GET", QStringLiteral("recipes?select=id&id=eq.%1").arg(id)).array(), QJsonArray());
        // Deleting the recipe also removes its ingredient rows.
        QCOMPARE(m_api.rest("GET", QStringLiteral("ingredients?select=id&recipe_id=eq.%1").arg(id)).array(), QJsonArray());
    }

    void createIsAtomic()
    {
        // The second ingredient has no name: nothing of the recipe stays.
        const QString title = QStringLiteral("Atomar %1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        const Answer a = m_api.rest("POST", QStringLiteral("rpc/create_recipe_with_related"), m_member.accessToken,
                                    json({{"p_title", title}, {"p_servings", 2},
                                          {"p_ingredients", QJsonArray{QJsonObject{{"name", "Mehl"}, {"sort_order", 0}},
                                                                       QJsonObject{{"amount", 2}, {"sort_order", 1}}}},
                                          {"p_steps", QJsonArray{QJsonObject{{"instruction", "Backen"}, {"sort_order", 0}}}},
                                          {"p_tags", QJsonArray()}, {"p_utensils", QJsonArray()}}));
        // The nameless second ingredient fails with 23502, and the reads below must find neither
        // the recipe by title nor by m_member as author.
        QCOMPARE(a.status, 400);
        QCOMPARE(a.object().value("code").toString(), QStringLiteral("23502"));
        QCOMPARE(m_api.rest("GET", QStringLiteral("recipes?select=id&title=eq.%1").arg(enc(title))).array(), QJsonArray());
        QCOMPARE(m_api.rest("GET", QStringLiteral("recipes?select=id&author_id=eq.%1&title=eq.%2").arg(m_member.id, enc(title))).array(),
                 QJsonArray());
    }

    void guestCannotCallFunctions()
    {
        // No bearer token, only the key: the function call answers 401 with 42501.
        const Answer a = m_api.rest("POST", QStringLiteral("rpc/create_recipe_with_related"), {},
                                    json({{"p_title", "Gast"}, {"p_servings", 1}}));
        QCOMPARE(a.status, 401);
        QCOMPARE(a.object().value("code").toString(), QStringLiteral("42501"));
    }

    // The leaving member creates a recipe, comments on it and favourites it; the answers to those
    // two writes are not checked. It then deletes its own account, which answers 204 with an empty
    // body.
    void deleteAccount()
    {
        const Member leaving = m_api.newMember(QStringLiteral("leaving"));
        const QString recipe = m_api.createRecipe(leaving, QStringLiteral("Bleibt"));
        m_api.rest("POST", QStringLiteral("comments"), leaving.accessToken,
                   json({{"recipe_id", recipe}, {"author_id", leaving.id}, {"content", "Tschüss"}}));
        m_api.rest("POST", QStringLiteral("favorites"), leaving.accessToken, json({{"user_id", leaving.id}, {"recipe_id", recipe}}));

        const Answer a = m_api.rest("POST", QStringLiteral("rpc/delete_account"), leaving.accessToken, "{}");
        QCOMPARE(a.status, 204);
        QVERIFY(a.body.isEmpty());

        // Recipe and comment stay without author; the favourite is gone.
        const QJsonObject r = m_api.rest("GET", QStringLiteral("recipes?select=%1&id=eq.%2").arg(enc(kDetailSelect), recipe), {}, {}, kSingle).object();
        QVERIFY(r.value("author").isNull());
        QCOMPARE(r.value("recipe_favorite_counts").toArray(), QJsonArray());
        // Read with m_member's token, since the leaving account no longer exists.
        const Answer comments = m_api.rest("GET", QStringLiteral("comments?select=%1&recipe_id=eq.%2").arg(enc(kCommentSelect), recipe),
                                           m_member.accessToken);
        QCOMPARE(comments.array().size(), 1);
        QVERIFY(comments.array().first().toObject().value("author").isNull());
        // The account is gone: its refresh token no longer works.
        const Answer refresh = m_api.auth("POST", QStringLiteral("token?grant_type=refresh_token"),
                                          {{"refresh_token", leaving.refreshToken}});
        // The old refresh token of the deleted account now answers 400.
        QCOMPARE(refresh.status, 400);
    }

    // Each row is one request, sent unencoded with m_member's token, with its expected status and
    // error code. The codes mix the data API's own PGRST codes with database codes. An unfiltered
    // DELETE is refused with 21000. Unknown arguments to an existing function get the same 404
    // PGRST202 as an unknown function.
    void errorAnswers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("malformed select") << QByteArray("GET") << "recipes?select=id,author:profiles(" << QByteArray() << 400 << "PGRST100";
        QTest::newRow("hint without embed") << QByteArray("GET") << "recipes?select=id!x" << QByteArray() << 400 << "PGRST100";
        QTest::newRow("unknown column") << QByteArray("GET") << "recipes?select=id,calories" << QByteArray() << 400 << "42703";
        QTest::newRow("unknown filter column") << QByteArray("GET") << "recipes?select=id&calories=eq.1" << QByteArray() << 400 << "42703";
        QTest::newRow("unknown operator") << QByteArray("GET") << "recipes?select=id&title=near.x" << QByteArray() << 400 << "PGRST100";
        QTest::newRow("bad uuid") << QByteArray("GET") << "recipes?select=id&id=eq.nope" << QByteArray() << 400 << "22P02";
        QTest::newRow("unknown order column") << QByteArray("GET") << "recipes?select=id&order=calories.desc" << QByteArray() << 400 << "42703";
        QTest::newRow("bad in list") << QByteArray("GET") << "recipes?select=id&id=in.(a" << QByteArray() << 400 << "PGRST100";
        QTest::newRow("no relationship") << QByteArray("GET") << "recipes?select=id,norbold_families(*)" << QByteArray() << 400 << "PGRST200";
        QTest::newRow("unknown table") << QByteArray("GET") << "secrets?select=*" << QByteArray() << 404 << "42P01";
        QTest::newRow("bad json") << QByteArray("POST") << "favorites" << QByteArray("{\"user_id\":") << 400 << "PGRST102";
        QTest::newRow("unknown insert column") << QByteArray("POST") << "favorites" << QByteArray("{\"nope\":1}") << 400 << "PGRST204";
        QTest::newRow("unfiltered delete") << QByteArray("DELETE") << "comments" << QByteArray() << 400 << "21000";
        QTest::newRow("unknown rpc arguments") << QByteArray("POST") << "rpc/delete_account" << QByteArray("{\"p_x\":1}") << 404 << "PGRST202";
        QTest::newRow("unknown function") << QByteArray("POST") << "rpc/drop_everything" << QByteArray("{}") << 404 << "PGRST202";
    }

    void errorAnswers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Answer a = m_api.rest(method, path, m_member.accessToken, body);
        QCOMPARE(a.status, status);
        QVERIFY(a.header("content-type").startsWith("application/json"));
        const QJsonObject e = a.object();
        // Every error body has exactly these four keys, whatever the failure.
        QCOMPARE(keysOf(e), (QStringList{"code", "details", "hint", "message"}));
        QCOMPARE(e.value("code").toString(), code);
        QVERIFY(!e.value("message").toString().isEmpty());
    }

    void keysAndTokens_data()
    {
        QTest::addColumn<QByteArray>("apikey");
        QTest::addColumn<QByteArray>("bearer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The variable overrides the built-in local secret. Either way the expired-token row is
        // signed with the gateway's secret and fails only on exp.
        const QByteArray secret = qEnvironmentVariableIsSet("LF_DEVSTACK_JWT_SECRET")
                                      ? qgetenv("LF_DEVSTACK_JWT_SECRET")
                                      : QByteArray("loeffelstern-local-development-jwt-secret-0000");
        // Builds an HS256 JWT by hand. The header and claims are base64url without padding and
        // joined by '.', and the signature is HMAC-SHA256 over "header.claims" with the given key.
        // Another key gives the forged row, and exp 10 seconds in the past gives the expired row.
        auto token = [&](qint64 exp, const QByteArray &key) {
            const auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
            const QByteArray head = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(b64);
            const QByteArray claims = json({{"sub", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                            {"role", "authenticated"}, {"exp", exp}}).toBase64(b64);
            const QByteArray sig = QMessageAuthenticationCode::hash(head + '.' + claims, key, QCryptographicHash::Sha256).toBase64(b64);
            return head + '.' + claims + '.' + sig;
        };
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The key rows are checked by their message, and the token rows by their code. The
        // publishable key sent as bearer is accepted with 200, and its empty field skips the body
        // check.
        QTest::newRow("no key") << QByteArray() << QByteArray() << 401 << "message" << "No API key found in request";
        QTest::newRow("wrong key") << QByteArray("sb_publishable_SomebodyElsesKey000000000000000") << QByteArray() << 401 << "message"
                                   << "Invalid API key";
        QTest::newRow("garbage token") << kPublishableKey << QByteArray("abc") << 401 << "code" << "PGRST301";
        QTest::newRow("forged token") << kPublishableKey << token(now + 600, "another-secret-another-secret-000000") << 401 << "code"
                                      << "PGRST301";
        QTest::newRow("expired token") << kPublishableKey << token(now - 10, secret) << 401 << "code" << "PGRST303";
        QTest::newRow("key as bearer") << kPublishableKey << kPublishableKey << 200 << "" << "";
    }

    void keysAndTokens()
    {
        QFETCH(QByteArray, apikey);
        QFETCH(QByteArray, bearer);
        QFETCH(int, status);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Each header is added only when its column is non-empty, so a row can leave out apikey or
        // Authorization completely.
        QList<QPair<QByteArray, QByteArray>> h;
        if (!apikey.isEmpty())
            h.append(Header("apikey", apikey));
        if (!bearer.isEmpty())
            h.append(Header("Authorization", "Bearer " + bearer));
        const Answer a = m_api.send("GET", QStringLiteral("/rest/v1/categories?select=id"), h);
        QCOMPARE(a.status, status);
        if (!field.isEmpty())
            QCOMPARE(a.object().value(field).toString(), value);
    }

private:
    // Shared client for the default gateway.
    DevstackApi m_api;
    // Owns the recipes, favourites and account-scoped writes; it is dropped in cleanupTestCase.
    Member m_member;
    // Second member, used for comments and for writes on m_member's recipes that must be refused.
    Member m_other;
};

QTEST_GUILESS_MAIN(TestDevstackRest)
#include "tst_devstack_rest.moc"
