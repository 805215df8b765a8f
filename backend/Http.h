#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QHttpMultiPart;

namespace lf {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the backend client builds it, before it is sent.
struct HttpRequest
{
    QByteArray method;
    QUrl url;
    HeaderList headers;
    QByteArray body;
    // Multipart body (used instead of `body` when set). Ownership passes to
    // the transport when sent.
    std::shared_ptr<QHttpMultiPart> multipart;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
    // Sets a header unless the request already carries it.
    void setDefaultHeader(const QByteArray &name, const QByteArray &value);
};

// What came back. `arrived` is false when no HTTP answer arrived at all
// (connection refused or closed, cancelled); then errorKind and errorText say why.
struct HttpReply
{
    bool arrived = false;
    int status = 0;
    QString statusText;
    QByteArray body;
    HeaderList headers;
    QString errorKind;
    QString errorText;

    QByteArray header(const QByteArray &name) const;
    bool success() const { return arrived && status >= 200 && status < 300; }
};

// Sends requests over the client's one QNetworkAccessManager. No time-outs.
// cancelAll() aborts everything in flight: each pending send() then answers a
// reply that did not arrive (kind "OperationCanceledError").
class HttpTransport
{
public:
    // Answers larger than this are refused with an error instead of being held.
    static constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

    explicit HttpTransport(QNetworkAccessManager *nam);
    ~HttpTransport();

    QCoro::Task<HttpReply> send(HttpRequest request);
    void cancelAll();
    bool isClosed() const { return m_closed; }
    int inFlight() const { return int(m_replies.size()); }

private:
    QNetworkAccessManager *m_nam;
    QSet<QNetworkReply *> m_replies;
    bool m_closed = false;
};

} // namespace lf
