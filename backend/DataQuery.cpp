/*
 * Builds data API requests from a chain of calls. The factory functions pick the form and the
 * table, and the filter and modifier methods append name/value pairs in call order. toRequest()
 * turns them into the address, method, headers and compact JSON body. decodeDataAnswer() goes the
 * other way, turning an HttpReply into a DataAnswer with data, status and error, and it covers
 * transport failures, non-JSON bodies, the MaybeSingle row count and two 404 cases reported as
 * success.
 */
#include "backend/DataQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace lf {

namespace {
// Asks for a single object instead of an array; sent for Single and InsertReturning.
const QByteArray ObjectAccept = "application/vnd.pgrst.object+json";

bool isWhite(QChar c)
{
    // The characters a JavaScript \s matches that can appear in a projection.
    return c.isSpace() || c == QChar(0xFEFF);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// Form-style encoding of the UTF-8 bytes: letters, digits and *-._ stay as they are, a space
// becomes '+', and every other byte becomes %XX with uppercase hex. Example: "a b,é" becomes
// "a+b%2C%C3%A9".
QByteArray formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Only a size guess; the array grows if more room is needed.
    out.reserve(utf8.size() * 3 / 2);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
            || c == '-' || c == '.' || c == '_') {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

// Drops whitespace outside double quotes, so a multi-line projection collapses into one line while
// quoted names keep their spaces. Each quote flips the state and is itself kept: ` id, "full name"
// ` becomes `id,"full name"`.
QString cleanSelect(const QString &columns)
{
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (const QChar c : columns) {
        if (isWhite(c) && !quoted)
            continue;
        if (c == u'"')
            quoted = !quoted;
        out.append(c);
    }
    return out;
}

DataQuery DataQuery::list(QString table)
{
    return DataQuery(DataForm::List, std::move(table));
}

DataQuery DataQuery::single(QString table)
{
    return DataQuery(DataForm::Single, std::move(table));
}

DataQuery DataQuery::maybeSingle(QString table)
{
    return DataQuery(DataForm::MaybeSingle, std::move(table));
}

DataQuery DataQuery::insert(QString table, QJsonObject row)
{
    DataQuery q(DataForm::Insert, std::move(table));
    q.m_body = std::move(row);
    return q;
}

DataQuery DataQuery::insertReturning(QString table, QJsonObject row, QString select)
{
    DataQuery q(DataForm::InsertReturning, std::move(table));
    q.m_body = std::move(row);
    q.select(select);
    return q;
}

DataQuery DataQuery::update(QString table, QJsonObject changes)
{
    DataQuery q(DataForm::Update, std::move(table));
    q.m_body = std::move(changes);
    return q;
}

DataQuery DataQuery::remove(QString table)
{
    return DataQuery(DataForm::Delete, std::move(table));
}

DataQuery DataQuery::rpc(QString function, QJsonObject args)
{
    DataQuery q(DataForm::Rpc, std::move(function));
    q.m_body = std::move(args);
    return q;
}

void DataQuery::add(const QString &name, const QString &value)
{
    m_params.append({name, value});
}

DataQuery &DataQuery::select(const QString &columns)
{
    // One select per request; a second call replaces the first in place.
    for (auto &p : m_params) {
        if (p.first == QLatin1String("select")) {
            p.second = cleanSelect(columns);
            return *this;
        }
    }
    add(QStringLiteral("select"), cleanSelect(columns));
    return *this;
}

DataQuery &DataQuery::eq(const QString &column, const QString &value)
{
    add(column, QStringLiteral("eq.") + value);
    return *this;
}

DataQuery &DataQuery::eq(const QString &column, bool value)
{
    add(column, QStringLiteral("eq.") + boolText(value));
    return *this;
}

DataQuery &DataQuery::eq(const QString &column, qint64 value)
{
    add(column, QStringLiteral("eq.") + QString::number(value));
    return *this;
}

// Repeated values are dropped, keeping the first occurrence, and values with a comma or a
// parenthesis are wrapped in double quotes so they are not split. Example: {"a","b,c","a"} gives
// in.(a,"b,c"); an empty list gives in.().
DataQuery &DataQuery::in(const QString &column, const QStringList &values)
{
    QStringList parts;
    QSet<QString> seen;
    for (const QString &v : values) {
        if (seen.contains(v))
            continue;
        seen.insert(v);
        if (v.contains(u',') || v.contains(u'(') || v.contains(u')'))
            parts.append(u'"' + v + u'"');
        else
            parts.append(v);
    }
    add(column, QStringLiteral("in.(") + parts.join(u',') + u')');
    return *this;
}

DataQuery &DataQuery::order(const QString &column, bool ascending)
{
    // Each call adds its own order pair, such as order=created_at.desc.
    add(QStringLiteral("order"),
        column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")));
    return *this;
}

DataQuery &DataQuery::range(qint64 from, qint64 to)
{
    // The range is inclusive: range(10, 19) gives offset=10&limit=10, and range(5, 4) gives
    // limit=0.
    add(QStringLiteral("offset"), QString::number(from));
    add(QStringLiteral("limit"), QString::number(to - from + 1));
    return *this;
}

// Both names and values are encoded and joined with '&' in insertion order.
QByteArray DataQuery::queryString() const
{
    QByteArray out;
    for (const auto &p : m_params) {
        if (!out.isEmpty())
            out.append('&');
        out.append(formEncode(p.first));
        out.append('=');
        out.append(formEncode(p.second));
    }
    return out;
}

HttpRequest DataQuery::toRequest(const QString &restUrl) const
{
    HttpRequest r;
    // Rpc goes to "<rest>/rpc/<function>"; every other form goes to "<rest>/<table>".
    QString address = restUrl + (m_form == DataForm::Rpc ? QStringLiteral("/rpc/") : QStringLiteral("/"))
        + m_table;
    const QByteArray query = queryString();
    QUrl url(address);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    r.url = url;

    switch (m_form) {
    case DataForm::List:
    case DataForm::Single:
    case DataForm::MaybeSingle:
        r.method = "GET";
        break;
    case DataForm::Insert:
    case DataForm::InsertReturning:
    case DataForm::Rpc:
        r.method = "POST";
        break;
    case DataForm::Update:
        r.method = "PATCH";
        break;
    case DataForm::Delete:
        r.method = "DELETE";
        break;
    }

    // Reads send Accept-Profile, and writes send Content-Profile plus a JSON content type; both
    // name the profile public.
    if (r.method == "GET") {
        r.addHeader("Accept-Profile", "public");
    } else {
        r.addHeader("Content-Profile", "public");
        r.addHeader("Content-Type", "application/json");
    }
    // Only the forms whose factory stored a body send one: Insert, InsertReturning, Update and
    // Rpc.
    if (m_body)
        r.body = QJsonDocument(*m_body).toJson(QJsonDocument::Compact);

    if (m_form == DataForm::Single)
        r.addHeader("Accept", ObjectAccept);
    // Asks for the inserted row back, delivered as one object.
    if (m_form == DataForm::InsertReturning) {
        r.addHeader("Prefer", "return=representation");
        r.addHeader("Accept", ObjectAccept);
    }
    return r;
}

namespace {
// Builds a DataError from an error body. If the body is not an object, or has neither message nor
// code, the raw body text becomes the message.
DataError errorFromJson(const QJsonValue &v, const QByteArray &raw)
{
    DataError e;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        e.json = o;
        auto text = [&o](const char *key) {
            const QJsonValue x = o.value(QLatin1String(key));
            if (x.isString())
                return x.toString();
            if (x.isNull() || x.isUndefined())
                return QString();
            // A non-string value is wrapped in an array, serialized, and stripped of its brackets,
            // because QJsonDocument cannot serialize a bare scalar. Example: code 42 gives "[42]"
            // and then "42".
            return QString::fromUtf8(QJsonDocument(QJsonArray{x}).toJson(QJsonDocument::Compact)
                                         .mid(1).chopped(1));
        };
        e.message = text("message");
        e.details = text("details");
        e.hint = text("hint");
        e.code = text("code");
        if (e.message.isEmpty() && e.code.isEmpty())
            e.message = QString::fromUtf8(raw);
    } else {
        e.message = QString::fromUtf8(raw);
    }
    return e;
}

// Caps error details at the first 2000 bytes and appends the total size, for example "… (5120
// bytes)".
QString shorten(const QByteArray &body)
{
    constexpr int Max = 2000;
    QString s = QString::fromUtf8(body.left(Max));
    if (body.size() > Max)
        s += QStringLiteral("… (%1 bytes)").arg(body.size());
    return s;
}
} // namespace

DataAnswer decodeDataAnswer(const HttpReply &reply, DataForm form)
{
    DataAnswer a;
    // Transport failure: status 0, an empty status text, no data, and the message "<errorKind>:
    // <errorText>".
    if (!reply.arrived) {
        // Rule 3: nothing arrived.
        DataError e;
        e.message = reply.errorKind + QStringLiteral(": ") + reply.errorText;
        e.details = reply.errorText;
        a.error = e;
        a.status = 0;
        a.statusText = QString();
        return a;
    }
    a.status = reply.status;
    a.statusText = reply.statusText;

    // A body of only whitespace counts as empty.
    const bool emptyBody = reply.body.trimmed().isEmpty();
    QJsonParseError perr{};
    QJsonDocument doc;
    bool parsed = false;
    if (!emptyBody) {
        doc = QJsonDocument::fromJson(reply.body, &perr);
        parsed = perr.error == QJsonParseError::NoError;
        if (!parsed) {
            // QJsonDocument refuses bare scalars; wrap to read them.
            QJsonDocument wrapped = QJsonDocument::fromJson("[" + reply.body + "]", &perr);
            // Example: the body 42 fails alone but [42] parses as a one-element array. Requiring
            // size 1 stops "1,2" from passing as two values.
            if (perr.error == QJsonParseError::NoError && wrapped.array().size() == 1) {
                parsed = true;
                doc = wrapped;
            }
        }
    }
    // Tells a wrapped scalar from a real array by the body's first non-blank character, and falls
    // back to the object otherwise.
    auto value = [&]() -> QJsonValue {
        if (doc.isArray() && !reply.body.trimmed().startsWith('['))
            return doc.array().first(); // a wrapped scalar
        if (doc.isArray())
            return doc.array();
        return doc.object();
    };

    if (reply.status >= 200 && reply.status < 300) {
        // Rule 1.
        if (emptyBody)
            return a;
        if (!parsed) {
            DataError e;
            e.message = QStringLiteral("The answer is not valid JSON: %1").arg(perr.errorString());
            e.details = shorten(reply.body);
            a.error = e;
            return a;
        }
        a.data = value();
        // For MaybeSingle, [] gives undefined data and no error, and [row] gives the row. Two or
        // more rows give the error with status 406; for 3 rows the details read "Results contain 3
        // rows…".
        if (form == DataForm::MaybeSingle && a.data.isArray()) {
            const QJsonArray rows = a.data.toArray();
            if (rows.isEmpty()) {
                a.data = QJsonValue(QJsonValue::Undefined);
            } else if (rows.size() == 1) {
                a.data = rows.first();
            } else {
                DataError e;
                e.code = QStringLiteral("PGRST116");
                e.message = QStringLiteral("JSON object requested, multiple (or no) rows returned");
                e.details = QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json requires 1 row")
                                .arg(rows.size());
                a.error = e;
                a.data = QJsonValue(QJsonValue::Undefined);
                a.status = 406;
                a.statusText = QStringLiteral("Not Acceptable");
            }
        }
        return a;
    }

    // Rule 2 and its two 404 exceptions.
    if (reply.status == 404) {
        // A 404 with an empty body is reported as 204 No Content without an error.
        if (emptyBody) {
            a.status = 204;
            a.statusText = QStringLiteral("No Content");
            return a;
        }
        // A 404 whose body is a JSON array is reported as 200 with an empty array, whatever the
        // array held.
        if (parsed && doc.isArray() && reply.body.trimmed().startsWith('[')) {
            a.status = 200;
            a.statusText = QStringLiteral("OK");
            a.data = QJsonArray();
            return a;
        }
    }
    if (parsed && !emptyBody) {
        a.error = errorFromJson(value(), reply.body);
    } else {
        DataError e;
        // An empty body gives, for example, "HTTP 500 Internal Server Error"; trimming removes the
        // trailing space when the status text is empty, as in "HTTP 500".
        e.message = emptyBody ? QStringLiteral("HTTP %1 %2").arg(reply.status).arg(reply.statusText).trimmed()
                              : shorten(reply.body);
        a.error = e;
    }
    return a;
}

} // namespace lf
