#pragma once
// The auth API under /auth/v1: sign-up, password and refresh-token grants,
// logout, and the user. Accounts live in the auth schema; access tokens are
// HS256 JSON Web Tokens.
#include "devstack/gateway/Db.h"
#include "devstack/gateway/Http.h"

#include <QJsonObject>

namespace lf::devstack {

struct Settings;

class AuthApi {
public:
    AuthApi(Db &db, const Settings &settings);

    HttpResponse handle(const HttpRequest &request, const QString &subpath);

private:
    HttpResponse signUp(const HttpRequest &request);
    HttpResponse token(const HttpRequest &request);
    HttpResponse passwordGrant(const HttpRequest &request, const QJsonObject &body);
    HttpResponse refreshGrant(const HttpRequest &request, const QJsonObject &body);
    HttpResponse logout(const HttpRequest &request);
    HttpResponse user(const HttpRequest &request);

    // Error body in the form the request's API version asks for.
    HttpResponse error(const HttpRequest &request, int status, const QString &code, const QString &message,
                       const QJsonObject &extra = {}) const;
    HttpResponse oauthError(int status, const QString &error, const QString &description) const;
    HttpResponse ok(const HttpRequest &request, int status, const QJsonObject &body) const;
    HttpResponse serverError(const HttpRequest &request, const PgError &e) const;

    // The user's JSON as the auth API answers it, by id.
    bool loadUser(const QString &id, QJsonObject *user, PgError *e);
    HttpResponse signInWithinTransaction(const HttpRequest &request, const QString &userId);
    // A new session with its first refresh token; answers the session JSON.
    bool issueSession(const HttpRequest &request, const QJsonObject &user, const QString &sessionId,
                      const QByteArray &refreshToken, QJsonObject *session);
    // Checks the bearer token and its session; on failure fills *refusal.
    bool authorize(const HttpRequest &request, QJsonObject *claims, HttpResponse *refusal);

    Db &m_db;
    const Settings &m_settings;
    bool m_requireConfirmation = false;
};

} // namespace lf::devstack
