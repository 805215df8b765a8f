#pragma once

#include "state/stores/RowListModel.h"
#include "state/stores/StoreTypes.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace lf {

class AuthStore;

// The comments of the recipe whose detail screen is open, with posting and
// deleting. Late answers for a recipe the member has left are dropped.
class CommentsStore : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // Empty text while no recipe has been read.
    Q_PROPERTY(QString currentRecipeId READ currentRecipeIdText NOTIFY currentRecipeIdChanged)
    Q_PROPERTY(QVariantList comments READ commentsList NOTIFY commentsChanged)
    Q_PROPERTY(lf::RowListModel *commentsModel READ commentsModel NOTIFY commentsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    static const QString commentSelect;

    CommentsStore(BackendClient *client, AuthStore *auth, QObject *parent = nullptr);

    const std::optional<QString> &currentRecipeId() const { return m_currentRecipeId; }
    QString currentRecipeIdText() const { return m_currentRecipeId.value_or(QString()); }
    const QList<QJsonObject> &comments() const { return m_model.rows(); }
    RowListModel *commentsModel() { return &m_model; }
    QVariantList commentsList() const;
    bool isLoading() const { return m_isLoading; }

    QCoro::Task<Outcome<>> fetchComments(QString recipeId);
    QCoro::Task<Outcome<>> addComment(QString recipeId, QString content);
    QCoro::Task<Outcome<>> deleteComment(QString commentId);

signals:
    void currentRecipeIdChanged();
    void commentsChanged();
    void isLoadingChanged();

protected:
    StoreBackend m_backend;

private:
    void setComments(QList<QJsonObject> rows, std::optional<QString> ofRecipe);

    AuthStore *m_auth;
    std::optional<QString> m_currentRecipeId;
    // The recipe whose comments the list holds (none when it holds nobody's).
    std::optional<QString> m_listRecipeId;
    RowListModel m_model;
    bool m_isLoading = false;
};

} // namespace lf
