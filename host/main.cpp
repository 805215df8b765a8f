// loeffelstern: opens the app's window, optionally at a route.
#include "host/AppConfig.h"
#include "host/Startup.h"

#include <QCommandLineParser>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(lf::productName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(lf::productVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Löffelstern, the desktop client of a recipe community."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("route"),
        QStringLiteral("Open the app at this route, e.g. /recipes/<id> or /info."),
        QStringLiteral("[route]"));
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        parser.showHelp(2);
    }
    return lf::runApplication(app, positional.value(0));
}
