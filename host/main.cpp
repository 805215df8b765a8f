// loeffelstern: opens the app's window, optionally at a route.
#include "backend/BackendClient.h"
#include "host/AppConfig.h"
#include "host/Startup.h"

#include <cstring>
#include <optional>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickWindow>

namespace {

void describe(QCommandLineParser &parser)
{
    QCoreApplication::setApplicationName(QString::fromUtf8(lf::productName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(lf::productVersion));
    parser.setApplicationDescription(
        QStringLiteral("Löffelstern, the desktop client of a recipe community."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("route"),
        QStringLiteral("Open the app at this route, e.g. /recipes/<id> or /info."),
        QStringLiteral("[route]"));
}

// --help and --version answer without a display.
bool asksForInformation(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

// The page counts as hidden while the window is hidden or minimised, or the
// whole application is hidden or suspended. The auth client stops its refresh
// tick while hidden and re-examines the session when the page shows again.
void followPageVisibility(QQuickWindow &window)
{
    auto update = [&window, last = std::optional<bool>()]() mutable {
        const auto visibility = window.visibility();
        const auto state = QGuiApplication::applicationState();
        const bool visible = visibility != QWindow::Hidden && visibility != QWindow::Minimized &&
                             state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
        if (last == visible) {
            return;
        }
        last = visible;
        if (lf::BackendClient *client = lf::BackendClient::instance()) {
            client->auth().setPageVisible(visible);
        }
    };
    QObject::connect(&window, &QWindow::visibilityChanged, &window, update);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &window, update);
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForInformation(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        describe(parser);
        parser.process(app); // prints and exits
        return 0;
    }

    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    describe(parser);
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        parser.showHelp(2);
    }
    lf::StartupHooks hooks;
    hooks.windowCreated = followPageVisibility;
    return lf::runApplication(app, positional.value(0), hooks);
}
