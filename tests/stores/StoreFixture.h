#pragma once

#include "state/stores/AuthStore.h"
#include "state/stores/CommentsStore.h"
#include "state/stores/FavoritesStore.h"
#include "state/stores/RecipeStore.h"
#include "tests/support/TestBackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <memory>

namespace lf::test {

inline const QString Uid = QStringLiteral("11111111-1111-1111-1111-111111111111");

// A profile row as the profile read answers it.
inline QJsonObject profileRow(const QJsonValue &avatarPath = QJsonValue::Null)
{
    return QJsonObject{{"id", Uid},
                       {"display_name", "Anna"},
                       {"avatar_path", avatarPath},
                       {"norbold_family_id", QJsonValue::Null},
                       {"norbold_family", QJsonValue::Null}};
}

inline ScriptedAnswer noRow()
{
    return ScriptedAnswer::json(406, QJsonObject{{"code", "PGRST116"},
                                                 {"details", "The result contains 0 rows"},
                                                 {"hint", QJsonValue::Null},
                                                 {"message", "Cannot coerce the result to a single JSON object"}});
}

inline ScriptedAnswer dbError(int status, const QString &code, const QString &message)
{
    return ScriptedAnswer::json(
        status, QJsonObject{{"code", code}, {"details", QJsonValue::Null}, {"hint", QJsonValue::Null}, {"message", message}});
}

// The auth answer of a sign-in whose user carries `metadata`.
inline ScriptedAnswer signInAnswer(const QJsonObject &metadata)
{
    QJsonObject user = testUser();
    user.insert("user_metadata", metadata);
    return ScriptedAnswer::json(200, QJsonObject{{"access_token", "access-2"},
                                                 {"token_type", "bearer"},
                                                 {"expires_in", 3600},
                                                 {"refresh_token", "refresh-2"},
                                                 {"user", user}});
}

// "METHOD /path" of every recorded request, optionally leaving out some paths.
inline QStringList lines(const FakeServer &server, const QStringList &skipPaths = {})
{
    QStringList out;
    for (const RecordedRequest &r : server.requests()) {
        const QString path = QString::fromUtf8(r.path);
        if (skipPaths.contains(path))
            continue;
        out.append(QString::fromUtf8(r.method) + u' ' + path);
    }
    return out;
}

// Collects the console lines that start with `prefix` (others pass on), so a
// test can wait for a line written by work that runs in the background.
class LogCapture
{
public:
    explicit LogCapture(QString prefix)
    {
        s_prefix = std::move(prefix);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.startsWith(s_prefix))
            s_lines.append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }
    static inline QString s_prefix;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// A backend client on a fake server and the four stores on it.
struct StoreFixture
{
    TestBackend tb;
    std::unique_ptr<AuthStore> auth;
    std::unique_ptr<RecipeStore> recipes;
    std::unique_ptr<FavoritesStore> favorites;
    std::unique_ptr<CommentsStore> comments;

    ~StoreFixture()
    {
        // The client first, so that anything still waiting ends while the stores exist.
        tb.client.reset();
        comments.reset();
        favorites.reset();
        recipes.reset();
        auth.reset();
    }

    void makeStores()
    {
        auth = std::make_unique<AuthStore>(tb.client.get());
        recipes = std::make_unique<RecipeStore>(tb.client.get(), auth.get());
        favorites = std::make_unique<FavoritesStore>(tb.client.get(), auth.get(), recipes.get());
        comments = std::make_unique<CommentsStore>(tb.client.get(), auth.get());
    }

    // Starts with nobody signed in.
    void startGuest()
    {
        tb.start();
        makeStores();
        auth->initialize();
        QTRY_VERIFY(auth->isInitialized());
        settle();
        tb.server.clearRequests();
    }

    // Starts with a restored session and its profile read; the recorded
    // requests are cleared afterwards.
    void startSignedIn(const QJsonObject &profile = profileRow())
    {
        tb.storeSession(tb.session(3600));
        tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::json(200, profile), 2);
        tb.start();
        makeStores();
        auth->initialize();
        QTRY_VERIFY(auth->profile().has_value());
        QTRY_COMPARE(tb.server.count("/rest/v1/profiles"), 2);
        settle();
        tb.server.clearScript();
        tb.server.clearRequests();
    }

    // Lets answers already on their way arrive.
    void settle() { QTest::qWait(0); QCoreApplication::processEvents(); }

    template<typename T>
    T wait(QCoro::Task<T> &&task) { return tb.wait(std::move(task)); }
    void wait(QCoro::Task<> &&task) { tb.wait(std::move(task)); }
};

} // namespace lf::test

Q_DECLARE_METATYPE(lf::test::ScriptedAnswer)
