/*
 * Turns a DataQuery into a request carrying the key, bearer and client-info headers, sends it
 * through the shared transport, and decodes the reply according to the query's form. The token is
 * fetched anew before each request.
 */
#include "backend/DataApi.h"

namespace lf {

DataApi::DataApi(QString restUrl, QString publishableKey, QByteArray clientInfo,
                 HttpTransport *transport, AccessTokenProvider tokenProvider)
    : m_restUrl(std::move(restUrl)), m_key(std::move(publishableKey)),
      m_clientInfo(std::move(clientInfo)), m_transport(transport),
      m_tokenProvider(std::move(tokenProvider))
{
}

HttpRequest DataApi::buildRequest(const DataQuery &query, const QString &token) const
{
    HttpRequest r = query.toRequest(m_restUrl);
    r.setDefaultHeader("apikey", m_key.toUtf8());
    r.setDefaultHeader("Authorization", "Bearer " + token.toUtf8());
    r.setDefaultHeader("X-Client-Info", m_clientInfo);
    return r;
}

QCoro::Task<DataAnswer> DataApi::execute(DataQuery query)
{
    // Without a provider, the publishable key also serves as the bearer token.
    QString token = m_key;
    if (m_tokenProvider)
        token = co_await m_tokenProvider();
    const HttpReply reply = co_await m_transport->send(buildRequest(query, token));
    // The form is passed so the decoder can apply the MaybeSingle row rules.
    co_return decodeDataAnswer(reply, query.form());
}

} // namespace lf
