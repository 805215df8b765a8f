#pragma once

#include "state/stores/RowListModel.h"
#include "state/stores/StoreTypes.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

namespace lf {

class AuthStore;
class RecipeStore;

// The recipes the signed-in member has marked as favourites: the set of their
// ids, the list for the favourites tab, and the optimistic toggle.
class FavoritesStore : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QStringList favoriteRecipeIds READ favoriteRecipeIds NOTIFY favoriteRecipeIdsChanged)
    Q_PROPERTY(QVariantList favoriteRecipes READ favoriteRecipesList NOTIFY favoriteRecipesChanged)
    Q_PROPERTY(lf::RowListModel *favoriteRecipesModel READ favoriteRecipesModel NOTIFY favoriteRecipesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    FavoritesStore(BackendClient *client, AuthStore *auth, RecipeStore *recipes, QObject *parent = nullptr);

    // In the order the ids became known; each id once.
    QStringList favoriteRecipeIds() const { return m_ids; }
    Q_INVOKABLE bool isFavorite(const QString &recipeId) const { return m_ids.contains(recipeId); }
    const QList<QJsonObject> &favoriteRecipes() const { return m_model.rows(); }
    RowListModel *favoriteRecipesModel() { return &m_model; }
    QVariantList favoriteRecipesList() const;
    bool isLoading() const { return m_isLoading; }

    QCoro::Task<Outcome<>> fetchFavoriteRecipes();
    // Never fails: a refused write is undone and otherwise swallowed. A toggle
    // of a recipe waits for the toggle of the same recipe still under way.
    QCoro::Task<> toggleFavorite(QString recipeId);

signals:
    void favoriteRecipeIdsChanged();
    void favoriteRecipesChanged();
    void isLoadingChanged();

protected:
    StoreBackend m_backend;

private:
    // Sets what is given, then notifies.
    void publish(const std::optional<QStringList> &ids, const std::optional<QList<QJsonObject>> &list);
    void setLoading(bool on);
    QCoro::Task<Outcome<>> fetchSteps();
    QCoro::Task<> toggleSteps(QString recipeId);

    AuthStore *m_auth;
    RecipeStore *m_recipes;
    QStringList m_ids;
    RowListModel m_model;
    bool m_isLoading = false;
    // The latest toggle of each recipe still under way.
    QHash<QString, SharedEvent> m_toggles;
};

} // namespace lf
