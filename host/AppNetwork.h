#pragma once

#include "host/AssetTable.h"
#include "host/NetworkPolicy.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlNetworkAccessManagerFactory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace lf {

// A finished reply made in memory: an asset of the `app:` scheme, or the
// network error of a refused address.
class BufferReply : public QNetworkReply
{
    Q_OBJECT
public:
    BufferReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                QObject *parent);

    // Answers with content; signals are delivered from the event loop.
    void answer(int status, const QByteArray &reason, const QByteArray &content);
    void refuse(NetworkError error, const QString &message);
    void setHeaderValue(const QByteArray &name, const QByteArray &value)
    {
        setRawHeader(name, value);
    }

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QByteArray m_content;
    qint64 m_offset = 0;
};

// Serves the asset table under `app:`: GET and HEAD only, with the content
// type by extension and the policy header on the start page only.
class AssetService
{
public:
    AssetService(const AssetTable &table, const NetworkPolicy &policy);
    QNetworkReply *reply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                         QObject *parent) const;

private:
    const AssetTable &m_table;
    const NetworkPolicy &m_policy;
};

// The QML engine's access manager: `app:` from the asset table, other
// addresses only when the network policy admits them.
class AppNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    AppNetworkAccessManager(const AssetTable &table, const NetworkPolicy &policy,
                            QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    AssetService m_service;
    const NetworkPolicy &m_policy;
};

// The factory the QML engine calls once per thread that loads (the engine's
// own and its image readers).
class AppNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    AppNetworkAccessManagerFactory(const AssetTable &table, const NetworkPolicy &policy);
    QNetworkAccessManager *create(QObject *parent) override;

private:
    const AssetTable &m_table;
    const NetworkPolicy &m_policy;
};

} // namespace lf
