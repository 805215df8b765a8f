/*
 * Implements the auth client: it restores the stored session at start-up, renews it before expiry
 * with retries, reports changes to subscribers, and turns failed HTTP replies into AuthError
 * values. Most operations wait for start-up, then run under the session lock through withLock and
 * read the session through currentSessionLocked, which may call refreshShared. refreshShared
 * shares one running refresh among all callers, saves or removes the stored session, and reports
 * TOKEN_REFRESHED. m_reporting and m_lockDepth together let a subscriber that is called while the
 * client holds the lock run its own work inside that hold instead of waiting for it. m_closed, set
 * by shutdown, stops the tick, further retries and initial-session reports.
 */
#include "backend/AuthClient.h"

#include "backend/Log.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace lf {

// ---------------------------------------------------------------------------
// Subscriptions

AuthSubscription::AuthSubscription(AuthClient *client, QString id) : m_client(client), m_id(std::move(id)) {}

// m_client is a QPointer, so it reads as null once the client is destroyed, and the call is
// skipped.
void AuthSubscription::unsubscribe()
{
    if (m_client)
        m_client->removeSubscriber(m_id);
}

// Erasing by key does nothing when the id is already gone, so a second unsubscribe is harmless.
void AuthClient::removeSubscriber(const QString &id)
{
    m_subscribers.erase(id);
}

// ---------------------------------------------------------------------------
// Error extraction

namespace {
// Reads the first ten characters of the header as an ISO date and compares them against a fixed
// cutoff; a missing or unparsable header counts as older.
bool apiVersionAtLeast2024(const QByteArray &header)
{
    if (header.isEmpty())
        return false;
    const QDate d = QDate::fromString(QString::fromLatin1(header.trimmed().left(10)), Qt::ISODate);
    return d.isValid() && d >= QDate(2024, 1, 1);
}

// Turns any JSON value into text: strings as they are, objects and arrays as compact JSON.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // A scalar is wrapped in a one-element array because only arrays and objects serialize; the
    // brackets are then cut off, e.g. 42 becomes "[42]" and then "42", and true becomes "true".
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

bool present(const QJsonValue &v)
{
    // A field counts when it holds something: not absent, null, false, 0 or "".
    if (v.isUndefined() || v.isNull())
        return false;
    if (v.isString())
        return !v.toString().isEmpty();
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    return true;
}

// Caps the quoted body at 500 bytes; a 600-byte body is shown as its first 500 bytes followed by
// an ellipsis.
QString shortBody(const QByteArray &body)
{
    constexpr int Max = 500;
    return QString::fromUtf8(body.left(Max)) + (body.size() > Max ? QStringLiteral("…") : QString());
}

// On failure, writes the reason to *why, which must be non-null, and returns nullopt; a valid JSON
// array is also rejected.
std::optional<QJsonObject> parseObject(const QByteArray &body, QString *why)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError) {
        *why = err.errorString();
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *why = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return doc.object();
}
} // namespace

// Maps a failed reply to an AuthError in a fixed order: no answer at all, then gateway statuses,
// then a non-JSON body, then the fields of a JSON error.
AuthError authErrorFromReply(const HttpReply &reply)
{
    AuthError e;
    // No HTTP answer arrived, e.g. a network failure, so status 0 marks that no server status
    // exists.
    if (!reply.arrived) {
        e.name = QStringLiteral("AuthRetryableFetchError");
        e.message = reply.errorKind + QStringLiteral(": ") + reply.errorText;
        e.status = 0;
        return e;
    }
    e.status = reply.status;
    QString why;
    const std::optional<QJsonObject> body = parseObject(reply.body, &why);

    // Gateway errors are checked before the body is needed, so an HTML error page from a proxy
    // still yields a retryable error.
    if (reply.status == 502 || reply.status == 503 || reply.status == 504) {
        e.name = QStringLiteral("AuthRetryableFetchError");
        e.message = body ? jsonText(body->value(QLatin1String("msg"))) : QString();
        if (e.message.isEmpty())
            e.message = QStringLiteral("HTTP %1 %2").arg(reply.status).arg(reply.statusText).trimmed();
        return e;
    }
    if (!body) {
        e.name = QStringLiteral("AuthUnknownError");
        e.message = QStringLiteral("The auth API's answer (HTTP %1) is not JSON: %2. Answer: %3")
                        .arg(reply.status)
                        .arg(why, shortBody(reply.body));
        return e;
    }
    const QJsonObject &o = *body;

    QString message;
    // The first key whose value passes present() wins, so {"msg":"","error":"invalid_grant"} gives
    // "invalid_grant".
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (present(v)) {
            message = jsonText(v);
            break;
        }
    }
    // With no usable message field, the whole object becomes the message.
    if (message.isEmpty())
        message = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));

    // Newer API versions put the error code in "code", while older ones use "error_code"; the
    // answer's own version header decides which field is read.
    const QJsonValue codeValue = apiVersionAtLeast2024(reply.header("X-Supabase-Api-Version"))
        ? o.value(QLatin1String("code"))
        : o.value(QLatin1String("error_code"));
    // A non-string code, such as a number, is treated as absent.
    const QString code = codeValue.isString() ? codeValue.toString() : QString();

    QStringList reasons;
    const QJsonValue weak = o.value(QLatin1String("weak_password"));
    if (weak.isObject()) {
        for (const QJsonValue &r : weak.toObject().value(QLatin1String("reasons")).toArray()) {
            if (r.isString())
                reasons.append(r.toString());
        }
    }

    e.message = message;
    e.code = code;
    // Weak-password reasons without any code still count as a weak-password error.
    if (code == QLatin1String("weak_password") || (code.isEmpty() && !reasons.isEmpty())) {
        e.name = QStringLiteral("AuthWeakPasswordError");
        e.reasons = reasons;
    } else if (code == QLatin1String("session_not_found")) {
        // session_not_found is turned into the session-missing error so callers can test it with
        // isSessionMissing; only the code is carried over, not the message.
        AuthError missing = AuthError::sessionMissing();
        missing.code = code;
        return missing;
    } else {
        e.name = QStringLiteral("AuthApiError");
    }
    return e;
}

// ---------------------------------------------------------------------------
// Construction, start-up

AuthClient::AuthClient(AuthClientOptions options, QObject *parent)
    : QObject(parent), m_opt(std::move(options)), m_lock(m_opt.clock, m_opt.storageKey + QStringLiteral("-lock"))
{
}

// Marks the client closed and cancels the tick timer so no timer callback runs into the destroyed
// object.
AuthClient::~AuthClient()
{
    shutdown();
}

void AuthClient::start()
{
    // Repeated calls are ignored, so the start-up runs once.
    if (m_started)
        return;
    m_started = true;
    // The returned task is not awaited; the start-up runs in the background and signals
    // m_startupDone.
    runStartup();
}

QCoro::Task<> AuthClient::waitForStartup()
{
    co_await m_startupDone;
}

QCoro::Task<> AuthClient::runStartup()
{
    const std::function<QCoro::Task<Unit>()> work = [this]() -> QCoro::Task<Unit> {
        co_await recoverAndRefresh();
        co_return Unit{};
    };
    co_await withLock<Unit>(work);
    // Resumes every waitForStartup caller; those waiters run inside this call, before the
    // visibility handling below.
    m_startupDone.set(Unit{});
    // Step 5: follow the page's visibility; visible at start, so the tick runs.
    m_visibilityFollowed = true;
    if (m_visible && !m_closed)
        startTick();
}

// Runs with the lock held, whether by runStartup or by setPageVisible.
QCoro::Task<> AuthClient::recoverAndRefresh()
{
    const std::optional<QJsonValue> stored = co_await readStored();
    if (!stored)
        co_return;
    // A non-object stored value gives an empty object here, which then fails isValid and is
    // removed.
    const AuthSession session{stored->toObject()};
    if (!stored->isObject() || !session.isValid()) {
        qCDebug(lcAuth) << "Stored session is not valid; removing it";
        co_await removeSession();
        co_return;
    }
    // expiresAt is in seconds and the clock is in milliseconds. Example: expiresAt 1000 and now
    // 950000 ms give 50000 ms left, which is below the 90000 ms margin, so the session is
    // refreshed.
    const qint64 msLeft = *session.expiresAt() * 1000 - m_opt.clock->nowMs();
    if (msLeft < ExpiryMarginMs) {
        // A failure that is not retryable removes the session inside the refresh.
        const SessionResult r = co_await refreshShared(session.refreshToken());
        if (r.error)
            qCWarning(lcAuth).noquote() << "Refreshing the stored session failed:" << r.error->message;
        co_return;
    }
    // A session far enough from expiry is reported as SIGNED_IN without contacting the server.
    const std::optional<AuthSession> reported = session;
    co_await notify(AuthChangeEvent::SignedIn, reported);
}

// ---------------------------------------------------------------------------
// The lock

template<typename R>
QCoro::Task<R> AuthClient::withLock(const std::function<QCoro::Task<R>()> &work)
{
    // A subscriber called during a report under this client's lock runs directly; acquiring the
    // lock again would wait on the very hold that is waiting for it.
    if (reentrant())
        co_return co_await work();
    SessionLock::Guard guard = co_await m_lock.acquire(LockTimeoutMs);
    // Counting the hold lets reentrant() detect work started by subscribers during this work.
    ++m_lockDepth;
    R result = co_await work();
    --m_lockDepth;
    guard.release();
    co_return result;
}

// ---------------------------------------------------------------------------
// Stored session

QCoro::Task<std::optional<QJsonValue>> AuthClient::readStored()
{
    // A missing or empty item means there is no stored session.
    const std::optional<QString> raw = co_await m_opt.storage->getItem(m_opt.storageKey);
    if (!raw || raw->isEmpty())
        co_return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw->toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        co_return QJsonValue(*raw); // not JSON: the raw text
    if (doc.isObject())
        co_return QJsonValue(doc.object());
    co_return QJsonValue(doc.array());
}

QCoro::Task<std::optional<AuthSession>> AuthClient::loadSession()
{
    const std::optional<QJsonValue> stored = co_await readStored();
    // Unlike currentSessionLocked, this neither validates nor refreshes and never removes
    // anything.
    if (!stored || !stored->isObject())
        co_return std::nullopt;
    co_return AuthSession{stored->toObject()};
}

QCoro::Task<> AuthClient::saveSession(AuthSession session)
{
    co_await m_opt.storage->setItem(m_opt.storageKey,
                                    QString::fromUtf8(QJsonDocument(session.json).toJson(QJsonDocument::Compact)));
    // Once a session is stored, any leftover code verifier under the derived key is dropped.
    co_await m_opt.storage->removeItem(m_opt.storageKey + QStringLiteral("-code-verifier"));
}

QCoro::Task<std::optional<AuthError>> AuthClient::removeSession()
{
    // Removes the session, the code verifier and the user entry before reporting SIGNED_OUT; the
    // returned error is only a subscriber's failure.
    co_await m_opt.storage->removeItem(m_opt.storageKey);
    co_await m_opt.storage->removeItem(m_opt.storageKey + QStringLiteral("-code-verifier"));
    co_await m_opt.storage->removeItem(m_opt.storageKey + QStringLiteral("-user"));
    const std::optional<AuthSession> none;
    const std::optional<AuthError> failure = co_await notify(AuthChangeEvent::SignedOut, none);
    co_return failure;
}

// ---------------------------------------------------------------------------
// Reports

QCoro::Task<std::optional<AuthError>> AuthClient::notify(AuthChangeEvent event, std::optional<AuthSession> session)
{
    qCDebug(lcAuth).noquote() << "Reporting" << authChangeEventName(event);
    // Raising m_reporting during the report lets subscribers that call back into the client run
    // reentrantly while a lock hold is active.
    ++m_reporting;
    std::vector<QCoro::Task<std::optional<QString>>> running;
    std::vector<AuthStateCallback> callbacks;
    // Callbacks are copied first, so a subscriber that subscribes or unsubscribes during the
    // report cannot invalidate this loop.
    for (const auto &[id, sub] : m_subscribers)
        callbacks.push_back(sub.callback);
    // Start every subscriber first so that they run concurrently.
    for (const auto &cb : callbacks)
        running.push_back(cb(event, session));
    std::optional<AuthError> first;
    // Every subscriber is awaited even after a failure; only the first failure is returned, and
    // the rest are only logged.
    for (auto &task : running) {
        const std::optional<QString> failure = co_await task;
        if (failure) {
            qCWarning(lcAuth).noquote() << "A subscriber failed on" << authChangeEventName(event) << ":" << *failure;
            if (!first)
                first = AuthError{QStringLiteral("AuthSubscriberError"), *failure, 0, {}, {}};
        }
    }
    --m_reporting;
    co_return first;
}

namespace {
// Adapts a plain handler into a task that never reports a failure.
QCoro::Task<std::optional<QString>> runHandler(AuthStateHandler handler, AuthChangeEvent event,
                                               std::optional<AuthSession> session)
{
    handler(event, session);
    co_return std::nullopt;
}
} // namespace

AuthSubscription AuthClient::onAuthStateChange(AuthStateHandler handler)
{
    return onAuthStateChange(AuthStateCallback(
        [handler](AuthChangeEvent e, std::optional<AuthSession> s) { return runHandler(handler, e, std::move(s)); }));
}

AuthSubscription AuthClient::onAuthStateChange(AuthStateCallback callback)
{
    // Ids count up from 1 ("sub-1", "sub-2", ...), so a removed id is never handed out again.
    const QString id = QStringLiteral("sub-%1").arg(m_nextSubscriberId++);
    m_subscribers.emplace(id, Subscriber{std::move(callback)});
    // Started without awaiting; it waits for start-up on its own, so registering never blocks.
    sendInitialSession(id);
    return AuthSubscription(this, id);
}

QCoro::Task<> AuthClient::sendInitialSession(QString id)
{
    // During a reentrant report the start-up may be the very work in progress, so waiting for it
    // would never end.
    if (!reentrant())
        co_await waitForStartup();
    if (m_closed)
        co_return;
    const std::function<QCoro::Task<Unit>()> work = [this, id]() -> QCoro::Task<Unit> {
        const SessionResult current = co_await currentSessionLocked();
        // The subscriber may have unsubscribed while the session was being read or refreshed; it
        // then receives nothing.
        const auto it = m_subscribers.find(id);
        if (it == m_subscribers.end())
            co_return Unit{};
        const AuthStateCallback cb = it->second.callback;
        std::optional<AuthSession> session;
        // When reading the session fails, INITIAL_SESSION is reported with no session instead of
        // the error.
        if (!current.error)
            session = current.session;
        ++m_reporting;
        auto report = cb(AuthChangeEvent::InitialSession, session);
        const std::optional<QString> failure = co_await report;
        --m_reporting;
        if (failure)
            qCWarning(lcAuth).noquote() << "A subscriber failed on INITIAL_SESSION:" << *failure;
        co_return Unit{};
    };
    co_await withLock<Unit>(work);
}

// ---------------------------------------------------------------------------
// Taking the current session

QCoro::Task<SessionResult> AuthClient::getSession()
{
    // Same reentrancy rule as sendInitialSession: a subscriber called during start-up must not
    // wait for start-up.
    if (!reentrant())
        co_await waitForStartup();
    const std::function<QCoro::Task<SessionResult>()> work = [this] { return currentSessionLocked(); };
    const SessionResult result = co_await withLock<SessionResult>(work);
    co_return result;
}

QCoro::Task<QString> AuthClient::accessToken()
{
    const SessionResult r = co_await getSession();
    // Any error, missing session or empty token falls back to the publishable key.
    if (r.session && !r.session->accessToken().isEmpty())
        co_return r.session->accessToken();
    co_return QString(m_opt.publishableKey); // a copy: GCC 12 would move from a named member here
}

QCoro::Task<SessionResult> AuthClient::currentSessionLocked()
{
    const std::optional<QJsonValue> stored = co_await readStored();
    if (!stored)
        co_return SessionResult{};
    const AuthSession session{stored->toObject()};
    // An unreadable or invalid stored session is removed, which also reports SIGNED_OUT, and reads
    // as no session without an error.
    if (!stored->isObject() || !session.isValid()) {
        co_await removeSession();
        co_return SessionResult{};
    }
    const qint64 msLeft = *session.expiresAt() * 1000 - m_opt.clock->nowMs();
    // Same arithmetic as recoverAndRefresh: at least 90000 ms left means the stored session is
    // returned unchanged.
    if (msLeft >= ExpiryMarginMs)
        co_return SessionResult{session, std::nullopt};
    const SessionResult refreshed = co_await refreshShared(session.refreshToken());
    // A refresh that kept a session but carries a subscriber's failure falls through and returns
    // both.
    if (refreshed.error && !refreshed.session)
        co_return SessionResult{std::nullopt, refreshed.error};
    co_return refreshed;
}

// ---------------------------------------------------------------------------
// Refresh

QCoro::Task<SessionResult> AuthClient::refreshShared(QString refreshToken)
{
    // A refresh already running is joined, so concurrent callers share one request and one result.
    if (m_refreshing)
        co_return co_await *m_refreshing;
    SharedResult<SessionResult> shared;
    // The copy shares its state with shared, so later callers await the same result.
    m_refreshing = shared;

    SessionResult result = co_await refreshWithRetries(refreshToken);
    if (result.session) {
        co_await saveSession(*result.session);
        // A subscriber's failure is passed on; the new session stays.
        result.error = co_await notify(AuthChangeEvent::TokenRefreshed, result.session);
    } else if (result.error && !result.error->isRetryable()) {
        // Only a non-retryable failure, e.g. a rejected refresh token, drops the stored session;
        // network and gateway failures keep it for a later tick.
        co_await removeSession();
    }
    // Cleared before set(), because waiters resume inside set(); a refresh they start must begin
    // anew and not join the finished one.
    m_refreshing.reset();
    shared.set(result);
    co_return result;
}

QCoro::Task<SessionResult> AuthClient::refreshWithRetries(QString refreshToken)
{
    const qint64 startedAt = m_opt.clock->nowMs();
    for (int attempt = 0;; ++attempt) {
        // The delay before attempt k is 200 ms doubled k-1 times: 200, 400, 800 ms and so on.
        if (attempt > 0)
            co_await m_opt.clock->sleep(FirstRetryDelayMs * (qint64(1) << (attempt - 1)));
        SessionResult r = co_await callRefresh(refreshToken);
        if (!r.error || !r.error->isRetryable() || m_closed)
            co_return r;
        // Gives up when the next delay would end past 30000 ms from the start. With instant
        // requests, attempt 6 has slept 12600 ms and 12600 + 12800 is below the budget, while
        // attempt 7 has slept 25400 ms and 25400 + 25600 is not, so at most eight calls are made.
        const qint64 nextDelay = FirstRetryDelayMs * (qint64(1) << attempt);
        if (m_opt.clock->nowMs() + nextDelay - startedAt >= RetryBudgetMs)
            co_return r;
    }
}

QCoro::Task<SessionResult> AuthClient::callRefresh(QString refreshToken)
{
    QJsonObject body;
    body.insert(QLatin1String("refresh_token"), refreshToken);
    const QString path = QString::fromLatin1("/token?grant_type=refresh_token");
    const ApiAnswer a = co_await request(QByteArray("POST"), path, m_opt.publishableKey, body);
    if (a.error)
        co_return SessionResult{std::nullopt, a.error};
    std::optional<AuthSession> session = AuthSession::fromAnswer(a.body, m_opt.clock->nowMs());
    // A successful answer from which no session can be built counts as a missing session.
    if (!session)
        co_return SessionResult{std::nullopt, AuthError::sessionMissing()};
    co_return SessionResult{session, std::nullopt};
}

// ---------------------------------------------------------------------------
// Refresh tick and visibility

void AuthClient::startTick()
{
    // Cancelling first keeps at most one tick timer armed.
    stopTick();
    if (m_closed)
        return;
    // The first tick right after starting, then every TickMs.
    scheduleTick(0);
}

void AuthClient::stopTick()
{
    if (m_tickTimer != 0) {
        m_opt.clock->cancelTimer(m_tickTimer);
        m_tickTimer = 0;
    }
}

void AuthClient::scheduleTick(qint64 delayMs)
{
    m_tickTimer = m_opt.clock->startTimer(delayMs, [this] {
        // The fired timer's id is stale, and the next one is armed before tick runs, so ticks keep
        // a 30 s spacing however long a tick takes.
        m_tickTimer = 0;
        scheduleTick(TickMs);
        tick();
    });
}

QCoro::Task<> AuthClient::tick()
{
    if (m_closed)
        co_return;
    // The tick never waits for the lock; when another operation holds it, this round is skipped
    // and the next tick tries again.
    std::optional<SessionLock::Guard> guard = m_lock.tryAcquire();
    if (!guard) {
        qCDebug(lcAuth) << "Refresh tick skipped: the session lock is taken";
        co_return;
    }
    // Marks the hold so subscribers notified by the refresh below run reentrantly.
    ++m_lockDepth;
    const std::optional<AuthSession> session = co_await loadSession();
    if (session && !session->refreshToken().isEmpty() && session->expiresAt()) {
        const qint64 msLeft = *session->expiresAt() * 1000 - m_opt.clock->nowMs();
        // Whole ticks left before expiry. Example: 119999 ms gives 3 ticks, so the session is
        // refreshed; 120000 ms gives 4, so it is not. An already expired session gives a negative
        // count and is refreshed.
        const auto ticksLeft = qint64(std::floor(double(msLeft) / double(TickMs)));
        if (ticksLeft <= TickThreshold) {
            const SessionResult r = co_await refreshShared(session->refreshToken());
            if (r.error)
                qCWarning(lcAuth).noquote()
                    << "Auto refresh tick failed with error. This is likely a transient error." << r.error->name
                    << r.error->message;
        }
    }
    --m_lockDepth;
    guard->release();
}

void AuthClient::setPageVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    // Before start-up has finished, only the flag is stored; runStartup reads it to decide whether
    // to start the tick.
    if (!m_visibilityFollowed || m_closed)
        return;
    if (!visible) {
        stopTick();
        return;
    }
    startTick();
    // self is a parameter rather than a capture, because a coroutine's parameters are copied into
    // its frame, while captures of the temporary lambda would end with it.
    [](AuthClient *self) -> QCoro::Task<> {
        const std::function<QCoro::Task<Unit>()> work = [self]() -> QCoro::Task<Unit> {
            // Checked again under the lock, since the page may have been hidden while this work
            // waited for it.
            if (self->m_visible)
                co_await self->recoverAndRefresh();
            co_return Unit{};
        };
        co_await self->withLock<Unit>(work);
    }(this);
}

void AuthClient::shutdown()
{
    // Later ticks, retries and initial-session reports check this flag and stop.
    m_closed = true;
    stopTick();
}

// ---------------------------------------------------------------------------
// Requests to the auth API

QCoro::Task<AuthClient::ApiAnswer> AuthClient::request(QByteArray method, QString pathAndQuery, QString bearer,
                                                       std::optional<QJsonObject> body, bool readBody)
{
    HttpRequest r;
    r.method = method;
    // pathAndQuery is appended to authUrl as is, so it must begin with "/".
    r.url = QUrl(m_opt.authUrl + pathAndQuery);
    r.addHeader("apikey", m_opt.publishableKey.toUtf8());
    // The bearer is the publishable key before sign-in, or the session's access token.
    r.addHeader("Authorization", "Bearer " + bearer.toUtf8());
    r.addHeader("X-Client-Info", m_opt.clientInfo);
    r.addHeader(QByteArray("X-Supabase-Api-Version"), QByteArray(ApiVersion));
    if (body) {
        r.addHeader(QByteArray("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        r.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const HttpReply reply = co_await m_opt.transport->send(std::move(r));

    ApiAnswer answer;
    // Any unsuccessful reply, including a missing answer, goes through authErrorFromReply.
    if (!reply.success()) {
        answer.error = authErrorFromReply(reply);
        co_return answer;
    }
    // Callers whose answer has no JSON body, such as logout, skip parsing and get an empty body.
    if (!readBody)
        co_return answer;
    QString why;
    const std::optional<QJsonObject> parsed = parseObject(reply.body, &why);
    if (!parsed) {
        // A successful status with an unreadable body still yields an error, carrying the status.
        answer.error = AuthError{QStringLiteral("AuthUnknownError"),
                                 QStringLiteral("The auth API's answer is not JSON: %1").arg(why), reply.status, {}, {}};
        co_return answer;
    }
    answer.body = *parsed;
    co_return answer;
}

// ---------------------------------------------------------------------------
// Operations

QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password, UserMetadata metadata)
{
    if (!reentrant())
        co_await waitForStartup();
    // The code challenge fields are sent as explicit nulls.
    const QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("data"), metadata.toJson()},
        {QStringLiteral("gotrue_meta_security"), QJsonObject()},
        {QStringLiteral("code_challenge"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("code_challenge_method"), QJsonValue(QJsonValue::Null)},
    };
    const ApiAnswer a = co_await request(QByteArray("POST"), QString::fromLatin1("/signup"), m_opt.publishableKey, body);
    if (a.error)
        co_return AuthResponse{std::nullopt, std::nullopt, a.error};
    const std::optional<AuthSession> session = AuthSession::fromAnswer(a.body, m_opt.clock->nowMs());
    // Without a session, e.g. when the address must be confirmed first, the user is read from the
    // body itself and no event is reported.
    if (!session)
        co_return AuthResponse{AuthUser{a.body}, std::nullopt, std::nullopt};
    co_await saveSession(*session);
    const std::optional<AuthError> failure = co_await notify(AuthChangeEvent::SignedIn, session);
    co_return AuthResponse{session->user(), session, failure};
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    if (!reentrant())
        co_await waitForStartup();
    const QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("gotrue_meta_security"), QJsonObject()},
    };
    const ApiAnswer a =
        co_await request(QByteArray("POST"), QString::fromLatin1("/token?grant_type=password"), m_opt.publishableKey, body);
    if (a.error)
        co_return AuthResponse{std::nullopt, std::nullopt, a.error};
    const std::optional<AuthSession> session = AuthSession::fromAnswer(a.body, m_opt.clock->nowMs());
    // Sign-in also requires a non-empty user object; a session alone is not enough.
    if (!session || !a.body.value(QLatin1String("user")).isObject()
        || a.body.value(QLatin1String("user")).toObject().isEmpty())
        co_return AuthResponse{std::nullopt, std::nullopt, AuthError::sessionOrUserMissing()};
    co_await saveSession(*session);
    const std::optional<AuthError> failure = co_await notify(AuthChangeEvent::SignedIn, session);
    co_return AuthResponse{session->user(), session, failure};
}

QCoro::Task<AuthVoidResult> AuthClient::signOut()
{
    if (!reentrant())
        co_await waitForStartup();
    const std::function<QCoro::Task<AuthVoidResult>()> work = [this]() -> QCoro::Task<AuthVoidResult> {
        const SessionResult current = co_await currentSessionLocked();
        // A missing session is not an error here: sign-out continues and removes whatever is
        // stored.
        if (current.error && !current.error->isSessionMissing())
            co_return AuthVoidResult{current.error};
        if (current.session && !current.session->accessToken().isEmpty()) {
            const ApiAnswer a = co_await request(QByteArray("POST"), QString::fromLatin1("/logout?scope=global"),
                                                 current.session->accessToken(), std::nullopt, false);
            if (a.error) {
                const int s = a.error->status;
                // 401, 403 and 404 mean the server no longer knows the session, so the local
                // session is still removed; any other failure keeps it.
                const bool counts = s == 401 || s == 403 || s == 404 || a.error->isSessionMissing();
                if (!counts)
                    co_return AuthVoidResult{a.error};
            }
        }
        // Runs with or without a server call; the result carries only a subscriber's failure from
        // SIGNED_OUT.
        const std::optional<AuthError> failure = co_await removeSession();
        co_return AuthVoidResult{failure};
    };
    const AuthVoidResult result = co_await withLock<AuthVoidResult>(work);
    co_return result;
}

QCoro::Task<UserResult> AuthClient::updateUser(UserAttributes attributes)
{
    if (!reentrant())
        co_await waitForStartup();
    const std::function<QCoro::Task<UserResult>()> work = [this, attributes]() -> QCoro::Task<UserResult> {
        const SessionResult current = co_await currentSessionLocked();
        if (current.error)
            co_return UserResult{std::nullopt, current.error};
        if (!current.session)
            co_return UserResult{std::nullopt, AuthError::sessionMissing()};
        QJsonObject body;
        // Only the attributes that are set are sent, so an empty UserAttributes sends just the
        // null code challenge fields.
        if (attributes.data)
            body.insert(QStringLiteral("data"), *attributes.data);
        if (attributes.password)
            body.insert(QStringLiteral("password"), *attributes.password);
        body.insert(QStringLiteral("code_challenge"), QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("code_challenge_method"), QJsonValue(QJsonValue::Null));
        const ApiAnswer a =
            co_await request(QByteArray("PUT"), QString::fromLatin1("/user"), current.session->accessToken(), body);
        if (a.error)
            co_return UserResult{std::nullopt, a.error};
        // Uses the answer's "user" object when present, otherwise the whole answer as the user.
        const QJsonObject user = a.body.value(QLatin1String("user")).isObject()
            ? a.body.value(QLatin1String("user")).toObject()
            : a.body;
        AuthSession updated = *current.session;
        // Only the user part of the stored session is replaced; its tokens and expiry stay as they
        // were.
        updated.json.insert(QStringLiteral("user"), user);
        co_await saveSession(updated);
        const std::optional<AuthSession> reported = updated;
        const std::optional<AuthError> failure = co_await notify(AuthChangeEvent::UserUpdated, reported);
        co_return UserResult{AuthUser{user}, failure};
    };
    const UserResult result = co_await withLock<UserResult>(work);
    co_return result;
}

} // namespace lf
