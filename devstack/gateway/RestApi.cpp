/*
 * Translates PostgREST-style HTTP requests into SQL against the one schema held by the schema
 * cache, and shapes the answers and errors the way PostgREST does. `handle` routes by path and
 * method: `rpc/` paths go to `rpc`, table reads to `read` and writes to `write`. Reads compose
 * `selectList`, `whereClause`, `orderClause` and limit/offset into one statement wrapped in
 * `kAggregate`, so a single result row carries the rows as JSON, their count and the first row.
 * `finishRows` and the other run paths execute statements inside a transaction that
 * `beginAsCaller` opens with the caller's role and claims. Request values reach SQL through a
 * `Query`, which numbers positional parameters and subquery aliases for one statement, while
 * `m_inviteLookups` keeps per-address timestamps across requests.
 */
#include "devstack/gateway/RestApi.h"

#include "devstack/gateway/Settings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace lf::devstack {

namespace {

// Media type a client puts in Accept to ask for a single object instead of an array; it is also
// sent back as the Content-Type of such singular replies in finishRows.
const QByteArray kObjectType = "application/vnd.pgrst.object+json";
// Query keys that configure the request rather than filter it; whereClause skips these and treats
// every other key as a column filter.
const QSet<QString> kReserved = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                 QStringLiteral("offset"), QStringLiteral("columns"),
                                 QStringLiteral("on_conflict")};

// Lets the details and hint fields of an error body come out as JSON null when no text was given,
// instead of as an empty string.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A substring test, so an Accept header that lists several types or adds parameters after this one
// still selects singular output.
bool wantsObject(const HttpRequest &request)
{
    return request.header("accept").contains(kObjectType);
}

// A Prefer header containing return=representation makes write() return the changed rows instead
// of an empty body.
bool wantsRepresentation(const HttpRequest &request)
{
    return request.header("prefer").contains("return=representation");
}

// Reports the real row count, for example "The result contains 0 rows" when a singular GET matches
// nothing or "3 rows" when it matches three.
HttpResponse singularError(qint64 count)
{
    return pgrstError(406, QStringLiteral("PGRST116"),
                      QStringLiteral("Cannot coerce the result to a single JSON object"),
                      QStringLiteral("The result contains %1 rows").arg(count));
}

HttpResponse unknownColumn(const Relation &rel, const QString &column)
{
    return pgrstError(400, QStringLiteral("42703"),
                      QStringLiteral("column %1.%2 does not exist").arg(rel.name, column));
}

} // namespace

// Collects the positional parameters of one statement and hands out aliases. param() appends and
// returns the placeholder for the new size, so the first value becomes $1 and the second $2.
// Placeholders stay in step with the list only if every value is added through param() or numbered
// the same way, as rpc() does.
struct RestApi::Query {
    QList<Param> params;
    // Count of aliases given out; nextAlias yields _e1, _e2 and so on, so nested embeds in one
    // statement never reuse an alias.
    int aliases = 0;

    QByteArray param(const QByteArray &value)
    {
        params.append(value);
        return '$' + QByteArray::number(params.size());
    }
    QString nextAlias() { return QStringLiteral("_e%1").arg(++aliases); }
};

// Opens a transaction and stores the role, JWT claims, method and path as settings whose third
// argument true makes them local to the transaction, so they vanish at commit or rollback. Every
// caller must call this before running its statement and must end with commit or rollback.
bool beginAsCaller(Db &db, const Caller &caller, bool readOnly, const HttpRequest &request, PgError *error)
{
    if (!db.begin(readOnly)) {
        // When begin fails, a trivial query is run to obtain the connection's own error; if even
        // that succeeds, the generic 08006 code is reported, which pgrstError turns into 503.
        PgResult r = db.exec("SELECT 1");
        *error = r.ok ? PgError{"08006", QStringLiteral("could not start a transaction"), {}, {}} : r.error;
        return false;
    }
    // The four values bind to $1..$4 in the order role, claims, method, path.
    PgResult r = db.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true),"
                         " set_config('request.method', $3, true), set_config('request.path', $4, true)",
                         {caller.role.toUtf8(), caller.claims, request.method, request.path.toUtf8()});
    if (!r.ok) {
        *error = r.error;
        // Rolls back so the connection is not left inside a transaction that cannot continue.
        db.rollback();
        return false;
    }
    return true;
}

// Builds the PostgREST error body with the keys code, details, hint and message; empty details or
// hint become null.
HttpResponse pgrstError(int status, const QString &code, const QString &message, const QString &details,
                        const QString &hint)
{
    QJsonObject body{{QStringLiteral("code"), code},
                     {QStringLiteral("details"), textOrNull(details)},
                     {QStringLiteral("hint"), textOrNull(hint)},
                     {QStringLiteral("message"), message}};
    return HttpResponse::json(status, body);
}

// Maps a SQLSTATE to an HTTP status, defaulting to 400. For example, a unique violation 23505
// gives 409, insufficient privilege 42501 gives 401 for the anon role and 403 for any other, and
// any 08xxx connection error gives 503.
HttpResponse pgrstError(const PgError &error, const Caller &caller)
{
    const QByteArray &s = error.sqlstate;
    int status = 400;
    if (s == "23505" || s == "23503" || s == "23P01")
        status = 409;
    else if (s == "42501")
        status = caller.role == QLatin1String("anon") ? 401 : 403;
    else if (s == "42P01" || s == "42883")
        status = 404;
    else if (s == "25006")
        status = 405;
    else if (s.startsWith("08") || s.startsWith("53") || s == "57P01")
        status = 503;
    else if (s.startsWith("XX") || s.startsWith("58") || s.startsWith("54"))
        status = 500;
    // The SQLSTATE itself becomes the code field, so clients see codes such as 23505 unchanged.
    return pgrstError(status, QString::fromLatin1(s), error.message, error.detail, error.hint);
}

RestApi::RestApi(Db &db, SchemaCache &cache, const Settings &settings)
    : m_db(db), m_cache(cache), m_settings(settings)
{
}

// The checks run in a fixed order: schema profile, root document, rpc, nested path, relation
// lookup, the invitation guard, and finally method dispatch.
HttpResponse RestApi::handle(const HttpRequest &request, const QString &subpath, const Caller &caller)
{
    // Reads name the schema in Accept-Profile and writes in Content-Profile. An absent header
    // means the cached schema, and any other schema is refused with 406.
    const QByteArray profile = request.method == "GET" || request.method == "HEAD"
                                   ? request.header("accept-profile")
                                   : request.header("content-profile");
    if (!profile.isEmpty() && profile != m_cache.schema().toUtf8()) {
        return pgrstError(406, QStringLiteral("PGRST106"),
                          QStringLiteral("The schema must be one of the following: %1").arg(m_cache.schema()));
    }
    // A request for the API root gets a minimal swagger stub rather than a listing of relations.
    if (subpath.isEmpty()) {
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("swagger"), QStringLiteral("2.0")},
                                                   {QStringLiteral("info"), QJsonObject{{QStringLiteral("title"),
                                                                                         QStringLiteral("local data API")}}}});
    }
    // For "rpc/add_item", mid(4) strips the prefix and passes "add_item" as the function name.
    if (subpath.startsWith(QLatin1String("rpc/")))
        return rpc(request, subpath.mid(4), caller);
    if (subpath.contains(QLatin1Char('/'))) {
        return pgrstError(404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"));
    }
    const Relation *rel = m_cache.relation(subpath);
    if (!rel) {
        return pgrstError(404, QStringLiteral("42P01"),
                          QStringLiteral("relation \"%1.%2\" does not exist").arg(m_cache.schema(), subpath));
    }
    // Only reads of invitation_codes pass through the lookup guard; writes to that table go
    // straight to write().
    if (rel->name == QLatin1String("invitation_codes") && (request.method == "GET" || request.method == "HEAD")) {
        HttpResponse refusal;
        if (!inviteLookupAllowed(request, caller, &refusal))
            return refusal;
    }
    if (request.method == "GET" || request.method == "HEAD")
        return read(request, *rel, caller);
    if (request.method == "POST" || request.method == "PATCH" || request.method == "DELETE")
        return write(request, *rel, caller);
    return pgrstError(405, QStringLiteral("PGRST117"),
                      QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
}

// Lets a read of invitation_codes through only if it names one code with an eq. filter, then
// applies a sliding one-minute window per client address. On refusal it fills *refusal and returns
// false.
bool RestApi::inviteLookupAllowed(const HttpRequest &request, const Caller &caller, HttpResponse *refusal)
{
    // Codes are looked up one at a time, by their exact text: listing them
    // is refused, and lookups per client address are limited.
    const QString code = request.queryValue(QStringLiteral("code"));
    // The code value must begin with "eq.", and the exact (code, value) pair must occur once in
    // the query. For example, ?code=eq.X7 passes, while ?code=like.* or a request with no code
    // parameter is refused with 401 or 403.
    if (!code.startsWith(QLatin1String("eq.")) || request.query.count({QStringLiteral("code"), code}) != 1) {
        *refusal = pgrstError(caller.role == QLatin1String("anon") ? 401 : 403, QStringLiteral("42501"),
                              QStringLiteral("permission denied for table invitation_codes"), {},
                              QStringLiteral("Invitation codes are looked up one at a time with code=eq.<code>."));
        return false;
    }
    // A limit of zero or less turns the rate check off entirely.
    if (m_settings.inviteLookupsPerMinute <= 0)
        return true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Times are appended in order, so the front of the list always holds the oldest lookup for
    // this address.
    QList<qint64> &times = m_inviteLookups[request.remote.toString()];
    // Drops lookups older than 60 000 ms, leaving only those inside the current window.
    while (!times.isEmpty() && now - times.first() > 60'000)
        times.removeFirst();
    if (times.size() >= m_settings.inviteLookupsPerMinute) {
        HttpResponse r = HttpResponse::json(429, QJsonObject{{QStringLiteral("message"),
                                                              QStringLiteral("API rate limit exceeded")}});
        // Tells the client how long until the oldest lookup leaves the window, in seconds rounded
        // up. If the oldest lookup was 45 000 ms ago, (60000 - 45000) / 1000 + 1 gives 16.
        r.setHeader("Retry-After", QByteArray::number((60'000 - (now - times.first())) / 1000 + 1));
        *refusal = r;
        return false;
    }
    // Only granted lookups are recorded, so refused requests do not push the window further out.
    times.append(now);
    return true;
}

// ---------------------------------------------------------------- select

struct Embedding {
    // Foreign key that links the parent to the embedded relation; it points into the cache's
    // foreignKeys() list.
    const ForeignKey *fk = nullptr;
    const Relation *child = nullptr;
    // True when the key's columns are on the child, pointing back at the parent.
    bool childHoldsKey = false;   // one-to-many side
    // True only when the child holds the key and those columns are not unique on the child, so
    // several child rows can match; a unique key gives a single object.
    bool toMany = false;
};

// Text for the PGRST201 details, for example "many-to-one using orders(customer_id) and
// customers(id)".
static QString describe(const ForeignKey &fk, bool childHoldsKey)
{
    return QStringLiteral("%1 using %2(%3) and %4(%5)")
        .arg(childHoldsKey ? QStringLiteral("one-to-many") : QStringLiteral("many-to-one"), fk.from,
             fk.fromColumns.join(QStringLiteral(", ")), fk.to, fk.toColumns.join(QStringLiteral(", ")));
}

// Finds the single foreign key that links parent to the relation named by item.name, narrowed by
// the item's hint. No match fails with PGRST200, and more than one fails with status 300 and
// PGRST201, listing the candidates and the hinted names to use.
static bool resolveEmbedding(const SchemaCache &cache, const Relation &parent, const SelectItem &item, Embedding *out,
                             HttpResponse *error)
{
    // If item.name is not a relation in the cache, nothing is searched and the PGRST200 "no
    // relationship" error follows.
    const Relation *child = cache.relation(item.name);
    QList<Embedding> found;
    if (child) {
        for (const ForeignKey &fk : cache.foreignKeys()) {
            // A hint matches the key's name, or the key's only column on either side; an empty
            // hint accepts every key.
            const bool hintMatches = item.hint.isEmpty() || fk.name == item.hint
                                     || (fk.fromColumns.size() == 1 && fk.fromColumns.first() == item.hint)
                                     || (fk.toColumns.size() == 1 && fk.toColumns.first() == item.hint);
            if (!hintMatches)
                continue;
            // When the parent holds the key, the embed is many-to-one and always yields at most
            // one object.
            if (fk.from == parent.name && fk.to == child->name)
                found.append({&fk, child, false, false});
            else if (fk.from == child->name && fk.to == parent.name)
                found.append({&fk, child, true, !child->isUnique(fk.fromColumns)});
        }
    }
    if (found.isEmpty()) {
        *error = pgrstError(400, QStringLiteral("PGRST200"),
                            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                                .arg(parent.name, item.name),
                            QStringLiteral("Searched for a foreign key relationship between '%1' and '%2'%3 in the "
                                           "schema '%4', but no matches were found.")
                                .arg(parent.name, item.name,
                                     item.hint.isEmpty() ? QString() : QStringLiteral(" using the hint '%1'").arg(item.hint),
                                     cache.schema()));
        return false;
    }
    // Answers with status 300 Multiple Choices, as PostgREST does for an ambiguous embed.
    if (found.size() > 1) {
        QStringList options;
        for (const Embedding &e : found)
            options.append(describe(*e.fk, e.childHoldsKey));
        *error = pgrstError(300, QStringLiteral("PGRST201"),
                            QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                                .arg(parent.name, item.name),
                            options.join(QStringLiteral("; ")),
                            QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired "
                                           "relationship in the 'details' key.")
                                .arg(item.name, [&] {
                                    // Each suggestion reads as 'name!key', for example
                                    // 'orders!orders_customer_id_fkey'.
                                    QStringList names;
                                    for (const Embedding &e : found)
                                        names.append(QStringLiteral("'%1!%2'").arg(item.name, e.fk->name));
                                    return names.join(QStringLiteral(", "));
                                }()));
        return false;
    }
    *out = found.first();
    return true;
}

// Turns parsed select items into a comma-separated list of SQL expressions qualified by alias.
// Embeds recurse with fresh aliases from the shared Query, so aliases stay unique across the whole
// statement. Output names become the JSON keys of each row.
bool RestApi::selectList(Query &q, const QList<SelectItem> &items, const Relation &rel, const QString &alias,
                         QByteArray *out, HttpResponse *error)
{
    QList<QByteArray> parts;
    const QByteArray a = m_db.ident(alias);
    for (const SelectItem &item : items) {
        switch (item.kind) {
        // A star expands to every cached column of the relation, each given its own name as output
        // name.
        case SelectItem::Kind::Star:
            for (const Column &c : rel.columns)
                parts.append(a + '.' + m_db.ident(c.name) + " AS " + m_db.ident(c.name));
            break;
        case SelectItem::Kind::Column:
            // Columns are checked against the cache before their names reach SQL, so a misspelled
            // column fails with 42703 instead of a database error.
            if (!rel.column(item.name)) {
                *error = unknownColumn(rel, item.name);
                return false;
            }
            parts.append(a + '.' + m_db.ident(item.name) + " AS " + m_db.ident(item.outputName()));
            break;
        // An embed becomes a correlated scalar subquery over the child relation, joined to the
        // current row on the foreign key's column pairs.
        case SelectItem::Kind::Embed: {
            Embedding e;
            if (!resolveEmbedding(m_cache, rel, item, &e, error))
                return false;
            const QString childAlias = q.nextAlias();
            const QByteArray c = m_db.ident(childAlias);
            QByteArray inner;
            QList<SelectItem> children = item.children;
            // An embed with no column list, such as orders(), selects all of the child's columns.
            if (children.isEmpty())
                children.append(SelectItem{SelectItem::Kind::Star, {}, QStringLiteral("*"), {}, {}});
            if (!selectList(q, children, *e.child, childAlias, &inner, error))
                return false;
            QList<QByteArray> conditions;
            // Pairs fromColumns[i] with toColumns[i]. Take the key orders(customer_id) to
            // customers(id): from parent customers at t0 with the child at _e1, this gives
            // "_e1"."customer_id" = "t0"."id", and from parent orders it gives "_e1"."id" =
            // "t0"."customer_id".
            for (qsizetype i = 0; i < e.fk->fromColumns.size(); ++i) {
                const QByteArray from = m_db.ident(e.fk->fromColumns[i]);
                const QByteArray to = m_db.ident(e.fk->toColumns[i]);
                conditions.append(e.childHoldsKey ? c + '.' + from + " = " + a + '.' + to
                                                  : c + '.' + to + " = " + a + '.' + from);
            }
            // A second alias names the derived table, so json_agg or row_to_json can take each of
            // its rows whole.
            const QByteArray rows = m_db.ident(q.nextAlias());
            const QByteArray sub = "SELECT " + inner + " FROM " + m_db.ident(m_cache.schema()) + '.'
                                   + m_db.ident(e.child->name) + " AS " + c + " WHERE " + conditions.join(" AND ");
            // json_agg over no rows yields NULL, so coalesce turns an empty to-many embed into [].
            if (e.toMany)
                parts.append("(SELECT coalesce(json_agg(" + rows + "), '[]') FROM (" + sub + ") AS " + rows + ") AS "
                             + m_db.ident(item.outputName()));
            else
                parts.append("(SELECT row_to_json(" + rows + ") FROM (" + sub + " LIMIT 1) AS " + rows + ") AS "
                             + m_db.ident(item.outputName()));
            break;
        }
        }
    }
    // Refuses a list that produced no expressions, such as a star over a relation whose cached
    // column list is empty.
    if (parts.isEmpty()) {
        *error = pgrstError(400, QStringLiteral("PGRST100"), QStringLiteral("failed to parse select parameter"),
                            QStringLiteral("no columns selected"));
        return false;
    }
    *out = parts.join(", ");
    return true;
}

// ---------------------------------------------------------------- filters

static bool parseInList(const QString &text, QStringList *values)
{
    // Parses the operand of the in operator. "(a,\"b,c\")" gives a and b,c; "()" gives an empty
    // list; "(a,)" gives a and an empty string. A quote opens only at the start of a value, so in
    // (a\"b) it is kept as a literal character.
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    const QString body = text.mid(1, text.size() - 2);
    if (body.isEmpty())
        return true;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (quoted) {
            // Inside quotes a backslash takes the next character literally, so \" puts a quote
            // into the value.
            if (c == QLatin1Char('\\') && i + 1 < body.size())
                current.append(body.at(++i));
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current.append(c);
        } else if (c == QLatin1Char('"') && current.isEmpty()) {
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            values->append(current);
            current.clear();
            wasQuoted = false;
        } else {
            if (wasQuoted)
                return false;   // text after a closing quote
            current.append(c);
        }
    }
    // A quote left open at the end fails the whole list.
    if (quoted)
        return false;
    values->append(current);
    return true;
}

// Builds a Postgres array literal with every element double-quoted and its backslashes and quotes
// escaped. For example a and b"c become {"a","b\"c"}. Because each element is quoted, a value such
// as NULL stays text. The result is sent as one parameter.
static QByteArray arrayLiteral(const QStringList &values)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < values.size(); ++i) {
        QByteArray v = values[i].toUtf8();
        v.replace('\\', "\\\\");
        v.replace('"', "\\\"");
        if (i)
            out += ',';
        out += '"' + v + '"';
    }
    return out + '}';
}

// Turns each non-reserved query key into a condition on that column, of the form [not.]op.operand,
// and joins them with AND. For example ?age=gte.18&name=not.like.A* gives "t0"."age" >= $1 AND NOT
// ("t0"."name"::text LIKE $2), with parameters 18 and A%.
bool RestApi::whereClause(Query &q, const HttpRequest &request, const Relation &rel, const QString &alias,
                          QByteArray *out, HttpResponse *error)
{
    QList<QByteArray> conditions;
    const QByteArray a = m_db.ident(alias);
    for (const auto &[key, value] : request.query) {
        if (kReserved.contains(key))
            continue;
        auto parseError = [&](const QString &why) {
            *error = pgrstError(400, QStringLiteral("PGRST100"),
                                QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(value), why);
            return false;
        };
        // Logical groups and filters on embedded relations (dotted keys) are refused outright
        // rather than silently ignored.
        if (key == QLatin1String("or") || key == QLatin1String("and") || key.contains(QLatin1Char('.')))
            return parseError(QStringLiteral("logical and embedded filters are not supported here"));
        if (!rel.column(key)) {
            *error = unknownColumn(rel, key);
            return false;
        }
        QString rest = value;
        bool negate = false;
        if (rest.startsWith(QLatin1String("not."))) {
            negate = true;
            rest = rest.mid(4);
        }
        // Only the first dot separates operator from operand, so eq.1.5 compares against 1.5.
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return parseError(QStringLiteral("unexpected end of input expecting operator"));
        const QString op = rest.left(dot);
        const QString operand = rest.mid(dot + 1);
        const QByteArray col = a + '.' + m_db.ident(key);
        QByteArray cond;
        static const QHash<QString, QByteArray> comparisons = {
            {QStringLiteral("eq"), "="},   {QStringLiteral("neq"), "<>"}, {QStringLiteral("gt"), ">"},
            {QStringLiteral("gte"), ">="}, {QStringLiteral("lt"), "<"},   {QStringLiteral("lte"), "<="},
        };
        if (comparisons.contains(op)) {
            // The operand goes in as a parameter and never into the SQL text; the operator comes
            // only from the fixed table above.
            cond = col + ' ' + comparisons.value(op) + ' ' + q.param(operand.toUtf8());
        } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
            QString pattern = operand;
            // The * wildcard becomes %, and a % already in the operand also acts as a wildcard.
            pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
            // The ::text cast lets like and ilike work on columns that are not text.
            cond = col + "::text " + (op == QLatin1String("like") ? "LIKE " : "ILIKE ") + q.param(pattern.toUtf8());
        } else if (op == QLatin1String("in")) {
            QStringList values;
            if (!parseInList(operand, &values))
                return parseError(QStringLiteral("expecting a list such as (a,b,\"c,d\")"));
            // An empty list matches no rows through the literal false; with not. it becomes NOT
            // (false) and matches every row.
            cond = values.isEmpty() ? QByteArray("false") : col + " = ANY(" + q.param(arrayLiteral(values)) + ')';
        } else if (op == QLatin1String("is")) {
            static const QHash<QString, QByteArray> tests = {{QStringLiteral("null"), "IS NULL"},
                                                             {QStringLiteral("not_null"), "IS NOT NULL"},
                                                             {QStringLiteral("true"), "IS TRUE"},
                                                             {QStringLiteral("false"), "IS FALSE"},
                                                             {QStringLiteral("unknown"), "IS UNKNOWN"}};
            // The test word is matched case-insensitively, so is.NULL works the same as is.null.
            if (!tests.contains(operand.toLower()))
                return parseError(QStringLiteral("unexpected \"%1\" expecting null, true, false or unknown").arg(operand));
            cond = col + ' ' + tests.value(operand.toLower());
        } else {
            return parseError(QStringLiteral("unknown operator \"%1\"").arg(op));
        }
        conditions.append(negate ? "NOT (" + cond + ')' : cond);
    }
    *out = conditions.isEmpty() ? QByteArray() : " WHERE " + conditions.join(" AND ");
    return true;
}

// Parses order=col[.asc|desc][.nullsfirst|nullslast],... For example created_at.desc.nullslast,id
// gives ORDER BY "t0"."created_at" DESC NULLS LAST, "t0"."id". Modifiers are appended in the order
// they are given.
bool RestApi::orderClause(const HttpRequest &request, const Relation &rel, const QString &alias, QByteArray *out,
                          HttpResponse *error)
{
    const QString order = request.queryValue(QStringLiteral("order"));
    // Cleared first, so the caller gets an empty clause when there is no order parameter.
    out->clear();
    if (order.isEmpty())
        return true;
    QList<QByteArray> terms;
    for (const QString &term : order.split(QLatin1Char(','))) {
        const QStringList bits = term.split(QLatin1Char('.'));
        // The first part of each term must be a cached column, so an empty term, as in order=a,,b,
        // fails as an unknown column.
        if (!rel.column(bits.first())) {
            *error = unknownColumn(rel, bits.first());
            return false;
        }
        QByteArray sql = m_db.ident(alias) + '.' + m_db.ident(bits.first());
        for (qsizetype i = 1; i < bits.size(); ++i) {
            const QString &m = bits[i];
            if (m == QLatin1String("asc"))
                sql += " ASC";
            else if (m == QLatin1String("desc"))
                sql += " DESC";
            else if (m == QLatin1String("nullsfirst"))
                sql += " NULLS FIRST";
            else if (m == QLatin1String("nullslast"))
                sql += " NULLS LAST";
            else {
                *error = pgrstError(400, QStringLiteral("PGRST100"),
                                    QStringLiteral("\"failed to parse order (%1)\" (line 1, column 1)").arg(order),
                                    QStringLiteral("unexpected \"%1\" expecting asc, desc, nullsfirst or nullslast").arg(m));
                return false;
            }
        }
        terms.append(sql);
    }
    *out = " ORDER BY " + terms.join(", ");
    return true;
}

// Sets *value to -1 when the key is absent. A present value must be a whole number of zero or
// more: "10" passes, while "-1" or "ten" fails with PGRST100.
static bool parseCount(const HttpRequest &request, const QString &key, qint64 *value, HttpResponse *error)
{
    *value = -1;
    if (!request.hasQuery(key))
        return true;
    bool ok = false;
    const qint64 v = request.queryValue(key).toLongLong(&ok);
    if (!ok || v < 0) {
        *error = pgrstError(400, QStringLiteral("PGRST100"),
                            QStringLiteral("\"failed to parse %1 parameter (%2)\" (line 1, column 1)")
                                .arg(key, request.queryValue(key)),
                            QStringLiteral("expecting a non-negative whole number"));
        return false;
    }
    *value = v;
    return true;
}

// Runs the final statement, which answers (rows JSON, count, first row
// JSON), and shapes the answer for list or singular requests.
HttpResponse RestApi::finishRows(const HttpRequest &request, const Caller &caller, const QByteArray &sql,
                                 const QList<Param> &params, bool readOnly, int okStatus, qint64 offset)
{
    // Runs begin, exec, the singular check and commit in that order; any failure after begin rolls
    // back. The statement returns one row whose columns 0, 1 and 2 hold the rows JSON, the count
    // and the first row JSON.
    PgError err;
    if (!beginAsCaller(m_db, caller, readOnly, request, &err))
        return pgrstError(err, caller);
    PgResult r = m_db.exec(sql, params);
    if (!r.ok) {
        m_db.rollback();
        return pgrstError(r.error, caller);
    }
    const qint64 count = r.cell(0, 1).toLongLong();
    const bool singular = wantsObject(request);
    // A singular request needs exactly one row. Rolling back here also undoes a write with
    // representation that touched zero rows or several.
    if (singular && count != 1) {
        m_db.rollback();
        return singularError(count);
    }
    if (!m_db.commit(&err))
        return pgrstError(err, caller);
    // Singular replies carry the first row as an object, typed with the object media type; all
    // other replies carry the array.
    HttpResponse out = singular ? HttpResponse::json(okStatus, r.cell(0, 2), kObjectType + "; charset=utf-8")
                                : HttpResponse::json(okStatus, r.cell(0, 0));
    const qint64 first = qMax<qint64>(offset, 0);
    out.setHeader("Content-Range", count > 0 ? QByteArray::number(first) + '-' + QByteArray::number(first + count - 1) + "/*"
                                             : QByteArray("*/*"));
    // HEAD runs the same query and keeps the headers, then drops the body.
    if (request.method == "HEAD")
        out.body.clear();
    return out;
}

// Opens a derived table _r; callers append the inner SELECT and close it with ") AS _r". The row
// gives the rows as a JSON array ([] when none, since json_agg over nothing is NULL), the row
// count, and the first element (NULL when there are no rows).
static const QByteArray kAggregate =
    "SELECT coalesce(json_agg(_r), '[]')::text, count(*), (json_agg(_r) -> 0)::text FROM (";

// PostgREST's answer to a select parameter it cannot parse.
static HttpResponse selectParseError(const HttpRequest &request, const SelectParse &parsed)
{
    return pgrstError(400, QStringLiteral("PGRST100"),
                      QStringLiteral("\"failed to parse select parameter (%1)\" (line 1, column 1)")
                          .arg(request.queryValue(QStringLiteral("select"))),
                      parsed.error);
}

// Builds every clause against alias t0 with one shared Query, stopping at the first builder that
// fails and returning its error.
HttpResponse RestApi::read(const HttpRequest &request, const Relation &rel, const Caller &caller)
{
    const SelectParse parsed = parseSelect(request.queryValue(QStringLiteral("select")));
    if (!parsed.ok) {
        return selectParseError(request, parsed);
    }
    Query q;
    HttpResponse error;
    QByteArray list, where, order;
    qint64 limit = -1, offset = -1;
    if (!selectList(q, parsed.items, rel, QStringLiteral("t0"), &list, &error)
        || !whereClause(q, request, rel, QStringLiteral("t0"), &where, &error)
        || !orderClause(request, rel, QStringLiteral("t0"), &order, &error)
        || !parseCount(request, QStringLiteral("limit"), &limit, &error)
        || !parseCount(request, QStringLiteral("offset"), &offset, &error))
        return error;
    // LIMIT and OFFSET sit inside the derived table, so the count and the first row describe the
    // returned page rather than the whole table.
    QByteArray sql = kAggregate + "SELECT " + list + " FROM " + m_db.ident(m_cache.schema()) + '.' + m_db.ident(rel.name)
                     + " AS t0" + where + order;
    if (limit >= 0)
        sql += " LIMIT " + QByteArray::number(limit);
    if (offset >= 0)
        sql += " OFFSET " + QByteArray::number(offset);
    sql += ") AS _r";
    // Reads run in a read-only transaction.
    return finishRows(request, caller, sql, q.params, true, 200, offset);
}

// ---------------------------------------------------------------- writes

HttpResponse RestApi::write(const HttpRequest &request, const Relation &rel, const Caller &caller)
{
    const bool isInsert = request.method == "POST";
    const bool isUpdate = request.method == "PATCH";
    const QByteArray table = m_db.ident(m_cache.schema()) + '.' + m_db.ident(rel.name);
    Query q;
    HttpResponse error;

    // The body: an object (or, for inserts, an array of objects).
    QJsonArray rows;
    QStringList columns;
    if (isInsert || isUpdate) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
        // Inserts and updates need a JSON object, and only inserts may also send an array; a
        // DELETE body is never read.
        if (parseError.error != QJsonParseError::NoError || (!doc.isObject() && !(isInsert && doc.isArray()))) {
            return pgrstError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        }
        // A single object is wrapped in an array so the rest of the code handles one shape.
        rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        // The column list is the union of keys across all rows, in first-seen order. A row lacking
        // a key that another row has gets NULL there from json_populate_recordset, not the column
        // default.
        for (const QJsonValue &row : std::as_const(rows)) {
            if (!row.isObject())
                return pgrstError(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
            for (const QString &key : row.toObject().keys()) {
                if (!rel.column(key)) {
                    return pgrstError(400, QStringLiteral("PGRST204"),
                                      QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                          .arg(key, rel.name));
                }
                if (!columns.contains(key))
                    columns.append(key);
            }
        }
    }

    QByteArray where;
    if (!isInsert) {
        // Filters use alias _w, the same alias the statements below give their target table.
        if (!whereClause(q, request, rel, QStringLiteral("_w"), &where, &error))
            return error;
        // An empty where here means the query carried no filter at all.
        if (where.isEmpty()) {
            // As on the hosted project: no unfiltered updates or deletes.
            return pgrstError(400, QStringLiteral("21000"),
                              QStringLiteral("%1 requires a WHERE clause").arg(isUpdate ? QStringLiteral("UPDATE")
                                                                                        : QStringLiteral("DELETE")));
        }
    }

    QByteArray statement;
    if (isInsert) {
        if (columns.isEmpty()) {
            // A body with no keys inserts a single row made entirely of defaults.
            statement = "INSERT INTO " + table + " AS _w DEFAULT VALUES";
        } else {
            QList<QByteArray> cols;
            for (const QString &c : columns)
                cols.append(m_db.ident(c));
            // The whole array goes as one JSON parameter. json_populate_recordset expands it
            // against the table's row type, converting each field to its column type, and only the
            // listed columns are inserted, so the others keep their defaults.
            const QByteArray body = q.param(QJsonDocument(rows).toJson(QJsonDocument::Compact));
            statement = "INSERT INTO " + table + " AS _w (" + cols.join(", ") + ") SELECT " + cols.join(", ")
                        + " FROM json_populate_recordset(NULL::" + table + ", " + body + "::json)";
        }
    } else if (isUpdate) {
        if (columns.isEmpty()) {
            // An update with an empty object changes nothing and never touches the database.
            return wantsRepresentation(request) ? HttpResponse::json(200, "[]") : HttpResponse::empty(204);
        }
        QList<QByteArray> sets;
        for (const QString &c : columns)
            sets.append(m_db.ident(c) + " = _b." + m_db.ident(c));
        // json_populate_record turns the object into the one-row table _b; SET copies each given
        // column from it into every row the filters match.
        const QByteArray body = q.param(QJsonDocument(rows.first().toObject()).toJson(QJsonDocument::Compact));
        statement = "UPDATE " + table + " AS _w SET " + sets.join(", ") + " FROM (SELECT * FROM json_populate_record(NULL::"
                    + table + ", " + body + "::json)) AS _b" + where;
    } else {
        statement = "DELETE FROM " + table + " AS _w" + where;
    }

    const int okStatus = isInsert ? 201 : 200;
    // With representation, the statement runs in a CTE that returns the written rows, and those
    // rows pass through the same select list and aggregate as a read, in a read-write transaction.
    if (wantsRepresentation(request)) {
        const SelectParse parsed = parseSelect(request.queryValue(QStringLiteral("select")));
        if (!parsed.ok) {
            return selectParseError(request, parsed);
        }
        QByteArray list;
        if (!selectList(q, parsed.items, rel, QStringLiteral("t0"), &list, &error))
            return error;
        // Naming the CTE t0 lets selectList, embeds included, address the returned rows exactly as
        // it does the table in reads.
        const QByteArray sql = "WITH t0 AS (" + statement + " RETURNING _w.*) " + kAggregate + "SELECT " + list
                               + " FROM t0) AS _r";
        HttpResponse out = finishRows(request, caller, sql, q.params, false, okStatus, 0);
        out.setHeader("Content-Range", "*/*");
        return out;
    }

    // Without representation only the affected-row count is used, for the singular check.
    PgError err;
    if (!beginAsCaller(m_db, caller, false, request, &err))
        return pgrstError(err, caller);
    PgResult r = m_db.exec(statement, q.params);
    if (!r.ok) {
        m_db.rollback();
        return pgrstError(r.error, caller);
    }
    // A singular request with minimal return still needs exactly one affected row; otherwise the
    // change is rolled back and 406 is returned.
    if (wantsObject(request) && r.affected != 1) {
        m_db.rollback();
        return singularError(r.affected);
    }
    if (!m_db.commit(&err))
        return pgrstError(err, caller);
    // Inserts answer 201 and updates or deletes 204, each with no body.
    HttpResponse out = HttpResponse::empty(isInsert ? 201 : 204);
    out.setHeader("Content-Range", "*/*");
    return out;
}

// ---------------------------------------------------------------- rpc

HttpResponse RestApi::rpc(const HttpRequest &request, const QString &name, const Caller &caller)
{
    // GET and HEAD calls run in a read-only transaction, so a function that writes fails with
    // 25006, which maps to 405.
    const bool readOnly = request.method == "GET" || request.method == "HEAD";
    if (!readOnly && request.method != "POST") {
        return pgrstError(405, QStringLiteral("PGRST101"),
                          QStringLiteral("Only GET and POST verbs are allowed for functions"));
    }
    QJsonObject args;
    if (readOnly) {
        // For GET every query pair becomes a string argument, reserved keys included, so each key
        // must name a function argument.
        for (const auto &[key, value] : request.query)
            args.insert(key, value);
    } else if (!request.body.trimmed().isEmpty()) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            return pgrstError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        args = doc.object();
    }
    // Keys are sorted so the not-found message lists them in a stable order.
    QStringList keys = args.keys();
    keys.sort();

    // Takes the first overload, in cache order, for which every argument without a default is
    // given and every given key names an argument.
    const Function *chosen = nullptr;
    for (const Function *f : m_cache.functions(name)) {
        bool fits = true;
        for (const FunctionArg &a : f->args) {
            if (!a.hasDefault && !args.contains(a.name))
                fits = false;
        }
        for (const QString &k : keys) {
            if (std::none_of(f->args.begin(), f->args.end(), [&](const FunctionArg &a) { return a.name == k; }))
                fits = false;
        }
        if (fits) {
            chosen = f;
            break;
        }
    }
    if (!chosen) {
        const QString signature = keys.isEmpty() ? QStringLiteral("%1.%2 without parameters").arg(m_cache.schema(), name)
                                                 : QStringLiteral("%1.%2(%3)").arg(m_cache.schema(), name,
                                                                                   keys.join(QStringLiteral(", ")));
        return pgrstError(404, QStringLiteral("PGRST202"),
                          QStringLiteral("Could not find the function %1 in the schema cache").arg(signature),
                          QStringLiteral("Searched for the function %1.%2 with parameters %3 or with a single unnamed "
                                         "json/jsonb parameter, but no matches were found in the schema cache.")
                              .arg(m_cache.schema(), name, keys.join(QStringLiteral(", "))));
    }

    Query q;
    QList<QByteArray> callArgs;
    for (const FunctionArg &a : chosen->args) {
        if (!args.contains(a.name))
            continue;
        const QJsonValue v = args.value(a.name);
        Param value;
        // Strings are sent as their text and other non-null values as compact JSON. A null or
        // missing value leaves the Param default-constructed.
        if (v.isString())
            value = v.toString().toUtf8();
        else if (!v.isNull() && !v.isUndefined())
            value = compactJson(v);
        q.params.append(value);
        // The type text comes from pg_catalog's format_type, not from the request.
        callArgs.append(m_db.ident(a.name) + " := $" + QByteArray::number(q.params.size()) + "::" + a.type.toUtf8());
    }
    const QByteArray call = m_db.ident(m_cache.schema()) + '.' + m_db.ident(chosen->name) + '(' + callArgs.join(", ") + ')';
    QByteArray sql;
    // Void functions are simply called; set-returning and composite results go through the same
    // aggregate as reads; scalars come back as one to_json text cell.
    if (chosen->returnsVoid)
        sql = "SELECT " + call;
    else if (chosen->returnsSet || chosen->returnsComposite)
        sql = "SELECT coalesce(json_agg(_r), '[]')::text, count(*), (json_agg(_r) -> 0)::text FROM " + call + " AS _r";
    else
        sql = "SELECT to_json(" + call + ")::text";

    PgError err;
    if (!beginAsCaller(m_db, caller, readOnly, request, &err))
        return pgrstError(err, caller);
    PgResult r = m_db.exec(sql, q.params);
    if (!r.ok) {
        m_db.rollback();
        return pgrstError(r.error, caller);
    }
    if (!m_db.commit(&err))
        return pgrstError(err, caller);
    // A single composite result is returned as its first-row object; sets and scalars use column
    // 0. A SQL NULL in either case becomes a JSON null body.
    if (chosen->returnsVoid)
        return HttpResponse::empty(204);
    if (chosen->returnsComposite && !chosen->returnsSet)
        return HttpResponse::json(200, r.isNull(0, 2) ? QByteArray("null") : r.cell(0, 2));
    return HttpResponse::json(200, r.isNull(0, 0) ? QByteArray("null") : r.cell(0, 0));
}

} // namespace lf::devstack
