#pragma once

#include "backend/AuthClient.h"
#include "backend/Clock.h"
#include "backend/DataApi.h"
#include "backend/Http.h"
#include "backend/Result.h"
#include "backend/Rows.h"
#include "backend/SessionStorage.h"
#include "backend/Storage.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace lf {

// The two build-time settings and what the client derives from them.
struct BackendConfig
{
    QString url; // project address, always ending in "/"
    QString publishableKey;

    QString authUrl() const { return url + QStringLiteral("auth/v1"); }
    QString restUrl() const { return url + QStringLiteral("rest/v1"); }
    QString storageUrl() const { return url + QStringLiteral("storage/v1"); }
    // "sb-" + the first label of the host name + "-auth-token".
    QString storageKey() const;

    // Fails for an empty address, one not starting with http:// or https://,
    // one that is not a valid address, and an empty key.
    static Result<BackendConfig, QString> make(const QString &url, const QString &publishableKey);
    // The settings compiled in (LF_SUPABASE_URL, LF_SUPABASE_PUBLISHABLE_KEY).
    static QString builtInUrl();
    static QString builtInPublishableKey();
};

// X-Client-Info of every request: library name, platform and version.
QByteArray clientInfo();

struct BackendClientOptions
{
    std::shared_ptr<SessionStorage> storage; // default: KeychainSessionStorage
    std::shared_ptr<Clock> clock;            // default: SystemClock
    // Tests: create without beginning the start-up; call auth().start() later
    // (after subscribing, to observe what the start-up reports).
    bool deferStart = false;
};

// The one object through which the program reaches the backend: the auth
// client, the data part and the storage part, sharing one network manager.
class BackendClient : public QObject
{
    Q_OBJECT

public:
    // Creates a client and begins its start-up. Fails when the config is
    // invalid (see BackendConfig::make).
    static Result<std::unique_ptr<BackendClient>, QString>
    create(const QString &url, const QString &publishableKey, BackendClientOptions options = {});

    // The process-wide client, created on first use from the built-in
    // settings with the keychain storage. Null (with a console error) when the
    // settings are invalid. It is shut down when the application quits.
    static BackendClient *instance();
    // Replaces the process-wide client (tests, or a host that builds its own).
    // Takes ownership; pass nullptr to drop it.
    static void setInstance(std::unique_ptr<BackendClient> client);

    ~BackendClient() override;

    AuthClient &auth() { return *m_auth; }
    DataApi &data() { return *m_data; }
    Storage &storage() { return *m_storage; }
    const BackendConfig &config() const { return m_config; }
    Clock &clock() { return *m_clock; }
    SessionStorage &sessionStorage() { return *m_sessionStorage; }

    // Shortcut for data().execute(query).
    QCoro::Task<DataAnswer> query(DataQuery q) { return m_data->execute(std::move(q)); }

    // Cancels everything in flight and stops the refresh tick. Safe to call
    // more than once; the destructor calls it.
    void shutdown();

private:
    BackendClient(BackendConfig config, BackendClientOptions options);

    BackendConfig m_config;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<SessionStorage> m_sessionStorage;
    QNetworkAccessManager *m_nam = nullptr;
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<DataApi> m_data;
    std::unique_ptr<Storage> m_storage;
};

} // namespace lf
