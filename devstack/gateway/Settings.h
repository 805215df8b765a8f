#pragma once
// The gateway's settings: command-line options, falling back to environment
// variables, falling back to development defaults.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lf::devstack {

struct Settings {
    quint16 port = 54321;
    QByteArray dbConninfo;           // LF_DEVSTACK_DB
    QString storageRoot;             // --storage / LF_DEVSTACK_STORAGE
    QByteArray publishableKey;       // LF_SUPABASE_PUBLISHABLE_KEY, default from the build
    QByteArray jwtSecret;            // LF_DEVSTACK_JWT_SECRET
    int jwtExpirySeconds = 3600;     // LF_DEVSTACK_JWT_EXPIRY
    bool requireConfirmation = false;  // LF_DEVSTACK_REQUIRE_CONFIRMATION=1
    int minPasswordLength = 8;
    qint64 maxUploadBytes = 10 * 1024 * 1024;   // LF_DEVSTACK_MAX_UPLOAD_BYTES
    int inviteLookupsPerMinute = 30;            // LF_DEVSTACK_INVITE_LOOKUPS_PER_MINUTE
    QString issuer;                  // the auth API's address, the tokens' iss

    // Parses arguments; answers false with a message on bad input.
    bool load(const QStringList &arguments, QString *error);
};

} // namespace lf::devstack
