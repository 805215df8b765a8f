/*
 * Keeps the signed-in member's favourite recipe ids and a row model of those recipes, and toggles
 * a favourite ahead of the backend's answer. Fetching reads the member's ids from the favourites
 * table, publishes them, then loads the matching recipes in a second query. A toggle updates the
 * ids, the recipe store's count and the list at once, writes to the backend, and undoes all three
 * if the write fails. Toggles of the same recipe are chained through m_toggles so each waits for
 * the previous one. Changes go out through publish, which sets everything before emitting any
 * signal.
 */
#include "state/stores/FavoritesStore.h"

#include "state/stores/AuthStore.h"
#include "state/stores/RecipeStore.h"

#include <QJsonArray>

namespace lf {

namespace {
const QString Favorites = QStringLiteral("favorites");

// Compares as strings; a row without an id gives an empty string.
bool hasId(const QJsonObject &row, const QString &id)
{
    return row.value(QLatin1String("id")).toString() == id;
}
} // namespace

FavoritesStore::FavoritesStore(BackendClient *client, AuthStore *auth, RecipeStore *recipes, QObject *parent)
    : QObject(parent),
      m_backend(client),
      m_auth(auth),
      m_recipes(recipes),
      m_model({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("description"),
               QStringLiteral("image_path"), QStringLiteral("prep_time_minutes"), QStringLiteral("servings"),
               QStringLiteral("created_at"), QStringLiteral("category"), QStringLiteral("tags"),
               QStringLiteral("ingredients"), QStringLiteral("author"), QStringLiteral("favorites_count")})
{
}

QVariantList FavoritesStore::favoriteRecipesList() const
{
    return m_model.variantList();
}

// Ids are only replaced and announced when they differ; a given list is always set and announced.
// Both are set before either signal, so handlers see a consistent pair.
void FavoritesStore::publish(const std::optional<QStringList> &ids, const std::optional<QList<QJsonObject>> &list)
{
    const bool idsChange = ids && *ids != m_ids;
    if (idsChange)
        m_ids = *ids;
    if (list) {
        m_model.setRows(*list);
    }
    if (idsChange)
        emit favoriteRecipeIdsChanged();
    if (list)
        emit favoriteRecipesChanged();
}

// Emits only on a real change, so repeated calls with the same value stay silent.
void FavoritesStore::setLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    emit isLoadingChanged();
}

// Loading is cleared whatever fetchSteps returns, which is why its early returns need no cleanup
// of their own.
QCoro::Task<Outcome<>> FavoritesStore::fetchFavoriteRecipes()
{
    setLoading(true);
    Outcome<> result = co_await fetchSteps();
    setLoading(false);
    co_return result;
}

QCoro::Task<Outcome<>> FavoritesStore::fetchSteps()
{
    const QString uid = m_auth ? m_auth->userId() : QString();
    // Signed out: the list is emptied, but the ids are left as they are.
    if (uid.isEmpty()) {
        publish(std::nullopt, QList<QJsonObject>());
        co_return done();
    }

    const DataAnswer marked = co_await m_backend.query(
        DataQuery::list(Favorites).select(QStringLiteral("recipe_id")).eq(QStringLiteral("user_id"), uid));
    // On failure the earlier ids and list stay in place.
    if (!marked.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(marked));
    QStringList ids;
    for (const QJsonValue &r : marked.data.toArray()) {
        const QJsonValue id = r.toObject().value(QLatin1String("recipe_id"));
        // Non-string values are skipped and repeats dropped, keeping the backend's order.
        if (id.isString() && !ids.contains(id.toString()))
            ids.append(id.toString());
    }
    // No favourites: both are cleared and the recipe query is skipped.
    if (ids.isEmpty()) {
        publish(QStringList(), QList<QJsonObject>());
        co_return done();
    }
    // The ids go out before the recipes arrive, so isFavorite already answers correctly while the
    // list loads.
    publish(ids, std::nullopt);

    const DataAnswer rows = co_await m_backend.query(DataQuery::list(QStringLiteral("recipes"))
                                                         .select(listSelect)
                                                         .in(QStringLiteral("id"), ids)
                                                         .order(QStringLiteral("created_at"), false));
    // On failure the new ids stay published while the list keeps its earlier rows.
    if (!rows.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(rows));
    publish(std::nullopt, toRecipeSummaries(rows.data));
    co_return done();
}

QCoro::Task<> FavoritesStore::toggleFavorite(QString recipeId)
{
    // Signed out, a toggle returns at once without queuing.
    if (!m_auth || m_auth->userId().isEmpty())
        co_return;
    // Toggles of one recipe run one after the other, so that the writes reach
    // the backend in the order the screen showed them.
    const std::optional<SharedEvent> previous =
        m_toggles.contains(recipeId) ? std::optional<SharedEvent>(m_toggles.value(recipeId)) : std::nullopt;
    // This toggle's event replaces the stored one, so the next toggle waits on it. Example: three
    // quick toggles T1, T2, T3 of one recipe; T2 waits for T1 and T3 waits for T2.
    SharedEvent mine;
    m_toggles.insert(recipeId, mine);
    if (previous)
        co_await *previous;
    co_await toggleSteps(recipeId);
    mine.set(Unit{});
    // The entry is removed only when the stored event is already set, which holds when no later
    // toggle has replaced this one; otherwise the later toggle still needs it.
    const auto it = m_toggles.constFind(recipeId);
    if (it != m_toggles.constEnd() && it->isSet())
        m_toggles.remove(recipeId);
}

QCoro::Task<> FavoritesStore::toggleSteps(QString recipeId)
{
    // Checked again because the member may have signed out while this toggle waited.
    const QString uid = m_auth ? m_auth->userId() : QString();
    if (uid.isEmpty())
        co_return;

    // The direction is read only now, after earlier toggles of the recipe have finished and
    // changed the ids.
    const bool removing = m_ids.contains(recipeId);
    // Base for the new list and source of the removed row if the write is undone.
    const QList<QJsonObject> snapshot = favoriteRecipes();

    // The new set is in place before the count changes; its signal goes out
    // together with the list's below.
    if (removing)
        m_ids.removeAll(recipeId);
    else
        m_ids.append(recipeId);

    // A count already at 0 does not fall; then the undo must not raise it either.
    bool countFloored = false;
    if (m_recipes) {
        for (const QJsonObject &r : m_recipes->recipes()) {
            // Example: a recipe whose count reads 0 being removed sets countFloored, so a failed
            // delete does not add 1 back.
            if (hasId(r, recipeId) && removing && r.value(QLatin1String("favorites_count")).toInt() <= 0)
                countFloored = true;
        }
        m_recipes->updateFavoritesCount(recipeId, removing ? -1 : +1);
    }

    std::optional<QList<QJsonObject>> list;
    // Removing drops the row; adding copies the recipe's row from the recipe store to the front.
    // If that store does not hold the recipe, the list is left alone and only the ids change.
    if (removing) {
        QList<QJsonObject> rest = snapshot;
        rest.removeIf([&](const QJsonObject &r) { return hasId(r, recipeId); });
        list = rest;
    } else if (m_recipes) {
        for (const QJsonObject &r : m_recipes->recipes()) {
            if (hasId(r, recipeId)) {
                QList<QJsonObject> withIt = snapshot;
                withIt.prepend(r);
                list = withIt;
                break;
            }
        }
    }
    if (list) {
        m_model.setRows(*list);
    }
    // The ids always change in a toggle, so their signal is sent unconditionally.
    emit favoriteRecipeIdsChanged();
    if (list)
        emit favoriteRecipesChanged();

    const QJsonObject newRow{{QStringLiteral("user_id"), uid}, {QStringLiteral("recipe_id"), recipeId}};
    // A removal matches both user and recipe; an addition inserts a new pair.
    DataQuery write = removing ? DataQuery::remove(Favorites)
                                     .eq(QStringLiteral("user_id"), uid)
                                     .eq(QStringLiteral("recipe_id"), recipeId)
                               : DataQuery::insert(Favorites, newRow);
    const DataAnswer written = co_await m_backend.query(std::move(write));
    if (written.ok())
        co_return;

    // Undo on the state of this moment.
    QStringList undoneIds = m_ids;
    QList<QJsonObject> undoneList = favoriteRecipes();
    if (removing) {
        if (!undoneIds.contains(recipeId))
            undoneIds.append(recipeId);
        // The removed row is taken from the snapshot and appended at the end, not put back at its
        // old place.
        for (const QJsonObject &r : snapshot) {
            if (hasId(r, recipeId))
                undoneList.append(r);
        }
    } else {
        // An undone addition removes the id and every row of the recipe.
        undoneIds.removeAll(recipeId);
        undoneList.removeIf([&](const QJsonObject &r) { return hasId(r, recipeId); });
    }
    publish(undoneIds, undoneList);
    if (m_recipes && !countFloored)
        m_recipes->updateFavoritesCount(recipeId, removing ? +1 : -1);
}

} // namespace lf
