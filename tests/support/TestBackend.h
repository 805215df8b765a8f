#pragma once

#include "backend/BackendClient.h"
#include "tests/support/FakeServer.h"

#include <QCoroTask>
#include <QJsonObject>

#include <memory>

namespace lf::test {

// The publishable key the test clients use (same form as a real one).
inline const QString TestKey = QStringLiteral("sb_publishable_TestKey0000000000000000000000000");

// A backend client against a FakeServer, with an in-memory session storage
// and a manual clock. Script the server and fill the storage first, then call
// start(): the client begins its start-up at creation, exactly as in the app.
//
//   TestBackend tb;                       // server listening, nothing created yet
//   tb.storeSession(tb.session(600));     // a session with 10 minutes left
//   tb.server.on("POST", "/auth/v1/token", ScriptedAnswer::json(200, ...));
//   tb.start();
//   auto r = tb.wait(tb.client->auth().getSession());
struct TestBackend
{
    FakeServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemorySessionStorage> storage = std::make_shared<MemorySessionStorage>();
    std::unique_ptr<BackendClient> client;

    TestBackend();
    ~TestBackend();

    // Creates the client (which starts its start-up) and waits for the
    // start-up to finish unless told not to.
    void start(bool waitForStartup = true);
    // Creates the client without starting it; subscribe, then call begin().
    void create();
    // Begins the start-up of a client made by create().
    void begin() { client->auth().start(); }

    QString storageKey() const;
    // A session record expiring `secondsLeft` after the clock's now.
    QJsonObject session(qint64 secondsLeft, const QString &accessToken = QStringLiteral("access-1"),
                        const QString &refreshToken = QStringLiteral("refresh-1")) const;
    // The answer of a sign-in or refresh carrying such a session.
    ScriptedAnswer sessionAnswer(qint64 expiresIn = 3600, const QString &accessToken = QStringLiteral("access-2"),
                                 const QString &refreshToken = QStringLiteral("refresh-2")) const;
    void storeSession(const QJsonObject &session);
    // The stored session parsed, or an empty object.
    QJsonObject storedSession() const;

    // Runs the event loop until the task is done (time on the manual clock
    // does not move meanwhile).
    template<typename T>
    T wait(QCoro::Task<T> &&task)
    {
        return QCoro::waitFor(std::move(task));
    }
    void wait(QCoro::Task<> &&task) { QCoro::waitFor(std::move(task)); }
};

// A user object as the auth API returns it.
QJsonObject testUser(const QString &id = QStringLiteral("11111111-1111-1111-1111-111111111111"),
                     const QString &email = QStringLiteral("anna@example.org"));

} // namespace lf::test
