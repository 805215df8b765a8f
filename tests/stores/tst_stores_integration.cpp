// The stores against the local backend (real PostgreSQL, row-level security,
// storage). Each run signs up a member of its own with a unique address.
#include "state/stores/AuthStore.h"
#include "state/stores/CommentsStore.h"
#include "state/stores/FavoritesStore.h"
#include "state/stores/RecipeStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace lf;

namespace {
// The backend client is created against this local address in initTestCase.
const QString Address = QStringLiteral("http://127.0.0.1:54321");

// The HTTP status of a public picture address (0 when nothing answered).
int statusOf(QNetworkAccessManager &nam, const QString &address)
{
    // A plain GET through a separate manager, without any of the backend client's headers, so the
    // check sees what a bare request to the address gets.
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(address)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    // A reply that already finished skips the wait; after 10 s without an answer the function
    // gives up and reports 0.
    if (!reply->isFinished() && !done.wait(10000))
        return 0;
    // The status attribute is invalid when no HTTP answer arrived, for example on a refused
    // connection, and toInt turns that into 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// Builds an upload whose bytes are the PNG signature, a dash and the file name, so every named
// picture has different content under the image/png type.
PickedImageFile picture(const QString &name)
{
    return PickedImageFile{name, QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-") + name.toUtf8()};
}
} // namespace

// Runs on shared state: Qt Test calls the slots in declaration order, and later tests rely on the
// member signed up in signUpCreatesProfile and the recipe id stored by recipeWithPhotoLifecycle.
class TestStoresIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signUpCreatesProfile();
    void recipeWithPhotoLifecycle();
    void favouriteSurvivesRefetch();
    void commentsAddAndDelete();
    void otherMembersRecipeIsRefused();

private:
    // Blocks on a store coroutine by running the event loop until it finishes; the overload below
    // covers tasks without a result.
    template<typename T>
    T wait(QCoro::Task<T> &&task) { return QCoro::waitFor(std::move(task)); }
    void wait(QCoro::Task<> &&task) { QCoro::waitFor(std::move(task)); }

    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<RecipeStore> m_recipes;
    std::unique_ptr<FavoritesStore> m_favorites;
    std::unique_ptr<CommentsStore> m_comments;
    // Returned by AuthStore::initialize and called in cleanupTestCase before the client is
    // released.
    std::function<void()> m_stop;
    QNetworkAccessManager m_nam;
    // Id of the recipe made in recipeWithPhotoLifecycle; the favourite and comment tests check it
    // is non-empty before relying on it.
    QString m_recipeId;
};

void TestStoresIntegration::initTestCase()
{
    BackendClientOptions options;
    options.storage = std::make_shared<MemorySessionStorage>();
    options.clock = std::make_shared<SystemClock>();
    auto made = BackendClient::create(Address, QStringLiteral(LF_TEST_PUBLISHABLE_KEY), options);
    // The ternary reads error() only when ok() is false.
    QVERIFY2(made.ok(), qPrintable(made.ok() ? QString() : made.error()));
    m_client = std::move(made.value());
    // The stores borrow the client by raw pointer, and FavoritesStore also borrows the recipe
    // store, so construction follows this order.
    m_auth = std::make_unique<AuthStore>(m_client.get());
    m_recipes = std::make_unique<RecipeStore>(m_client.get(), m_auth.get());
    m_favorites = std::make_unique<FavoritesStore>(m_client.get(), m_auth.get(), m_recipes.get());
    m_comments = std::make_unique<CommentsStore>(m_client.get(), m_auth.get());
    m_stop = m_auth->initialize();
    // Initialization finishes asynchronously, so the event loop is spun for up to 10 s until the
    // store reports it.
    QTRY_VERIFY_WITH_TIMEOUT(m_auth->isInitialized(), 10000);
}

void TestStoresIntegration::cleanupTestCase()
{
    // m_stop is empty if initTestCase failed before initialize ran.
    if (m_stop)
        m_stop();
    m_client.reset();
}

void TestStoresIntegration::signUpCreatesProfile()
{
    // The surrounding spaces are part of the input: the code must be accepted after trimming, and
    // the Outcome must succeed with true.
    const Outcome<bool> active = wait(m_auth->validateInviteCode(QStringLiteral("  LSTERN-8F3K-Q2ZP-7MWX-D4RA ")));
    QVERIFY2(active.ok(), qPrintable(active.ok() ? QString() : active.error().message));
    QVERIFY(active.value());
    // Success with false is the expected result for this second code; ok() being false would mean
    // the check itself failed.
    const Outcome<bool> twice = wait(m_auth->validateInviteCode(QStringLiteral("LSTERN-DUPE-5KQ8-W2RX-9TLC")));
    QVERIFY2(twice.ok(), qPrintable(twice.ok() ? QString() : twice.error().message));
    QVERIFY(!twice.value());

    // Milliseconds since the epoch plus a random number below 100000 make the address unique per
    // run, so sign-up does not collide with an earlier member.
    const QString email = QStringLiteral("store-it-%1-%2@loeffelstern.test")
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(QRandomGenerator::global()->bounded(100000));
    const Outcome<> r = wait(m_auth->signUp(email, QStringLiteral("Geheim123"), QStringLiteral("Integra Tion"), std::nullopt));
    QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
    QVERIFY(m_auth->user().has_value());
    // The profile arrives after sign-up returns, hence the polling; its id must then equal the new
    // user's id.
    QTRY_VERIFY_WITH_TIMEOUT(m_auth->profile().has_value(), 10000);
    QCOMPARE(m_auth->profile()->value("display_name").toString(), QStringLiteral("Integra Tion"));
    QCOMPARE(m_auth->profile()->value("id").toString(), m_auth->userId());
}

void TestStoresIntegration::recipeWithPhotoLifecycle()
{
    QVERIFY(m_auth->user().has_value());
    RecipeDraft draft;
    draft.title = QStringLiteral("Integrationssuppe");
    draft.servings = 2;
    draft.imageFile = picture(QStringLiteral("erste.png"));
    draft.ingredients = {{QStringLiteral("2"), QStringLiteral("l"), QStringLiteral("Wasser")}};
    draft.steps = {{QStringLiteral("Kochen.")}};
    draft.tags = {QStringLiteral("test")};
    const Outcome<QString> created = wait(m_recipes->createRecipe(draft));
    QVERIFY2(created.ok(), qPrintable(created.ok() ? QString() : created.error().message));
    m_recipeId = created.value();

    std::optional<QJsonObject> detail = wait(m_recipes->fetchRecipe(m_recipeId));
    QVERIFY(detail.has_value());
    const QString firstPath = detail->value("image_path").toString();
    // Uploaded photos are stored under a folder named after the owner's user id.
    QVERIFY(firstPath.startsWith(m_auth->userId() + "/"));
    QCOMPARE(detail->value("ingredients").toArray().size(), 1);
    // A 200 from a plain GET shows the uploaded photo is reachable at the address the storage
    // client builds.
    QCOMPARE(statusOf(m_nam, m_client->storage().recipeImageAddress(firstPath)), 200);

    draft.title = QStringLiteral("Integrationssuppe II");
    draft.imageFile = picture(QStringLiteral("zweite.png"));
    draft.steps.append({QStringLiteral("Essen.")});
    // The update carries a new picture, a new title and a second step; the detail is then fetched
    // again instead of trusting local state.
    const Outcome<> updated = wait(m_recipes->updateRecipe(m_recipeId, draft));
    QVERIFY2(updated.ok(), qPrintable(updated.ok() ? QString() : updated.error().message));
    detail = wait(m_recipes->fetchRecipe(m_recipeId));
    QCOMPARE(detail->value("title").toString(), QStringLiteral("Integrationssuppe II"));
    QCOMPARE(detail->value("steps").toArray().size(), 2);
    const QString secondPath = detail->value("image_path").toString();
    // A new picture must land at a new path, which lets the old one be checked on its own.
    QVERIFY(secondPath != firstPath);
    // In the poll below each statusOf call may itself wait up to 10 s, so one slow answer can use
    // the whole timeout.
    QCOMPARE(statusOf(m_nam, m_client->storage().recipeImageAddress(secondPath)), 200);
    // The old photo goes in the background.
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(m_nam, m_client->storage().recipeImageAddress(firstPath)) != 200, 10000);

    // A second recipe to delete, with its photo.
    draft.imageFile = picture(QStringLiteral("dritte.png"));
    const Outcome<QString> doomed = wait(m_recipes->createRecipe(draft));
    QVERIFY(doomed.ok());
    const QString doomedPath = wait(m_recipes->fetchRecipe(doomed.value()))->value("image_path").toString();
    // Loading the list first lets the loop at the end show that deleteRecipe also drops the recipe
    // from recipes().
    QVERIFY(wait(m_recipes->fetchRecipes()).ok());
    const Outcome<> deleted = wait(m_recipes->deleteRecipe(doomed.value()));
    QVERIFY(deleted.ok());
    // fetchRecipe yields nullopt for a recipe that no longer exists.
    QVERIFY(!wait(m_recipes->fetchRecipe(doomed.value())).has_value());
    // Unlike the replaced photo, the deleted recipe's photo is checked at once, without polling.
    QVERIFY(statusOf(m_nam, m_client->storage().recipeImageAddress(doomedPath)) != 200);
    for (const QJsonObject &r : m_recipes->recipes())
        QVERIFY(r.value("id").toString() != doomed.value());
}

void TestStoresIntegration::favouriteSurvivesRefetch()
{
    QVERIFY(!m_recipeId.isEmpty());
    // Both lists are loaded first; the fresh member has no favourites yet, so the recipe must not
    // be marked.
    QVERIFY(wait(m_recipes->fetchRecipes()).ok());
    QVERIFY(wait(m_favorites->fetchFavoriteRecipes()).ok());
    QVERIFY(!m_favorites->isFavorite(m_recipeId));
    // The toggle's result is not checked; isFavorite right after it reflects the store's own
    // state.
    wait(m_favorites->toggleFavorite(m_recipeId));
    QVERIFY(m_favorites->isFavorite(m_recipeId));

    // Refetching from the backend shows the favourite was stored, not just set locally.
    QVERIFY(wait(m_favorites->fetchFavoriteRecipes()).ok());
    QVERIFY(m_favorites->isFavorite(m_recipeId));
    // The new member has a single favourite, so it must come first.
    QCOMPARE(m_favorites->favoriteRecipes().first().value("id").toString(), m_recipeId);
    const std::optional<QJsonObject> detail = wait(m_recipes->fetchRecipe(m_recipeId));
    QVERIFY(detail->value("is_favorited").toBool());
    // Only this member has favoured the new recipe, so the backend's count is 1.
    QCOMPARE(detail->value("favorites_count").toInt(), 1);
}

void TestStoresIntegration::commentsAddAndDelete()
{
    QVERIFY(!m_recipeId.isEmpty());
    QVERIFY(wait(m_comments->fetchComments(m_recipeId)).ok());
    // The recipe is new, so it starts without comments.
    QVERIFY(m_comments->comments().isEmpty());
    QVERIFY(wait(m_comments->addComment(m_recipeId, QStringLiteral("Erster"))).ok());
    QVERIFY(wait(m_comments->addComment(m_recipeId, QStringLiteral("Zweiter"))).ok());
    // Both comments appear without a refetch; the first is the older one and carries the display
    // name given at sign-up.
    QCOMPARE(m_comments->comments().size(), 2);
    QCOMPARE(m_comments->comments().first().value("author").toObject().value("display_name").toString(),
             QStringLiteral("Integra Tion"));
    const QString firstId = m_comments->comments().first().value("id").toString();
    QVERIFY(wait(m_comments->deleteComment(firstId)).ok());
    // After deleting, a refetch from the backend must leave only the second comment.
    QVERIFY(wait(m_comments->fetchComments(m_recipeId)).ok());
    QCOMPARE(m_comments->comments().size(), 1);
    QCOMPARE(m_comments->comments().first().value("content").toString(), QStringLiteral("Zweiter"));
}

void TestStoresIntegration::otherMembersRecipeIsRefused()
{
    QVERIFY(wait(m_recipes->fetchRecipes()).ok());
    QString foreignId;
    for (const QJsonObject &r : m_recipes->recipes()) {
        // Any recipe whose author is not this run's member counts as foreign; this depends on
        // sample data from other members in the local backend.
        if (r.value("author").toObject().value("display_name").toString() != QStringLiteral("Integra Tion")) {
            foreignId = r.value("id").toString();
            break;
        }
    }
    QVERIFY2(!foreignId.isEmpty(), "the sample community has recipes of other members");
    const std::optional<QJsonObject> before = wait(m_recipes->fetchRecipe(foreignId));
    QVERIFY(before.has_value());
    RecipeDraft draft;
    draft.title = QStringLiteral("Gekapert");
    draft.servings = 1;
    // The update must fail with a message, leave isSubmitting cleared and leave the stored title
    // unchanged.
    const Outcome<> r = wait(m_recipes->updateRecipe(foreignId, draft));
    QVERIFY(!r.ok());
    QVERIFY(!r.error().message.isEmpty());
    // The submitting flag must be reset on the failure path too.
    QVERIFY(!m_recipes->isSubmitting());
    QCOMPARE(wait(m_recipes->fetchRecipe(foreignId))->value("title"), before->value("title"));
}

// Starts a QCoreApplication, which is enough for the networking and the coroutine waits.
QTEST_GUILESS_MAIN(TestStoresIntegration)
#include "tst_stores_integration.moc"
