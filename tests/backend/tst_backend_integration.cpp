// The backend client against the local backend (devstack) on 127.0.0.1:54321:
// the auth flow, each request form on the real tables, and a picture upload
// and removal. Uses the built-in settings (the devstack's address and key).
#include "backend/BackendClient.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lf;

namespace {
// The password comes from the environment variable when it is set, and from the fallback
// otherwise.
const QString DemoPassword = qEnvironmentVariable("LF_DEVSTACK_DEMO_PASSWORD", QStringLiteral("Loeffelstern1"));
const QString Anna = QStringLiteral("anna@loeffelstern.test");
// Embedded rows appear under alias names such as category and tags. The author relation is chosen
// through the author_id column.
const QString ListSelect = QStringLiteral(R"(
  id, title, description, image_path, prep_time_minutes, servings, created_at,
  category:categories(id, name), tags:recipe_tags(tag), ingredients(name),
  author:profiles!author_id(display_name, avatar_path), recipe_favorite_counts(count))");
const QString DetailSelect = QStringLiteral(R"(
  *, category:categories(*), ingredients(*), steps(*), tags:recipe_tags(*), utensils:recipe_utensils(*),
  author:profiles!author_id(display_name, avatar_path), recipe_favorite_counts(count))");
// The comment's author is embedded through the named foreign-key relation.
const QString CommentSelect = QStringLiteral("*, author:profiles!comments_author_profile_fk(display_name, avatar_path)");

template<typename T>
T wait(QCoro::Task<T> &&t)
{
    // Blocks until the task finishes, running the event loop meanwhile.
    return QCoro::waitFor(std::move(t));
}

QByteArray tinyPng()
{
    // A 4×4 red image encoded as PNG in memory gives a small, valid file to upload.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}
} // namespace

// The tests run against the live local backend and share its data, so each one uses unique names
// or removes what it creates.
class BackendIntegrationTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendClient> makeClient(std::shared_ptr<MemorySessionStorage> storage = {})
    {
        BackendClientOptions o;
        // Each client gets its own storage unless one is passed in, so tests share no session.
        o.storage = storage ? storage : std::make_shared<MemorySessionStorage>();
        auto made = BackendClient::create(BackendConfig::builtInUrl(), BackendConfig::builtInPublishableKey(), o);
        // value() assumes that create succeeded.
        return std::move(made.value());
    }

    QString signInAnna(BackendClient &c)
    {
        // Returns the user id, or an empty string on failure, which the callers check with
        // QVERIFY.
        const AuthResponse r = wait(c.auth().signInWithPassword(Anna, DemoPassword));
        if (r.error)
            qWarning() << "sign-in failed:" << r.error->message;
        return r.user ? r.user->id() : QString();
    }

private slots:
    void authFlow();
    void readForms();
    void writeForms();
    void pictureUploadAndRemoval();
};

void BackendIntegrationTest::authFlow()
{
    auto storage = std::make_shared<MemorySessionStorage>();
    auto c = makeClient(storage);
    // The current milliseconds make the address unique for each run, so the sign-up does not
    // collide with earlier ones.
    const QString email = QStringLiteral("it-%1@loeffelstern.test").arg(QDateTime::currentMSecsSinceEpoch());

    // Sign up (the devstack confirms at once) and get a session.
    const AuthResponse up = wait(c->auth().signUp(email, QStringLiteral("geheim-123"), UserMetadata{QStringLiteral("Testi"), std::nullopt}));
    QVERIFY2(!up.error, qPrintable(up.error ? up.error->message : QString()));
    QVERIFY(up.session);
    QCOMPARE(up.user->userMetadata().value("display_name").toString(), QStringLiteral("Testi"));

    // Wrong password and weak password errors as the client reads them.
    const AuthResponse wrong = wait(c->auth().signInWithPassword(email, QStringLiteral("falsch")));
    QVERIFY(wrong.error);
    // A wrong password yields exactly this message.
    QCOMPARE(wrong.error->message, QStringLiteral("Invalid login credentials"));

    // Sign in, then force a refresh by moving the stored expiry inside the margin.
    const AuthResponse in = wait(c->auth().signInWithPassword(email, QStringLiteral("geheim-123")));
    QVERIFY(in.session);
    const QString key = c->auth().storageKey();
    QJsonObject stored = QJsonDocument::fromJson(storage->items().value(key).toUtf8()).object();
    // Moving expires_at to now plus 30 s puts it inside the refresh margin, so getSession
    // refreshes. The differing refresh token below proves it did.
    stored.insert("expires_at", double(QDateTime::currentSecsSinceEpoch() + 30));
    storage->items().insert(key, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    const SessionResult refreshed = wait(c->auth().getSession());
    QVERIFY2(!refreshed.error, qPrintable(refreshed.error ? refreshed.error->message : QString()));
    QVERIFY(refreshed.session);
    QVERIFY(refreshed.session->refreshToken() != in.session->refreshToken());

    // A user update with the refreshed token.
    UserAttributes attrs;
    attrs.data = QJsonObject{{"display_name", "Testi 2"}};
    // The update uses the refreshed session.
    const UserResult updated = wait(c->auth().updateUser(attrs));
    QVERIFY2(!updated.error, qPrintable(updated.error ? updated.error->message : QString()));
    QCOMPARE(updated.user->userMetadata().value("display_name").toString(), QStringLiteral("Testi 2"));

    // The account can delete itself; the empty answer is no data and no error.
    const DataAnswer del = wait(c->query(DataQuery::rpc("delete_account")));
    QVERIFY2(!del.error, qPrintable(del.error ? del.error->message : QString()));
    QVERIFY(!del.hasData());

    // Sign out: the server no longer knows the session, which still counts as success.
    const AuthVoidResult out = wait(c->auth().signOut());
    // The server no longer knows the session after the account is deleted. Sign-out still succeeds
    // and clears the key.
    QVERIFY2(!out.error, qPrintable(out.error ? out.error->message : QString()));
    QVERIFY(!storage->items().contains(key));
    // Afterwards there is no session left.
    QVERIFY(!wait(c->auth().getSession()).session);
}

void BackendIntegrationTest::readForms()
{
    auto c = makeClient();
    // Guests read recipes, categories and chapters.
    const DataAnswer recipes = wait(c->query(DataQuery::list("recipes").select(ListSelect).order("created_at", false)));
    QVERIFY2(!recipes.error, qPrintable(recipes.error ? recipes.error->message : QString()));
    const auto list = rowsFromJson<RecipeSummary>(recipes.data);
    QVERIFY(list.size() >= 10);
    QVERIFY(list.first().created_at >= list.last().created_at);

    const DataAnswer detail = wait(c->query(DataQuery::single("recipes").select(DetailSelect).eq("id", list.first().id)));
    QVERIFY2(!detail.error, qPrintable(detail.error ? detail.error->message : QString()));
    const RecipeDetail d = RecipeDetail::fromJson(detail.data);
    QCOMPARE(d.id, list.first().id);
    QVERIFY(!d.ingredients.isEmpty());
    // contains checks only that the key is present, because the value may be null.
    QVERIFY(detail.data.toObject().contains("author")); // null for guests when profiles are hidden from them

    const DataAnswer cats = wait(c->query(DataQuery::list("categories").select("*").order("sort_order")));
    QVERIFY(!cats.error);
    QVERIFY(!rowsFromJson<Category>(cats.data).isEmpty());

    // range(0, 999) is the first page. The empty second page shows there are fewer than 1000 rows.
    const DataAnswer page = wait(c->query(DataQuery::list("norbold_families").select("*").order("name").range(0, 999)));
    QVERIFY(!page.error);
    QVERIFY(rowsFromJson<NorboldFamily>(page.data).size() > 0);
    const DataAnswer page2 = wait(c->query(DataQuery::list("norbold_families").select("*").order("name").range(1000, 1999)));
    QVERIFY(!page2.error);
    QCOMPARE(page2.data.toArray().size(), 0);

    // Invitation codes: active found, inactive and duplicated refused with PGRST116.
    const DataAnswer active = wait(c->query(DataQuery::single("invitation_codes").select("id").eq("code", QStringLiteral("LSTERN-8F3K-Q2ZP-7MWX-D4RA")).eq("is_active", true)));
    QVERIFY2(!active.error, qPrintable(active.error ? active.error->message : QString()));
    QVERIFY(active.data.toObject().contains("id"));
    const DataAnswer inactive = wait(c->query(DataQuery::single("invitation_codes").select("id").eq("code", QStringLiteral("LSTERN-V6NB-H3TQ-9KLE-P2WS")).eq("is_active", true)));
    QVERIFY(inactive.error);
    QCOMPARE(inactive.error->code, QStringLiteral("PGRST116"));
    QCOMPARE(inactive.status, 406);

    // A member's own profile with the chapter embedded.
    const QString uid = signInAnna(*c);
    QVERIFY(!uid.isEmpty());
    const DataAnswer prof = wait(c->query(DataQuery::single("profiles").select("*, norbold_family:norbold_families(*)").eq("id", uid)));
    QVERIFY2(!prof.error, qPrintable(prof.error ? prof.error->message : QString()));
    const Profile p = Profile::fromJson(prof.data);
    QCOMPARE(p.id, uid);
    QVERIFY(p.norbold_family);

    const DataAnswer favIds = wait(c->query(DataQuery::list("favorites").select("recipe_id").eq("user_id", uid)));
    QVERIFY(!favIds.error);
    QStringList ids;
    for (const QJsonValue &v : favIds.data.toArray())
        ids << v.toObject().value("recipe_id").toString() << v.toObject().value("recipe_id").toString();
    if (!ids.isEmpty()) {
        const DataAnswer favs = wait(c->query(DataQuery::list("recipes").select(ListSelect).in("id", ids).order("created_at", false)));
        QVERIFY(!favs.error);
        QCOMPARE(favs.data.toArray().size(), ids.size() / 2);
    }
    wait(c->auth().signOut());
}

void BackendIntegrationTest::writeForms()
{
    auto c = makeClient();
    const QString uid = signInAnna(*c);
    QVERIFY(!uid.isEmpty());

    // Create a recipe through the remote function; absent arguments left out.
    const QJsonObject args{{"p_title", "Integrationstest-Suppe"}, {"p_servings", 2},
                           {"p_ingredients", QJsonArray{QJsonObject{{"amount", 1}, {"unit", "l"}, {"name", "Wasser"}, {"sort_order", 0}}}},
                           {"p_steps", QJsonArray{QJsonObject{{"instruction", "Kochen"}, {"sort_order", 0}}}},
                           {"p_tags", QJsonArray{QJsonObject{{"tag", "test"}}}},
                           {"p_utensils", QJsonArray{QJsonObject{{"name", "Topf"}}}}};
    const DataAnswer created = wait(c->query(DataQuery::rpc("create_recipe_with_related", args)));
    QVERIFY2(!created.error, qPrintable(created.error ? created.error->message : QString()));
    // The created id comes either as a bare string or inside an object.
    const QString rid = created.data.isString() ? created.data.toString() : created.data.toObject().value("id").toString();
    QVERIFY(!rid.isEmpty());

    // Update it, replace its related rows.
    const DataAnswer upd = wait(c->query(DataQuery::update("recipes", {{"title", "Integrationstest-Eintopf"}, {"servings", 3},
        {"updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}}).eq("id", rid)));
    QVERIFY2(!upd.error, qPrintable(upd.error ? upd.error->message : QString()));
    // Empty arrays replace every related row of the recipe.
    const DataAnswer rel = wait(c->query(DataQuery::rpc("update_recipe_related", {{"p_recipe_id", rid},
        {"p_ingredients", QJsonArray()}, {"p_steps", QJsonArray()}, {"p_tags", QJsonArray()}, {"p_utensils", QJsonArray()}})));
    QVERIFY2(!rel.error, qPrintable(rel.error ? rel.error->message : QString()));

    // Favourite: insert, optional-row read, delete.
    const DataAnswer fav = wait(c->query(DataQuery::insert("favorites", {{"user_id", uid}, {"recipe_id", rid}})));
    QVERIFY2(!fav.error, qPrintable(fav.error ? fav.error->message : QString()));
    // A plain insert returns no row.
    QVERIFY(!fav.hasData());
    // maybeSingle gives an object when a row exists, and no data rather than an error when none
    // does.
    const DataAnswer flag = wait(c->query(DataQuery::maybeSingle("favorites").select("id").eq("user_id", uid).eq("recipe_id", rid)));
    QVERIFY(!flag.error);
    QVERIFY(flag.data.isObject());
    QVERIFY(!wait(c->query(DataQuery::remove("favorites").eq("user_id", uid).eq("recipe_id", rid))).error);
    const DataAnswer none = wait(c->query(DataQuery::maybeSingle("favorites").select("id").eq("user_id", uid).eq("recipe_id", rid)));
    QVERIFY(!none.error);
    QVERIFY(!none.hasData());

    // Comment: insert returning the row with its author, then delete.
    const DataAnswer com = wait(c->query(DataQuery::insertReturning("comments", {{"recipe_id", rid}, {"author_id", uid}, {"content", "Lecker!"}}, CommentSelect)));
    QVERIFY2(!com.error, qPrintable(com.error ? com.error->message : QString()));
    const Comment cm = Comment::fromJson(com.data);
    QCOMPARE(cm.content, QStringLiteral("Lecker!"));
    // The returned comment includes its embedded author.
    QVERIFY(cm.author);
    QVERIFY(!wait(c->query(DataQuery::remove("comments").eq("id", cm.id))).error);

    // Delete the recipe.
    QVERIFY(!wait(c->query(DataQuery::remove("recipes").eq("id", rid))).error);
    const DataAnswer gone = wait(c->query(DataQuery::single("recipes").select("image_path").eq("id", rid)));
    // After the delete, single() finds no row and fails.
    QVERIFY(gone.error);
    QCOMPARE(gone.error->code, QStringLiteral("PGRST116"));

    // A profile update of the own row.
    const DataAnswer prof = wait(c->query(DataQuery::update("profiles", {{"display_name", "Anna Berger"},
        {"updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}}).eq("id", uid)));
    QVERIFY2(!prof.error, qPrintable(prof.error ? prof.error->message : QString()));
    wait(c->auth().signOut());
}

void BackendIntegrationTest::pictureUploadAndRemoval()
{
    auto c = makeClient();
    const QString uid = signInAnna(*c);
    QVERIFY(!uid.isEmpty());
    // The stem lies under the user id folder and carries the current time, so each run uploads to
    // a new path.
    const QString stem = uid + QStringLiteral("/it-%1").arg(QDateTime::currentMSecsSinceEpoch());
    const PickedImageFile file{QStringLiteral("Foto.PNG"), QStringLiteral("image/png"), tinyPng()};

    const UploadResult up = wait(c->storage().uploadImageFile(file, Buckets::RecipeImages, stem, false));
    QVERIFY2(up.ok(), qPrintable(up.ok() ? QString() : up.error().message));
    // The stored path is the stem plus the lower-cased extension from "Foto.PNG".
    QCOMPARE(up.value(), stem + ".png");
    // Without upsert the same path is refused; with upsert it is replaced.
    const UploadResult dup = wait(c->storage().uploadImageFile(file, Buckets::RecipeImages, stem, false));
    // Without upsert the existing path is refused.
    QVERIFY(!dup.ok());
    const UploadResult over = wait(c->storage().uploadImageFile(file, Buckets::RecipeImages, stem, true));
    QVERIFY(over.ok());

    const StorageAnswer removed = wait(c->storage().removeObjects(Buckets::RecipeImages, {up.value()}));
    QVERIFY2(!removed.error, qPrintable(removed.error ? removed.error->message : QString()));
    // The answer lists one entry per removed object.
    QCOMPARE(removed.data.toArray().size(), 1);
    wait(c->auth().signOut());
}

QTEST_GUILESS_MAIN(BackendIntegrationTest)
#include "tst_backend_integration.moc"
