#pragma once

#include "backend/Http.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace lf {

// The error of a data answer: the backend's {code, details, hint, message}.
struct DataError
{
    QString message;
    QString details;
    QString hint;
    QString code;
    QJsonObject json; // the whole error body when it was a JSON object
};

// The answer of every data request. Nothing throws: failures of the network,
// the server and decoding all come back in `error` with data none.
struct DataAnswer
{
    // The parsed body; undefined (QJsonValue::Undefined) for "none".
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    std::optional<DataError> error;
    int status = 0;
    QString statusText;

    bool hasData() const { return !data.isUndefined(); }
    bool ok() const { return !error.has_value(); }
};

// The request forms of the data API.
enum class DataForm {
    List,            // GET, a JSON array of rows
    Single,          // GET with Accept: application/vnd.pgrst.object+json
    MaybeSingle,     // GET; 0 rows -> none, 1 -> the row, more -> PGRST116
    Insert,          // POST, data none
    InsertReturning, // POST with select, Prefer: return=representation, object Accept
    Update,          // PATCH with filters
    Delete,          // DELETE with filters
    Rpc,             // POST /rpc/<function>
};

// Builds one data request. Parameters are kept in the order they are added:
// `select` first for reads, then filters, `order`, `offset`/`limit`.
//
//   DataQuery::list("recipes").select(listSelect).order("created_at", false)
//   DataQuery::single("profiles").select("*, norbold_family:norbold_families(*)").eq("id", uid)
//   DataQuery::maybeSingle("favorites").select("id").eq("user_id", u).eq("recipe_id", r)
//   DataQuery::insert("favorites", {{"user_id", u}, {"recipe_id", r}})
//   DataQuery::insertReturning("comments", row, commentSelect)
//   DataQuery::update("profiles", changes).eq("id", uid)
//   DataQuery::remove("comments").eq("id", cid)
//   DataQuery::rpc("delete_account")
class DataQuery
{
public:
    DataQuery() = default; // an empty list read; use the factories below
    static DataQuery list(QString table);
    static DataQuery single(QString table);
    static DataQuery maybeSingle(QString table);
    static DataQuery insert(QString table, QJsonObject row);
    static DataQuery insertReturning(QString table, QJsonObject row, QString select);
    static DataQuery update(QString table, QJsonObject changes);
    static DataQuery remove(QString table);
    // Arguments whose value is absent are simply not put into `args`.
    static DataQuery rpc(QString function, QJsonObject args = {});

    // `select`, with every white-space character outside double quotes removed.
    DataQuery &select(const QString &columns);
    DataQuery &eq(const QString &column, const QString &value);
    DataQuery &eq(const QString &column, bool value);
    DataQuery &eq(const QString &column, qint64 value);
    // `in.(…)`: duplicates dropped, values containing , ( or ) in double quotes.
    DataQuery &in(const QString &column, const QStringList &values);
    DataQuery &order(const QString &column, bool ascending = true);
    // Rows `from` to `to`, both inclusive, counted from 0.
    DataQuery &range(qint64 from, qint64 to);

    DataForm form() const { return m_form; }
    QString table() const { return m_table; }
    // The encoded query string (without "?"), e.g. "select=id&code=eq.ABC".
    QByteArray queryString() const;

    // The request against the data API address `restUrl` (…/rest/v1), with
    // the form's headers but without apikey/Authorization/X-Client-Info.
    HttpRequest toRequest(const QString &restUrl) const;

private:
    DataQuery(DataForm form, QString table) : m_form(form), m_table(std::move(table)) {}
    void add(const QString &name, const QString &value);

    DataForm m_form = DataForm::List;
    QString m_table;
    QList<QPair<QString, QString>> m_params;
    std::optional<QJsonObject> m_body;
};

// application/x-www-form-urlencoded, as a browser's URLSearchParams writes it.
QByteArray formEncode(const QString &text);
// Removes white space outside double quotes.
QString cleanSelect(const QString &columns);

// Turns an HTTP reply into a data answer (rules 1 to 3; the optional-row rule
// for DataForm::MaybeSingle).
DataAnswer decodeDataAnswer(const HttpReply &reply, DataForm form);

} // namespace lf
