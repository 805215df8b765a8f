// The favorites and comments stores against the scripted fake server: reads,
// the optimistic toggle with its undo and ordering, the late comment answer,
// the optimistic comment deletion.
#include "tests/stores/StoreFixture.h"

#include <QSignalSpy>
#include <QUrlQuery>

using namespace lf;
using namespace lf::test;

namespace {
QJsonObject recipe(const QString &id, int count)
{
    return QJsonObject{{"id", id}, {"title", id}, {"recipe_favorite_counts", QJsonArray{QJsonObject{{"count", count}}}}};
}

QJsonObject comment(const QString &id, const QString &recipeId)
{
    return QJsonObject{{"id", id}, {"recipe_id", recipeId}, {"author_id", Uid}, {"content", "Lecker " + id},
                       {"author", QJsonValue::Null}};
}

QStringList idsOf(const QList<QJsonObject> &rows)
{
    QStringList out;
    for (const QJsonObject &r : rows)
        out.append(r.value("id").toString());
    return out;
}

int countOf(RecipeStore &store, const QString &id)
{
    for (const QJsonObject &r : store.recipes())
        if (r.value("id").toString() == id)
            return r.value("favorites_count").toInt();
    return -1;
}

// Signed in, with recipes a (count 1), b (count 0), c (count 2) in the recipe
// store and b, c as favourites.
void startWithFavourites(StoreFixture &f)
{
    // Each scripted answer here is given a trailing 1 so it is used once; the later answer for the
    // same path then takes over for the next read.
    f.startSignedIn();
    f.tb.server.on("GET", "/rest/v1/recipes",
                   ScriptedAnswer::json(200, QJsonArray{recipe("a", 1), recipe("b", 0), recipe("c", 2)}), 1);
    // Fills the recipe store with a, b and c first, so that toggles further on have rows whose
    // favorites_count they can raise or lower.
    QVERIFY(f.wait(f.recipes->fetchRecipes()).ok());
    // The favourites read returns c before b, which sets the order of favoriteRecipeIds; the
    // following recipes read answers b then c, which sets the order of favoriteRecipes.
    f.tb.server.on("GET", "/rest/v1/favorites",
                   ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"recipe_id", "c"}}, QJsonObject{{"recipe_id", "b"}}}), 1);
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonArray{recipe("b", 0), recipe("c", 2)}), 1);
    QVERIFY(f.wait(f.favorites->fetchFavoriteRecipes()).ok());
    // Clearing script and log means each test starts with no leftover answers, and index 0 of the
    // request log is the test's own first request.
    f.tb.server.clearScript();
    f.tb.server.clearRequests();
}
} // namespace

class TestFavoritesComments : public QObject
{
    Q_OBJECT

private slots:
    void fetchFavoritesTwoReadsAtMost();
    void toggle_data();
    void toggle();
    void togglesOfOneRecipeAreSerialised();
    void guestToggleSendsNothing();
    void lateCommentAnswerIsDropped();
    void failedReadForNewRecipeEmptiesList();
    void addCommentOnlyIntoItsRecipe();
    void deleteCommentRollsBack();
};

// Checks that a favourites fetch costs one read for the ids plus, only when there are ids, one
// read for the recipes.
void TestFavoritesComments::fetchFavoritesTwoReadsAtMost()
{
    StoreFixture f;
    startWithFavourites(f);
    // The reads made by the set-up: ids, then recipes by the whole id list.
    f.tb.server.on("GET", "/rest/v1/favorites",
                   ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"recipe_id", "c"}}, QJsonObject{{"recipe_id", "b"}}}), 1);
    f.tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonArray{recipe("c", 2), recipe("b", 0)}), 1);
    QVERIFY(f.wait(f.favorites->fetchFavoriteRecipes()).ok());
    // Exactly two requests: the ids from favorites for this user, then the recipes filtered by
    // those ids.
    QCOMPARE(f.tb.server.requests().size(), 2);
    QCOMPARE(f.tb.server.requests().at(0).query, "select=recipe_id&user_id=eq." + Uid.toUtf8());
    // The id list keeps the order of the favourites answer, c then b, percent-encoded inside
    // in.(...), and the recipes come newest first.
    QVERIFY(f.tb.server.requests().at(1).query.contains("&id=in.%28c%2Cb%29&order=created_at.desc"));
    // This time the recipes answer is c then b, and the list follows that answer's order.
    QCOMPARE(idsOf(f.favorites->favoriteRecipes()), (QStringList{"c", "b"}));
    QCOMPARE(f.favorites->favoriteRecipeIds(), (QStringList{"c", "b"}));

    // No favourites: one read, set and list empty.
    f.tb.server.clearRequests();
    // An empty favourites answer must stop the store before the recipes read; the single recorded
    // request proves it.
    f.tb.server.on("GET", "/rest/v1/favorites", ScriptedAnswer::json(200, QJsonArray()), 1);
    QVERIFY(f.wait(f.favorites->fetchFavoriteRecipes()).ok());
    QCOMPARE(f.tb.server.requests().size(), 1);
    QVERIFY(f.favorites->favoriteRecipeIds().isEmpty());
    QVERIFY(f.favorites->favoriteRecipes().isEmpty());
    QVERIFY(!f.favorites->isLoading());
}

// During columns hold the state right after toggleFavorite returns, while the write is still held;
// After columns hold the state once the write has answered. Counts are read from the recipe store,
// with -1 for a recipe it does not hold.
void TestFavoritesComments::toggle_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QStringList>("idsDuring");
    QTest::addColumn<QStringList>("listDuring");
    QTest::addColumn<int>("countDuring");
    QTest::addColumn<QStringList>("idsAfter");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<QString>("write");

    // Start: ids {c, b}, list [b, c], counts a=1 b=0 c=2.
    QTest::newRow("add") << "a" << false << QStringList{"c", "b", "a"} << QStringList{"a", "b", "c"} << 2
                         << QStringList{"c", "b", "a"} << QStringList{"a", "b", "c"} << 2 << "POST";
    // A refused add rolls back everything. The ids return to {c, b}, the list returns to [b, c],
    // and a's count drops back from 2 to 1.
    QTest::newRow("add refused") << "a" << true << QStringList{"c", "b", "a"} << QStringList{"a", "b", "c"} << 2
                                 << QStringList{"c", "b"} << QStringList{"b", "c"} << 1 << "POST";
    // Removing c drops it from both ids and list at once, and lowers its count from 2 to 1.
    QTest::newRow("remove") << "c" << false << QStringList{"b"} << QStringList{"b"} << 1 << QStringList{"b"}
                            << QStringList{"b"} << 1 << "DELETE";
    // b already has count 0, so removing it leaves the count at 0. On refusal b comes back at the
    // end of both ids and list, not at its old place in front of c.
    QTest::newRow("remove refused, entry back at the end")
        << "b" << true << QStringList{"c"} << QStringList{"c"} << 0 << QStringList{"c", "b"} << QStringList{"c", "b"} << 0
        << "DELETE";
    // x is unknown to the recipe store. It still joins the ids, but no list row can be built for
    // it and no count is touched, so countOf stays -1.
    QTest::newRow("add, not in the recipe list") << "x" << false << QStringList{"c", "b", "x"} << QStringList{"b", "c"}
                                                 << -1 << QStringList{"c", "b", "x"} << QStringList{"b", "c"} << -1
                                                 << "POST";
}

void TestFavoritesComments::toggle()
{
    QFETCH(QString, id);
    QFETCH(bool, writeFails);
    QFETCH(QStringList, idsDuring);
    QFETCH(QStringList, listDuring);
    QFETCH(int, countDuring);
    QFETCH(QStringList, idsAfter);
    QFETCH(QStringList, listAfter);
    QFETCH(int, countAfter);
    QFETCH(QString, write);

    StoreFixture f;
    startWithFavourites(f);
    // The write is held so the optimistic state can be observed before any answer exists.
    f.tb.server.on(write.toUtf8(), "/rest/v1/favorites", ScriptedAnswer::hold());
    auto task = f.favorites->toggleFavorite(id);
    // The screens see the change at once, before the backend answers.
    QCOMPARE(f.favorites->favoriteRecipeIds(), idsDuring);
    QCOMPARE(idsOf(f.favorites->favoriteRecipes()), listDuring);
    QCOMPARE(countOf(*f.recipes, id), countDuring);
    // The row put at the front of the favourites list for a already carries the raised count, 1 +
    // 1 = 2.
    if (id == "a")
        QCOMPARE(f.favorites->favoriteRecipes().first().value("favorites_count").toInt(), 2);

    // The write leaves asynchronously, so the test waits until the server holds it before
    // releasing it.
    QTRY_COMPARE(f.tb.server.heldCount(), 1);
    // The failure case is a 403 row-level security error. Success is an empty 201 for the insert
    // or an empty 204 for the delete.
    f.tb.server.releaseHeld(writeFails ? dbError(403, "42501", "new row violates row-level security policy")
                                       : ScriptedAnswer::empty(write == "POST" ? 201 : 204));
    f.wait(std::move(task));
    QCOMPARE(f.favorites->favoriteRecipeIds(), idsAfter);
    QCOMPARE(idsOf(f.favorites->favoriteRecipes()), listAfter);
    QCOMPARE(countOf(*f.recipes, id), countAfter);

    // The set-up cleared the log, so the first request is the favourite write itself.
    const RecordedRequest sent = f.tb.server.requests().first();
    if (write == "POST")
        QCOMPARE(sent.json(), QJsonValue(QJsonObject{{"user_id", Uid}, {"recipe_id", id}}));
    else
        QCOMPARE(sent.query, "user_id=eq." + Uid.toUtf8() + "&recipe_id=eq." + id.toUtf8());
}

// Two toggles of the same recipe must run one after the other. The second is neither sent nor
// applied while the first is open.
void TestFavoritesComments::togglesOfOneRecipeAreSerialised()
{
    StoreFixture f;
    startWithFavourites(f);
    f.tb.server.on("POST", "/rest/v1/favorites", ScriptedAnswer::hold());
    f.tb.server.on("DELETE", "/rest/v1/favorites", ScriptedAnswer::empty(204));
    auto first = f.favorites->toggleFavorite("a");
    auto second = f.favorites->toggleFavorite("a");
    QTRY_COMPARE(f.tb.server.heldCount(), 1);
    // settle lets pending events run, so a second request sent too early would show up in the log.
    f.settle();
    // The second waits: nothing of it is sent or shown while the insert is open.
    QCOMPARE(f.tb.server.requests().size(), 1);
    // a is still a favourite, because the second toggle has not yet applied its optimistic
    // removal.
    QVERIFY(f.favorites->isFavorite("a"));
    f.tb.server.releaseHeld(ScriptedAnswer::empty(201));
    f.wait(std::move(first));
    f.wait(std::move(second));
    QCOMPARE(lines(f.tb.server), (QStringList{"POST /rest/v1/favorites", "DELETE /rest/v1/favorites"}));
    // The net effect of add then remove: a is no longer a favourite and its count is back at 1,
    // after going 1 → 2 → 1.
    QVERIFY(!f.favorites->isFavorite("a"));
    QCOMPARE(countOf(*f.recipes, "a"), 1);
}

// As a guest, toggleFavorite finishes without sending a request and without emitting
// favoriteRecipeIdsChanged.
void TestFavoritesComments::guestToggleSendsNothing()
{
    StoreFixture f;
    f.startGuest();
    QSignalSpy spy(f.favorites.get(), &FavoritesStore::favoriteRecipeIdsChanged);
    f.wait(f.favorites->toggleFavorite("a"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(f.tb.server.requests().size(), 0);
}

void TestFavoritesComments::lateCommentAnswerIsDropped()
{
    StoreFixture f;
    f.startSignedIn();
    // A's answer comes first, while B's read is still open.
    f.tb.server.setHandler([&](const RecordedRequest &r) -> std::optional<ScriptedAnswer> {
        if (r.query.contains("recipe_id=eq.A"))
            return ScriptedAnswer::json(200, QJsonArray{comment("a1", "A")});
        return ScriptedAnswer::hold();
    });
    auto a = f.comments->fetchComments("A");
    auto b = f.comments->fetchComments("B");
    // The later call wins, so the store now follows B even though A's read was started first.
    QCOMPARE(f.comments->currentRecipeId(), std::optional<QString>("B"));
    const Outcome<> ra = f.wait(std::move(a));
    QVERIFY(ra.ok());
    // A's answer arrives after the store has switched to B, so its row is dropped and the list
    // stays empty.
    QVERIFY(f.comments->comments().isEmpty()); // dropped
    // The loading flag stays set, because only B's read may clear it.
    QVERIFY(f.comments->isLoading());           // left to B's read
    QTRY_COMPARE(f.tb.server.heldCount(), 1);
    // B's read selects all columns plus the author's display name and avatar path through the
    // comments-to-profile foreign key, filters on recipe B and sorts oldest first.
    QCOMPARE(f.tb.server.requestsTo("/rest/v1/comments").last().query,
             "select=*%2Cauthor%3Aprofiles%21comments_author_profile_fk%28display_name%2Cavatar_path%29"
             "&recipe_id=eq.B&order=created_at.asc");
    f.tb.server.releaseHeld(ScriptedAnswer::json(200, QJsonArray{comment("b1", "B"), comment("b2", "B")}));
    QVERIFY(f.wait(std::move(b)).ok());
    QCOMPARE(idsOf(f.comments->comments()), (QStringList{"b1", "b2"}));
    // B's own answer fills the list in answer order and clears the loading flag.
    QVERIFY(!f.comments->isLoading());
}

// A failed comments read keeps the shown comments only if they belong to the same recipe.
void TestFavoritesComments::failedReadForNewRecipeEmptiesList()
{
    StoreFixture f;
    f.startSignedIn();
    f.tb.server.on("GET", "/rest/v1/comments", ScriptedAnswer::json(200, QJsonArray{comment("a1", "A")}), 1);
    QVERIFY(f.wait(f.comments->fetchComments("A")).ok());
    f.tb.server.on("GET", "/rest/v1/comments", dbError(500, "XX000", "kaputt"), 1);
    // The same recipe again: its comments stay.
    QVERIFY(!f.wait(f.comments->fetchComments("A")).ok());
    QCOMPARE(idsOf(f.comments->comments()), QStringList{"a1"});
    // Another recipe: A's comments must not show under B.
    f.tb.server.on("GET", "/rest/v1/comments", dbError(500, "XX000", "kaputt"), 1);
    const Outcome<> r = f.wait(f.comments->fetchComments("B"));
    // The backend's error message is passed through unchanged in the outcome.
    QCOMPARE(r.error().message, QStringLiteral("kaputt"));
    // A's comments are cleared so they never show under B, and loading ends even though the read
    // failed.
    QVERIFY(f.comments->comments().isEmpty());
    QVERIFY(!f.comments->isLoading());
}

void TestFavoritesComments::addCommentOnlyIntoItsRecipe()
{
    StoreFixture f;
    f.startSignedIn();
    f.tb.server.on("GET", "/rest/v1/comments", ScriptedAnswer::json(200, QJsonArray{comment("a1", "A")}), 1);
    QVERIFY(f.wait(f.comments->fetchComments("A")).ok());
    f.tb.server.clearRequests();
    f.tb.server.on("POST", "/rest/v1/comments", ScriptedAnswer::json(201, comment("a2", "A")), 1);
    // The content goes out exactly as given, with its surrounding spaces untouched.
    QVERIFY(f.wait(f.comments->addComment("A", " Sehr gut ")).ok());
    // The inserted row returned by the server is appended to the end of the current recipe's list.
    QCOMPARE(idsOf(f.comments->comments()), (QStringList{"a1", "a2"}));
    const RecordedRequest sent = f.tb.server.requests().first();
    QCOMPARE(sent.json(), QJsonValue(QJsonObject{{"recipe_id", "A"}, {"author_id", Uid}, {"content", " Sehr gut "}}));
    // return=representation makes the server send the new row back. The select in the query asks
    // it to include the author embedding.
    QCOMPARE(sent.header("Prefer"), QByteArray("return=representation"));
    QVERIFY(sent.query.startsWith("select=*%2Cauthor"));

    // The member moved on to B while the insert for A was under way.
    f.tb.server.on("POST", "/rest/v1/comments", ScriptedAnswer::hold(), 1);
    f.tb.server.on("GET", "/rest/v1/comments", ScriptedAnswer::json(200, QJsonArray{comment("b1", "B")}), 1);
    // The insert for A is held while the screen switches to B and B's read completes.
    auto add = f.comments->addComment("A", "Spät");
    QTRY_COMPARE(f.tb.server.heldCount(), 1);
    QVERIFY(f.wait(f.comments->fetchComments("B")).ok());
    f.tb.server.releaseHeld(ScriptedAnswer::json(201, comment("a3", "A")));
    QVERIFY(f.wait(std::move(add)).ok());
    // A's late insert result is not put into B's list.
    QCOMPARE(idsOf(f.comments->comments()), QStringList{"b1"});

    // Signed out: refused before anything is sent.
    StoreFixture g;
    g.startGuest();
    // A guest is refused with the fixed message before any request is made.
    QCOMPARE(g.wait(g.comments->addComment("A", "x")).error().message, QStringLiteral("Nicht angemeldet"));
    QCOMPARE(g.tb.server.requests().size(), 0);
}

// A comment deletion shows at once and is undone if the backend refuses it.
void TestFavoritesComments::deleteCommentRollsBack()
{
    StoreFixture f;
    f.startSignedIn();
    f.tb.server.on("GET", "/rest/v1/comments",
                   ScriptedAnswer::json(200, QJsonArray{comment("c1", "A"), comment("c2", "A"), comment("c3", "A")}), 1);
    QVERIFY(f.wait(f.comments->fetchComments("A")).ok());
    f.tb.server.on("DELETE", "/rest/v1/comments", ScriptedAnswer::hold());
    auto del = f.comments->deleteComment("c2");
    // c2 disappears before any answer has arrived.
    QCOMPARE(idsOf(f.comments->comments()), (QStringList{"c1", "c3"})); // at once
    QTRY_COMPARE(f.tb.server.heldCount(), 1);
    // The delete targets the single row by id.
    QCOMPARE(f.tb.server.requestsTo("/rest/v1/comments", "DELETE").first().query, QByteArray("id=eq.c2"));
    f.tb.server.releaseHeld(dbError(403, "42501", "permission denied"));
    const Outcome<> r = f.wait(std::move(del));
    QCOMPARE(r.error().message, QStringLiteral("permission denied"));
    // After the 403, c2 is restored at its former middle position, unlike the favourites rollback,
    // which appends.
    QCOMPARE(idsOf(f.comments->comments()), (QStringList{"c1", "c2", "c3"}));
}

QTEST_GUILESS_MAIN(TestFavoritesComments)
#include "tst_favorites_comments.moc"
