// Runs the app's start-up (build on the 8 MiB worker, create the engine and
// window "main", load the start page with the shell) and prints
// "first-frame" on standard output when the window has swapped its first
// frame, then quits.
#include "host/Startup.h"

#include <cstdio>
#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QString error;
    auto context = lf::buildContextOnWorker(lf::StartupHooks{}, &error);
    if (!context) {
        std::fprintf(stderr, "probe: %s\n", qPrintable(error));
        return 101;
    }
    lf::applyPackageInfo(context->config);
    lf::AppHost host(std::move(*context), QStringLiteral("/"));
    error = host.load();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "probe: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(
        host.window(), &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("first-frame\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return app.exec();
}
