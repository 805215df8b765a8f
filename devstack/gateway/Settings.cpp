/*
 * Fills Settings from environment variables, then lets command-line flags override them, with
 * built-in defaults when a variable is unset or empty. After that it checks the publishable key
 * and the JWT secret. load must succeed before any field is read. On failure it sets *error and
 * returns false, and fields assigned before the failing check keep their new values.
 */
#include "devstack/gateway/Settings.h"

#include <QCommandLineParser>
#include <QDir>

#ifndef LF_DEFAULT_PUBLISHABLE_KEY
#define LF_DEFAULT_PUBLISHABLE_KEY "sb_publishable_LoeffelsternLocalDevKey00000000"
#endif

namespace lf::devstack {

// An empty variable counts as unset, so LF_DEVSTACK_PORT= behaves like no variable at all.
static QByteArray env(const char *name, const QByteArray &fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value;
}

bool Settings::load(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local backend gateway: auth, data and storage APIs"));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"));
    const QCommandLineOption storageOpt(QStringLiteral("storage"), QStringLiteral("Folder of the stored objects."), QStringLiteral("dir"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("libpq connection string."), QStringLiteral("conninfo"));
    const QCommandLineOption confirmOpt(QStringLiteral("require-confirmation"),
                                        QStringLiteral("New accounts must confirm their e-mail address."));
    parser.addOptions({portOpt, storageOpt, dbOpt, confirmOpt});
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }

    bool ok = true;
    // ok is shared by both parses, and a --port flag overwrites it. So LF_DEVSTACK_PORT=abc with
    // --port 8000 passes with port 8000, while abc alone, or a value above 65535 such as 70000,
    // fails the toUShort parse and gives "invalid port".
    port = quint16(env("LF_DEVSTACK_PORT", "54321").toUShort(&ok));
    if (parser.isSet(portOpt))
        port = quint16(parser.value(portOpt).toUShort(&ok));
    if (!ok) {
        *error = QStringLiteral("invalid port");
        return false;
    }
    dbConninfo = env("LF_DEVSTACK_DB",
                     "host=127.0.0.1 port=54322 dbname=loeffelstern user=lf_gateway password=loeffelstern-local-gateway");
    if (parser.isSet(dbOpt))
        dbConninfo = parser.value(dbOpt).toUtf8();
    // The default folder .devstack/storage is relative to the working directory at start-up. The
    // line after the override makes the path absolute, and StorageApi builds object paths from
    // this root.
    storageRoot = QString::fromUtf8(env("LF_DEVSTACK_STORAGE", QDir::current().filePath(QStringLiteral(".devstack/storage")).toUtf8()));
    if (parser.isSet(storageOpt))
        storageRoot = parser.value(storageOpt);
    storageRoot = QDir(storageRoot).absolutePath();

    publishableKey = env("LF_SUPABASE_PUBLISHABLE_KEY", LF_DEFAULT_PUBLISHABLE_KEY);
    jwtSecret = env("LF_DEVSTACK_JWT_SECRET", "loeffelstern-local-development-jwt-secret-0000");
    // toInt yields 0 on text that does not parse, so both bad and non-positive values fall back to
    // 3600 seconds.
    jwtExpirySeconds = env("LF_DEVSTACK_JWT_EXPIRY", "3600").toInt();
    if (jwtExpirySeconds <= 0)
        jwtExpirySeconds = 3600;
    // Only the exact text "1" enables confirmation through the environment, so "true" does not;
    // the flag enables it regardless.
    requireConfirmation = env("LF_DEVSTACK_REQUIRE_CONFIRMATION", "0") == "1" || parser.isSet(confirmOpt);
    maxUploadBytes = env("LF_DEVSTACK_MAX_UPLOAD_BYTES", "10485760").toLongLong();
    inviteLookupsPerMinute = env("LF_DEVSTACK_INVITE_LOOKUPS_PER_MINUTE", "30").toInt();
    issuer = QStringLiteral("http://127.0.0.1:%1/auth/v1").arg(port);

    // 46 is the 15 characters of "sb_publishable_" plus the 31 that must follow.
    if (publishableKey.size() != 46 || !publishableKey.startsWith("sb_publishable_")) {
        *error = QStringLiteral("the publishable key must be \"sb_publishable_\" followed by 31 characters");
        return false;
    }
    if (jwtSecret.size() < 32) {
        *error = QStringLiteral("LF_DEVSTACK_JWT_SECRET must be at least 32 characters long");
        return false;
    }
    return true;
}

} // namespace lf::devstack
