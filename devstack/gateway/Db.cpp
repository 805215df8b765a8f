/*
 * Keeps one libpq connection, opened on first use and reopened when it has dropped. Each exec call
 * connects first, then sends one parameterised statement and turns the outcome into a PgResult:
 * text cells with NULL kept apart from empty, or a PgError taken from the server's diagnostic
 * fields. begin, commit and rollback are ordinary statements sent through exec, so the open
 * transaction belongs to the current connection.
 */
#include "devstack/gateway/Db.h"

#include <libpq-fe.h>

#include <vector>

namespace lf::devstack {

QByteArray PgResult::cell(int row, int column) const
{
    // A NULL cell and a cell out of range both give an empty array, the same as an empty string;
    // isNull tells them apart.
    if (row >= rows.size() || column >= rows[row].size() || !rows[row][column])
        return {};
    return *rows[row][column];
}

bool PgResult::isNull(int row, int column) const
{
    return row >= rows.size() || column >= rows[row].size() || !rows[row][column];
}

Db::Db(QByteArray conninfo) : m_conninfo(std::move(conninfo)) {}

Db::~Db()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool Db::ensureConnected(QString *why)
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return true;
    // A dropped connection gets one PQreset first; only if that fails is it freed and a fresh one
    // opened from the stored conninfo.
    if (m_conn) {
        PQreset(m_conn);
        if (PQstatus(m_conn) == CONNECTION_OK)
            return true;
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_conn = PQconnectdb(m_conninfo.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (why)
            *why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        // On failure the half-open handle is freed and m_conn goes back to null, so the next call
        // tries again from scratch.
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    // Every cell and error message is then read as UTF-8.
    PQsetClientEncoding(m_conn, "UTF8");
    return true;
}

static QString field(const PGresult *res, int code)
{
    const char *value = PQresultErrorField(res, code);
    return value ? QString::fromUtf8(value) : QString();
}

PgResult Db::exec(const QByteArray &sql, const QList<Param> &params)
{
    PgResult out;
    QString why;
    if (!ensureConnected(&why)) {
        out.ok = false;
        // Failing to connect is reported under the connection-failure SQLSTATE 08006, so callers
        // handle it like any other PgError.
        out.error = {"08006", why, {}, {}};
        return out;
    }
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(size_t(params.size()));
    for (const Param &p : params) {
        // A nullopt Param is passed as a null pointer, which libpq sends as SQL NULL.
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? int(p->size()) : 0);
        formats.push_back(0);
    }
    // Parameter types are left null so the server infers them; parameters and results all use text
    // format (0).
    PGresult *res = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr,
                                 values.data(), lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        out.ok = false;
        const QString state = field(res, PG_DIAG_SQLSTATE);
        // With no SQLSTATE from the server, for example when the connection dropped mid-statement,
        // 08006 is used and the message falls back to the connection's error text.
        out.error.sqlstate = state.isEmpty() ? QByteArray("08006") : state.toLatin1();
        out.error.message = field(res, PG_DIAG_MESSAGE_PRIMARY);
        if (out.error.message.isEmpty())
            out.error.message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        out.error.detail = field(res, PG_DIAG_MESSAGE_DETAIL);
        out.error.hint = field(res, PG_DIAG_MESSAGE_HINT);
        PQclear(res);
        return out;
    }
    const int nrows = PQntuples(res);
    const int ncols = PQnfields(res);
    out.rows.reserve(nrows);
    for (int r = 0; r < nrows; ++r) {
        QList<std::optional<QByteArray>> row;
        row.reserve(ncols);
        for (int c = 0; c < ncols; ++c) {
            if (PQgetisnull(res, r, c))
                row.append(std::nullopt);
            else
                row.append(QByteArray(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
        }
        out.rows.append(std::move(row));
    }
    const char *tuples = PQcmdTuples(res);
    // PQcmdTuples gives an empty string when the command reports no row count; affected is then 0.
    out.affected = (tuples && *tuples) ? QByteArray(tuples).toLongLong() : 0;
    PQclear(res);
    return out;
}

bool Db::begin(bool readOnly)
{
    return exec(readOnly ? "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY"
                         : "BEGIN ISOLATION LEVEL READ COMMITTED READ WRITE").ok;
}

bool Db::commit(PgError *error)
{
    PgResult r = exec("COMMIT");
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

void Db::rollback()
{
    // Only sends ROLLBACK while the session is inside a transaction, so calling it after a failed
    // BEGIN or after COMMIT does nothing.
    if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        exec("ROLLBACK");
}

QByteArray Db::ident(const QString &name) const
{
    // Same rule as PostgreSQL's quote_ident for a forced quote: double the
    // embedded quotes. No connection is needed for that.
    QByteArray utf8 = name.toUtf8();
    // NUL bytes are dropped, so "a\0b" is quoted as "ab".
    utf8.replace('\0', "");
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

} // namespace lf::devstack
