// The auth API of the local backend: sign-up, sign-in, refresh with
// rotation and reuse detection, global logout, the user routes, the token's
// claims, and sign-up that requires confirmation (a second gateway with
// that setting, on the same database).
#include "tests/devstack/DevstackApi.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace lf::test;

// Drives the auth routes of a running local gateway through one shared DevstackApi and checks
// status codes, headers and JSON bodies field by field. The slots run in declaration order. Most
// of them take a fresh member from made(), so revoking or rotating one member's sessions cannot
// disturb another test. Every member created along the way is kept in m_made, and cleanupTestCase
// drops them all at the end. confirmationRequired instead starts a second gateway process with its
// own temporary storage directory and port, and talks to it through a second DevstackApi.
class TestDevstackAuth : public QObject {
    Q_OBJECT

private slots:
    // Runs once after the last slot. It drops every member recorded in m_made, including the one
    // signUpAnswersSession appended by hand, so repeated runs do not pile up accounts.
    // std::as_const stops the range-for from detaching the list.
    void cleanupTestCase()
    {
        for (const Member &m : std::as_const(m_made))
            m_api.dropMember(m);
    }

    // Signs up with the full body shape the client sends, including the explicit null PKCE fields,
    // and then checks the session answer and the access token's payload.
    void signUpAnswersSession()
    {
        const QString email = DevstackApi::uniqueEmail(QStringLiteral("signup"));
        const Answer a = m_api.auth("POST", QStringLiteral("signup"),
                                    {{"email", email}, {"password", "Geheim123"},
                                     {"data", QJsonObject{{"display_name", "Neu"}, {"norbold_family_id", QJsonValue::Null}}},
                                     {"gotrue_meta_security", QJsonObject()}, {"code_challenge", QJsonValue::Null},
                                     {"code_challenge_method", QJsonValue::Null}});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("x-supabase-api-version"), QByteArray("2024-01-01"));
        const QJsonObject s = a.object();
        QCOMPARE(s.value("token_type").toString(), QStringLiteral("bearer"));
        QCOMPARE(s.value("expires_in").toInt(), 3600);
        // Allows 60 seconds of clock drift between test and server. For example, if the server
        // stamped expires_at = t+3600 and the local clock reads t+5, the difference is 5 and the
        // check passes.
        QVERIFY(qAbs(s.value("expires_at").toInteger() - (QDateTime::currentSecsSinceEpoch() + 3600)) < 60);
        QVERIFY(!s.value("refresh_token").toString().isEmpty());
        const QJsonObject user = s.value("user").toObject();
        QCOMPARE(user.value("email").toString(), email);
        QCOMPARE(user.value("aud").toString(), QStringLiteral("authenticated"));
        // user_metadata must come back exactly as sent, with the explicit null kept as a key
        // rather than dropped.
        QCOMPARE(user.value("user_metadata").toObject(), (QJsonObject{{"display_name", "Neu"}, {"norbold_family_id", QJsonValue::Null}}));
        QCOMPARE(user.value("app_metadata").toObject().value("provider").toString(), QStringLiteral("email"));
        // Recorded by hand rather than through made(), because this member came from the signup
        // route. The brace order is id, email, password, access token, refresh token.
        m_made.append({user.value("id").toString(), email, "Geheim123", s.value("access_token").toString(), s.value("refresh_token").toString()});

        // The access token's claims.
        const QList<QByteArray> parts = s.value("access_token").toString().toLatin1().split('.');
        QCOMPARE(parts.size(), 3);
        // Decoded as base64url; the default lenient mode also accepts the payload without trailing
        // '=' padding.
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        // QVERIFY2 reports the missing claim's name as the failure text.
        for (const char *k : {"iss", "sub", "aud", "exp", "iat", "email", "role", "app_metadata", "user_metadata", "session_id", "is_anonymous"})
            QVERIFY2(claims.contains(QLatin1String(k)), k);
        QCOMPARE(claims.value("sub").toString(), user.value("id").toString());
        QCOMPARE(claims.value("role").toString(), QStringLiteral("authenticated"));
        QCOMPARE(claims.value("aud").toString(), QStringLiteral("authenticated"));
        // exp in the token and expires_at in the body must agree to the second.
        QCOMPARE(claims.value("exp").toInteger(), s.value("expires_at").toInteger());
    }

    // Each row posts an email and a password to a route. versioned selects which error form is
    // expected: the code/message form with the version header, or the older form with a numeric
    // code, error_code and msg. The duplicate rows use the seeded demo address. The mixed-case row
    // expects addresses to be compared without regard to case.
    void signUpAndSignInErrors_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("versioned");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate") << "signup" << "anna@loeffelstern.test" << "Geheim123" << true << 422 << "user_already_exists"
                                   << "User already registered";
        QTest::newRow("duplicate, other case") << "signup" << "Anna@Loeffelstern.test" << "Geheim123" << true << 422
                                               << "user_already_exists" << "User already registered";
        QTest::newRow("duplicate, old error form") << "signup" << "anna@loeffelstern.test" << "Geheim123" << false << 422
                                                   << "user_already_exists" << "User already registered";
        // A fresh address makes the 5-character password the only fault in this row.
        QTest::newRow("short password") << "signup" << DevstackApi::uniqueEmail("weak") << "Kurz1" << true << 422 << "weak_password"
                                        << "Password should be at least 8 characters";
        QTest::newRow("bad address") << "signup" << "not-an-address" << "Geheim123" << true << 400 << "validation_failed"
                                     << "Unable to validate email address: invalid format";
        // A wrong password and an unknown user must give identical answers.
        QTest::newRow("wrong password") << "token?grant_type=password" << "anna@loeffelstern.test" << "Falsch123" << true << 400
                                        << "invalid_credentials" << "Invalid login credentials";
        QTest::newRow("unknown user") << "token?grant_type=password" << "nobody@example.test" << "Falsch123" << true << 400
                                      << "invalid_credentials" << "Invalid login credentials";
        QTest::newRow("wrong password, old error form") << "token?grant_type=password" << "anna@loeffelstern.test" << "Falsch123"
                                                        << false << 400 << "invalid_credentials" << "Invalid login credentials";
    }

    void signUpAndSignInErrors()
    {
        QFETCH(QString, route);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, versioned);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const Answer a = m_api.auth("POST", route, {{"email", email}, {"password", password}, {"gotrue_meta_security", QJsonObject()}},
                                    {}, versioned);
        QCOMPARE(a.status, status);
        const QJsonObject e = a.object();
        if (versioned) {
            QCOMPARE(a.header("x-supabase-api-version"), QByteArray("2024-01-01"));
            QCOMPARE(e.value("code").toString(), code);
            QCOMPARE(e.value("message").toString(), message);
        } else {
            // In the old form, code repeats the HTTP status as a number (for example 422 for the
            // duplicate rows), and the string code moves to error_code.
            QVERIFY(!a.headers.contains("x-supabase-api-version"));
            QCOMPARE(e.value("code").toInt(), status);
            QCOMPARE(e.value("error_code").toString(), code);
            QCOMPARE(e.value("msg").toString(), message);
        }
        // Only the short-password row carries a weak_password object, and its single reason here
        // is "length".
        if (code == QLatin1String("weak_password"))
            QCOMPARE(e.value("weak_password").toObject().value("reasons").toArray(), QJsonArray{"length"});
    }

    // Order matters here. The first refresh rotates the token. Reusing the old token is then
    // refused and also ends the session, which is why the newly issued token afterwards gets
    // refresh_token_not_found instead of a new session.
    void refreshRotatesAndDetectsReuse()
    {
        const Member m = made(QStringLiteral("refresh"));
        const Answer first = m_api.auth("POST", QStringLiteral("token?grant_type=refresh_token"), {{"refresh_token", m.refreshToken}});
        QCOMPARE(first.status, 200);
        const QString next = first.object().value("refresh_token").toString();
        QVERIFY(!next.isEmpty());
        QVERIFY(next != m.refreshToken);
        QVERIFY(!first.object().value("access_token").toString().isEmpty());

        // Using the old token again is reuse: refused, and the session ends.
        const Answer reuse = m_api.auth("POST", QStringLiteral("token?grant_type=refresh_token"), {{"refresh_token", m.refreshToken}});
        QCOMPARE(reuse.status, 400);
        QCOMPARE(reuse.object().value("code").toString(), QStringLiteral("refresh_token_already_used"));
        QCOMPARE(reuse.object().value("message").toString(), QStringLiteral("Invalid Refresh Token: Already Used"));
        const Answer after = m_api.auth("POST", QStringLiteral("token?grant_type=refresh_token"), {{"refresh_token", next}});
        QCOMPARE(after.status, 400);
        QCOMPARE(after.object().value("code").toString(), QStringLiteral("refresh_token_not_found"));

        // A token that was never issued gets the not-found message, which differs from the
        // already-used one.
        const Answer unknown = m_api.auth("POST", QStringLiteral("token?grant_type=refresh_token"), {{"refresh_token", "nonsense"}});
        QCOMPARE(unknown.status, 400);
        QCOMPARE(unknown.object().value("message").toString(), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    }

    // Opens a second session for the same member, then logs out globally with the first session's
    // access token. It checks that both the refresh token and the access token of the second
    // session stop working.
    void globalLogoutEndsEverySession()
    {
        const Member m = made(QStringLiteral("logout"));
        const Member second = m_api.signIn(m.email, m.password);
        QVERIFY(!second.refreshToken.isEmpty());

        const Answer out = m_api.auth("POST", QStringLiteral("logout?scope=global"), {}, m.accessToken);
        QCOMPARE(out.status, 204);
        QVERIFY(out.body.isEmpty());
        const Answer refresh = m_api.auth("POST", QStringLiteral("token?grant_type=refresh_token"), {{"refresh_token", second.refreshToken}});
        QCOMPARE(refresh.status, 400);
        QCOMPARE(refresh.object().value("code").toString(), QStringLiteral("refresh_token_not_found"));
        const Answer user = m_api.auth("GET", QStringLiteral("user"), {}, second.accessToken);
        // The second access token is still a well-formed signed JWT. It is refused with 403
        // session_not_found because its session_id claim names a session that no longer exists.
        QCOMPARE(user.status, 403);
        QCOMPARE(user.object().value("code").toString(), QStringLiteral("session_not_found"));
        QCOMPARE(user.object().value("message").toString(), QStringLiteral("Session from session_id claim in JWT does not exist"));
        // made() appended this member last and nothing was appended since, so m_made.last() is its
        // record. A fresh sign-in replaces the token of the ended session there, so the record
        // kept for cleanupTestCase holds a live session.
        m_made.last().accessToken = m_api.signIn(m.email, m.password).accessToken;
    }

    void userReadAndUpdate()
    {
        const Member m = made(QStringLiteral("user"));
        const Answer read = m_api.auth("GET", QStringLiteral("user"), {}, m.accessToken);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.object().value("id").toString(), m.id);

        // Metadata merges key by key; null removes a key.
        QCOMPARE(m_api.auth("PUT", QStringLiteral("user"), {{"data", QJsonObject{{"norbold_family_id", "x"}, {"extra", 1}}}}, m.accessToken).status, 200);
        const Answer merged = m_api.auth("PUT", QStringLiteral("user"),
                                         {{"data", QJsonObject{{"display_name", "Umbenannt"}, {"extra", QJsonValue::Null}}},
                                          {"code_challenge", QJsonValue::Null}, {"code_challenge_method", QJsonValue::Null}},
                                         m.accessToken);
        QCOMPARE(merged.status, 200);
        QCOMPARE(merged.object().value("user_metadata").toObject(),
                 (QJsonObject{{"display_name", "Umbenannt"}, {"norbold_family_id", "x"}}));

        // Password change: too short is refused, a good one takes effect.
        const Answer weak = m_api.auth("PUT", QStringLiteral("user"), {{"password", "kurz"}}, m.accessToken);
        QCOMPARE(weak.status, 422);
        QCOMPARE(weak.object().value("message").toString(), QStringLiteral("Password should be at least 8 characters"));
        QCOMPARE(m_api.auth("PUT", QStringLiteral("user"), {{"password", "Neues1Passwort"}}, m.accessToken).status, 200);
        // m still carries the old password, so signing in with it must now yield an empty access
        // token.
        QVERIFY(m_api.signIn(m.email, m.password).accessToken.isEmpty());
        QVERIFY(!m_api.signIn(m.email, QStringLiteral("Neues1Passwort")).accessToken.isEmpty());
    }

    // A missing Authorization header answers 401, while a malformed bearer answers 403.
    void protectedRoutesNeedToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("none") << "" << 401 << "no_authorization";
        QTest::newRow("garbage") << "abc.def.ghi" << 403 << "bad_jwt";
    }

    void protectedRoutesNeedToken()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Headers are built by hand for send, so the Authorization header can be left out entirely
        // or set to any string. The apikey and version headers stay fixed, so only the bearer
        // varies between rows.
        QList<QPair<QByteArray, QByteArray>> h{{"apikey", kPublishableKey}, {"X-Supabase-Api-Version", "2024-01-01"}};
        if (!token.isEmpty())
            h.append(Header("Authorization", "Bearer " + token.toUtf8()));
        const Answer a = m_api.send("GET", QStringLiteral("/auth/v1/user"), h);
        QCOMPARE(a.status, status);
        QCOMPARE(a.object().value("code").toString(), code);
    }

    // Needs the gateway binary's path in LF_DEVSTACK_GATEWAY and is skipped without it. The second
    // instance listens on 54331 and is started with --require-confirmation.
    void confirmationRequired()
    {
        const QString binary = qEnvironmentVariable("LF_DEVSTACK_GATEWAY");
        if (binary.isEmpty())
            QSKIP("LF_DEVSTACK_GATEWAY is not set");
        // Destruction runs in reverse order: the gateway process goes first and the storage
        // directory second. If a check fails early, QProcess's destructor kills the still-running
        // gateway.
        QTemporaryDir storage;
        QProcess gateway;
        // Forwards the gateway's stderr to the test's stderr, so its errors show in the test log.
        gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gateway.start(binary, {"--port", "54331", "--storage", storage.path(), "--require-confirmation"});
        QVERIFY(gateway.waitForStarted());
        DevstackApi second(54331);
        // The process is started but may not be listening yet, so health is polled until it
        // answers 200 or 15 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(second.auth("GET", QStringLiteral("health")).status == 200, 15000);

        const QString email = DevstackApi::uniqueEmail(QStringLiteral("confirm"));
        const Answer a = second.auth("POST", QStringLiteral("signup"), {{"email", email}, {"password", "Geheim123"}});
        QCOMPARE(a.status, 200);
        // When confirmation is required, signup answers with the user object instead of a session:
        // there is no access_token, email sits at the top level, and email_confirmed_at is null.
        QVERIFY(!a.object().contains("access_token"));
        QCOMPARE(a.object().value("email").toString(), email);
        QVERIFY(a.object().value("email_confirmed_at").isNull());
        const Answer signIn = second.auth("POST", QStringLiteral("token?grant_type=password"), {{"email", email}, {"password", "Geheim123"}});
        QCOMPARE(signIn.status, 400);
        QCOMPARE(signIn.object().value("code").toString(), QStringLiteral("email_not_confirmed"));
        QCOMPARE(signIn.object().value("message").toString(), QStringLiteral("Email not confirmed"));
        // A wrong password is still told as such.
        const Answer wrong = second.auth("POST", QStringLiteral("token?grant_type=password"), {{"email", email}, {"password", "Falsch123"}});
        QCOMPARE(wrong.object().value("code").toString(), QStringLiteral("invalid_credentials"));
        // Asks the gateway to stop and waits up to 5 seconds for it to exit.
        gateway.terminate();
        QVERIFY(gateway.waitForFinished(5000));
    }

private:
    // Creates a member with newMember's second argument set to false, records it for cleanup, and
    // returns a copy. Edits to the returned copy do not reach m_made, which is why
    // globalLogoutEndsEverySession writes through m_made.last().
    Member made(const QString &tag)
    {
        const Member m = m_api.newMember(tag, false);
        m_made.append(m);
        return m;
    }

    // One client for the default gateway, shared by every slot.
    DevstackApi m_api;
    // Every member this test created, in creation order; cleanupTestCase drops them all.
    QList<Member> m_made;
};

QTEST_GUILESS_MAIN(TestDevstackAuth)
#include "tst_devstack_auth.moc"
