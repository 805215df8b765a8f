/*
 * Reads typed fields out of the raw JSON that AuthUser and AuthSession keep whole, builds a
 * session from an auth API answer, and supplies the fixed auth errors and event names. The
 * accessors read `json` on every call and cache nothing, so a change to `json` shows up at once;
 * fromAnswer relies on this when it inserts expires_at. A missing or wrongly typed field comes
 * back as an empty string or nullopt rather than as a failure.
 */
#include "backend/AuthTypes.h"

#include <QJsonValue>

#include <cmath>

namespace lf {

namespace {
// Answers an empty QString when the key is absent or holds a number, null, object or array, so
// callers cannot tell a missing field from an empty one.
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Truncates toward zero, so 3600.9 gives 3600. An absent key, a string such as "3600", or a
// non-finite double gives nullopt.
std::optional<qint64> numberOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return qint64(v.toDouble());
}
} // namespace

QString AuthUser::id() const
{
    return textOf(json, "id");
}

QString AuthUser::email() const
{
    return textOf(json, "email");
}

QJsonObject AuthUser::userMetadata() const
{
    return json.value(QLatin1String("user_metadata")).toObject();
}

QString AuthSession::accessToken() const
{
    return textOf(json, "access_token");
}

QString AuthSession::refreshToken() const
{
    return textOf(json, "refresh_token");
}

QString AuthSession::tokenType() const
{
    return textOf(json, "token_type");
}

std::optional<qint64> AuthSession::expiresIn() const
{
    return numberOf(json, "expires_in");
}

std::optional<qint64> AuthSession::expiresAt() const
{
    return numberOf(json, "expires_at");
}

AuthUser AuthSession::user() const
{
    return AuthUser{json.value(QLatin1String("user")).toObject()};
}

bool AuthSession::isValid() const
{
    // Only checks that the fields are present and typed; the expiry time is not compared with any
    // clock here.
    return !accessToken().isEmpty() && !refreshToken().isEmpty() && expiresAt().has_value();
}

std::optional<AuthSession> AuthSession::fromAnswer(const QJsonObject &answer, qint64 nowMs)
{
    // The answer is checked before it is wrapped, and expires_in must be a JSON number, not a
    // numeric string.
    if (textOf(answer, "access_token").isEmpty() || textOf(answer, "refresh_token").isEmpty()
        || !numberOf(answer, "expires_in"))
        return std::nullopt;
    AuthSession s{answer};
    // An answer that already carries a numeric expires_at keeps it unchanged, and expires_in is
    // then not consulted.
    if (!s.expiresAt()) {
        // Rounds to the nearest second: nowMs 1700000000499 gives 1700000000 and 1700000000500
        // gives 1700000001; with expires_in 3600 the first yields expires_at 1700003600.
        const qint64 nowSeconds = qint64(std::llround(double(nowMs) / 1000.0));
        // Written into `json`, so later expiresAt() calls and the stored record see it exactly
        // like a server-supplied value.
        s.json.insert(QStringLiteral("expires_at"), double(nowSeconds + *s.expiresIn()));
    }
    return s;
}

AuthError AuthError::sessionMissing()
{
    return AuthError{QStringLiteral("AuthSessionMissingError"), QStringLiteral("Auth session missing!"), 400, {}, {}};
}

AuthError AuthError::sessionOrUserMissing()
{
    return AuthError{QStringLiteral("AuthInvalidTokenResponseError"),
                     QStringLiteral("Auth session or user missing"), 500, {}, {}};
}

QString authChangeEventName(AuthChangeEvent event)
{
    switch (event) {
    case AuthChangeEvent::InitialSession:
        return QStringLiteral("INITIAL_SESSION");
    case AuthChangeEvent::SignedIn:
        return QStringLiteral("SIGNED_IN");
    case AuthChangeEvent::TokenRefreshed:
        return QStringLiteral("TOKEN_REFRESHED");
    case AuthChangeEvent::UserUpdated:
        return QStringLiteral("USER_UPDATED");
    case AuthChangeEvent::SignedOut:
        return QStringLiteral("SIGNED_OUT");
    }
    // Reached only for a value outside the listed enumerators, for example a cast integer, and
    // answers an empty string.
    return {};
}

QJsonObject UserMetadata::toJson() const
{
    // Both keys are always present; an unset norbold_family_id is sent as JSON null rather than
    // left out.
    return QJsonObject{{QStringLiteral("display_name"), display_name},
                       {QStringLiteral("norbold_family_id"),
                        norbold_family_id ? QJsonValue(*norbold_family_id) : QJsonValue(QJsonValue::Null)}};
}

} // namespace lf
