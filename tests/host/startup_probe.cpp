// Runs the host's start-up with one failure injected, chosen by the first
// argument: "thread" (the building thread cannot be created), "build"
// (building the context fails) or "window" (the start page cannot be loaded).
#include "host/Startup.h"

#include <cstring>
#include <QGuiApplication>
#include <stdexcept>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    lf::StartupHooks hooks;
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "thread") == 0) {
        hooks.stackSize = 1; // below any system's minimum
    } else if (std::strcmp(mode, "build") == 0) {
        hooks.buildContext = []() -> lf::AppContext {
            throw std::runtime_error("asset table broken");
        };
    } else if (std::strcmp(mode, "window") == 0) {
        hooks.startPage = QUrl(QStringLiteral("qrc:/no/such/page.qml"));
    } else {
        return 2;
    }
    return lf::runApplication(app, QString(), hooks);
}
