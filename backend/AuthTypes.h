#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lf {

// The signed-in user as the auth API returns it. The whole object is kept;
// the client itself reads only id, email and user_metadata.
struct AuthUser
{
    QJsonObject json;

    QString id() const;
    QString email() const;
    QJsonObject userMetadata() const;
};

// The auth session record, stored whole (unknown fields included).
struct AuthSession
{
    QJsonObject json;

    QString accessToken() const;
    QString refreshToken() const;
    QString tokenType() const;
    std::optional<qint64> expiresIn() const;
    // Seconds since 1970-01-01 UTC; nullopt when missing or not a number.
    std::optional<qint64> expiresAt() const;
    AuthUser user() const;
    // A stored session counts only with access_token, refresh_token and expires_at.
    bool isValid() const;

    // Reads an auth API answer as a session: it must hold access_token,
    // refresh_token and expires_in. expires_at is filled in from `nowMs`
    // (rounded seconds + expires_in) when the answer lacks it.
    static std::optional<AuthSession> fromAnswer(const QJsonObject &answer, qint64 nowMs);
};

// An auth failure. `name` tells the kinds apart:
//   "AuthApiError"              an error answer of the auth API
//   "AuthRetryableFetchError"   no answer, or 502/503/504 (status 0 when nothing arrived)
//   "AuthWeakPasswordError"     weak password; `reasons` lists why
//   "AuthSessionMissingError"   "Auth session missing!" (400); also for code session_not_found
//   "AuthUnknownError"          an answer that is not JSON
//   "AuthInvalidTokenResponseError"  "Auth session or user missing" (500)
//   "AuthSubscriberError"       a subscriber failed while a change was reported
struct AuthError
{
    QString name;
    QString message;
    int status = 0;
    QString code;
    QStringList reasons;

    bool isRetryable() const { return name == QLatin1String("AuthRetryableFetchError"); }
    bool isSessionMissing() const { return name == QLatin1String("AuthSessionMissingError"); }
    bool isWeakPassword() const { return name == QLatin1String("AuthWeakPasswordError"); }

    static AuthError sessionMissing();
    static AuthError sessionOrUserMissing();
};

struct SessionResult
{
    std::optional<AuthSession> session;
    std::optional<AuthError> error;
};

// signUp and signInWithPassword: the user, and the session when there is one.
struct AuthResponse
{
    std::optional<AuthUser> user;
    std::optional<AuthSession> session;
    std::optional<AuthError> error;
};

struct UserResult
{
    std::optional<AuthUser> user;
    std::optional<AuthError> error;
};

struct AuthVoidResult
{
    std::optional<AuthError> error;
};

enum class AuthChangeEvent { InitialSession, SignedIn, TokenRefreshed, UserUpdated, SignedOut };

// "INITIAL_SESSION", "SIGNED_IN", "TOKEN_REFRESHED", "USER_UPDATED", "SIGNED_OUT".
QString authChangeEventName(AuthChangeEvent event);

// A subscriber. It answers std::nullopt when it handled the change, or a
// failure text. Subscribers of one report run concurrently.
using AuthStateCallback =
    std::function<QCoro::Task<std::optional<QString>>(AuthChangeEvent, std::optional<AuthSession>)>;
// The same for a subscriber that finishes at once and cannot fail.
using AuthStateHandler = std::function<void(AuthChangeEvent, const std::optional<AuthSession> &)>;

// What signUp sends as user metadata. An unset norbold_family_id is sent as null.
struct UserMetadata
{
    QString display_name;
    std::optional<QString> norbold_family_id;
    QJsonObject toJson() const;
};

// Attributes of updateUser: metadata (sent as `data`), a new password, or both.
struct UserAttributes
{
    std::optional<QJsonObject> data;
    std::optional<QString> password;
};

} // namespace lf
