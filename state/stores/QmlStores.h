#pragma once

#include "state/stores/AuthStore.h"
#include "state/stores/CommentsStore.h"
#include "state/stores/FavoritesStore.h"
#include "state/stores/RecipeStore.h"

#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <functional>

namespace lf {

// The stores as QML sees them: the same objects, with every operation
// returning a Promise that resolves with the result or rejects with an Error
// whose message is the failure's text. Each is a singleton whose create()
// answers the process-wide instance (see Stores).

// Reads a picked image file handed over from QML: a map with `name`,
// `mediaType` and `content` (see ImageFiles.fromUrl). None for anything else.
std::optional<PickedImageFile> pickedImageFromVariant(const QVariant &value);
// A RecipeDraft from the editor's form object.
RecipeDraft recipeDraftFromVariant(const QVariantMap &form);
// A chapter or category id from QML: none for null, undefined and "".
std::optional<QString> optionalIdFromVariant(const QVariant &value);

class AuthStoreQml : public AuthStore
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AuthStore)
    QML_SINGLETON

public:
    using AuthStore::AuthStore;
    static AuthStoreQml *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    void setJsEngine(QJSEngine *engine) { m_engine = engine; }

    // Starts following the session (once); stop() ends the following.
    Q_INVOKABLE void initialize();
    Q_INVOKABLE void stop();
    Q_INVOKABLE QJSValue fetchProfile();
    Q_INVOKABLE QJSValue validateInviteCode(const QString &code);
    Q_INVOKABLE QJSValue signUp(const QString &email, const QString &password, const QString &displayName,
                                const QVariant &norboldFamilyId);
    Q_INVOKABLE QJSValue signIn(const QString &email, const QString &password);
    Q_INVOKABLE QJSValue signOut();
    // avatarFile: undefined keeps the avatar, null removes it, a picked file replaces it.
    Q_INVOKABLE QJSValue updateProfile(const QString &displayName, const QVariant &norboldFamilyId,
                                       const QJSValue &avatarFile = QJSValue());
    Q_INVOKABLE QJSValue updatePassword(const QString &currentPassword, const QString &newPassword);
    Q_INVOKABLE QJSValue deleteAccount();

private:
    QJSEngine *engine() const;
    QPointer<QJSEngine> m_engine;
    std::function<void()> m_stop;
};

class RecipeStoreQml : public RecipeStore
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RecipeStore)
    QML_SINGLETON

public:
    using RecipeStore::RecipeStore;
    static RecipeStoreQml *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    void setJsEngine(QJSEngine *engine) { m_engine = engine; }

    Q_INVOKABLE QJSValue fetchRecipes();
    // Resolves with the recipe, or null when it is missing or the read failed.
    Q_INVOKABLE QJSValue fetchRecipe(const QString &id);
    // Resolves with the new recipe's id.
    Q_INVOKABLE QJSValue createRecipe(const QVariantMap &draft);
    Q_INVOKABLE QJSValue updateRecipe(const QString &id, const QVariantMap &draft);
    Q_INVOKABLE QJSValue deleteRecipe(const QString &id);
    Q_INVOKABLE void updateFavoritesCount(const QString &id, int change)
    {
        RecipeStore::updateFavoritesCount(id, change);
    }
    // Resolves with the stored path in "recipe-images".
    Q_INVOKABLE QJSValue uploadImage(const QVariant &file);
    // Resolves with the categories ordered by sort_order; [] when the read fails.
    Q_INVOKABLE QJSValue loadCategories();

private:
    QJSEngine *engine() const;
    QPointer<QJSEngine> m_engine;
};

class FavoritesStoreQml : public FavoritesStore
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FavoritesStore)
    QML_SINGLETON

public:
    using FavoritesStore::FavoritesStore;
    static FavoritesStoreQml *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    void setJsEngine(QJSEngine *engine) { m_engine = engine; }

    Q_INVOKABLE QJSValue fetchFavoriteRecipes();
    // Always resolves; read favoriteRecipeIds afterwards.
    Q_INVOKABLE QJSValue toggleFavorite(const QString &recipeId);

private:
    QJSEngine *engine() const;
    QPointer<QJSEngine> m_engine;
};

class CommentsStoreQml : public CommentsStore
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CommentsStore)
    QML_SINGLETON

public:
    using CommentsStore::CommentsStore;
    static CommentsStoreQml *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    void setJsEngine(QJSEngine *engine) { m_engine = engine; }

    Q_INVOKABLE QJSValue fetchComments(const QString &recipeId);
    Q_INVOKABLE QJSValue addComment(const QString &recipeId, const QString &content);
    Q_INVOKABLE QJSValue deleteComment(const QString &commentId);

private:
    QJSEngine *engine() const;
    QPointer<QJSEngine> m_engine;
};

// Turns a file the member picked into the picked image file the stores take.
class ImageFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // {name, mediaType, content, url} for a readable local file: the media
    // type is what the file name suggests ("" when it suggests nothing), as a
    // browser reports it. null when the file cannot be read.
    Q_INVOKABLE QVariant fromUrl(const QUrl &fileUrl) const;
    static QVariant fromLocalFile(const QString &path);

    // Public addresses of stored pictures, "" for an empty path or when no
    // backend client exists.
    Q_INVOKABLE QString avatarAddress(const QString &path) const;
    Q_INVOKABLE QString recipeImageAddress(const QString &path) const;
};

// The process-wide stores, built on first use on the backend client's single
// instance. They live until the program ends.
class Stores
{
public:
    static Stores &instance();
    // Builds the stores on `client` instead (tests, or a host with its own
    // client); only before the first instance() call has built them.
    static void buildOn(BackendClient *client);

    AuthStoreQml *auth;
    RecipeStoreQml *recipes;
    FavoritesStoreQml *favorites;
    CommentsStoreQml *comments;
    BackendClient *client;

private:
    explicit Stores(BackendClient *client);
};

} // namespace lf
