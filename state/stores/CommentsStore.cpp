/*
 * Holds the comments of one recipe in a row model, loads them with a backend query filtered by
 * recipe and ordered by creation time, and posts and deletes single comments. Three pieces of
 * state work together: m_currentRecipeId is the recipe last asked for, m_listRecipeId is the
 * recipe whose rows the list actually holds, and m_isLoading belongs to whichever fetch is
 * current. fetchComments drops answers that arrive after a newer fetch for another recipe,
 * addComment appends only to the current recipe's list, and deleteComment removes first and
 * restores on failure. Every list change passes through setComments, which emits commentsChanged.
 */
#include "state/stores/CommentsStore.h"

#include "state/i18n/Catalogue.h"
#include "state/stores/AuthStore.h"

#include <QJsonArray>

namespace lf {

// Selects every comment column plus the author's profile through the named foreign key, so each
// row carries an `author` object; both the list query and the insert use it, so appended rows have
// the same shape as fetched ones.
const QString CommentsStore::commentSelect =
    QStringLiteral("*, author:profiles!comments_author_profile_fk(display_name, avatar_path)");

namespace {
const QString Comments = QStringLiteral("comments");
} // namespace

CommentsStore::CommentsStore(BackendClient *client, AuthStore *auth, QObject *parent)
    : QObject(parent),
      m_backend(client),
      m_auth(auth),
      m_model({QStringLiteral("id"), QStringLiteral("recipe_id"), QStringLiteral("author_id"),
               QStringLiteral("content"), QStringLiteral("created_at"), QStringLiteral("author")})
{
}

QVariantList CommentsStore::commentsList() const
{
    return m_model.variantList();
}

// Records which recipe the rows belong to, so a failed fetch can tell whether the list shows
// another recipe's comments.
void CommentsStore::setComments(QList<QJsonObject> rows, std::optional<QString> ofRecipe)
{
    m_listRecipeId = std::move(ofRecipe);
    m_model.setRows(std::move(rows));
    emit commentsChanged();
}

QCoro::Task<Outcome<>> CommentsStore::fetchComments(QString recipeId)
{
    // Both fields are set before either is announced.
    const bool recipeChanges = m_currentRecipeId != recipeId;
    // True only when no fetch is already running, so overlapping fetches announce the start of
    // loading once.
    const bool loadingChanges = !m_isLoading;
    m_currentRecipeId = recipeId;
    m_isLoading = true;
    if (recipeChanges)
        emit currentRecipeIdChanged();
    if (loadingChanges)
        emit isLoadingChanged();

    const DataAnswer a = co_await m_backend.query(DataQuery::list(Comments)
                                                      .select(commentSelect)
                                                      .eq(QStringLiteral("recipe_id"), recipeId)
                                                      .order(QStringLiteral("created_at")));
    // A newer read for another recipe owns the list and the flag now.
    const bool current = m_currentRecipeId == recipeId;
    if (current) {
        if (a.ok()) {
            QList<QJsonObject> rows;
            // Entries that are not objects are skipped; data that is not an array yields an empty
            // list.
            for (const QJsonValue &r : a.data.toArray()) {
                if (r.isObject())
                    rows.append(r.toObject());
            }
            setComments(std::move(rows), recipeId);
        } else if (m_listRecipeId != recipeId && !comments().isEmpty()) {
            // Another recipe's comments must not stay under this one.
            setComments({}, std::nullopt);
        }
        // Only the current fetch clears the flag, so a dropped answer leaves loading on until the
        // newer fetch ends.
        if (m_isLoading) {
            m_isLoading = false;
            emit isLoadingChanged();
        }
    }
    // A failure is reported to the caller even when its answer was dropped.
    if (!a.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(a));
    co_return done();
}

QCoro::Task<Outcome<>> CommentsStore::addComment(QString recipeId, QString content)
{
    // Without an auth store or a signed-in user this fails with the localized message before any
    // query is sent.
    const QString uid = m_auth ? m_auth->userId() : QString();
    if (uid.isEmpty())
        co_return Outcome<>::failure(StoreFailure{t(QStringLiteral("common.notAuthenticated"))});

    const QJsonObject row{
        {QStringLiteral("recipe_id"), recipeId},
        {QStringLiteral("author_id"), uid},
        {QStringLiteral("content"), content},
    };
    const DataAnswer a = co_await m_backend.query(DataQuery::insertReturning(Comments, row, commentSelect));
    if (!a.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(a));
    // Only into the list of the comment's own recipe.
    if (a.data.isObject() && m_currentRecipeId == recipeId) {
        QList<QJsonObject> rows = comments();
        rows.append(a.data.toObject());
        // The list's recipe is passed on unchanged.
        setComments(std::move(rows), m_listRecipeId);
    }
    co_return done();
}

QCoro::Task<Outcome<>> CommentsStore::deleteComment(QString commentId)
{
    // The row is removed before the backend answers; the snapshot and its recipe allow a full
    // rollback.
    const QList<QJsonObject> snapshot = comments();
    const std::optional<QString> snapshotRecipe = m_listRecipeId;
    QList<QJsonObject> rest = snapshot;
    // Removes every row with that id; an unknown id leaves the list as it is but the delete is
    // still sent.
    rest.removeIf([&](const QJsonObject &r) { return r.value(QLatin1String("id")).toString() == commentId; });
    setComments(std::move(rest), snapshotRecipe);

    const DataAnswer a = co_await m_backend.query(DataQuery::remove(Comments).eq(QStringLiteral("id"), commentId));
    if (!a.ok()) {
        // Puts back the whole snapshot, which also replaces any list changes made by other calls
        // during the await.
        setComments(snapshot, snapshotRecipe);
        co_return Outcome<>::failure(StoreFailure::fromData(a));
    }
    co_return done();
}

} // namespace lf
