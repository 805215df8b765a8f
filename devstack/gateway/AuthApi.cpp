/*
 * Serves a local auth HTTP API over Postgres through Db. handle dispatches health, signup, token,
 * logout and user by exact subpath and method, and anything else gets 404. Sign-up without
 * confirmation and the password grant both open a transaction and end in signInWithinTransaction.
 * That method creates a session row with its first refresh token, stamps the sign-in, reloads the
 * user through kUserSql and commits, and then issueSession signs a JWT that carries the session
 * id. authorize accepts a bearer JWT only while its session row still exists, so logout and
 * refresh-token reuse end access tokens before they expire. Error bodies take one of two shapes,
 * chosen by the request's version header.
 */
#include "devstack/gateway/AuthApi.h"

#include "devstack/gateway/Jwt.h"
#include "devstack/gateway/Settings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace lf::devstack {

namespace {

const QByteArray kVersionHeader = "x-supabase-api-version";
// Compared with the request header as raw bytes in error, ok and logout.
const QByteArray kVersion = "2024-01-01";

// The user row as JSON, shaped like the auth API's user object.
const QByteArray kUserSql = R"SQL(
SELECT json_build_object(
  'id', u.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', u.email,
  'email_confirmed_at', u.email_confirmed_at, 'phone', '', 'confirmed_at', u.email_confirmed_at,
  'last_sign_in_at', u.last_sign_in_at,
  'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,
  'identities', json_build_array(json_build_object(
     'identity_id', u.id, 'id', u.id, 'user_id', u.id,
     'identity_data', json_build_object('email', u.email, 'email_verified', u.email_confirmed_at IS NOT NULL,
                                        'phone_verified', false, 'sub', u.id),
     'provider', 'email', 'last_sign_in_at', u.last_sign_in_at, 'created_at', u.created_at,
     'updated_at', u.updated_at, 'email', lower(u.email))),
  'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false)::text
FROM auth.users u WHERE u.id = $1::uuid
)SQL";

// UTC, ISO format with milliseconds.
QString isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool validEmail(const QString &email)
{
    static const QRegularExpression re(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return email.size() <= 255 && re.match(email).hasMatch();
}

} // namespace

// The confirmation setting is read once, here.
AuthApi::AuthApi(Db &db, const Settings &settings)
    : m_db(db), m_settings(settings), m_requireConfirmation(settings.requireConfirmation)
{
}

// Byte-wise comparison: a header equal to kVersion or sorting after it gets code and message plus
// the version response header. An absent header is empty and sorts first, so it gets the older
// shape with a numeric code, error_code and msg. Keys from extra are inserted last and replace any
// base key with the same name.
HttpResponse AuthApi::error(const HttpRequest &request, int status, const QString &code, const QString &message,
                            const QJsonObject &extra) const
{
    QJsonObject body;
    HttpResponse out;
    if (request.header(kVersionHeader) >= kVersion) {
        body.insert(QStringLiteral("code"), code);
        body.insert(QStringLiteral("message"), message);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        out = HttpResponse::json(status, body);
        out.setHeader("X-Supabase-Api-Version", kVersion);
    } else {
        body.insert(QStringLiteral("code"), status);
        body.insert(QStringLiteral("error_code"), code);
        body.insert(QStringLiteral("msg"), message);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        out = HttpResponse::json(status, body);
    }
    return out;
}

// An OAuth-style body with error and error_description, the same for every version header.
HttpResponse AuthApi::oauthError(int status, const QString &err, const QString &description) const
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), err},
                                                  {QStringLiteral("error_description"), description}});
}

HttpResponse AuthApi::ok(const HttpRequest &request, int status, const QJsonObject &body) const
{
    HttpResponse out = HttpResponse::json(status, body);
    if (request.header(kVersionHeader) >= kVersion)
        out.setHeader("X-Supabase-Api-Version", kVersion);
    return out;
}

// The sqlstate and message go only to the log; the client gets a generic 500.
HttpResponse AuthApi::serverError(const HttpRequest &request, const PgError &e) const
{
    qWarning("auth: database error %s: %s", e.sqlstate.constData(), qPrintable(e.message));
    return error(request, 500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"));
}

// Subpaths must match exactly. A known subpath with another method also ends in the 404 at the
// bottom.
HttpResponse AuthApi::handle(const HttpRequest &request, const QString &subpath)
{
    const QByteArray &m = request.method;
    // Health is answered without touching the database.
    if (subpath == QLatin1String("health") && m == "GET") {
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("version"), QStringLiteral("local")},
                                                   {QStringLiteral("name"), QStringLiteral("GoTrue")},
                                                   {QStringLiteral("description"),
                                                    QStringLiteral("Local auth API of the devstack")}});
    }
    if (subpath == QLatin1String("signup") && m == "POST")
        return signUp(request);
    if (subpath == QLatin1String("token") && m == "POST")
        return token(request);
    if (subpath == QLatin1String("logout") && m == "POST")
        return logout(request);
    if (subpath == QLatin1String("user") && (m == "GET" || m == "PUT"))
        return user(request);
    return error(request, 404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
}

// An empty or all-whitespace body counts as an empty object. Invalid JSON or a top-level array or
// scalar returns false, and every caller then answers 400 bad_json.
static bool parseBody(const HttpRequest &request, QJsonObject *body)
{
    if (request.body.trimmed().isEmpty()) {
        *body = {};
        return true;
    }
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *body = doc.object();
    return true;
}

// No matching row becomes the sqlstate P0002, which user() turns into 403 user_not_found; any
// other failure keeps the database's error.
bool AuthApi::loadUser(const QString &id, QJsonObject *user, PgError *e)
{
    PgResult r = m_db.exec(kUserSql, {id.toUtf8()});
    if (!r.ok) {
        *e = r.error;
        return false;
    }
    if (r.rows.isEmpty()) {
        *e = {"P0002", QStringLiteral("user not found"), {}, {}};
        return false;
    }
    *user = QJsonDocument::fromJson(r.cell(0, 0)).object();
    return true;
}

// Always returns true, and the request is not used. For example, with an expiry of 3600 at now =
// 1000, exp and expires_at are 4600 and expires_in is 3600.
bool AuthApi::issueSession(const HttpRequest &, const QJsonObject &user, const QString &sessionId,
                           const QByteArray &refreshToken, QJsonObject *session)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 exp = now + m_settings.jwtExpirySeconds;
    // session_id is the claim that authorize later looks up in auth.sessions.
    QJsonObject claims{
        {QStringLiteral("iss"), m_settings.issuer},
        {QStringLiteral("sub"), user.value(QLatin1String("id"))},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), exp},
        {QStringLiteral("iat"), now},
        {QStringLiteral("email"), user.value(QLatin1String("email"))},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), user.value(QLatin1String("app_metadata"))},
        {QStringLiteral("user_metadata"), user.value(QLatin1String("user_metadata"))},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("password")},
                                                       {QStringLiteral("timestamp"), now}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false},
    };
    *session = QJsonObject{
        {QStringLiteral("access_token"), QString::fromLatin1(signJwt(claims, m_settings.jwtSecret))},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), m_settings.jwtExpirySeconds},
        {QStringLiteral("expires_at"), exp},
        {QStringLiteral("refresh_token"), QString::fromLatin1(refreshToken)},
        {QStringLiteral("user"), user},
    };
    return true;
}

// Creates a session and its first refresh token inside the open transaction.
static bool createSession(Db &db, const QString &userId, QString *sessionId, QByteArray *refreshToken, PgError *e)
{
    // The database generates the session id and RETURNING hands it back as text.
    PgResult s = db.exec("INSERT INTO auth.sessions (user_id) VALUES ($1::uuid) RETURNING id::text", {userId.toUtf8()});
    if (!s.ok) {
        *e = s.error;
        return false;
    }
    *sessionId = QString::fromUtf8(s.cell(0, 0));
    *refreshToken = randomToken(40);
    // The token row keeps both the user and the session id, which refreshGrant reads back.
    PgResult t = db.exec("INSERT INTO auth.refresh_tokens (token, user_id, session_id) VALUES ($1, $2::uuid, $3::uuid)",
                         {*refreshToken, userId.toUtf8(), sessionId->toUtf8()});
    if (!t.ok) {
        *e = t.error;
        return false;
    }
    return true;
}

// Checks run in this order, and the first failure answers: no email and no password give 422; a
// bad email gives 400; an empty password, a short password or a non-object data give their own
// errors. The email is trimmed and the password is not.
HttpResponse AuthApi::signUp(const HttpRequest &request)
{
    QJsonObject body;
    if (!parseBody(request, &body))
        return error(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    const QString email = body.value(QLatin1String("email")).toString().trimmed();
    const QString password = body.value(QLatin1String("password")).toString();
    const QJsonValue data = body.value(QLatin1String("data"));
    if (email.isEmpty() && password.isEmpty())
        return error(request, 422, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"));
    if (!validEmail(email)) {
        return error(request, 400, QStringLiteral("validation_failed"),
                     QStringLiteral("Unable to validate email address: invalid format"));
    }
    if (password.isEmpty())
        return error(request, 422, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"));
    // The length is counted in UTF-16 units.
    if (password.size() < m_settings.minPasswordLength) {
        return error(request, 422, QStringLiteral("weak_password"),
                     QStringLiteral("Password should be at least %1 characters").arg(m_settings.minPasswordLength),
                     {{QStringLiteral("weak_password"),
                       QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
    }
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        return error(request, 400, QStringLiteral("validation_failed"), QStringLiteral("data must be a JSON object"));
    // Stored as compact JSON, or as "{}" when data is absent or null.
    const QByteArray metadata = data.isObject() ? compactJson(data.toObject()) : QByteArray("{}");

    // A transaction that cannot start is answered as a 500 with sqlstate 08006, connection
    // failure.
    if (!m_db.begin(false))
        return serverError(request, {"08006", QStringLiteral("no database"), {}, {}});
    // The password is hashed inside SQL with a fresh bcrypt salt. $4 is the text "true" or
    // "false", and a CASE without ELSE leaves email_confirmed_at NULL for "false".
    PgResult ins = m_db.exec(
        "INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at) "
        "VALUES ($1, extensions.crypt($2, extensions.gen_salt('bf')), $3::jsonb, CASE WHEN $4 THEN now() END) "
        "RETURNING id::text",
        {email.toUtf8(), password.toUtf8(), metadata, m_requireConfirmation ? "false" : "true"});
    if (!ins.ok) {
        m_db.rollback();
        // 23505 is a unique violation, taken here as an email that is already registered.
        if (ins.error.sqlstate == "23505")
            return error(request, 422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
        return serverError(request, ins.error);
    }
    const QString userId = QString::fromUtf8(ins.cell(0, 0));
    QJsonObject user;
    PgError e;
    // With confirmation required, no session is made. The new user is committed and returned with
    // confirmation_sent_at.
    if (m_requireConfirmation) {
        if (!loadUser(userId, &user, &e) || !m_db.commit(&e)) {
            m_db.rollback();
            return serverError(request, e);
        }
        user.insert(QStringLiteral("confirmation_sent_at"), isoNow());
        return ok(request, 200, user);
    }
    // The transaction opened above is still running; signInWithinTransaction commits it or rolls
    // it back.
    return signInWithinTransaction(request, userId);
}

HttpResponse AuthApi::token(const HttpRequest &request)
{
    QJsonObject body;
    if (!parseBody(request, &body))
        return error(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    // The grant type comes from the query string, not from the body.
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    if (grant == QLatin1String("password"))
        return passwordGrant(request, body);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(request, body);
    return oauthError(400, QStringLiteral("unsupported_grant_type"),
                      QStringLiteral("grant_type must be password or refresh_token"));
}

HttpResponse AuthApi::passwordGrant(const HttpRequest &request, const QJsonObject &body)
{
    const QString email = body.value(QLatin1String("email")).toString().trimmed();
    const QString password = body.value(QLatin1String("password")).toString();
    if (email.isEmpty() || password.isEmpty())
        return error(request, 400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    // Runs outside a transaction. The email matches case-insensitively, and crypt with the stored
    // hash as salt reproduces that hash only for the right password.
    PgResult r = m_db.exec("SELECT id::text, email_confirmed_at IS NOT NULL FROM auth.users "
                           "WHERE lower(email) = lower($1) AND encrypted_password = extensions.crypt($2, encrypted_password)",
                           {email.toUtf8(), password.toUtf8()});
    if (!r.ok)
        return serverError(request, r.error);
    // An unknown email and a wrong password give the same answer.
    if (r.rows.isEmpty())
        return error(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    // Postgres sends booleans as text, "t" or "f".
    if (r.cell(0, 1) != "t")
        return error(request, 400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
    const QString userId = QString::fromUtf8(r.cell(0, 0));

    // The transaction starts only after the credentials pass, because signInWithinTransaction
    // needs one open.
    if (!m_db.begin(false)) {
        return serverError(request, {"08006", QStringLiteral("no database"), {}, {}});
    }
    return signInWithinTransaction(request, userId);
}

// Opens a session for the user inside the running transaction, notes the
// sign-in, commits and answers the new session.
HttpResponse AuthApi::signInWithinTransaction(const HttpRequest &request, const QString &userId)
{
    PgError e;
    QString sessionId;
    QByteArray refresh;
    QJsonObject user;
    // Steps run in order and stop at the first failure. Any failure rolls back the whole sign-in,
    // so no session is kept without its token.
    if (!createSession(m_db, userId, &sessionId, &refresh, &e)
        || !m_db.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid", {userId.toUtf8()}).ok
        || !loadUser(userId, &user, &e) || !m_db.commit(&e)) {
        m_db.rollback();
        return serverError(request, e);
    }
    // The JWT is signed only after the commit succeeded.
    QJsonObject session;
    issueSession(request, user, sessionId, refresh, &session);
    return ok(request, 200, session);
}

HttpResponse AuthApi::refreshGrant(const HttpRequest &request, const QJsonObject &body)
{
    const QByteArray presented = body.value(QLatin1String("refresh_token")).toString().toUtf8();
    // A missing or non-string refresh_token reads as empty here.
    if (presented.isEmpty())
        return error(request, 400, QStringLiteral("validation_failed"), QStringLiteral("Refresh Token is required"));
    if (!m_db.begin(false))
        return serverError(request, {"08006", QStringLiteral("no database"), {}, {}});
    // FOR UPDATE locks the token row, so a second refresh with the same token waits for the first
    // to commit and then sees it revoked.
    PgResult r = m_db.exec("SELECT user_id::text, session_id::text, revoked FROM auth.refresh_tokens "
                           "WHERE token = $1 FOR UPDATE",
                           {presented});
    if (!r.ok) {
        m_db.rollback();
        return serverError(request, r.error);
    }
    if (r.rows.isEmpty()) {
        m_db.rollback();
        return error(request, 400, QStringLiteral("refresh_token_not_found"),
                     QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    }
    const QString userId = QString::fromUtf8(r.cell(0, 0));
    const QString sessionId = QString::fromUtf8(r.cell(0, 1));
    // The results of the DELETE and the commit are not checked; the answer is 400 either way.
    if (r.cell(0, 2) == "t") {
        // Reuse of a rotated token: somebody else may hold the chain, so the
        // whole session ends.
        m_db.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {sessionId.toUtf8()});
        PgError e;
        m_db.commit(&e);
        return error(request, 400, QStringLiteral("refresh_token_already_used"),
                     QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    // The successor token is issued in the same transaction that revokes the presented one.
    const QByteArray next = randomToken(40);
    PgError e;
    QJsonObject user;
    // All three statements run before any result is checked. Once one fails, Postgres refuses the
    // rest of the transaction, so the first failure is the useful error.
    PgResult revoke = m_db.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE token = $1",
                                {presented});
    // parent links the new token to the one it replaces.
    PgResult insert = m_db.exec("INSERT INTO auth.refresh_tokens (token, user_id, session_id, parent) "
                                "VALUES ($1, $2::uuid, $3::uuid, $4)",
                                {next, userId.toUtf8(), sessionId.toUtf8(), presented});
    PgResult touch = m_db.exec("UPDATE auth.sessions SET refreshed_at = now(), updated_at = now() WHERE id = $1::uuid",
                               {sessionId.toUtf8()});
    if (!revoke.ok || !insert.ok || !touch.ok || !loadUser(userId, &user, &e) || !m_db.commit(&e)) {
        m_db.rollback();
        // Picks the first failing step in the order revoke, insert, touch; otherwise it uses the
        // error from loadUser or the commit.
        return serverError(request, !revoke.ok ? revoke.error : !insert.ok ? insert.error : !touch.ok ? touch.error : e);
    }
    QJsonObject session;
    issueSession(request, user, sessionId, next, &session);
    return ok(request, 200, session);
}

bool AuthApi::authorize(const HttpRequest &request, QJsonObject *claims, HttpResponse *refusal)
{
    const QByteArray authorization = request.header("authorization");
    // Only "Bearer " and "bearer " are accepted; other casings get 401.
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer ")) {
        *refusal = error(request, 401, QStringLiteral("no_authorization"),
                         QStringLiteral("This endpoint requires a Bearer token"));
        return false;
    }
    // mid(7) removes the seven-character prefix.
    const QByteArray token = authorization.mid(7).trimmed();
    const JwtCheck check = verifyJwt(token, m_settings.jwtSecret, QDateTime::currentSecsSinceEpoch());
    // An expired token gets its own fixed message; other failures include the checker's reason.
    if (check.status != JwtStatus::Valid) {
        *refusal = error(request, 403, QStringLiteral("bad_jwt"),
                         check.status == JwtStatus::Expired
                             ? QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired")
                             : QStringLiteral("invalid JWT: unable to parse or verify signature, %1").arg(check.reason));
        return false;
    }
    const QString sessionId = check.claims.value(QLatin1String("session_id")).toString();
    const QString sub = check.claims.value(QLatin1String("sub")).toString();
    // Both claims are needed for the session lookup below.
    if (sub.isEmpty() || sessionId.isEmpty()) {
        *refusal = error(request, 403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid JWT: the token carries no user or session"));
        return false;
    }
    PgResult r = m_db.exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid AND user_id = $2::uuid",
                           {sessionId.toUtf8(), sub.toUtf8()});
    if (!r.ok) {
        *refusal = serverError(request, r.error);
        return false;
    }
    // Covers deleted sessions, so a token that has not expired is refused once its session is
    // gone.
    if (r.rows.isEmpty()) {
        *refusal = error(request, 403, QStringLiteral("session_not_found"),
                         QStringLiteral("Session from session_id claim in JWT does not exist"));
        return false;
    }
    *claims = check.claims;
    return true;
}

HttpResponse AuthApi::logout(const HttpRequest &request)
{
    QJsonObject claims;
    HttpResponse refusal;
    if (!authorize(request, &claims, &refusal))
        return refusal;
    // With no scope the default is global. A scope present but empty matches no branch and gets
    // 400.
    const QString scope = request.hasQuery(QStringLiteral("scope")) ? request.queryValue(QStringLiteral("scope"))
                                                                    : QStringLiteral("global");
    const QByteArray sub = claims.value(QLatin1String("sub")).toString().toUtf8();
    const QByteArray session = claims.value(QLatin1String("session_id")).toString().toUtf8();
    PgResult r;
    // global removes every session of the user, local only the token's own, and others every
    // session except the token's own.
    if (scope == QLatin1String("global"))
        r = m_db.exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid", {sub});
    else if (scope == QLatin1String("local"))
        r = m_db.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {session});
    else if (scope == QLatin1String("others"))
        r = m_db.exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid AND id <> $2::uuid", {sub, session});
    else
        return error(request, 400, QStringLiteral("validation_failed"),
                     QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
    // Deleting zero rows still counts as success.
    if (!r.ok)
        return serverError(request, r.error);
    // 204 without a body, with the same version header rule as ok.
    HttpResponse out = HttpResponse::empty(204);
    if (request.header(kVersionHeader) >= kVersion)
        out.setHeader("X-Supabase-Api-Version", kVersion);
    return out;
}

HttpResponse AuthApi::user(const HttpRequest &request)
{
    QJsonObject claims;
    HttpResponse refusal;
    if (!authorize(request, &claims, &refusal))
        return refusal;
    // sub was checked for non-empty in authorize.
    const QString userId = claims.value(QLatin1String("sub")).toString();
    PgError e;
    QJsonObject user;
    if (request.method == "GET") {
        if (!loadUser(userId, &user, &e)) {
            // P0002 means the session exists but its user row does not.
            if (e.sqlstate == "P0002")
                return error(request, 403, QStringLiteral("user_not_found"),
                             QStringLiteral("User from sub claim in JWT does not exist"));
            return serverError(request, e);
        }
        return ok(request, 200, user);
    }

    QJsonObject body;
    if (!parseBody(request, &body))
        return error(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue password = body.value(QLatin1String("password"));
    // data may be absent, null or an object; anything else is refused before any change.
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        return error(request, 400, QStringLiteral("validation_failed"), QStringLiteral("data must be a JSON object"));
    if (!password.isUndefined() && !password.isNull()) {
        // A password that is not a string is refused with the same weak_password answer as a short
        // one.
        if (!password.isString() || password.toString().size() < m_settings.minPasswordLength) {
            return error(request, 422, QStringLiteral("weak_password"),
                         QStringLiteral("Password should be at least %1 characters").arg(m_settings.minPasswordLength),
                         {{QStringLiteral("weak_password"),
                           QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
        }
    }
    // Any non-null email is refused, and a null email is ignored.
    if (body.contains(QLatin1String("email")) && !body.value(QLatin1String("email")).isNull()) {
        return error(request, 422, QStringLiteral("email_address_not_authorized"),
                     QStringLiteral("Changing the e-mail address is not available on the local backend"));
    }
    // All checks are done before the transaction opens, so a refused request changes nothing.
    if (!m_db.begin(false))
        return serverError(request, {"08006", QStringLiteral("no database"), {}, {}});
    if (data.isObject()) {
        // Merge key by key; a null value removes the key.
        PgResult r = m_db.exec(
            "UPDATE auth.users SET raw_user_meta_data = (SELECT coalesce(jsonb_object_agg(key, value), '{}') FROM "
            "jsonb_each(raw_user_meta_data || $2::jsonb) WHERE value <> 'null'::jsonb), updated_at = now() "
            "WHERE id = $1::uuid",
            {userId.toUtf8(), compactJson(data.toObject())});
        // The merge appends data to the stored object and then drops keys whose value is JSON
        // null. For example, {"a":1,"b":2} with {"b":null,"c":3} becomes {"a":1,"c":3}, and
        // coalesce gives {} when no key is left.
        if (!r.ok) {
            m_db.rollback();
            return serverError(request, r.error);
        }
    }
    // The new hash gets a fresh salt; existing sessions and refresh tokens are not touched.
    if (password.isString()) {
        PgResult r = m_db.exec("UPDATE auth.users SET encrypted_password = extensions.crypt($2, extensions.gen_salt('bf')),"
                               " updated_at = now() WHERE id = $1::uuid",
                               {userId.toUtf8(), password.toString().toUtf8()});
        if (!r.ok) {
            m_db.rollback();
            return serverError(request, r.error);
        }
    }
    // The user is reloaded inside the transaction, so the answer shows the updates; a body with
    // nothing to change still gets 200.
    if (!loadUser(userId, &user, &e) || !m_db.commit(&e)) {
        m_db.rollback();
        return serverError(request, e);
    }
    return ok(request, 200, user);
}

} // namespace lf::devstack
