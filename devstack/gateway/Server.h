#pragma once
// The HTTP front: QtHttpServer parses requests; this class checks the
// publishable key, works out the caller from the bearer token, routes to
// the auth, data and storage APIs, and writes one log line per request.
#include "devstack/gateway/AuthApi.h"
#include "devstack/gateway/Db.h"
#include "devstack/gateway/RestApi.h"
#include "devstack/gateway/SchemaCache.h"
#include "devstack/gateway/StorageApi.h"

#include <QAbstractHttpServer>

namespace lf::devstack {

struct Settings;

class Server : public QAbstractHttpServer {
    Q_OBJECT
public:
    Server(const Settings &settings, Db &db, SchemaCache &cache, QObject *parent = nullptr);

    // Routes one request; public so that it can be driven without sockets.
    HttpResponse route(const HttpRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    enum class TokenProblem { None, Malformed, BadSignature, Expired, BadRole };
    TokenProblem resolveCaller(const HttpRequest &request, Caller *caller, QString *reason) const;

    const Settings &m_settings;
    Db &m_db;
    SchemaCache &m_cache;
    AuthApi m_auth;
    RestApi m_rest;
    StorageApi m_storage;
};

} // namespace lf::devstack
