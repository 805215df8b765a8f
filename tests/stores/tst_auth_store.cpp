// The auth store against the scripted fake server: start-up, profile reads and
// creation, invitation codes, profile and password changes, account deletion.
#include "tests/stores/StoreFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace lf;
using namespace lf::test;

// Each slot builds its own StoreFixture, so server scripts, recorded requests and the test clock
// never carry over between tests.
class TestAuthStore : public QObject
{
    Q_OBJECT

private slots:
    void initTimerFiresBeforeLateSession();
    void restoredSessionReadsProfileTwice();
    void profileCreatedFromMetadata_data();
    void profileCreatedFromMetadata();
    void lateProfileReadIsDropped();
    void inviteCode_data();
    void inviteCode();
    void signInSetsSessionBeforeReturning();
    void failedSignOutKeepsUser();
    void avatarFile_data();
    void avatarFile();
    void updatePasswordReauthFailure_data();
    void updatePasswordReauthFailure();
    void deleteAccountDiscardsStoredSession();
};

void TestAuthStore::initTimerFiresBeforeLateSession()
{
    StoreFixture f;
    // An expiring stored session: the start-up refreshes it, and that answer is held.
    f.tb.storeSession(f.tb.session(10));
    f.tb.server.on("POST", "/auth/v1/token", ScriptedAnswer::hold());
    f.tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::json(200, profileRow()));
    f.tb.start(false);
    f.makeStores();
    QSignalSpy initSpy(f.auth.get(), &AuthStore::isInitializedChanged);
    f.auth->initialize();
    // Waits until the refresh request has reached the server and is held.
    QTRY_COMPARE(f.tb.server.heldCount(), 1);

    // Initialization completes on a 5000 ms timer of the test clock even without an answer: not at
    // 4999, but at 5000, with no session and no profile read.
    f.tb.clock->advance(4999);
    QVERIFY(!f.auth->isInitialized());
    f.tb.clock->advance(1);
    QVERIFY(f.auth->isInitialized());
    QVERIFY(!f.auth->session());
    QCOMPARE(f.tb.server.count("/rest/v1/profiles"), 0);

    // The late refresh answer still installs the session and starts the profile read, while
    // isInitializedChanged is not emitted a second time.
    f.tb.server.releaseHeld(f.tb.sessionAnswer());
    QTRY_VERIFY(f.auth->session().has_value());
    QCOMPARE(f.auth->userId(), Uid);
    QTRY_VERIFY(f.auth->profile().has_value());
    QCOMPARE(initSpy.count(), 1); // set once, never again
}

void TestAuthStore::restoredSessionReadsProfileTwice()
{
    StoreFixture f;
    f.tb.storeSession(f.tb.session(3600));
    f.tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::json(200, profileRow()));
    f.tb.start();
    f.makeStores();
    QSignalSpy sessionSpy(f.auth.get(), &AuthStore::sessionChanged);
    f.auth->initialize();
    // A restored session reads the profile twice; the test waits for both reads.
    QTRY_COMPARE(f.tb.server.count("/rest/v1/profiles"), 2);
    QVERIFY(f.auth->isInitialized());
    QTRY_VERIFY(f.auth->profile().has_value());
    QCOMPARE(f.auth->profile()->value("display_name").toString(), QStringLiteral("Anna"));
    const RecordedRequest read = f.tb.server.requestsTo("/rest/v1/profiles").first();
    // The read selects all columns plus the embedded norbold_family relation and filters on the
    // user's id.
    QCOMPARE(read.query, QByteArray("select=*%2Cnorbold_family%3Anorbold_families%28*%29&id=eq.") + Uid.toUtf8());
    // This Accept header asks for a single object rather than an array.
    QCOMPARE(read.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
    // One session change observed, although two sources reported the same session.
    QCOMPARE(sessionSpy.count(), 1);
    // The timer was stopped by the answer: nothing is left on the clock but the refresh tick.
    f.tb.clock->advance(5000);
    QCOMPARE(sessionSpy.count(), 1);
}

void TestAuthStore::profileCreatedFromMetadata_data()
{
    QTest::addColumn<QJsonObject>("metadata");
    QTest::addColumn<bool>("insertFails");
    // The insert is expected only when the metadata has a non-empty display name; a missing
    // chapter key is sent as null.
    QTest::addColumn<QJsonValue>("expectedInsert"); // Undefined: no insert
    QTest::addColumn<bool>("profileSet");

    const QJsonValue null(QJsonValue::Null);
    QTest::newRow("display name, no chapter")
        << QJsonObject{{"display_name", "Anna"}, {"norbold_family_id", null}} << false
        << QJsonValue(QJsonObject{{"id", Uid}, {"display_name", "Anna"}, {"norbold_family_id", null}}) << true;
    QTest::newRow("display name and chapter")
        << QJsonObject{{"display_name", "Anna"}, {"norbold_family_id", "fam-1"}} << false
        << QJsonValue(QJsonObject{{"id", Uid}, {"display_name", "Anna"}, {"norbold_family_id", "fam-1"}}) << true;
    QTest::newRow("chapter key missing")
        << QJsonObject{{"display_name", "Anna"}} << false
        << QJsonValue(QJsonObject{{"id", Uid}, {"display_name", "Anna"}, {"norbold_family_id", null}}) << true;
    QTest::newRow("no display name") << QJsonObject{{"norbold_family_id", "fam-1"}} << false
                                     << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("empty display name") << QJsonObject{{"display_name", ""}} << false
                                        << QJsonValue(QJsonValue::Undefined) << false;
    // The server refuses the insert as a duplicate, so the failure is logged and no profile is
    // set.
    QTest::newRow("insert refused")
        << QJsonObject{{"display_name", "Anna"}} << true
        << QJsonValue(QJsonObject{{"id", Uid}, {"display_name", "Anna"}, {"norbold_family_id", null}}) << false;
}

void TestAuthStore::profileCreatedFromMetadata()
{
    QFETCH(QJsonObject, metadata);
    QFETCH(bool, insertFails);
    QFETCH(QJsonValue, expectedInsert);
    QFETCH(bool, profileSet);

    StoreFixture f;
    f.startGuest();
    bool inserted = false;
    // Sign-in answers with the row's metadata. The profile GET answers with no row until a POST
    // insert has succeeded and with the profile after it, and the POST fails with 409 when
    // insertFails is set. The handler supplies no answer for other requests.
    f.tb.server.setHandler([&](const RecordedRequest &r) -> std::optional<ScriptedAnswer> {
        if (r.path == "/auth/v1/token")
            return signInAnswer(metadata);
        if (r.path == "/rest/v1/profiles" && r.method == "POST") {
            if (insertFails)
                return dbError(409, "23505", "duplicate key value violates unique constraint");
            inserted = true;
            return ScriptedAnswer::empty(201);
        }
        if (r.path == "/rest/v1/profiles")
            return inserted ? ScriptedAnswer::json(200, profileRow()) : noRow();
        return std::nullopt;
    });
    // Installed before sign-in, because the creation runs in the background after signIn has
    // returned.
    LogCapture log(QStringLiteral("Failed to auto-create profile:"));
    const QStringList &logged = log.lines();

    QVERIFY(f.wait(f.auth->signIn("anna@example.org", "Secret123")).ok());
    // A successful insert is followed by a second read: read, insert, read. Otherwise only the
    // first read happens.
    QTRY_COMPARE(f.tb.server.count("/rest/v1/profiles", "GET"), expectedInsert.isUndefined() || insertFails ? 1 : 2);
    if (insertFails) {
        QTRY_COMPARE(logged.size(), 1);
        QVERIFY(logged.first().startsWith("Failed to auto-create profile: duplicate key"));
    } else if (profileSet) {
        QTRY_VERIFY(f.auth->profile().has_value());
    }
    // Lets late background work run before checking that nothing more was logged.
    f.settle();
    QCOMPARE(logged.size(), insertFails ? 1 : 0);
    const QList<RecordedRequest> inserts = f.tb.server.requestsTo("/rest/v1/profiles", "POST");
    if (expectedInsert.isUndefined()) {
        QCOMPARE(inserts.size(), 0);
    } else {
        QCOMPARE(inserts.size(), 1);
        // The insert body must match exactly: id, display_name and norbold_family_id only.
        QCOMPARE(inserts.first().json(), expectedInsert);
    }
    QCOMPARE(f.auth->profile().has_value(), profileSet);
}

void TestAuthStore::lateProfileReadIsDropped()
{
    StoreFixture f;
    f.startGuest();
    f.tb.server.on("POST", "/auth/v1/token", signInAnswer(QJsonObject{{"display_name", "Anna"}}));
    // The profile read after sign-in is held so that it can be released after sign-out.
    f.tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::hold());
    QVERIFY(f.wait(f.auth->signIn("anna@example.org", "Secret123")).ok());
    QTRY_COMPARE(f.tb.server.heldCount(), 1);

    QVERIFY(f.wait(f.auth->signOut()).ok());
    QVERIFY(!f.auth->user());
    // Releases the held answer; the store must drop it because the user it was read for is gone.
    f.tb.server.releaseHeld(ScriptedAnswer::json(200, profileRow()));
    QTRY_COMPARE(f.tb.server.heldCount(), 0);
    // Two passes let the released answer and the code that continues after it both run.
    f.settle();
    f.settle();
    QVERIFY(!f.auth->profile());
}

void TestAuthStore::inviteCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("sentCode");
    // 1 valid, 0 not valid, -1 the operation fails.
    QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 failure

    QTest::newRow("active, trimmed") << "  KOCHEN24 \t" << ScriptedAnswer::json(200, QJsonObject{{"id", "c1"}})
                                     << "KOCHEN24" << 1;
    QTest::newRow("inactive or unknown") << "NOPE" << noRow() << "NOPE" << 0;
    // The same status and code as noRow count as "not valid", not as a failure.
    QTest::newRow("matches twice")
        << "TWICE"
        << dbError(406, "PGRST116", "Cannot coerce the result to a single JSON object") << "TWICE" << 0;
    // A server error and a missing answer both fail with a non-empty message.
    QTest::newRow("server error") << "X" << dbError(500, "XX000", "boom") << "X" << -1;
    QTest::newRow("no answer") << "X" << ScriptedAnswer::noAnswer() << "X" << -1;
}

void TestAuthStore::inviteCode()
{
    QFETCH(QString, typed);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, sentCode);
    QFETCH(int, expected);

    StoreFixture f;
    f.startGuest();
    f.tb.server.on("GET", "/rest/v1/invitation_codes", answer);
    // The typed code is trimmed before it is sent (see the first row).
    const Outcome<bool> r = f.wait(f.auth->validateInviteCode(typed));
    // (The network layer may resend a GET once when the connection closes.)
    QVERIFY(!f.tb.server.requests().isEmpty());
    // Only the first request is checked, since a resend may follow it.
    const RecordedRequest req = f.tb.server.requests().first();
    // Only active codes are matched, and only the id is selected.
    QCOMPARE(req.query, "select=id&code=eq." + sentCode.toUtf8() + "&is_active=eq.true");
    QCOMPARE(req.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
    if (expected < 0) {
        QVERIFY(!r.ok());
        QVERIFY(!r.error().message.isEmpty());
    } else {
        QVERIFY(r.ok());
        QCOMPARE(r.value(), expected == 1);
    }
}

void TestAuthStore::signInSetsSessionBeforeReturning()
{
    StoreFixture f;
    f.startGuest();
    f.tb.server.on("POST", "/auth/v1/token", signInAnswer(QJsonObject{{"display_name", "Anna"}}));
    f.tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::json(200, profileRow()));
    QSignalSpy loading(f.auth.get(), &AuthStore::isLoadingChanged);
    QVERIFY(f.wait(f.auth->signIn("anna@example.org", "Secret123")).ok());
    QVERIFY(f.auth->session().has_value());
    QCOMPARE(f.auth->userId(), Uid);
    // isLoading rises and falls once during a successful sign-in.
    QCOMPARE(loading.count(), 2);
    QVERIFY(!f.auth->isLoading());

    // A refused sign-in keeps the auth API's message and clears the flag.
    f.tb.server.clearScript();
    f.tb.server.on("POST", "/auth/v1/token",
                   ScriptedAnswer::json(400, QJsonObject{{"code", "invalid_credentials"},
                                                         {"message", "Invalid login credentials"}}));
    // The auth API's message is passed through unchanged.
    const Outcome<> refused = f.wait(f.auth->signIn("anna@example.org", "wrong"));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().message, QStringLiteral("Invalid login credentials"));
    QVERIFY(!f.auth->isLoading());
}

void TestAuthStore::failedSignOutKeepsUser()
{
    StoreFixture f;
    f.startSignedIn();
    // With the logout unanswered, the user and profile stay and the loading flag is cleared.
    f.tb.server.on("POST", "/auth/v1/logout", ScriptedAnswer::noAnswer());
    const Outcome<> r = f.wait(f.auth->signOut());
    QVERIFY(!r.ok());
    QVERIFY(f.auth->user().has_value());
    QVERIFY(f.auth->profile().has_value());
    QVERIFY(!f.auth->isLoading());
}

void TestAuthStore::avatarFile_data()
{
    // absent keeps the picture, null removes it, png uploads a file, heic is refused.
    QTest::addColumn<QString>("kind"); // absent, null, png, heic
    QTest::addColumn<QJsonValue>("storedAvatar");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QJsonValue>("expectedAvatarPath"); // Undefined: not sent
    QTest::addColumn<QString>("failure");

    const QJsonValue null(QJsonValue::Null);
    const QJsonValue absent(QJsonValue::Undefined);
    const QString png = Uid + "/avatar.png";
    QTest::newRow("absent keeps") << "absent" << QJsonValue(png)
                                  << QStringList{"PUT /auth/v1/user", "PATCH /rest/v1/profiles"} << absent << "";
    QTest::newRow("null removes the stored picture")
        << "null" << QJsonValue(png)
        << QStringList{"PUT /auth/v1/user", "PATCH /rest/v1/profiles", "DELETE /storage/v1/object/avatars"} << null
        << "";
    QTest::newRow("null without picture") << "null" << null
                                          << QStringList{"PUT /auth/v1/user", "PATCH /rest/v1/profiles"} << null << "";
    // The upload goes first, to a path built from the user id and not from the picked file's name;
    // the profile then stores that path.
    QTest::newRow("file replaces")
        << "png" << null
        << QStringList{"POST /storage/v1/object/avatars/" + png, "PUT /auth/v1/user", "PATCH /rest/v1/profiles"}
        << QJsonValue(png) << "";
    // An unsupported type fails before any request is sent.
    QTest::newRow("unsupported type") << "heic" << null << QStringList{} << absent
                                      << "Unsupported file type: image/heic";
}

void TestAuthStore::avatarFile()
{
    QFETCH(QString, kind);
    QFETCH(QJsonValue, storedAvatar);
    QFETCH(QStringList, expectedLines);
    QFETCH(QJsonValue, expectedAvatarPath);
    QFETCH(QString, failure);

    StoreFixture f;
    f.startSignedIn(profileRow(storedAvatar));
    f.tb.server.on("GET", "/rest/v1/profiles", ScriptedAnswer::json(200, profileRow()));
    f.tb.server.on("PUT", "/auth/v1/user", ScriptedAnswer::json(200, testUser()));
    f.tb.server.on("PATCH", "/rest/v1/profiles", ScriptedAnswer::empty(204));
    f.tb.server.on("POST", "/storage/v1/object/avatars/*", ScriptedAnswer::json(200, QJsonObject{{"Key", "k"}}));
    f.tb.server.on("DELETE", "/storage/v1/object/avatars", ScriptedAnswer::json(200, QJsonArray()));

    // KeepAvatar is the default for kind "absent".
    AvatarChange change = KeepAvatar{};
    if (kind == "null")
        change = RemoveAvatar{};
    else if (kind == "png")
        change = PickedImageFile{"me.PNG", "image/png", "png-bytes"};
    else if (kind == "heic")
        change = PickedImageFile{"me.heic", "image/heic", "heic-bytes"};

    // Arguments: new display name, chapter id and avatar change.
    const Outcome<> r = f.wait(f.auth->updateProfile("Anna B.", QStringLiteral("fam-2"), change));
    f.settle();
    // Profile reads (the one of the operation and the one of USER_UPDATED) are left out.
    QStringList sent = lines(f.tb.server);
    // Drops the profile reads, whose number varies, so that only the write order is compared.
    sent.removeAll(QStringLiteral("GET /rest/v1/profiles"));
    QCOMPARE(sent, expectedLines);
    if (!failure.isEmpty()) {
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, failure);
        return;
    }
    QVERIFY(r.ok());
    const RecordedRequest patch = f.tb.server.requestsTo("/rest/v1/profiles", "PATCH").first();
    QCOMPARE(patch.query, "id=eq." + Uid.toUtf8());
    const QJsonObject body = patch.json().toObject();
    QCOMPARE(body.value("display_name").toString(), QStringLiteral("Anna B."));
    QCOMPARE(body.value("norbold_family_id").toString(), QStringLiteral("fam-2"));
    // updated_at is a UTC timestamp with milliseconds.
    QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")
                .match(body.value("updated_at").toString())
                .hasMatch());
    // QJsonObject::value gives Undefined for a missing key, so "absent" checks that avatar_path is
    // not sent at all.
    QCOMPARE(body.value("avatar_path"), expectedAvatarPath);
    // The auth metadata carries only display name and chapter, never the avatar.
    const QJsonObject meta = f.tb.server.requestsTo("/auth/v1/user", "PUT").first().json().toObject().value("data").toObject();
    QCOMPARE(meta, (QJsonObject{{"display_name", "Anna B."}, {"norbold_family_id", "fam-2"}}));
    if (kind == "png")
        QCOMPARE(f.tb.server.requestsTo(("/storage/v1/object/avatars/" + Uid + "/avatar.png").toUtf8()).first().header("x-upsert"),
                 QByteArray("true"));
    if (expectedLines.contains("DELETE /storage/v1/object/avatars"))
        QCOMPARE(f.tb.server.requestsTo("/storage/v1/object/avatars", "DELETE").first().json(),
                 QJsonValue(QJsonObject{{"prefixes", QJsonArray{storedAvatar}}}));
    // The operation ends with a profile read that it waited for.
    QCOMPARE(lines(f.tb.server).last(), QStringLiteral("GET /rest/v1/profiles"));
}

void TestAuthStore::updatePasswordReauthFailure_data()
{
    QTest::addColumn<ScriptedAnswer>("reauth");
    // A refused re-authentication and a missing answer both end as WRONG_PASSWORD.
    QTest::newRow("wrong password") << ScriptedAnswer::json(
        400, QJsonObject{{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}});
    QTest::newRow("no answer") << ScriptedAnswer::noAnswer();
}

void TestAuthStore::updatePasswordReauthFailure()
{
    QFETCH(ScriptedAnswer, reauth);
    StoreFixture f;
    f.startSignedIn();
    f.tb.server.on("POST", "/auth/v1/token", reauth);
    const Outcome<> r = f.wait(f.auth->updatePassword("wrong", "NewSecret1"));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().message, QStringLiteral("WRONG_PASSWORD"));
    // No password change is sent after a failed re-authentication.
    QCOMPARE(f.tb.server.count("/auth/v1/user", "PUT"), 0);
    // Re-authentication signs in again with the session's email and the old password given.
    const QJsonObject sent = f.tb.server.requestsTo("/auth/v1/token").first().json().toObject();
    QCOMPARE(sent.value("email").toString(), QStringLiteral("anna@example.org"));
    QCOMPARE(sent.value("password").toString(), QStringLiteral("wrong"));
}

void TestAuthStore::deleteAccountDiscardsStoredSession()
{
    StoreFixture f;
    f.startSignedIn();
    // The logout is refused with 403, yet deletion still succeeds and clears everything locally.
    f.tb.server.on("POST", "/rest/v1/rpc/delete_account", ScriptedAnswer::empty(204));
    f.tb.server.on("POST", "/auth/v1/logout",
                   ScriptedAnswer::json(403, QJsonObject{{"code", "session_not_found"},
                                                         {"message", "Session from session_id claim in JWT does not exist"}}));
    QVERIFY(!f.tb.storedSession().isEmpty());
    const Outcome<> r = f.wait(f.auth->deleteAccount());
    QVERIFY(r.ok());
    // The delete call goes first and carries an empty JSON object as its body.
    QCOMPARE(f.tb.server.requests().first().body, QByteArray("{}"));
    QVERIFY(!f.auth->session());
    QVERIFY(!f.auth->user());
    QVERIFY(!f.auth->profile());
    // The persisted session is discarded too, not just the in-memory one.
    QVERIFY(f.tb.storedSession().isEmpty());

    // A refused deletion changes nothing.
    StoreFixture g;
    // A second fixture, because f's server and stores already ran the successful deletion.
    g.startSignedIn();
    g.tb.server.on("POST", "/rest/v1/rpc/delete_account", dbError(400, "P0001", "no"));
    QVERIFY(!g.wait(g.auth->deleteAccount()).ok());
    QVERIFY(g.auth->user().has_value());
    // After a refused deletion the user and the stored session both remain.
    QVERIFY(!g.tb.storedSession().isEmpty());
}

// Runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_auth_store.moc"
