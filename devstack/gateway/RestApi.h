#pragma once
// The data API under /rest/v1: the PostgREST subset the client uses, built
// generally on the schema cache. Every request runs in one transaction
// under the caller's role with the caller's claims set.
#include "devstack/gateway/Db.h"
#include "devstack/gateway/Http.h"
#include "devstack/gateway/SchemaCache.h"
#include "devstack/gateway/SelectParser.h"

#include <QHash>

namespace lf::devstack {

struct Settings;

// Who is calling, as the gateway decided from the bearer token.
struct Caller {
    QString role = QStringLiteral("anon");   // anon or authenticated
    QByteArray claims = R"({"role":"anon"})"; // JSON text
    QString sub;                              // user id, empty for guests
};

// Opens the transaction of one request: BEGIN, role, claims and request
// settings. Answers the PostgreSQL error when that fails.
bool beginAsCaller(Db &db, const Caller &caller, bool readOnly, const HttpRequest &request, PgError *error);

// PostgREST's error body and the status for a PostgreSQL error.
HttpResponse pgrstError(int status, const QString &code, const QString &message,
                        const QString &details = {}, const QString &hint = {});
HttpResponse pgrstError(const PgError &error, const Caller &caller);

class RestApi {
public:
    RestApi(Db &db, SchemaCache &cache, const Settings &settings);

    // subpath: the path after /rest/v1/ (no leading slash).
    HttpResponse handle(const HttpRequest &request, const QString &subpath, const Caller &caller);

private:
    struct Query;   // the SQL being built, with its parameters

    HttpResponse read(const HttpRequest &request, const Relation &rel, const Caller &caller);
    HttpResponse write(const HttpRequest &request, const Relation &rel, const Caller &caller);
    HttpResponse rpc(const HttpRequest &request, const QString &name, const Caller &caller);

    bool selectList(Query &q, const QList<SelectItem> &items, const Relation &rel, const QString &alias,
                    QByteArray *out, HttpResponse *error);
    bool whereClause(Query &q, const HttpRequest &request, const Relation &rel, const QString &alias,
                     QByteArray *out, HttpResponse *error);
    bool orderClause(const HttpRequest &request, const Relation &rel, const QString &alias, QByteArray *out,
                     HttpResponse *error);
    HttpResponse finishRows(const HttpRequest &request, const Caller &caller, const QByteArray &sql,
                            const QList<Param> &params, bool readOnly, int okStatus, qint64 offset);
    bool inviteLookupAllowed(const HttpRequest &request, const Caller &caller, HttpResponse *refusal);

    Db &m_db;
    SchemaCache &m_cache;
    const Settings &m_settings;
    QHash<QString, QList<qint64>> m_inviteLookups;   // client address -> times (ms)
};

} // namespace lf::devstack
