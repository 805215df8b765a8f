#pragma once
// A small libpq wrapper: one connection, parameterised statements only,
// results as text cells, PostgreSQL errors as values.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct pg_conn;

namespace lf::devstack {

using Param = std::optional<QByteArray>;   // nullopt is SQL NULL

struct PgError {
    QByteArray sqlstate;
    QString message;
    QString detail;   // empty when absent
    QString hint;     // empty when absent
};

struct PgResult {
    bool ok = true;
    PgError error;
    QList<QList<std::optional<QByteArray>>> rows;
    qint64 affected = 0;   // rows touched by INSERT/UPDATE/DELETE

    QByteArray cell(int row, int column) const;
    bool isNull(int row, int column) const;
};

class Db {
public:
    explicit Db(QByteArray conninfo);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Connects, or reconnects after the server went away.
    bool ensureConnected(QString *why = nullptr);

    PgResult exec(const QByteArray &sql, const QList<Param> &params = {});

    // Runs BEGIN, then work inside the transaction, then COMMIT; rolls back
    // when work reports failure or a statement fails.
    bool begin(bool readOnly);
    bool commit(PgError *error = nullptr);
    void rollback();

    // Quotes an identifier for SQL text. Used only for names that the
    // schema cache has vouched for, or for output aliases.
    QByteArray ident(const QString &name) const;

private:
    QByteArray m_conninfo;
    pg_conn *m_conn = nullptr;
};

} // namespace lf::devstack
