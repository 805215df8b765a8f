// loeffelstern: opens the app's window, optionally at a route.
#include "host/AppConfig.h"
#include "host/Startup.h"

#include <cstring>
#include <QCommandLineParser>
#include <QGuiApplication>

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
    return lf::runApplication(app, positional.value(0));
}
