// The local backend's gateway: serves the auth, data and storage APIs on
// 127.0.0.1 in front of the devstack's PostgreSQL cluster.
#include "devstack/gateway/Db.h"
#include "devstack/gateway/SchemaCache.h"
#include "devstack/gateway/Server.h"
#include "devstack/gateway/Settings.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lf_devstack_gateway"));

    lf::devstack::Settings settings;
    QString error;
    // Bad settings exit with 2; database and listen failures below exit with 1.
    if (!settings.load(QCoreApplication::arguments(), &error)) {
        std::fprintf(stderr, "gateway: %s\n", qPrintable(error));
        return 2;
    }

    lf::devstack::Db db(settings.dbConninfo);
    lf::devstack::SchemaCache cache;
    bool ready = false;
    // Up to 60 tries, 500 ms apart, about 30 seconds in all, for both the connection and the
    // public schema cache. error is cleared each time, so the message printed is the last failure.
    for (int attempt = 0; attempt < 60 && !ready; ++attempt) {
        error.clear();
        ready = db.ensureConnected(&error) && cache.load(db, QStringLiteral("public"), &error);
        if (!ready)
            QThread::msleep(500);
    }
    if (!ready) {
        std::fprintf(stderr, "gateway: database not reachable: %s\n", qPrintable(error));
        return 1;
    }

    lf::devstack::Server server(settings, db, cache);
    // A result of 0 is treated as failure to bind.
    if (server.listen(QHostAddress::LocalHost, settings.port) == 0) {
        std::fprintf(stderr, "gateway: cannot listen on 127.0.0.1:%u\n", unsigned(settings.port));
        return 1;
    }
    std::fprintf(stderr, "gateway: listening on 127.0.0.1:%u%s\n", unsigned(settings.port),
                 settings.requireConfirmation ? " (sign-up requires confirmation)" : "");
    // Flushed so the listening line is out before the event loop takes over.
    std::fflush(stderr);
    return QCoreApplication::exec();
}
