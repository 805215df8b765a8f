#pragma once

#include "backend/Async.h"
#include "backend/AuthTypes.h"
#include "backend/Clock.h"
#include "backend/Http.h"
#include "backend/SessionLock.h"
#include "backend/SessionStorage.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

namespace lf {

class AuthClient;

// Handle of one onAuthStateChange registration.
class AuthSubscription
{
public:
    AuthSubscription() = default;
    QString id() const { return m_id; }
    // Ends the notifications; safe to call more than once or after the client is gone.
    void unsubscribe();

private:
    friend class AuthClient;
    AuthSubscription(AuthClient *client, QString id);
    QPointer<AuthClient> m_client;
    QString m_id;
};

struct AuthClientOptions
{
    QString authUrl;        // the auth API address, e.g. https://x.supabase.co/auth/v1
    QString publishableKey; // sent as apikey and as bearer token without a session
    QString storageKey;     // "sb-<project ref>-auth-token"
    QByteArray clientInfo;  // X-Client-Info
    HttpTransport *transport = nullptr;
    SessionStorage *storage = nullptr;
    Clock *clock = nullptr;
};

// Signs users in and out and keeps the auth session: restores it at start-up,
// renews the access token before it expires, reports every change to the
// subscribers and supplies the bearer token of data and storage requests.
// Every operation answers a value; nothing throws.
class AuthClient : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 TickMs = 30'000;
    static constexpr int TickThreshold = 3;
    static constexpr qint64 ExpiryMarginMs = 3 * TickMs;
    static constexpr qint64 FirstRetryDelayMs = 200;
    static constexpr qint64 RetryBudgetMs = 30'000;
    static constexpr qint64 LockTimeoutMs = 5000;
    static constexpr auto ApiVersion = "2024-01-01";

    explicit AuthClient(AuthClientOptions options, QObject *parent = nullptr);
    ~AuthClient() override;

    // Begins the start-up (restore, refresh or remove the stored session).
    // Called once by BackendClient right after creation.
    void start();
    // Completes when the start-up has finished.
    QCoro::Task<> waitForStartup();

    // The current session (refreshed first when it expires within 90 s), or none.
    QCoro::Task<SessionResult> getSession();
    // The bearer token for a data or storage request: the session's access
    // token, taken exactly as getSession takes it, or the publishable key.
    QCoro::Task<QString> accessToken();

    // Registers a subscriber. After start-up it receives INITIAL_SESSION once.
    AuthSubscription onAuthStateChange(AuthStateCallback callback);
    AuthSubscription onAuthStateChange(AuthStateHandler handler);

    // POST /signup. Reports SIGNED_IN only when the answer holds a session.
    QCoro::Task<AuthResponse> signUp(QString email, QString password, UserMetadata metadata);
    // POST /token?grant_type=password. Replaces any stored session.
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // POST /logout?scope=global, then removes the session (401/403/404 and a
    // missing session count as success).
    QCoro::Task<AuthVoidResult> signOut();
    // PUT /user with the access token; reports USER_UPDATED.
    QCoro::Task<UserResult> updateUser(UserAttributes attributes);

    // The page's visibility: hidden stops the refresh tick; visible starts it
    // and re-examines the stored session.
    void setPageVisible(bool visible);
    bool isAutoRefreshRunning() const { return m_tickTimer != 0; }

    // Stops the tick and makes every later operation finish at once. Called
    // when the program ends.
    void shutdown();

    QString storageKey() const { return m_opt.storageKey; }
    SessionLock &sessionLock() { return m_lock; }

private:
    friend class AuthSubscription;
    void removeSubscriber(const QString &id);

    QCoro::Task<> runStartup();
    QCoro::Task<> recoverAndRefresh(); // start-up steps 2 to 4, under the lock
    QCoro::Task<SessionResult> currentSessionLocked();
    QCoro::Task<SessionResult> refreshShared(QString refreshToken);
    QCoro::Task<SessionResult> refreshWithRetries(QString refreshToken);
    QCoro::Task<SessionResult> callRefresh(QString refreshToken);
    QCoro::Task<> tick();
    void startTick();
    void stopTick();
    void scheduleTick(qint64 delayMs);
    QCoro::Task<> sendInitialSession(QString id);

    QCoro::Task<std::optional<AuthSession>> loadSession();
    QCoro::Task<> saveSession(AuthSession session);
    QCoro::Task<std::optional<AuthError>> removeSession();
    QCoro::Task<std::optional<AuthError>> notify(AuthChangeEvent event, std::optional<AuthSession> session);

    // Runs `work` under the session lock. Work requested by a subscriber
    // while the client reports a change under the lock runs inside that hold
    // instead of waiting for it (the reporter waits for the subscriber).
    template<typename R>
    QCoro::Task<R> withLock(const std::function<QCoro::Task<R>()> &work);
    bool reentrant() const { return m_reporting > 0 && m_lockDepth > 0; }
    QCoro::Task<std::optional<QJsonValue>> readStored();

    struct ApiAnswer
    {
        QJsonObject body;
        std::optional<AuthError> error;
    };
    QCoro::Task<ApiAnswer> request(QByteArray method, QString pathAndQuery, QString bearer,
                                   std::optional<QJsonObject> body, bool readBody = true);

    AuthClientOptions m_opt;
    SessionLock m_lock;
    SharedEvent m_startupDone;
    bool m_started = false;
    bool m_closed = false;
    bool m_visible = true;
    bool m_visibilityFollowed = false;

    int m_lockDepth = 0; // holds of the lock by this client now running
    int m_reporting = 0; // reports to subscribers now running

    std::optional<SharedResult<SessionResult>> m_refreshing;
    quint64 m_tickTimer = 0;

    struct Subscriber
    {
        AuthStateCallback callback;
    };
    std::map<QString, Subscriber> m_subscribers;
    quint64 m_nextSubscriberId = 1;
};

// Reads an error answer of the auth API (status >= 400 or unreadable body).
// `answerApiVersion` is the answer's own X-Supabase-Api-Version header.
AuthError authErrorFromReply(const HttpReply &reply);

} // namespace lf
