#pragma once

#include "backend/DataQuery.h"
#include "backend/Http.h"

#include <QCoroTask>

#include <functional>

namespace lf {

// Answers the bearer token for the next request (the access token of the
// session, or the publishable key). Asked before every request.
using AccessTokenProvider = std::function<QCoro::Task<QString>()>;

// The data part of the backend client: sends DataQuery requests to the data
// API and decodes the answers. Requests are independent and keep no state.
class DataApi
{
public:
    DataApi(QString restUrl, QString publishableKey, QByteArray clientInfo,
            HttpTransport *transport, AccessTokenProvider tokenProvider);

    // Sends the request and answers the data answer. Never throws.
    QCoro::Task<DataAnswer> execute(DataQuery query);

    // The request exactly as it would go out with `token` as bearer token.
    HttpRequest buildRequest(const DataQuery &query, const QString &token) const;

    QString restUrl() const { return m_restUrl; }

private:
    QString m_restUrl;
    QString m_key;
    QByteArray m_clientInfo;
    HttpTransport *m_transport;
    AccessTokenProvider m_tokenProvider;
};

} // namespace lf
