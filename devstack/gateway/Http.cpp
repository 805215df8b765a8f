/*
 * Small helpers that turn request data into plain values and build responses. Query strings become
 * decoded key/value pairs that HttpRequest scans in order. Responses keep headers as an ordered
 * list with case-insensitive lookup, and JSON bodies are written in compact form.
 */
#include "devstack/gateway/Http.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QUrl>

namespace lf::devstack {

QString HttpRequest::queryValue(const QString &key) const
{
    // The first matching key wins. A missing key and an empty value both give an empty string;
    // hasQuery tells them apart.
    for (const auto &item : query) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

bool HttpRequest::hasQuery(const QString &key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return true;
    }
    return false;
}

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &item : headers) {
        // The first header matching in any letter case gets the new value but keeps its original
        // spelling; otherwise the header is appended.
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &item : headers) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    return r;
}

HttpResponse HttpResponse::json(int status, const QJsonObject &object)
{
    return json(status, compactJson(object));
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

static QString decodeComponent(QByteArray part)
{
    // '+' becomes a blank before percent-decoding, so an encoded %2B still decodes to a literal
    // '+'.
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

QList<QPair<QString, QString>> parseQuery(const QByteArray &rawQuery)
{
    QList<QPair<QString, QString>> out;
    if (rawQuery.isEmpty())
        return out;
    for (const QByteArray &pair : rawQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        // Splits at the first '=' only. For example "a=1&b&&c=x+y=z" gives (a,"1"), (b,""), (c,"x
        // y=z"); the empty piece between "&&" is skipped.
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            out.append({decodeComponent(pair), QString()});
        else
            out.append({decodeComponent(pair.left(eq)), decodeComponent(pair.mid(eq + 1))});
    }
    return out;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: wrap it in an array and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray httpDate(const QDateTime &when)
{
    // The C locale keeps the day and month names in English whatever the system locale is.
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

} // namespace lf::devstack
