#pragma once

#include "backend/AuthClient.h"
#include "state/stores/StoreTypes.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <variant>

namespace lf {

// What updateProfile does with the avatar: keep it, remove it, or replace it.
struct KeepAvatar
{
};
struct RemoveAvatar
{
};
using AvatarChange = std::variant<KeepAvatar, RemoveAvatar, PickedImageFile>;

// Who is signed in: the auth session, its user and that user's profile, and
// every account operation. One instance per program; the other stores read
// its user when an operation of theirs starts.
//
// The operations are coroutines for C++ callers; QML reaches them through
// AuthStoreQml, which turns each into a Promise.
class AuthStore : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantMap session READ sessionMap NOTIFY sessionChanged)
    Q_PROPERTY(QVariantMap user READ userMap NOTIFY userChanged)
    Q_PROPERTY(QVariantMap profile READ profileMap NOTIFY profileChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY isInitializedChanged)

public:
    static constexpr qint64 InitTimeoutMs = 5000;
    static constexpr auto ProfileSelect = "*, norbold_family:norbold_families(*)";

    explicit AuthStore(BackendClient *client, QObject *parent = nullptr);
    ~AuthStore() override;

    const std::optional<AuthSession> &session() const { return m_session; }
    const std::optional<AuthUser> &user() const { return m_user; }
    const std::optional<QJsonObject> &profile() const { return m_profile; }
    // The signed-in user's id, or an empty text.
    QString userId() const { return m_user ? m_user->id() : QString(); }
    bool isLoading() const { return m_isLoading; }
    bool isInitialized() const { return m_isInitialized; }

    QVariantMap sessionMap() const;
    QVariantMap userMap() const;
    QVariantMap profileMap() const;

    // Starts the 5000 ms start-up timer, asks for the current session and
    // follows the session changes. Answers the function that ends the
    // following (it leaves the timer alone).
    std::function<void()> initialize();

    QCoro::Task<> fetchProfile();
    QCoro::Task<Outcome<bool>> validateInviteCode(QString code);
    QCoro::Task<Outcome<>> signUp(QString email, QString password, QString displayName,
                                  std::optional<QString> norboldFamilyId);
    QCoro::Task<Outcome<>> signIn(QString email, QString password);
    QCoro::Task<Outcome<>> signOut();
    QCoro::Task<Outcome<>> updateProfile(QString displayName, std::optional<QString> norboldFamilyId,
                                         AvatarChange avatarFile);
    QCoro::Task<Outcome<>> updatePassword(QString currentPassword, QString newPassword);
    QCoro::Task<Outcome<>> deleteAccount();

signals:
    void sessionChanged();
    void userChanged();
    void profileChanged();
    void isLoadingChanged();
    void isInitializedChanged();

protected:
    StoreBackend m_backend;

private:
    // Sets the given fields, then notifies the observers of those that changed.
    struct Change
    {
        std::optional<std::optional<AuthSession>> session;
        std::optional<std::optional<QJsonObject>> profile;
        std::optional<bool> isInitialized;
    };
    void apply(const Change &change);
    void setLoading(bool loading);
    void onSessionChange(const std::optional<AuthSession> &session);
    QCoro::Task<> askForSession(quint64 timerId);
    QCoro::Task<std::optional<QJsonObject>> readProfile(QString userId);
    bool isStillUser(const QString &userId) const { return m_user && m_user->id() == userId; }
    void startProfileRead();

    std::optional<AuthSession> m_session;
    std::optional<AuthUser> m_user;
    std::optional<QJsonObject> m_profile;
    bool m_isLoading = false;
    bool m_isInitialized = false;

    QList<quint64> m_timers;
    QList<AuthSubscription> m_subscriptions;
};

} // namespace lf
