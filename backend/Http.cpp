/*
 * Sends HttpRequest values through Qt's network manager as coroutines and turns each finished
 * QNetworkReply into an HttpReply. send() records each reply in m_replies while it is in flight,
 * so cancelAll() can abort them; the destructor also runs cancelAll(). Once closed, the transport
 * refuses new sends without touching the network. A reply that carries an HTTP status counts as
 * arrived whatever Qt's error says, and one without a status gets its error kind from the enum
 * name.
 */
#include "backend/Http.h"

#include "backend/Log.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace lf {

Q_LOGGING_CATEGORY(lcBackend, "lf.backend")
Q_LOGGING_CATEGORY(lcAuth, "lf.backend.auth")

namespace {
// Returns the value of the first header whose name matches without regard to case, or an empty
// array when none does. An empty value and a missing header look the same here; hasHeader tells
// them apart.
QByteArray findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}
} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpRequest::setDefaultHeader(const QByteArray &name, const QByteArray &value)
{
    if (!hasHeader(name))
        headers.append({name, value});
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

HttpTransport::HttpTransport(QNetworkAccessManager *nam) : m_nam(nam) {}

HttpTransport::~HttpTransport()
{
    cancelAll();
}

void HttpTransport::cancelAll()
{
    m_closed = true;
    // Aborting a reply can finish it and resume its send(), which removes it from m_replies. For
    // that reason the loop walks a copy and skips replies that are already gone.
    const auto replies = m_replies;
    for (QNetworkReply *r : replies) {
        if (m_replies.contains(r))
            r->abort();
    }
}

QCoro::Task<HttpReply> HttpTransport::send(HttpRequest request)
{
    HttpReply out;
    if (m_closed) {
        out.errorKind = QStringLiteral("OperationCanceledError");
        out.errorText = QStringLiteral("The backend client has been shut down");
        co_return out;
    }

    QNetworkRequest req(request.url);
    // No time-out: a request that never answers keeps its caller waiting.
    req.setTransferTimeout(0);
    for (const auto &h : request.headers)
        req.setRawHeader(h.first, h.second);

    QNetworkReply *reply = nullptr;
    if (request.multipart) {
        // The multipart object must live as long as the reply.
        QHttpMultiPart *mp = request.multipart.get();
        reply = m_nam->sendCustomRequest(req, request.method, mp);
        auto keep = request.multipart;
        // The lambda's copy of the shared pointer keeps the multipart body alive until the reply
        // object is destroyed, even after request leaves scope.
        QObject::connect(reply, &QObject::destroyed, [keep] {});
    } else if (request.body.isEmpty()) {
        // No body: no upload device, so Qt adds no Content-Type of its own.
        reply = m_nam->sendCustomRequest(req, request.method);
    } else {
        reply = m_nam->sendCustomRequest(req, request.method, request.body);
    }
    m_replies.insert(reply);

    bool tooLarge = false;
    // Aborts once either the bytes received or the announced total passes 64 MiB (67108864 bytes).
    // The reply is the connection's context, so the connection ends with it. tooLarge lives in
    // this coroutine frame, which outlasts the reply's finish.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &tooLarge](qint64 received, qint64 total) {
                         if (received > MaxBodyBytes || total > MaxBodyBytes) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });

    co_await qCoro(reply).waitForFinished();
    m_replies.remove(reply);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked first because the aborted reply may already carry a status from its headers, and
    // that must not make it look arrived.
    if (tooLarge) {
        out.errorKind = QStringLiteral("AnswerTooLarge");
        out.errorText = QStringLiteral("The answer is larger than %1 bytes").arg(MaxBodyBytes);
    } else if (status.isValid() && status.toInt() > 0) {
        out.arrived = true;
        out.status = status.toInt();
        out.statusText = QString::fromUtf8(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()).trimmed();
        out.body = reply->readAll();
        out.headers = reply->rawHeaderPairs();
    } else {
        const auto e = reply->error();
        // Names the error by its enum key, so an aborted reply gives "OperationCanceledError".
        const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e);
        out.errorKind = key ? QString::fromLatin1(key) : QStringLiteral("NetworkError");
        out.errorText = reply->errorString();
    }
    reply->deleteLater();
    co_return out;
}

} // namespace lf
