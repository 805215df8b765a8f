/*
 * Turns each QtHttpServer request into an HttpRequest, routes it and writes the HttpResponse back,
 * logging one line. route checks in a fixed order. Public storage reads come first and need
 * neither key nor token. The publishable key comes next, then auth paths, which get no Caller.
 * Last comes the bearer token for data and storage paths, and a bad token is answered in the error
 * shape of the API that was asked. resolveCaller is the only place a Caller is built from a token,
 * and the three APIs share the Db and Settings given to the constructor.
 */
#include "devstack/gateway/Server.h"

#include "devstack/gateway/Jwt.h"
#include "devstack/gateway/Settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QUrl>

#include <cstdio>

namespace lf::devstack {

// The members are built in their header declaration order, which this list follows.
Server::Server(const Settings &settings, Db &db, SchemaCache &cache, QObject *parent)
    : QAbstractHttpServer(parent), m_settings(settings), m_db(db), m_cache(cache), m_auth(db, settings),
      m_rest(db, cache, settings), m_storage(db, settings)
{
}

static QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    // Methods outside the list become UNKNOWN and still go through route.
    default: return "UNKNOWN";
    }
}

// Starts from a guest Caller, so every early return leaves the anon role and claims. A missing
// header yields a guest, and so does the publishable key sent as the token.
Server::TokenProblem Server::resolveCaller(const HttpRequest &request, Caller *caller, QString *reason) const
{
    *caller = Caller{};
    const QByteArray authorization = request.header("authorization");
    if (authorization.isEmpty())
        return TokenProblem::None;
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer ")) {
        *reason = QStringLiteral("Authorization header must be a Bearer token");
        return TokenProblem::Malformed;
    }
    // 7 is the length of "Bearer ". Other casings of the scheme were refused above.
    const QByteArray token = authorization.mid(7).trimmed();
    if (token == m_settings.publishableKey)
        return TokenProblem::None;   // the key stands for a guest
    // The check uses the current time in seconds. reason takes the check's text whatever the
    // outcome.
    const JwtCheck check = verifyJwt(token, m_settings.jwtSecret, QDateTime::currentSecsSinceEpoch());
    *reason = check.reason;
    switch (check.status) {
    case JwtStatus::Malformed: return TokenProblem::Malformed;
    case JwtStatus::BadSignature: return TokenProblem::BadSignature;
    case JwtStatus::Expired: return TokenProblem::Expired;
    case JwtStatus::Valid: break;
    }
    const QString role = check.claims.value(QLatin1String("role")).toString();
    // Only anon and authenticated pass. Any other role in a valid token, or none at all, is
    // refused with BadRole.
    if (role != QLatin1String("anon") && role != QLatin1String("authenticated")) {
        *reason = QStringLiteral("JWT role \"%1\" is not allowed").arg(role);
        return TokenProblem::BadRole;
    }
    caller->role = role;
    // Claims are passed on as compact JSON text. A token without sub leaves sub empty.
    caller->claims = QJsonDocument(check.claims).toJson(QJsonDocument::Compact);
    caller->sub = check.claims.value(QLatin1String("sub")).toString();
    return TokenProblem::None;
}

HttpResponse Server::route(const HttpRequest &request)
{
    const QString &path = request.path;
    // Public storage reads are served with a guest Caller before any key check, with the
    // "/storage/v1/" prefix stripped.
    if (StorageApi::isPublicRead(request))
        return m_storage.handle(request, path.mid(QStringLiteral("/storage/v1/").size()), Caller{});

    // Every other route needs the publishable key, as header or parameter.
    QByteArray key = request.header("apikey");
    // The header wins. The query parameter is read only when the header is missing or empty.
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty()) {
        return HttpResponse::json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                                                   {QStringLiteral("hint"),
                                                    QStringLiteral("No `apikey` request header or url param was found.")}});
    }
    if (key != m_settings.publishableKey) {
        return HttpResponse::json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                                                   {QStringLiteral("hint"),
                                                    QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")}});
    }

    // 9 is the length of "/auth/v1/". Auth routes receive the request without a Caller being
    // resolved here.
    if (path.startsWith(QLatin1String("/auth/v1/")))
        return m_auth.handle(request, path.mid(9));

    const bool rest = path == QLatin1String("/rest/v1") || path.startsWith(QLatin1String("/rest/v1/"));
    const bool storage = path.startsWith(QLatin1String("/storage/v1/"));
    if (!rest && !storage)
        return HttpResponse::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}});

    Caller caller;
    QString reason;
    const TokenProblem problem = resolveCaller(request, &caller, &reason);
    // Storage answers every problem except expiry as an invalid signature. The data API uses
    // PGRST303 for expiry and PGRST301 with the reason otherwise, and adds a WWW-Authenticate
    // header.
    if (problem != TokenProblem::None) {
        if (storage) {
            return StorageApi::error(QStringLiteral("403"), QStringLiteral("Unauthorized"),
                                     problem == TokenProblem::Expired ? QStringLiteral("jwt expired")
                                                                      : QStringLiteral("invalid signature"),
                                     QStringLiteral("InvalidJWT"));
        }
        HttpResponse out = problem == TokenProblem::Expired
                               ? pgrstError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"))
                               : pgrstError(401, QStringLiteral("PGRST301"), reason);
        out.setHeader("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return out;
    }
    if (storage)
        return m_storage.handle(request, path.mid(12), caller);
    return m_rest.handle(request, path.size() > 9 ? path.mid(9) : QString(), caller);
}

bool Server::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();

    HttpRequest req;
    req.method = methodName(request.method());
    // The path is fully decoded for routing, while the query is handed to parseQuery still
    // percent-encoded.
    req.path = request.url().path(QUrl::FullyDecoded);
    req.query = parseQuery(request.url().query(QUrl::FullyEncoded).toLatin1());
    // Header names are stored lowercased, matching the lowercase names this file looks up.
    for (const auto &[name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    req.body = request.body();
    req.remote = request.remoteAddress();

    HttpResponse res = route(req);

    auto responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(res.status));
    for (const auto &[name, value] : res.headers)
        responder.writeHeader(name, value);
    // Content-Length always gives the full body size, even for HEAD, whose body is then left out.
    responder.writeHeader("Content-Length", QByteArray::number(res.body.size()));
    responder.writeBody(req.method == "HEAD" ? QByteArray() : res.body);

    // One line per request: method, path (never the query, which may carry
    // secrets), status, milliseconds.
    std::fprintf(stderr, "%s %s %d %lld ms\n", req.method.constData(), request.url().path().toUtf8().constData(),
                 res.status, static_cast<long long>(timer.elapsed()));
    std::fflush(stderr);
    // Returning true tells QAbstractHttpServer that the request was answered.
    return true;
}

// Answers 404 with no body.
void Server::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace lf::devstack
