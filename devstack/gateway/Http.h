#pragma once
// The gateway's own view of one HTTP exchange: what the handlers read from a
// request and what they answer. QtHttpServer parses the wire format.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace lf::devstack {

struct HttpRequest {
    QByteArray method;                       // upper case: GET, POST, ...
    QString path;                            // decoded path, no query
    QList<QPair<QString, QString>> query;    // decoded, in request order
    QHash<QByteArray, QByteArray> headers;   // names lower-cased
    QByteArray body;
    QHostAddress remote;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;

    static HttpResponse json(int status, const QByteArray &body,
                             const QByteArray &contentType = "application/json; charset=utf-8");
    static HttpResponse json(int status, const QJsonObject &object);
    static HttpResponse empty(int status);
};

// Splits a raw query string (without "?") into decoded pairs; "+" is a blank.
QList<QPair<QString, QString>> parseQuery(const QByteArray &rawQuery);

QByteArray compactJson(const QJsonObject &object);
QByteArray compactJson(const QJsonValue &value);

// "Mon, 02 Jan 2006 15:04:05 GMT"
QByteArray httpDate(const class QDateTime &when);

} // namespace lf::devstack
