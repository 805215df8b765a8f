/*
 * Holds the signed-in session, its user and that user's profile, and runs the account operations
 * against the backend. Every state change goes through apply, which writes all given fields before
 * emitting any change signal, and the user is always derived from the session. initialize starts a
 * start-up timeout, asks once for the current session and subscribes to later session changes,
 * each of which may trigger a profile read. The profile is read, and auto-created from the user's
 * metadata when missing, only while the same user stays signed in.
 */
#include "state/stores/AuthStore.h"

#include <QJsonDocument>

namespace lf {

namespace {
const QString NotAuthenticated = QStringLiteral("Not authenticated");
const QString WrongPassword = QStringLiteral("WRONG_PASSWORD");

// Null for none, so the JSON field is written as null rather than left out.
QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
} // namespace

AuthStore::AuthStore(BackendClient *client, QObject *parent) : QObject(parent), m_backend(client) {}

// Ends every session subscription and cancels any start-up timer still pending, since the timer
// callback captures this.
AuthStore::~AuthStore()
{
    for (AuthSubscription &s : m_subscriptions)
        s.unsubscribe();
    if (BackendClient *c = m_backend.client()) {
        for (quint64 id : std::as_const(m_timers))
            c->clock().cancelTimer(id);
    }
}

// An empty map when there is no session.
QVariantMap AuthStore::sessionMap() const
{
    return m_session ? m_session->json.toVariantMap() : QVariantMap();
}

QVariantMap AuthStore::userMap() const
{
    return m_user ? m_user->json.toVariantMap() : QVariantMap();
}

QVariantMap AuthStore::profileMap() const
{
    return m_profile ? m_profile->toVariantMap() : QVariantMap();
}

// Change fields have two levels: an outer none leaves the field as it is, and an inner none clears
// it. The user is taken from the session and never set on its own. Changes are found by comparing
// JSON, so re-applying an identical session emits nothing.
void AuthStore::apply(const Change &change)
{
    bool sessionChanges = false;
    bool userChanges = false;
    bool profileChanges = false;
    bool initChanges = false;
    if (change.session) {
        const std::optional<AuthSession> &s = *change.session;
        const std::optional<AuthUser> u = s ? std::optional<AuthUser>(s->user()) : std::nullopt;
        sessionChanges = s.has_value() != m_session.has_value() || (s && s->json != m_session->json);
        userChanges = u.has_value() != m_user.has_value() || (u && u->json != m_user->json);
        m_session = s;
        m_user = u;
    }
    if (change.profile) {
        const std::optional<QJsonObject> &p = *change.profile;
        profileChanges = p.has_value() != m_profile.has_value() || (p && *p != *m_profile);
        m_profile = p;
    }
    // Setting the same isInitialized again is silent, so the timeout and the session answer can
    // both mark the store initialized.
    if (change.isInitialized && *change.isInitialized != m_isInitialized) {
        m_isInitialized = *change.isInitialized;
        initChanges = true;
    }
    // Every field is set before the first observer runs.
    if (sessionChanges)
        emit sessionChanged();
    if (userChanges)
        emit userChanged();
    if (profileChanges)
        emit profileChanged();
    if (initChanges)
        emit isInitializedChanged();
}

void AuthStore::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

// ---------------------------------------------------------------------------
// Start-up and session changes

std::function<void()> AuthStore::initialize()
{
    BackendClient *client = m_backend.client();
    // Without a client the store is at once initialized and signed out, and the returned
    // unsubscribe function does nothing.
    if (!client) {
        qCWarning(lcStores) << "No backend client: starting signed out";
        apply(Change{{}, {}, true});
        return [] {};
    }
    // If no session answer arrives within InitTimeoutMs, only isInitialized is set, leaving
    // session, user and profile unset.
    const quint64 timerId = client->clock().startTimer(InitTimeoutMs, [this] {
        apply(Change{{}, {}, true});
    });
    // The id is recorded before the request starts, so both the answer and the destructor can
    // cancel it.
    m_timers.append(timerId);
    askForSession(timerId);

    AuthSubscription subscription = client->auth().onAuthStateChange(
        AuthStateHandler([this](AuthChangeEvent, const std::optional<AuthSession> &session) {
            onSessionChange(session);
        }));
    m_subscriptions.append(subscription);
    // The returned function ends this subscription; the copy kept in m_subscriptions is also ended
    // by the destructor.
    return [subscription]() mutable { subscription.unsubscribe(); };
}

QCoro::Task<> AuthStore::askForSession(quint64 timerId)
{
    QPointer<BackendClient> client = m_backend.client();
    const SessionResult answer = co_await client->auth().getSession();
    // The timer is cancelled and forgotten only while the client still exists after the wait.
    if (client) {
        client->clock().cancelTimer(timerId);
        m_timers.removeOne(timerId);
    }
    // An error inside the answer is not examined: its (empty) session is taken.
    apply(Change{answer.session, {}, true});
    // The profile is read only after the session is applied, because fetchProfile takes its user
    // from m_user.
    if (m_user)
        startProfileRead();
}

void AuthStore::onSessionChange(const std::optional<AuthSession> &session)
{
    const bool hasUser = session.has_value();
    if (hasUser) {
        // A new or refreshed session re-reads the profile; until that read answers or is dropped,
        // the previous profile stays in place.
        apply(Change{session, {}, {}});
        startProfileRead();
    } else {
        // Signed out: session, user and profile go together.
        apply(Change{std::optional<AuthSession>(), std::optional<QJsonObject>(), {}});
    }
}

void AuthStore::startProfileRead()
{
    fetchProfile(); // runs on by itself; nobody waits for it
}

// ---------------------------------------------------------------------------
// Profile

QCoro::Task<std::optional<QJsonObject>> AuthStore::readProfile(QString userId)
{
    // Asks for exactly one profiles row whose id equals userId, with the related norbold_families
    // row embedded through ProfileSelect.
    const DataAnswer a = co_await m_backend.query(
        DataQuery::single(QStringLiteral("profiles")).select(QLatin1String(ProfileSelect)).eq(QStringLiteral("id"), userId));
    // An error answer counts as no row.
    if (a.ok() && a.data.isObject())
        co_return a.data.toObject();
    co_return std::nullopt;
}

QCoro::Task<> AuthStore::fetchProfile()
{
    if (!m_user)
        co_return;
    // The user is copied before any wait, since m_user may change or be cleared while the read is
    // pending.
    const AuthUser user = *m_user;
    const QString uid = user.id();

    const std::optional<QJsonObject> row = co_await readProfile(uid);
    // A read that answers for a user who is no longer signed in is dropped:
    // `profile` always belongs to `user`.
    if (!isStillUser(uid))
        co_return;
    if (row) {
        apply(Change{{}, row, {}});
        co_return;
    }

    // With no profile row, one is created from the sign-up metadata, but only when display_name is
    // a non-empty text; the family id is kept only when it is a text and is otherwise stored as
    // null.
    const QJsonObject meta = user.userMetadata();
    const QJsonValue displayName = meta.value(QLatin1String("display_name"));
    if (!displayName.isString() || displayName.toString().isEmpty())
        co_return;
    const QJsonValue family = meta.value(QLatin1String("norbold_family_id"));
    const QJsonObject newRow{
        {QStringLiteral("id"), uid},
        {QStringLiteral("display_name"), displayName.toString()},
        {QStringLiteral("norbold_family_id"), family.isString() ? family : QJsonValue(QJsonValue::Null)},
    };
    const DataAnswer inserted = co_await m_backend.query(DataQuery::insert(QStringLiteral("profiles"), newRow));
    if (!inserted.ok()) {
        qCWarning(lcStores).noquote() << "Failed to auto-create profile:" << inserted.error->message;
        co_return;
    }
    // Each wait is followed by the same-user check, so a sign-out during the insert stops the
    // follow-up read.
    if (!isStillUser(uid))
        co_return;
    const std::optional<QJsonObject> created = co_await readProfile(uid);
    if (created && isStillUser(uid))
        apply(Change{{}, created, {}});
}

// ---------------------------------------------------------------------------
// Invitation code

QCoro::Task<Outcome<bool>> AuthStore::validateInviteCode(QString code)
{
    // The code is trimmed before the lookup and only active codes count; a found row answers true.
    const DataAnswer a = co_await m_backend.query(DataQuery::single(QStringLiteral("invitation_codes"))
                                                      .select(QStringLiteral("id"))
                                                      .eq(QStringLiteral("code"), code.trimmed())
                                                      .eq(QStringLiteral("is_active"), true));
    if (a.ok())
        co_return Outcome<bool>::success(a.data.isObject());
    // Not exactly one active row: no such code, or the code stored twice.
    if (a.error->code == QLatin1String("PGRST116"))
        co_return Outcome<bool>::success(false);
    co_return Outcome<bool>::failure(StoreFailure::fromData(a));
}

// ---------------------------------------------------------------------------
// Sign-up, sign-in, sign-out

QCoro::Task<Outcome<>> AuthStore::signUp(QString email, QString password, QString displayName,
                                         std::optional<QString> norboldFamilyId)
{
    // isLoading stays true across the whole wait and is cleared on success and failure alike; this
    // method changes no session state itself.
    setLoading(true);
    QPointer<BackendClient> client = m_backend.client();
    Outcome<> result = done();
    if (!client) {
        result = Outcome<>::failure(StoreFailure{StoreBackend::unavailableMessage()});
    } else {
        const AuthResponse r =
            co_await client->auth().signUp(email, password, UserMetadata{displayName, norboldFamilyId});
        if (r.error)
            result = Outcome<>::failure(StoreFailure::fromAuth(*r.error));
    }
    setLoading(false);
    co_return result;
}

// Like signUp: only isLoading changes here, and a failed sign-in reports the auth error.
QCoro::Task<Outcome<>> AuthStore::signIn(QString email, QString password)
{
    setLoading(true);
    QPointer<BackendClient> client = m_backend.client();
    Outcome<> result = done();
    if (!client) {
        result = Outcome<>::failure(StoreFailure{StoreBackend::unavailableMessage()});
    } else {
        const AuthResponse r = co_await client->auth().signInWithPassword(email, password);
        if (r.error)
            result = Outcome<>::failure(StoreFailure::fromAuth(*r.error));
    }
    setLoading(false);
    co_return result;
}

QCoro::Task<Outcome<>> AuthStore::signOut()
{
    setLoading(true);
    QPointer<BackendClient> client = m_backend.client();
    Outcome<> result = done();
    if (!client) {
        result = Outcome<>::failure(StoreFailure{StoreBackend::unavailableMessage()});
    } else {
        // The local state is cleared only when the backend sign-out succeeds; a failed sign-out
        // leaves the user signed in here.
        const AuthVoidResult r = co_await client->auth().signOut();
        if (r.error)
            result = Outcome<>::failure(StoreFailure::fromAuth(*r.error));
        else
            apply(Change{std::optional<AuthSession>(), std::optional<QJsonObject>(), {}});
    }
    setLoading(false);
    co_return result;
}

// ---------------------------------------------------------------------------
// Profile, password, account

QCoro::Task<Outcome<>> AuthStore::updateProfile(QString displayName, std::optional<QString> norboldFamilyId,
                                                AvatarChange avatarFile)
{
    if (!m_user)
        co_return Outcome<>::failure(StoreFailure{NotAuthenticated});
    const QString uid = m_user->id();

    // The avatar: a new path (a text, or null for "removed"), or none to keep it.
    std::optional<QJsonValue> newAvatarPath;
    std::optional<QString> removePath;
    // The upload happens first, so a failed upload returns before the profile row is touched.
    if (const auto *file = std::get_if<PickedImageFile>(&avatarFile)) {
        const UploadResult up =
            co_await m_backend.upload(*file, Buckets::Avatars, uid + QStringLiteral("/avatar"), true);
        if (!up.ok())
            co_return Outcome<>::failure(StoreFailure::fromStorage(up.error()));
        newAvatarPath = QJsonValue(up.value());
    } else if (std::holds_alternative<RemoveAvatar>(avatarFile)) {
        const QJsonValue current = m_profile ? m_profile->value(QLatin1String("avatar_path")) : QJsonValue();
        if (current.isString() && !current.toString().isEmpty())
            removePath = current.toString();
        newAvatarPath = QJsonValue(QJsonValue::Null);
    }

    // The metadata follows the profile; its outcome does not stop the save.
    if (QPointer<BackendClient> client = m_backend.client()) {
        UserAttributes attributes;
        attributes.data = QJsonObject{
            {QStringLiteral("display_name"), displayName},
            {QStringLiteral("norbold_family_id"), orNull(norboldFamilyId)},
        };
        co_await client->auth().updateUser(attributes);
    }

    QJsonObject changes{
        {QStringLiteral("display_name"), displayName},
        {QStringLiteral("norbold_family_id"), orNull(norboldFamilyId)},
        {QStringLiteral("updated_at"), m_backend.nowIso()},
    };
    if (newAvatarPath)
        changes.insert(QStringLiteral("avatar_path"), *newAvatarPath);
    const DataAnswer updated =
        co_await m_backend.query(DataQuery::update(QStringLiteral("profiles"), changes).eq(QStringLiteral("id"), uid));
    if (!updated.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(updated));

    // The old file is deleted only after the row no longer points to it, and the deletion's answer
    // is not checked.
    if (removePath) {
        const QStringList paths{*removePath};
        co_await m_backend.remove(Buckets::Avatars, paths);
    }

    // The profile is re-read and awaited, so the store reflects the saved row before the outcome
    // is returned.
    co_await fetchProfile();
    co_return done();
}

QCoro::Task<Outcome<>> AuthStore::updatePassword(QString currentPassword, QString newPassword)
{
    if (!m_user || m_user->email().isEmpty())
        co_return Outcome<>::failure(StoreFailure{NotAuthenticated});
    QPointer<BackendClient> client = m_backend.client();
    if (!client)
        co_return Outcome<>::failure(StoreFailure{WrongPassword});
    const QString email = m_user->email();

    // The current password is verified by signing in again with it, and any error there is
    // reported as WRONG_PASSWORD.
    const AuthResponse again = co_await client->auth().signInWithPassword(email, currentPassword);
    if (again.error)
        co_return Outcome<>::failure(StoreFailure{WrongPassword});
    // The client is checked again because it may have gone during the sign-in.
    if (!client)
        co_return Outcome<>::failure(StoreFailure{StoreBackend::unavailableMessage()});

    UserAttributes attributes;
    attributes.password = newPassword;
    const UserResult changed = co_await client->auth().updateUser(attributes);
    if (changed.error)
        co_return Outcome<>::failure(StoreFailure::fromAuth(*changed.error));
    co_return done();
}

QCoro::Task<Outcome<>> AuthStore::deleteAccount()
{
    // A failed delete_account call leaves the store and the stored session untouched.
    const DataAnswer a = co_await m_backend.query(DataQuery::rpc(QStringLiteral("delete_account")));
    if (!a.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(a));

    // The account is gone: discard the stored session as well, so that the
    // next start does not restore it. The sign-out removes it and reports
    // SIGNED_OUT; when even that fails, the stored keys are removed directly.
    if (QPointer<BackendClient> client = m_backend.client()) {
        const AuthVoidResult out = co_await client->auth().signOut();
        // The fallback runs only while the client still exists after the failed sign-out.
        if (out.error && client) {
            const QString key = client->auth().storageKey();
            co_await client->sessionStorage().removeItem(key);
            co_await client->sessionStorage().removeItem(key + QStringLiteral("-code-verifier"));
            co_await client->sessionStorage().removeItem(key + QStringLiteral("-user"));
        }
    }
    // The local state is cleared whatever the sign-out returned, and done() is reported because
    // the account itself is already deleted.
    apply(Change{std::optional<AuthSession>(), std::optional<QJsonObject>(), {}});
    co_return done();
}

} // namespace lf
