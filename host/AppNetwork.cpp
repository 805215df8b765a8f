/*
 * Routes the QML engine's network requests. The factory makes an AppNetworkAccessManager, whose
 * createRequest hands app: addresses to AssetService, passes other addresses to Qt only when
 * NetworkPolicy admits them, and otherwise returns a failing BufferReply. BufferReply serves an
 * in-memory byte array. answer and refuse mark it finished at once but queue their signals, so
 * whoever receives the reply can connect before any signal fires.
 */
#include "host/AppNetwork.h"

#include <cstring>
#include <QMetaObject>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHost, "lf.host")

namespace lf {

BufferReply::BufferReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                         QObject *parent)
    : QNetworkReply(parent)
{
    setOperation(op);
    setRequest(request);
    setUrl(request.url());
}

void BufferReply::answer(int status, const QByteArray &reason, const QByteArray &content)
{
    m_content = content;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reason);
    setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue(qint64(content.size())));
    // Unbuffered makes every read go straight to readData.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setFinished(true);
    // The queued call runs after createRequest has returned. readyRead is skipped for empty
    // content, as with HEAD.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit metaDataChanged();
            emit downloadProgress(m_content.size(), m_content.size());
            if (!m_content.isEmpty()) {
                emit readyRead();
            }
            emit finished();
        },
        Qt::QueuedConnection);
}

void BufferReply::refuse(NetworkError error, const QString &message)
{
    // m_content stays empty, so reads report end at once.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setError(error, message);
    setFinished(true);
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            emit errorOccurred(error);
            emit finished();
        },
        Qt::QueuedConnection);
}

void BufferReply::abort()
{
    // Moving the offset to the end discards unread data; no signal is emitted.
    m_offset = m_content.size();
}

qint64 BufferReply::bytesAvailable() const
{
    return m_content.size() - m_offset + QNetworkReply::bytesAvailable();
}

qint64 BufferReply::readData(char *data, qint64 maxSize)
{
    // Example: 10 bytes at offset 6 with maxSize 100 copy 4 and move to 10. The next call returns
    // -1 for end of data.
    const qint64 n = qMin(maxSize, qint64(m_content.size()) - m_offset);
    if (n <= 0) {
        return m_offset >= m_content.size() ? -1 : 0;
    }
    std::memcpy(data, m_content.constData() + m_offset, size_t(n));
    m_offset += n;
    return n;
}

AssetService::AssetService(const AssetTable &table, const NetworkPolicy &policy)
    : m_table(table), m_policy(policy)
{}

QNetworkReply *AssetService::reply(QNetworkAccessManager::Operation op,
                                   const QNetworkRequest &request, QObject *parent) const
{
    auto *reply = new BufferReply(op, request, parent);
    if (op != QNetworkAccessManager::GetOperation && op != QNetworkAccessManager::HeadOperation) {
        reply->refuse(QNetworkReply::ContentOperationNotPermittedError,
                      QStringLiteral("app: answers GET and HEAD only"));
        return reply;
    }
    // The path is looked up in percent-encoded form, so a space arrives as %20.
    const auto asset = m_table.lookup(request.url().path(QUrl::FullyEncoded));
    if (!asset) {
        reply->refuse(QNetworkReply::ContentNotFoundError,
                      QStringLiteral("not in the asset table: %1").arg(request.url().toString()));
        return reply;
    }
    reply->setHeaderValue("Content-Type", asset->mimeType);
    // The policy header goes only on the start page.
    if (asset->key == u'/' + QLatin1String(AssetTable::startPage)) {
        reply->setHeaderValue("Content-Security-Policy", m_policy.text().toUtf8());
    }
    reply->answer(200, "OK",
                  op == QNetworkAccessManager::HeadOperation ? QByteArray() : asset->content);
    return reply;
}

AppNetworkAccessManager::AppNetworkAccessManager(const AssetTable &table,
                                                 const NetworkPolicy &policy, QObject *parent)
    : QNetworkAccessManager(parent), m_service(table, policy), m_policy(policy)
{}

QNetworkReply *AppNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                      QIODevice *outgoingData)
{
    const QUrl url = request.url();
    // The scheme is compared case-insensitively, so APP: also reaches the asset table.
    if (url.scheme().compare(QLatin1String(NetworkPolicy::selfScheme), Qt::CaseInsensitive) == 0) {
        return m_service.reply(op, request, this);
    }

    // The engine fetches pictures with GET; anything that sends or changes is data.
    const auto use = op == GetOperation || op == HeadOperation ? NetworkPolicy::Use::Picture
                                                               : NetworkPolicy::Use::Data;
    if (m_policy.admits(url, use)) {
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }

    qCWarning(lcHost).noquote() << "Refused to load" << url.toDisplayString()
                                << "- not admitted by the network policy";
    // Refused replies are parented to the manager, like the asset replies.
    auto *reply = new BufferReply(op, request, this);
    reply->refuse(QNetworkReply::ContentAccessDenied,
                  QStringLiteral("refused by the network policy: %1").arg(url.toDisplayString()));
    return reply;
}

AppNetworkAccessManagerFactory::AppNetworkAccessManagerFactory(const AssetTable &table,
                                                               const NetworkPolicy &policy)
    : m_table(table), m_policy(policy)
{}

QNetworkAccessManager *AppNetworkAccessManagerFactory::create(QObject *parent)
{
    return new AppNetworkAccessManager(m_table, m_policy, parent);
}

} // namespace lf
