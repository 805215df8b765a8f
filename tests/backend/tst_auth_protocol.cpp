// The auth client against the scripted fake server: exact auth requests,
// error extraction, start-up, refresh (margin, single flight, retries), the
// refresh tick, the session lock and the reports to subscribers. Time moves
// only on the manual clock.
#include "backend/BackendClient.h"
#include "tests/support/TestBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lf;
using namespace lf::test;

// Registers ScriptedAnswer with Qt's meta-type system, so the _data functions can put it in a
// QTest column and QFETCH can read it back.
Q_DECLARE_METATYPE(lf::test::ScriptedAnswer)

namespace {
// Records the kinds reported to one subscriber.
struct Events
{
    // Event names in the order they arrive, as given by authChangeEventName. Tests compare the
    // whole list, so both order and repeats count.
    QStringList kinds;
    // The session passed with each event, at the same index as its name in kinds. An empty
    // optional means the event carried no session.
    QList<std::optional<AuthSession>> sessions;
    AuthSubscription sub;
    // Unsubscribes before the lambda's captured this goes away. Each test declares its Events
    // after its TestBackend, so the Events is destroyed first, while the client still exists.
    ~Events() { sub.unsubscribe(); }
    void attach(AuthClient &auth)
    {
        // The handler does not await anything. The subscription must stay in sub, because
        // unsubscribing through it is what stops further calls.
        sub = auth.onAuthStateChange(AuthStateHandler([this](AuthChangeEvent e, const std::optional<AuthSession> &s) {
            kinds.append(authChangeEventName(e));
            sessions.append(s);
        }));
    }
};

// Takes the recorded body as a JSON object. The tests compare it with QCOMPARE against a whole
// QJsonObject, so any extra or missing key fails.
QJsonObject body(const RecordedRequest &r)
{
    return r.json().toObject();
}

// Both password sign-in and token refresh go to this path and differ only in grant_type. Counts on
// this path therefore include both kinds of request.
const QByteArray TokenPath = "/auth/v1/token";

// Runs `task` to its end, letting network answers arrive and moving the
// manual clock to the next due timer whenever the task waits for time.
template<typename T>
T drive(TestBackend &tb, QCoro::Task<T> &&task)
{
    // qWait(2) runs the event loop so queued network answers are delivered. The clock is moved
    // only if the task still waits and a timer is pending (nextDue non-negative), and then exactly
    // to that due time; for example, now 1000 and due 1200 gives advance(200). With no timer
    // pending, the loop just keeps polling.
    while (!task.isReady()) {
        QTest::qWait(2);
        if (!task.isReady() && tb.clock->nextDue() >= 0)
            tb.clock->advance(tb.clock->nextDue() - tb.clock->nowMs());
    }
    // The task is ready here, so this only collects its result.
    return tb.wait(std::move(task));
}
} // namespace

// Every slot builds its own TestBackend, so the script, storage and manual clock start fresh for
// each test and each data row.
class AuthProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void signInRequest();
    void signUpRequestAndConfirmation();
    void signUpWithSession();
    void refreshRequest();
    void signOut_data();
    void signOut();
    void updateUser();
    void updateUserWithoutSession();
    void errorExtraction_data();
    void errorExtraction();
    void startup_data();
    void startup();
    void offlineStartupKeepsSession();
    void tick_data();
    void tick();
    void concurrentRequestsShareOneRefresh_data();
    void concurrentRequestsShareOneRefresh();
    void retryableRefreshIsRetried();
    void retryBudget();
    void stuckLockIsTakenOver();
    void initialSessionOncePerSubscriber();
    void visibility();
    void subscriberFailureIsPassedOn();
    void subscriberMayCallBackIntoClient();
};

void AuthProtocolTest::signInRequest()
{
    TestBackend tb;
    tb.start();
    Events ev;
    ev.attach(tb.client->auth());
    // Waiting for the initial report before scripting the token path makes the sign-in the last
    // recorded request.
    QTRY_COMPARE(ev.kinds, QStringList{"INITIAL_SESSION"});
    tb.server.on("POST", TokenPath, tb.sessionAnswer(3600));

    // sessionAnswer(3600) gives a session lasting 3600 s. The response must carry both a session
    // and a user.
    const AuthResponse r = tb.wait(tb.client->auth().signInWithPassword("anna@example.org", "geheim123"));
    QVERIFY(!r.error);
    QVERIFY(r.session && r.user);
    QCOMPARE(r.user->email(), QStringLiteral("anna@example.org"));

    // last() is the sign-in request, since nothing else was sent after start-up.
    const RecordedRequest req = tb.server.requests().last();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QByteArray("/auth/v1/token"));
    QCOMPARE(req.query, QByteArray("grant_type=password"));
    QCOMPARE(req.header("apikey"), TestKey.toUtf8());
    QCOMPARE(req.header("Authorization"), "Bearer " + TestKey.toUtf8());
    QCOMPARE(req.header("X-Supabase-Api-Version"), QByteArray("2024-01-01"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QVERIFY(!req.header("X-Client-Info").isEmpty());
    // gotrue_meta_security is sent as an empty object even though no security data is given.
    QCOMPARE(body(req), (QJsonObject{{"email", "anna@example.org"}, {"password", "geheim123"}, {"gotrue_meta_security", QJsonObject()}}));

    // SIGNED_IN follows the single INITIAL_SESSION, so a sign-in is reported exactly once.
    QCOMPARE(ev.kinds, (QStringList{"INITIAL_SESSION", "SIGNED_IN"}));
    // expires_at filled in: now (seconds) + expires_in
    QCOMPARE(qint64(tb.storedSession().value("expires_at").toDouble()), tb.clock->nowMs() / 1000 + 3600);
    // access-2 is the token that sessionAnswer hands out, so the stored session is the new one.
    QCOMPARE(tb.storedSession().value("access_token").toString(), QStringLiteral("access-2"));
}

void AuthProtocolTest::signUpRequestAndConfirmation()
{
    TestBackend tb;
    tb.start();
    Events ev;
    ev.attach(tb.client->auth());
    // Only the count matters here; the content of the list is checked at the end of the test.
    QTRY_COMPARE(ev.kinds.size(), 1);
    // The address needs confirmation: the answer is the user only.
    tb.server.on("POST", "/auth/v1/signup", ScriptedAnswer::json(200, testUser()));

    // The nullopt second field is sent as JSON null, as the expected body below shows.
    UserMetadata meta{QStringLiteral("Anna"), std::nullopt};
    const AuthResponse r = tb.wait(tb.client->auth().signUp("anna@example.org", "geheim123", meta));
    QVERIFY(!r.error);
    QVERIFY(r.user);
    QVERIFY(!r.session);
    // With an answer that holds only the user, the response still exposes that user.
    QCOMPARE(r.user->id(), testUser().value("id").toString());

    const RecordedRequest req = tb.server.requests().last();
    QCOMPARE(req.path, QByteArray("/auth/v1/signup"));
    QVERIFY(req.query.isEmpty());
    QCOMPARE(req.header("Authorization"), "Bearer " + TestKey.toUtf8());
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    // Both code_challenge fields are sent as null rather than left out.
    const QJsonObject expected{{"email", "anna@example.org"},
                               {"password", "geheim123"},
                               {"data", QJsonObject{{"display_name", "Anna"}, {"norbold_family_id", QJsonValue::Null}}},
                               {"gotrue_meta_security", QJsonObject()},
                               {"code_challenge", QJsonValue::Null},
                               {"code_challenge_method", QJsonValue::Null}};
    QCOMPARE(body(req), expected);
    QCOMPARE(ev.kinds, QStringList{"INITIAL_SESSION"}); // nothing reported
    // Without a session nothing is written to storage, not even the user.
    QVERIFY(tb.storage->items().isEmpty());
}

void AuthProtocolTest::signUpWithSession()
{
    TestBackend tb;
    tb.start();
    Events ev;
    ev.attach(tb.client->auth());
    QTRY_COMPARE(ev.kinds.size(), 1);
    // An answer with a session makes sign-up behave like sign-in: SIGNED_IN is reported and the
    // session is stored.
    tb.server.on("POST", "/auth/v1/signup", tb.sessionAnswer());
    const AuthResponse r = tb.wait(tb.client->auth().signUp("a@b.org", "geheim123", UserMetadata{"A", QStringLiteral("fam-1")}));
    QVERIFY(!r.error);
    QVERIFY(r.session);
    // When the optional family id is set, it is sent as a string inside data.
    QCOMPARE(body(tb.server.requests().last()).value("data").toObject().value("norbold_family_id").toString(), QStringLiteral("fam-1"));
    QCOMPARE(ev.kinds, (QStringList{"INITIAL_SESSION", "SIGNED_IN"}));
    QVERIFY(tb.storage->items().contains(tb.storageKey()));
}

void AuthProtocolTest::refreshRequest()
{
    TestBackend tb;
    // The 60 s left lie inside the margin; the tick test shows that more than 90 s skips the
    // start-up refresh. Start-up therefore refreshes before it reports.
    tb.storeSession(tb.session(60)); // inside the margin: refreshed at start-up
    // The planted verifier key lets the test see that saving the refreshed session clears it.
    tb.storage->items().insert(tb.storageKey() + "-code-verifier", "\"x\"");
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    // The order create, attach, begin is what lets ev see the start-up's own report, not only
    // INITIAL_SESSION.
    tb.create();
    Events ev;
    ev.attach(tb.client->auth());
    tb.begin();
    tb.wait(tb.client->auth().waitForStartup());

    // Exactly one refresh is sent at start-up.
    QCOMPARE(tb.server.count(TokenPath), 1);
    const RecordedRequest req = tb.server.requestsTo(TokenPath).first();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.query, QByteArray("grant_type=refresh_token"));
    QCOMPARE(req.header("Authorization"), "Bearer " + TestKey.toUtf8());
    QCOMPARE(req.header("X-Supabase-Api-Version"), QByteArray("2024-01-01"));
    // The refresh body holds only the refresh token; refresh-1 is the token that session() stored.
    QCOMPARE(body(req), (QJsonObject{{"refresh_token", "refresh-1"}}));
    QCOMPARE(tb.storedSession().value("refresh_token").toString(), QStringLiteral("refresh-2"));
    QVERIFY(!tb.storage->items().contains(tb.storageKey() + "-code-verifier")); // removed on save
    // TOKEN_REFRESHED comes before INITIAL_SESSION, so the initial report already carries the
    // refreshed session.
    QTRY_COMPARE(ev.kinds, (QStringList{"TOKEN_REFRESHED", "INITIAL_SESSION"}));
}

void AuthProtocolTest::signOut_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("signedOut");
    // signedOut tells whether the local session must be gone afterwards.
    QTest::newRow("204") << ScriptedAnswer::empty(204) << true;
    // In the 401, 403 and 404 rows the server rejects the logout, yet the client still signs out
    // locally.
    QTest::newRow("401 counts as success") << ScriptedAnswer::jsonText(401, R"({"code":"no_authorization","message":"x"})") << true;
    QTest::newRow("403 counts as success") << ScriptedAnswer::jsonText(403, R"({"code":"bad_jwt","message":"x"})") << true;
    QTest::newRow("404 counts as success") << ScriptedAnswer::jsonText(404, R"({"message":"x"})") << true;
    // session_not_found is read from the code field. The answer carries the version header, under
    // which errorExtraction shows that code is taken from "code".
    QTest::newRow("session_not_found counts as success")
        << ScriptedAnswer::jsonText(400, R"({"code":"session_not_found","message":"gone"})").withHeader("X-Supabase-Api-Version", "2024-01-01") << true;
    // A server error or a missing answer returns an error and leaves the stored session as it was.
    QTest::newRow("500 keeps the session") << ScriptedAnswer::jsonText(500, R"({"message":"boom"})") << false;
    QTest::newRow("no answer keeps the session") << ScriptedAnswer::noAnswer() << false;
}

void AuthProtocolTest::signOut()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, signedOut);
    TestBackend tb;
    tb.storeSession(tb.session(600, "user-token"));
    // An extra "-user" key shows that sign-out clears more than the session key.
    tb.storage->items().insert(tb.storageKey() + "-user", "{}");
    tb.start();
    Events ev;
    ev.attach(tb.client->auth());
    QTRY_COMPARE(ev.kinds.size(), 1);
    tb.server.on("POST", "/auth/v1/logout", answer);

    const AuthVoidResult r = tb.wait(tb.client->auth().signOut());
    const RecordedRequest req = tb.server.requestsTo("/auth/v1/logout").first();
    // Every row sends scope=global.
    QCOMPARE(req.query, QByteArray("scope=global"));
    // The bearer token is the user's access token, not the API key.
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer user-token"));
    QCOMPARE(req.header("apikey"), TestKey.toUtf8());
    // The logout request has no body, so no Content-Type header is sent.
    QVERIFY(req.body.isEmpty());
    QVERIFY(!req.hasHeader("Content-Type"));
    if (signedOut) {
        QVERIFY(!r.error);
        QVERIFY(tb.storage->items().isEmpty()); // all three keys gone
        QCOMPARE(ev.kinds.last(), QStringLiteral("SIGNED_OUT"));
    } else {
        QVERIFY(r.error);
        QVERIFY(tb.storage->items().contains(tb.storageKey()));
        // INITIAL_SESSION still being last means no SIGNED_OUT was reported.
        QCOMPARE(ev.kinds.last(), QStringLiteral("INITIAL_SESSION"));
    }
}

void AuthProtocolTest::updateUser()
{
    TestBackend tb;
    tb.storeSession(tb.session(600, "user-token"));
    tb.start();
    Events ev;
    ev.attach(tb.client->auth());
    QTRY_COMPARE(ev.kinds.size(), 1);
    QJsonObject updated = testUser();
    // The server's answer differs from testUser only in metadata, so the stored user can be
    // compared with it directly.
    updated.insert("user_metadata", QJsonObject{{"display_name", "Anni"}});
    tb.server.on("PUT", "/auth/v1/user", ScriptedAnswer::json(200, updated));

    UserAttributes attrs;
    attrs.data = QJsonObject{{"display_name", "Anni"}, {"norbold_family_id", QJsonValue::Null}};
    const UserResult r = tb.wait(tb.client->auth().updateUser(attrs));
    QVERIFY(!r.error);
    QCOMPARE(r.user->userMetadata().value("display_name").toString(), QStringLiteral("Anni"));
    const RecordedRequest req = tb.server.requestsTo("/auth/v1/user").first();
    QCOMPARE(req.method, QByteArray("PUT"));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer user-token"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    // Only the fields set in attrs are sent, plus the two null challenge fields. The unset
    // password is left out.
    QCOMPARE(body(req), (QJsonObject{{"data", *attrs.data}, {"code_challenge", QJsonValue::Null}, {"code_challenge_method", QJsonValue::Null}}));
    QCOMPARE(ev.kinds.last(), QStringLiteral("USER_UPDATED"));
    // The stored user is replaced by the answer's user, while the access token stays the same: a
    // user update does not refresh tokens.
    QCOMPARE(tb.storedSession().value("user").toObject(), updated);
    QCOMPARE(tb.storedSession().value("access_token").toString(), QStringLiteral("user-token"));

    // A password change sends only the password.
    UserAttributes pw;
    pw.password = QStringLiteral("neues-passwort");
    // Here data is unset, so the body below carries no data key.
    tb.wait(tb.client->auth().updateUser(pw));
    QCOMPARE(body(tb.server.requests().last()),
             (QJsonObject{{"password", "neues-passwort"}, {"code_challenge", QJsonValue::Null}, {"code_challenge_method", QJsonValue::Null}}));
}

void AuthProtocolTest::updateUserWithoutSession()
{
    TestBackend tb;
    tb.start();
    // With no stored session, the call fails before sending anything. It still reports status 400.
    const UserResult r = tb.wait(tb.client->auth().updateUser(UserAttributes{QJsonObject{}, std::nullopt}));
    QVERIFY(r.error);
    QCOMPARE(r.error->message, QStringLiteral("Auth session missing!"));
    QCOMPARE(r.error->status, 400);
    QVERIFY(tb.server.requests().isEmpty());
}

void AuthProtocolTest::errorExtraction_data()
{
    // The columns hold the expected error name, a message prefix, the code, the status and the
    // weak-password reasons.
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("reasons");
    // With this header the code is taken from "code"; without it, from "error_code". The rows
    // below show both cases.
    const RawHeaders v2024{{"X-Supabase-Api-Version", "2024-01-01"}};

    // The message is taken from msg, then message, then error_description, then error, and
    // otherwise from the whole body text.
    QTest::newRow("msg") << ScriptedAnswer::jsonText(400, R"({"msg":"Invalid login credentials"})")
                         << "AuthApiError" << "Invalid login credentials" << "" << 400 << QStringList();
    QTest::newRow("message and code with 2024 header")
        << ScriptedAnswer::jsonText(400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})", v2024)
        << "AuthApiError" << "Invalid login credentials" << "invalid_credentials" << 400 << QStringList();
    // Here "code" is the number 400 and the header is absent, so the code comes from error_code.
    QTest::newRow("error_code without the header")
        << ScriptedAnswer::jsonText(400, R"({"code":400,"error_code":"email_not_confirmed","msg":"Email not confirmed"})")
        << "AuthApiError" << "Email not confirmed" << "email_not_confirmed" << 400 << QStringList();
    // With the header, error_code is not read, so the code stays empty even though the body has
    // one.
    QTest::newRow("error_code ignored with the header")
        << ScriptedAnswer::jsonText(422, R"({"error_code":"user_already_exists","message":"User already registered"})", v2024)
        << "AuthApiError" << "User already registered" << "" << 422 << QStringList();
    QTest::newRow("error_description before error")
        << ScriptedAnswer::jsonText(400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
        << "AuthApiError" << "Invalid Refresh Token" << "" << 400 << QStringList();
    QTest::newRow("error alone") << ScriptedAnswer::jsonText(400, R"({"error":"invalid_grant"})")
                                 << "AuthApiError" << "invalid_grant" << "" << 400 << QStringList();
    QTest::newRow("whole body") << ScriptedAnswer::jsonText(400, R"({"foo":1})")
                                << "AuthApiError" << R"({"foo":1})" << "" << 400 << QStringList();
    // A weak password is recognised either by its code or, in the next row, by the presence of
    // weak_password.reasons. The reasons are copied in order.
    QTest::newRow("weak password by code")
        << ScriptedAnswer::jsonText(422, R"({"code":"weak_password","message":"Password should be at least 8 characters.","weak_password":{"reasons":["length"]}})", v2024)
        << "AuthWeakPasswordError" << "Password should be at least 8 characters." << "weak_password" << 422 << QStringList{"length"};
    QTest::newRow("weak password by reasons")
        << ScriptedAnswer::jsonText(422, R"({"msg":"weak","weak_password":{"reasons":["pwned","characters"]}})")
        << "AuthWeakPasswordError" << "weak" << "" << 422 << QStringList{"pwned", "characters"};
    // session_not_found becomes the session-missing error with its fixed message and status 400,
    // even though the HTTP status is 403.
    QTest::newRow("session_not_found")
        << ScriptedAnswer::jsonText(403, R"({"code":"session_not_found","message":"Session from session_id claim in JWT does not exist"})", v2024)
        << "AuthSessionMissingError" << "Auth session missing!" << "session_not_found" << 400 << QStringList();
    // 502 and 503 are retryable. The message comes from msg when the body is JSON, and from the
    // HTTP status line otherwise.
    QTest::newRow("503 is retryable") << ScriptedAnswer::text(503, "<html>down</html>", "text/html")
                                      << "AuthRetryableFetchError" << "HTTP 503 Service Unavailable" << "" << 503 << QStringList();
    QTest::newRow("502 is retryable") << ScriptedAnswer::jsonText(502, R"({"msg":"bad gateway"})")
                                      << "AuthRetryableFetchError" << "bad gateway" << "" << 502 << QStringList();
    // A non-JSON 500 is an unknown error naming the status. A 200 with broken JSON is also
    // unknown, with status 200.
    QTest::newRow("HTML error page") << ScriptedAnswer::text(500, "<html>oops</html>", "text/html")
                                     << "AuthUnknownError" << "The auth API's answer (HTTP 500) is not JSON" << "" << 500 << QStringList();
    QTest::newRow("truncated JSON on success") << ScriptedAnswer::jsonText(200, R"({"access_token":"a)")
                                               << "AuthUnknownError" << "The auth API's answer is not JSON" << "" << 200 << QStringList();
    // With no answer the status is 0 and the error is retryable. The empty expected message
    // matches any text through startsWith.
    QTest::newRow("no answer") << ScriptedAnswer::noAnswer() << "AuthRetryableFetchError" << "" << "" << 0 << QStringList();
    // A 200 answer that lacks the user, or has fields of the wrong types, is rejected as a whole
    // with status 500 rather than partly accepted.
    QTest::newRow("session without user")
        << ScriptedAnswer::jsonText(200, R"({"access_token":"a","refresh_token":"r","expires_in":3600})")
        << "AuthInvalidTokenResponseError" << "Auth session or user missing" << "" << 500 << QStringList();
    QTest::newRow("wrong types") << ScriptedAnswer::jsonText(200, R"({"access_token":5,"refresh_token":[],"expires_in":"x","user":{}})")
                                 << "AuthInvalidTokenResponseError" << "Auth session or user missing" << "" << 500 << QStringList();
}

void AuthProtocolTest::errorExtraction()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(QStringList, reasons);

    TestBackend tb;
    tb.start();
    tb.server.on("POST", TokenPath, answer);
    const AuthResponse r = tb.wait(tb.client->auth().signInWithPassword("a@b.org", "pw"));
    QVERIFY(r.error);
    QCOMPARE(r.error->name, name);
    // startsWith allows further text after the expected message.
    QVERIFY2(r.error->message.startsWith(message), qPrintable(r.error->message));
    QCOMPARE(r.error->code, code);
    QCOMPARE(r.error->status, status);
    QCOMPARE(r.error->reasons, reasons);
    QVERIFY(!r.session);
    // No failing row leaves anything in storage.
    QVERIFY(tb.storage->items().isEmpty());
}

void AuthProtocolTest::startup_data()
{
    QTest::addColumn<QByteArray>("stored"); // raw stored text; "" = nothing
    QTest::addColumn<ScriptedAnswer>("refreshAnswer");
    QTest::addColumn<QStringList>("kinds"); // reported by start-up, then INITIAL_SESSION
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<bool>("keptStored");

    // The seconds left are measured on helper's clock. They hold for each row's TestBackend
    // because a fresh manual clock starts at the same time, as the last test relies on.
    TestBackend helper; // only for building session texts
    auto text = [&](qint64 secondsLeft) { return QJsonDocument(helper.session(secondsLeft)).toJson(QJsonDocument::Compact); };
    const ScriptedAnswer ok = helper.sessionAnswer();

    // An empty QByteArray means nothing is stored, so there is no refresh and nothing is kept.
    QTest::newRow("nothing stored") << QByteArray() << ok << QStringList{"INITIAL_SESSION"} << 0 << false;
    // 600 s is outside the margin, so SIGNED_IN is reported without a refresh.
    QTest::newRow("10 minutes left: SIGNED_IN") << text(600) << ok << QStringList{"SIGNED_IN", "INITIAL_SESSION"} << 0 << true;
    QTest::newRow("60 s left: refreshed") << text(60) << ok << QStringList{"TOKEN_REFRESHED", "INITIAL_SESSION"} << 1 << true;
    // A session that expired long ago is still refreshed rather than dropped, because it has a
    // refresh token.
    QTest::newRow("expired: refreshed") << text(-5000) << ok << QStringList{"TOKEN_REFRESHED", "INITIAL_SESSION"} << 1 << true;
    // A refused refresh removes the session and reports SIGNED_OUT. There is only one attempt,
    // because a 400 is not retried.
    QTest::newRow("refresh refused (400): removed")
        << text(60) << ScriptedAnswer::jsonText(400, R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})")
        << QStringList{"SIGNED_OUT", "INITIAL_SESSION"} << 1 << false;
    // Unusable stored text is removed with SIGNED_OUT and no refresh request, even when the access
    // token looks far from expiry.
    QTest::newRow("not valid (no refresh token): removed")
        << QByteArray(R"({"access_token":"a","expires_at":99999999999})") << ok << QStringList{"SIGNED_OUT", "INITIAL_SESSION"} << 0 << false;
    QTest::newRow("not JSON: removed") << QByteArray("garbage") << ok << QStringList{"SIGNED_OUT", "INITIAL_SESSION"} << 0 << false;
    QTest::newRow("expires_at of the wrong type: removed")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":"soon"})") << ok << QStringList{"SIGNED_OUT", "INITIAL_SESSION"} << 0 << false;
}

void AuthProtocolTest::startup()
{
    QFETCH(QByteArray, stored);
    QFETCH(ScriptedAnswer, refreshAnswer);
    QFETCH(QStringList, kinds);
    QFETCH(int, refreshes);
    QFETCH(bool, keptStored);

    TestBackend tb;
    // Raw text is inserted instead of going through storeSession, so malformed text can be stored.
    if (!stored.isEmpty())
        tb.storage->items().insert(tb.storageKey(), QString::fromUtf8(stored));
    tb.server.on("POST", TokenPath, refreshAnswer);
    tb.create();
    Events ev;
    ev.attach(tb.client->auth());
    tb.begin();
    tb.wait(tb.client->auth().waitForStartup());
    // QTRY is used because reports may still arrive after waitForStartup returns.
    QTRY_COMPARE(ev.kinds, kinds);
    QCOMPARE(tb.server.count(TokenPath), refreshes);
    QCOMPARE(tb.storage->items().contains(tb.storageKey()), keptStored);
    // Auto-refresh runs after start-up in every row, including the rows without a session.
    QVERIFY(tb.client->auth().isAutoRefreshRunning());
}

void AuthProtocolTest::offlineStartupKeepsSession()
{
    TestBackend tb;
    tb.storeSession(tb.session(60));
    // With no answer, each refresh attempt is a retryable failure.
    tb.server.on("POST", TokenPath, ScriptedAnswer::noAnswer());
    tb.create();
    Events ev;
    ev.attach(tb.client->auth());
    tb.begin();
    // Retries run on the manual clock: move time until the budget is spent.
    drive(tb, tb.client->auth().waitForStartup());
    // Retryable failures keep the stored session.
    QVERIFY(tb.storage->items().contains(tb.storageKey()));
    QVERIFY(!ev.kinds.contains("SIGNED_OUT"));

    // getSession answers none with the retryable error; the session stays.
    tb.server.clearScript();
    // clearScript drops the earlier rule, so the 503 is the only answer.
    tb.server.on("POST", TokenPath, ScriptedAnswer::empty(503));
    // drive is needed because the retries again wait on the manual clock.
    const SessionResult r = drive(tb, tb.client->auth().getSession());
    QVERIFY(!r.session);
    QVERIFY(r.error && r.error->isRetryable());
    QVERIFY(tb.storage->items().contains(tb.storageKey()));

    // Back online: the next getSession refreshes and reports TOKEN_REFRESHED.
    tb.server.clearScript();
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    // A plain wait is enough here: the first attempt succeeds, so no back-off timer is involved.
    const SessionResult back = tb.wait(tb.client->auth().getSession());
    QVERIFY(back.session);
    QTRY_VERIFY(ev.kinds.contains("TOKEN_REFRESHED"));
}

void AuthProtocolTest::tick_data()
{
    // The row names count whole ticks left: 100 and 119 give 3, while 120 and 125 give 4, which
    // fits 30 s ticks. Three whole ticks lead to a refresh; four do not.
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("100 s left: 3 whole ticks, refreshed") << 100 << 1;
    QTest::newRow("125 s left: 4 whole ticks, not refreshed") << 125 << 0;
    QTest::newRow("120 s left: 4 whole ticks, not refreshed") << 120 << 0;
    QTest::newRow("119 s left: refreshed") << 119 << 1;
}

void AuthProtocolTest::tick()
{
    QFETCH(int, secondsLeft);
    QFETCH(int, refreshes);
    TestBackend tb;
    tb.storeSession(tb.session(secondsLeft));
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    tb.start();
    QCOMPARE(tb.server.count(TokenPath), 0); // more than 90 s: start-up does not refresh
    // advance(0) fires the timers already due without moving time.
    tb.clock->advance(0);                   // the first tick, right after start-up
    QTRY_COMPARE(tb.server.count(TokenPath), refreshes);
    // Waiting again and rechecking shows that no second refresh follows the first.
    QTest::qWait(20);
    QCOMPARE(tb.server.count(TokenPath), refreshes);
}

void AuthProtocolTest::concurrentRequestsShareOneRefresh_data()
{
    QTest::addColumn<int>("requests");
    QTest::newRow("2") << 2;
    QTest::newRow("100") << 100;
}

void AuthProtocolTest::concurrentRequestsShareOneRefresh()
{
    QFETCH(int, requests);
    TestBackend tb;
    // The session is stored after start-up and sits 60 s from expiry, so the refresh is triggered
    // by the queries rather than by start-up.
    tb.start();
    tb.storeSession(tb.session(60)); // inside the margin now
    // hold keeps the token request open, so every query piles up behind one pending refresh.
    tb.server.on("POST", TokenPath, ScriptedAnswer::hold());
    tb.server.on("GET", "/rest/v1/recipes", ScriptedAnswer::json(200, QJsonArray()));

    std::vector<QCoro::Task<DataAnswer>> tasks;
    for (int i = 0; i < requests; ++i)
        tasks.push_back(tb.client->query(DataQuery::list("recipes").select("id")));
    // Only one token request is held, even though all the queries are waiting.
    QTRY_COMPARE(tb.server.heldCount(), 1);
    // Releasing with fresh-token completes the shared refresh for every waiting query.
    tb.server.releaseHeld(tb.sessionAnswer(3600, "fresh-token"));
    for (auto &t : tasks)
        QVERIFY(!tb.wait(std::move(t)).error);

    QCOMPARE(tb.server.count(TokenPath), 1);
    const auto reads = tb.server.requestsTo("/rest/v1/recipes");
    QCOMPARE(reads.size(), requests);
    // Every read carries the token from that single refresh.
    for (const auto &r : reads)
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer fresh-token"));
}

void AuthProtocolTest::retryableRefreshIsRetried()
{
    TestBackend tb;
    tb.start();
    tb.storeSession(tb.session(60));
    // Because of the count of 1, only the first token request gets the 503. Later ones fall
    // through to the session answer scripted next.
    tb.server.on("POST", TokenPath, ScriptedAnswer::empty(503), 1);
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    auto task = tb.client->auth().getSession();
    QTRY_COMPARE(tb.server.count(TokenPath), 1);
    QTRY_COMPARE(tb.clock->pendingTimers(), 2); // the tick and the 200 ms back-off
    // At 199 ms the back-off is not yet due, so no second request is sent.
    tb.clock->advance(199);
    QTest::qWait(20);
    QCOMPARE(tb.server.count(TokenPath), 1);
    // The last millisecond fires the retry.
    tb.clock->advance(1);
    const SessionResult r = tb.wait(std::move(task));
    QCOMPARE(tb.server.count(TokenPath), 2);
    QVERIFY(!r.error);
    QCOMPARE(r.session->accessToken(), QStringLiteral("access-2"));
}

void AuthProtocolTest::retryBudget()
{
    // Attempts start at 0, 200, 600, 1400, 3000, 6200, 12600 and 25400 ms;
    // the next would start at 51000 ms, past the 30,000 ms budget.
    TestBackend tb;
    tb.start();
    // With ticks stopped, only back-off timers are pending, so nextDue is always the next attempt.
    tb.client->auth().setPageVisible(false); // no ticks in the way
    tb.storeSession(tb.session(60));
    tb.server.on("POST", TokenPath, ScriptedAnswer::empty(504));
    const qint64 t0 = tb.clock->nowMs();
    QList<qint64> starts;
    // Records each attempt's start relative to t0. The gaps double from 200 ms: 200, 400, 800 and
    // so on up to 12800.
    connect(&tb.server, &FakeServer::requestReceived, this, [&](const RecordedRequest &r) {
        if (r.path == TokenPath)
            starts.append(tb.clock->nowMs() - t0);
    });
    auto task = tb.client->auth().getSession();
    while (!task.isReady()) {
        // QTRY lets the failed answer arrive and the next back-off be scheduled before the clock
        // jumps.
        QTRY_VERIFY(tb.clock->pendingTimers() > 0 || task.isReady());
        if (!task.isReady())
            tb.clock->advance(tb.clock->nextDue() - tb.clock->nowMs());
    }
    const SessionResult r = tb.wait(std::move(task));
    QCOMPARE(starts, (QList<qint64>{0, 200, 600, 1400, 3000, 6200, 12600, 25400}));
    // Once the budget is spent, the error is retryable, carries the last status 504, and the
    // session is kept.
    QVERIFY(r.error && r.error->isRetryable());
    QCOMPARE(r.error->status, 504);
    QVERIFY(tb.storage->items().contains(tb.storageKey()));
}

void AuthProtocolTest::stuckLockIsTakenOver()
{
    TestBackend tb;
    tb.storeSession(tb.session(600));
    tb.start();
    // Someone else holds the session lock and never lets go.
    SessionLock other(tb.clock.get(), tb.client->auth().sessionLock().name());
    auto held = other.tryAcquire();
    QVERIFY(held);

    // getSession has to wait for the lock.
    auto task = tb.client->auth().getSession();
    QTest::qWait(10);
    QVERIFY(!task.isReady());
    // 4999 ms is one short of the 5000 ms limit, so the task keeps waiting.
    tb.clock->advance(4999);
    QVERIFY(!task.isReady());
    // ignoreMessage both requires the takeover warning and keeps it out of the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was not released within 5000ms"));
    tb.clock->advance(1);
    const SessionResult r = tb.wait(std::move(task));
    QVERIFY(r.session);
    // The stuck holder's handle no longer holds the lock.
    QVERIFY(!held->holds()); // the stuck holder lost it
    held->release();          // and its late release changes nothing
    QVERIFY(!tb.client->auth().sessionLock().isHeld());

    // The tick skips while the lock is taken instead of waiting.
    auto again = other.tryAcquire();
    QVERIFY(again);
    tb.storeSession(tb.session(60));
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    tb.clock->advance(30'000);
    QTest::qWait(20);
    QCOMPARE(tb.server.count(TokenPath), 0);
}

void AuthProtocolTest::initialSessionOncePerSubscriber()
{
    TestBackend tb;
    tb.start();
    Events a;
    a.attach(tb.client->auth());
    QTRY_COMPARE(a.kinds, QStringList{"INITIAL_SESSION"});
    // Nothing is stored, so the initial report carries no session.
    QVERIFY(!a.sessions.first().has_value()); // none: no session
    Events b;
    b.attach(tb.client->auth());
    QTRY_COMPARE(b.kinds, QStringList{"INITIAL_SESSION"});
    // The new subscriber's INITIAL_SESSION goes only to that subscriber.
    QCOMPARE(a.kinds, QStringList{"INITIAL_SESSION"}); // not again for a

    // After unsubscribing, nothing more arrives.
    b.sub.unsubscribe();
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    tb.wait(tb.client->auth().signInWithPassword("a@b.org", "pw"));
    QCOMPARE(a.kinds.last(), QStringLiteral("SIGNED_IN"));
    // The unsubscribed b missed the sign-in.
    QCOMPARE(b.kinds, QStringList{"INITIAL_SESSION"});
}

void AuthProtocolTest::visibility()
{
    TestBackend tb;
    tb.storeSession(tb.session(600));
    tb.create();
    Events ev;
    ev.attach(tb.client->auth());
    tb.begin();
    tb.wait(tb.client->auth().waitForStartup());
    QVERIFY(tb.client->auth().isAutoRefreshRunning());
    // Hiding stops auto-refresh and cancels every clock timer.
    tb.client->auth().setPageVisible(false);
    QVERIFY(!tb.client->auth().isAutoRefreshRunning());
    QCOMPARE(tb.clock->pendingTimers(), 0);
    tb.client->auth().setPageVisible(true);
    QVERIFY(tb.client->auth().isAutoRefreshRunning());
    // Becoming visible again reports SIGNED_IN once more for the stored session. The first two
    // entries come from start-up.
    QTRY_COMPARE(ev.kinds, (QStringList{"SIGNED_IN", "INITIAL_SESSION", "SIGNED_IN"}));
}

void AuthProtocolTest::subscriberFailureIsPassedOn()
{
    TestBackend tb;
    tb.start();
    int calls = 0;
    // In the awaitable callback form, a returned string marks a failure and nullopt marks success.
    auto sub = tb.client->auth().onAuthStateChange(AuthStateCallback(
        [&calls](AuthChangeEvent e, std::optional<AuthSession>) -> QCoro::Task<std::optional<QString>> {
            ++calls;
            if (e == AuthChangeEvent::SignedIn)
                co_return QStringLiteral("profile load failed");
            co_return std::nullopt;
        }));
    Events other;
    other.attach(tb.client->auth());
    // The single call so far is the initial report.
    QTRY_COMPARE(calls, 1);
    tb.server.on("POST", TokenPath, tb.sessionAnswer());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("A subscriber failed on SIGNED_IN"));
    const AuthResponse r = tb.wait(tb.client->auth().signInWithPassword("a@b.org", "pw"));
    QVERIFY(r.error);
    // The subscriber's message becomes the sign-in's error, even though the server accepted the
    // sign-in.
    QCOMPARE(r.error->message, QStringLiteral("profile load failed"));
    QVERIFY(tb.storage->items().contains(tb.storageKey())); // the session is kept
    QCOMPARE(other.kinds.last(), QStringLiteral("SIGNED_IN")); // every subscriber was told
}

void AuthProtocolTest::subscriberMayCallBackIntoClient()
{
    // A subscriber that awaits a data request (which takes the session under
    // the lock) while the start-up reports SIGNED_IN under that lock must not
    // dead-lock.
    TestBackend tb;
    tb.storeSession(tb.session(600, "user-token"));
    tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::json(200, QJsonObject{{"id", "p"}}));
    tb.create();
    BackendClient *client = tb.client.get();
    QStringList seen;
    // On each event the subscriber awaits a data query, which needs the session.
    auto sub = client->auth().onAuthStateChange(AuthStateCallback(
        [client, &seen](AuthChangeEvent e, std::optional<AuthSession>) -> QCoro::Task<std::optional<QString>> {
            const DataAnswer a = co_await client->query(DataQuery::single("profiles").select("*"));
            seen.append(authChangeEventName(e) + (a.error ? QStringLiteral(" error") : QStringLiteral(" ok")));
            co_return std::nullopt;
        }));
    tb.begin();
    tb.wait(tb.client->auth().waitForStartup());
    // Both events complete with ok, so the nested query got the session while start-up held the
    // lock.
    QTRY_COMPARE(seen, (QStringList{"SIGNED_IN ok", "INITIAL_SESSION ok"}));
    // The nested query used the stored user token.
    QCOMPARE(tb.server.requestsTo("/rest/v1/profiles").first().header("Authorization"), QByteArray("Bearer user-token"));
    QCOMPARE(tb.clock->nowMs(), ManualClock().nowMs()); // no lock time-out was needed
}

QTEST_GUILESS_MAIN(AuthProtocolTest)
#include "tst_auth_protocol.moc"
