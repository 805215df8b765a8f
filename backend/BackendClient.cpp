/*
 * Validates the backend address and key, derives the endpoint addresses and the session storage
 * key from them, and wires a single HTTP transport shared by the auth, data and storage parts. The
 * data and storage parts ask the auth client for their bearer token through a provider lambda, so
 * every request uses the current session. create() builds the client and starts auth unless that
 * is deferred, instance() lazily makes a process-wide client from compiled-in settings, and
 * shutdown() stops auth and then cancels transport requests.
 */
#include "backend/BackendClient.h"

#include "backend/Log.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>

#ifndef LF_SUPABASE_URL
// When no address is defined at build time the built-in address is empty, so make() rejects it and
// instance() answers nullptr.
#define LF_SUPABASE_URL ""
#endif
#ifndef LF_SUPABASE_PUBLISHABLE_KEY
// An undefined key likewise leaves the built-in key empty, which make() rejects.
#define LF_SUPABASE_PUBLISHABLE_KEY ""
#endif
#ifndef LF_VERSION
// Only feeds the version part of clientInfo().
#define LF_VERSION "0"
#endif

namespace lf {

QString BackendConfig::builtInUrl()
{
    return QStringLiteral(LF_SUPABASE_URL);
}

QString BackendConfig::builtInPublishableKey()
{
    return QStringLiteral(LF_SUPABASE_PUBLISHABLE_KEY);
}

QString BackendConfig::storageKey() const
{
    const QString host = QUrl(url).host();
    return QStringLiteral("sb-") + host.section(u'.', 0, 0) + QStringLiteral("-auth-token");
}

Result<BackendConfig, QString> BackendConfig::make(const QString &url, const QString &publishableKey)
{
    using R = Result<BackendConfig, QString>;
    // Every check runs on the trimmed text, and the trimmed text is what gets stored.
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return R::failure(QStringLiteral("The backend address is required."));
    if (!trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return R::failure(QStringLiteral("Invalid backend address: it must be an http or https address."));
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return R::failure(QStringLiteral("Invalid backend address: the address is malformed."));
    // The key is only tested for emptiness; it is neither trimmed nor otherwise validated.
    if (publishableKey.isEmpty())
        return R::failure(QStringLiteral("The publishable key is required."));
    BackendConfig c;
    c.url = trimmed.endsWith(u'/') ? trimmed : trimmed + u'/';
    c.publishableKey = publishableKey;
    return R::success(c);
}

QByteArray clientInfo()
{
    return QByteArrayLiteral("loeffelstern-qt/") + QByteArray(LF_VERSION);
}

BackendClient::BackendClient(BackendConfig config, BackendClientOptions options)
    : m_config(std::move(config)), m_clock(std::move(options.clock)),
      m_sessionStorage(std::move(options.storage))
{
    // Null options are replaced by defaults, so the parts created below can be handed plain
    // pointers that are never null.
    if (!m_clock)
        m_clock = std::make_shared<SystemClock>();
    if (!m_sessionStorage)
        m_sessionStorage = std::make_shared<KeychainSessionStorage>();
    // Parented to this client, so Qt deletes it in the QObject destructor, which runs after the
    // transport and the other members are already destroyed.
    m_nam = new QNetworkAccessManager(this);
    // A value of 0 turns off QNetworkAccessManager's transfer time-out.
    m_nam->setTransferTimeout(0);
    m_transport = std::make_unique<HttpTransport>(m_nam);

    AuthClientOptions ao;
    ao.authUrl = m_config.authUrl();
    ao.publishableKey = m_config.publishableKey;
    ao.storageKey = m_config.storageKey();
    ao.clientInfo = clientInfo();
    // These are plain pointers into objects held by this client's members; they stay valid as long
    // as the client lives.
    ao.transport = m_transport.get();
    ao.storage = m_sessionStorage.get();
    ao.clock = m_clock.get();
    m_auth = std::make_unique<AuthClient>(ao);

    AuthClient *auth = m_auth.get();
    // Captures a plain AuthClient pointer. m_auth is declared before m_data and m_storage, so
    // those two are destroyed first and never call it after the auth client is gone; reordering
    // the members would break this.
    AccessTokenProvider provider = [auth] { return auth->accessToken(); };
    m_data = std::make_unique<DataApi>(m_config.restUrl(), m_config.publishableKey, clientInfo(),
                                       m_transport.get(), provider);
    m_storage = std::make_unique<Storage>(m_config.storageUrl(), m_config.publishableKey, clientInfo(),
                                          m_transport.get(), provider);
}

Result<std::unique_ptr<BackendClient>, QString>
BackendClient::create(const QString &url, const QString &publishableKey, BackendClientOptions options)
{
    using R = Result<std::unique_ptr<BackendClient>, QString>;
    auto config = BackendConfig::make(url, publishableKey);
    if (!config)
        return R::failure(config.error());
    // Read before `options` is moved into the constructor.
    const bool start = !options.deferStart;
    std::unique_ptr<BackendClient> client(new BackendClient(config.value(), std::move(options)));
    if (start)
        client->m_auth->start();
    return R::success(std::move(client));
}

namespace {
std::unique_ptr<BackendClient> &globalClient()
{
    static std::unique_ptr<BackendClient> client;
    return client;
}
// Set on the first attempt, so a failed creation is not retried on every instance() call.
// setInstance also sets it, so instance() never replaces an injected client and does not recreate
// one after setInstance(nullptr).
bool g_instanceTried = false;
} // namespace

BackendClient *BackendClient::instance()
{
    auto &client = globalClient();
    if (!client && !g_instanceTried) {
        g_instanceTried = true;
        auto made = create(BackendConfig::builtInUrl(), BackendConfig::builtInPublishableKey());
        if (!made) {
            qCCritical(lcBackend).noquote() << "Cannot create the backend client:" << made.error();
            return nullptr;
        }
        client = std::move(made.value());
        // Without a QCoreApplication no quit hook is installed.
        if (auto *app = QCoreApplication::instance()) {
            // The lambda looks up the global client at quit time, so it shuts down whichever
            // client is current then. Because the connection's context object is this client, the
            // connection disappears when this client is destroyed.
            QObject::connect(app, &QCoreApplication::aboutToQuit, client.get(), [] {
                if (auto &c = globalClient())
                    c->shutdown();
            });
        }
    }
    return client.get();
}

void BackendClient::setInstance(std::unique_ptr<BackendClient> client)
{
    g_instanceTried = true;
    globalClient() = std::move(client);
}

BackendClient::~BackendClient()
{
    // Runs while every member still exists, so the auth client is stopped and requests are
    // cancelled before the members are torn down.
    shutdown();
}

void BackendClient::shutdown()
{
    if (m_auth)
        m_auth->shutdown();
    if (m_transport)
        m_transport->cancelAll();
}

} // namespace lf
