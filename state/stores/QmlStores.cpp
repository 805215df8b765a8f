/*
 * Connects QML to the stores: it turns QML values into store inputs such as ids, picked image
 * files and recipe drafts, and it wraps each store coroutine in a JavaScript Promise. It also
 * reads image files from disk and builds storage addresses. Each store's create hands QML the
 * single instance from Stores::instance(), marked as owned by C++ and given the JS engine. Each
 * engine() uses that engine if set and falls back to the engine that owns the object.
 */
#include "state/stores/QmlStores.h"

#include "state/stores/QmlPromise.h"

#include <QCoreApplication>
#include <utility>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace lf {

// ---------------------------------------------------------------------------
// Values from QML

std::optional<QString> optionalIdFromVariant(const QVariant &value)
{
    // Invalid, null and empty-text values all mean no id; for example, a cleared field sending ""
    // gives nullopt.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<PickedImageFile> pickedImageFromVariant(const QVariant &value)
{
    QVariant v = value;
    // A value from JavaScript arrives wrapped in QJSValue and is unwrapped first; after that only
    // a map is accepted.
    if (v.canConvert<QJSValue>() && v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    if (v.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap m = v.toMap();
    // name and content are required, while a missing mediaType becomes an empty string.
    if (!m.contains(QStringLiteral("name")) || !m.contains(QStringLiteral("content")))
        return std::nullopt;
    PickedImageFile file;
    file.name = m.value(QStringLiteral("name")).toString();
    file.mediaType = m.value(QStringLiteral("mediaType")).toString();
    file.content = m.value(QStringLiteral("content")).toByteArray();
    return file;
}

namespace {
// Anything that is not a list gives an empty list; each element becomes its text.
QStringList textList(const QVariant &v)
{
    QStringList out;
    for (const QVariant &e : v.toList())
        out.append(e.toString());
    return out;
}

// Null, invalid and non-numeric values give nullopt; for example, "12" gives 12 and "abc" gives
// nullopt.
std::optional<int> optionalInt(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}
} // namespace

RecipeDraft recipeDraftFromVariant(const QVariantMap &form)
{
    RecipeDraft d;
    d.title = form.value(QStringLiteral("title")).toString();
    d.description = form.value(QStringLiteral("description")).toString();
    // Anything that is not a picked image file leaves the draft without an image.
    d.imageFile = pickedImageFromVariant(form.value(QStringLiteral("imageFile")));
    d.prep_time_minutes = optionalInt(form.value(QStringLiteral("prep_time_minutes")));
    // A missing or non-numeric servings value becomes 1.
    d.servings = optionalInt(form.value(QStringLiteral("servings"))).value_or(1);
    d.category_id = optionalIdFromVariant(form.value(QStringLiteral("category_id")));
    d.tags = textList(form.value(QStringLiteral("tags")));
    d.utensils = textList(form.value(QStringLiteral("utensils")));
    // Each ingredient is read as a map; missing keys become empty strings.
    for (const QVariant &e : form.value(QStringLiteral("ingredients")).toList()) {
        const QVariantMap m = e.toMap();
        d.ingredients.append(IngredientDraft{m.value(QStringLiteral("amount")).toString(),
                                             m.value(QStringLiteral("unit")).toString(),
                                             m.value(QStringLiteral("name")).toString()});
    }
    for (const QVariant &e : form.value(QStringLiteral("steps")).toList())
        d.steps.append(StepDraft{e.toMap().value(QStringLiteral("instruction")).toString()});
    return d;
}

namespace {
// No row becomes JavaScript null, not undefined.
QJSValue mapOrNull(QJSEngine *engine, const std::optional<QJsonObject> &row)
{
    return row ? engine->toScriptValue(row->toVariantMap()) : QJSValue(QJSValue::NullValue);
}

template<typename T>
QJSValue plain(QJSEngine *engine, const T &value)
{
    return engine->toScriptValue(value);
}

// C++ ownership keeps the QML engine from deleting a store that the whole process shares.
template<typename Store>
Store *processWide(Store *store, QJSEngine *jsEngine)
{
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    store->setJsEngine(jsEngine);
    return store;
}
} // namespace

// ---------------------------------------------------------------------------
// AuthStore

AuthStoreQml *AuthStoreQml::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return processWide(Stores::instance().auth, jsEngine);
}

QJSEngine *AuthStoreQml::engine() const
{
    // Prefers the engine handed over in create, else the engine that owns this object.
    return m_engine ? m_engine.data() : qjsEngine(this);
}

void AuthStoreQml::initialize()
{
    // A second call while the session is already being followed does nothing; m_stop holds the
    // function that ends the subscription.
    if (m_stop)
        return;
    m_stop = AuthStore::initialize();
}

void AuthStoreQml::stop()
{
    // Forget the subscription once ended, so that a later shell can follow
    // the session again with initialize().
    if (auto stopFollowing = std::exchange(m_stop, nullptr))
        stopFollowing();
}

QJSValue AuthStoreQml::fetchProfile()
{
    // Never rejects; it resolves with undefined when the profile read ends.
    return resolvingPromiseOf(engine(), AuthStore::fetchProfile());
}

QJSValue AuthStoreQml::validateInviteCode(const QString &code)
{
    // Resolves with the boolean the store answers.
    return promiseOf(engine(), AuthStore::validateInviteCode(code), plain<bool>);
}

QJSValue AuthStoreQml::signUp(const QString &email, const QString &password, const QString &displayName,
                              const QVariant &norboldFamilyId)
{
    return promiseOf(engine(),
                     AuthStore::signUp(email, password, displayName, optionalIdFromVariant(norboldFamilyId)));
}

QJSValue AuthStoreQml::signIn(const QString &email, const QString &password)
{
    return promiseOf(engine(), AuthStore::signIn(email, password));
}

QJSValue AuthStoreQml::signOut()
{
    return promiseOf(engine(), AuthStore::signOut());
}

QJSValue AuthStoreQml::updateProfile(const QString &displayName, const QVariant &norboldFamilyId,
                                     const QJSValue &avatarFile)
{
    // Three cases: JavaScript null removes the avatar, undefined keeps it, and any other value
    // must be a picked image file or the promise is rejected at once.
    AvatarChange change = KeepAvatar{};
    if (avatarFile.isNull()) {
        change = RemoveAvatar{};
    } else if (!avatarFile.isUndefined()) {
        std::optional<PickedImageFile> file = pickedImageFromVariant(avatarFile.toVariant());
        if (!file) {
            // Built by hand because there is no store task to wrap.
            QmlPromise p(engine());
            p.reject(QStringLiteral("Not a picked image file"));
            return p.promise();
        }
        change = *file;
    }
    return promiseOf(engine(),
                     AuthStore::updateProfile(displayName, optionalIdFromVariant(norboldFamilyId), change));
}

QJSValue AuthStoreQml::updatePassword(const QString &currentPassword, const QString &newPassword)
{
    return promiseOf(engine(), AuthStore::updatePassword(currentPassword, newPassword));
}

QJSValue AuthStoreQml::deleteAccount()
{
    return promiseOf(engine(), AuthStore::deleteAccount());
}

// ---------------------------------------------------------------------------
// RecipeStore

RecipeStoreQml *RecipeStoreQml::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return processWide(Stores::instance().recipes, jsEngine);
}

QJSEngine *RecipeStoreQml::engine() const
{
    return m_engine ? m_engine.data() : qjsEngine(this);
}

QJSValue RecipeStoreQml::fetchRecipes()
{
    return promiseOf(engine(), RecipeStore::fetchRecipes());
}

QJSValue RecipeStoreQml::fetchRecipe(const QString &id)
{
    // Resolves with the recipe as a map, or null when the store answers with no row.
    return resolvingPromiseOf(engine(), RecipeStore::fetchRecipe(id), mapOrNull);
}

QJSValue RecipeStoreQml::createRecipe(const QVariantMap &draft)
{
    // Resolves with the text the store returns.
    return promiseOf(engine(), RecipeStore::createRecipe(recipeDraftFromVariant(draft)), plain<QString>);
}

QJSValue RecipeStoreQml::updateRecipe(const QString &id, const QVariantMap &draft)
{
    return promiseOf(engine(), RecipeStore::updateRecipe(id, recipeDraftFromVariant(draft)));
}

QJSValue RecipeStoreQml::deleteRecipe(const QString &id)
{
    return promiseOf(engine(), RecipeStore::deleteRecipe(id));
}

QJSValue RecipeStoreQml::uploadImage(const QVariant &file)
{
    std::optional<PickedImageFile> picked = pickedImageFromVariant(file);
    // The same rejection as for an avatar that is not a picked image file.
    if (!picked) {
        QmlPromise p(engine());
        p.reject(QStringLiteral("Not a picked image file"));
        return p.promise();
    }
    return promiseOf(engine(), RecipeStore::uploadImage(*picked), plain<QString>);
}

QJSValue RecipeStoreQml::loadCategories()
{
    // Each category row becomes a plain map, so QML gets an array of objects.
    return resolvingPromiseOf(engine(), RecipeStore::loadCategories(),
                              [](QJSEngine *e, const QList<QJsonObject> &rows) {
                                  QVariantList list;
                                  for (const QJsonObject &r : rows)
                                      list.append(r.toVariantMap());
                                  return e->toScriptValue(list);
                              });
}

// ---------------------------------------------------------------------------
// FavoritesStore

FavoritesStoreQml *FavoritesStoreQml::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return processWide(Stores::instance().favorites, jsEngine);
}

QJSEngine *FavoritesStoreQml::engine() const
{
    return m_engine ? m_engine.data() : qjsEngine(this);
}

QJSValue FavoritesStoreQml::fetchFavoriteRecipes()
{
    return promiseOf(engine(), FavoritesStore::fetchFavoriteRecipes());
}

QJSValue FavoritesStoreQml::toggleFavorite(const QString &recipeId)
{
    // Resolves once the toggle, including any undo, has ended; it never rejects.
    return resolvingPromiseOf(engine(), FavoritesStore::toggleFavorite(recipeId));
}

// ---------------------------------------------------------------------------
// CommentsStore

CommentsStoreQml *CommentsStoreQml::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return processWide(Stores::instance().comments, jsEngine);
}

QJSEngine *CommentsStoreQml::engine() const
{
    return m_engine ? m_engine.data() : qjsEngine(this);
}

QJSValue CommentsStoreQml::fetchComments(const QString &recipeId)
{
    return promiseOf(engine(), CommentsStore::fetchComments(recipeId));
}

QJSValue CommentsStoreQml::addComment(const QString &recipeId, const QString &content)
{
    return promiseOf(engine(), CommentsStore::addComment(recipeId, content));
}

QJSValue CommentsStoreQml::deleteComment(const QString &commentId)
{
    return promiseOf(engine(), CommentsStore::deleteComment(commentId));
}

// ---------------------------------------------------------------------------
// Picked image files

QVariant ImageFiles::fromUrl(const QUrl &fileUrl) const
{
    // A non-local URL gives JavaScript null, like an unreadable file.
    if (!fileUrl.isLocalFile())
        return QVariant::fromValue(nullptr);
    return fromLocalFile(fileUrl.toLocalFile());
}

QVariant ImageFiles::fromLocalFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVariant::fromValue(nullptr);
    const QString name = QFileInfo(path).fileName();
    // The type is guessed from the file name's extension only; an unknown extension gives the
    // default type and so an empty mediaType.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QVariantMap m;
    // The keys match what pickedImageFromVariant accepts, with the file's URL added.
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("mediaType"), mime.isDefault() ? QString() : mime.name());
    m.insert(QStringLiteral("content"), file.readAll());
    m.insert(QStringLiteral("url"), QUrl::fromLocalFile(path));
    return m;
}

QString ImageFiles::avatarAddress(const QString &path) const
{
    BackendClient *client = Stores::instance().client;
    // An empty path or no client gives empty text.
    return path.isEmpty() || !client ? QString() : client->storage().avatarAddress(path);
}

QString ImageFiles::recipeImageAddress(const QString &path) const
{
    BackendClient *client = Stores::instance().client;
    return path.isEmpty() || !client ? QString() : client->storage().recipeImageAddress(path);
}

// ---------------------------------------------------------------------------
// The process-wide stores

namespace {
Stores *g_stores = nullptr;
} // namespace

// Auth is built first because every other store takes it, and recipes before favorites, which
// takes both.
Stores::Stores(BackendClient *client)
    : client(client)
{
    // Never deleted: the stores live as long as the program.
    auth = new AuthStoreQml(client);
    recipes = new RecipeStoreQml(client, auth);
    favorites = new FavoritesStoreQml(client, auth, recipes);
    comments = new CommentsStoreQml(client, auth);
}

Stores &Stores::instance()
{
    // Built on first use with the default backend client unless buildOn ran earlier.
    if (!g_stores)
        g_stores = new Stores(BackendClient::instance());
    return *g_stores;
}

void Stores::buildOn(BackendClient *client)
{
    // Only takes effect before the first instance exists; later calls ignore the client given.
    if (!g_stores)
        g_stores = new Stores(client);
}

} // namespace lf
