/*
 * Builds a BackendClient against the FakeServer for tests, with the shared manual clock and
 * in-memory storage passed in through BackendClientOptions. create() makes a client whose start-up
 * waits for begin(), so a test can subscribe first. start() makes one that starts at once and can
 * wait for its start-up to finish. session() and sessionAnswer() build session JSON, and
 * storeSession() and storedSession() write and read it as compact text under storageKey(), so a
 * test can fill the storage before the client reads it.
 */
#include "tests/support/TestBackend.h"

#include <QJsonDocument>

namespace lf::test {

TestBackend::TestBackend()
{
    // Listening in the constructor gives server.baseUrl() a value before create() or start() needs
    // it.
    server.listen();
}

TestBackend::~TestBackend()
{
    // Resets the client in the destructor body, before any member is destroyed.
    client.reset();
}

void TestBackend::create()
{
    BackendClientOptions options;
    options.clock = clock;
    options.storage = storage;
    // With deferStart, start-up begins only when begin() calls auth().start().
    options.deferStart = true;
    client = std::move(BackendClient::create(server.baseUrl(), TestKey, options).value());
}

void TestBackend::start(bool waitForStartup)
{
    BackendClientOptions options;
    options.clock = clock;
    options.storage = storage;
    auto made = BackendClient::create(server.baseUrl(), TestKey, options);
    client = std::move(made.value());
    // Waiting runs the event loop while the manual clock stays still, so expiry checks during
    // start-up see the clock's current time.
    if (waitForStartup)
        wait(client->auth().waitForStartup());
}

QString TestBackend::storageKey() const
{
    return QStringLiteral("sb-127-auth-token");
}

QJsonObject testUser(const QString &id, const QString &email)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), email},
        {QStringLiteral("user_metadata"),
         QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Anna")},
                     {QStringLiteral("norbold_family_id"), QJsonValue(QJsonValue::Null)}}},
    };
}

QJsonObject TestBackend::session(qint64 secondsLeft, const QString &accessToken, const QString &refreshToken) const
{
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), 3600},
        {QStringLiteral("expires_at"), double(clock->nowMs() / 1000 + secondsLeft)},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"), testUser()},
    };
}

ScriptedAnswer TestBackend::sessionAnswer(qint64 expiresIn, const QString &accessToken,
                                          const QString &refreshToken) const
{
    // Unlike session(), this carries only expires_in and no expires_at.
    return ScriptedAnswer::json(200, QJsonObject{
                                         {QStringLiteral("access_token"), accessToken},
                                         {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                         {QStringLiteral("expires_in"), double(expiresIn)},
                                         {QStringLiteral("refresh_token"), refreshToken},
                                         {QStringLiteral("user"), testUser()},
                                     });
}

void TestBackend::storeSession(const QJsonObject &s)
{
    // Replaces any earlier record under the same key.
    storage->items().insert(storageKey(), QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact)));
}

QJsonObject TestBackend::storedSession() const
{
    // Missing or unparsable text gives a null document, and object() on it is empty.
    return QJsonDocument::fromJson(storage->items().value(storageKey()).toUtf8()).object();
}

} // namespace lf::test
