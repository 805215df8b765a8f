#include <QGuiApplication>
#include <QQmlApplicationEngine>


int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(":/"));
    engine.loadData(R"(import QtQuick
import QtQuick.Window
import Loeffelstern.Shell
import Loeffelstern.I18n
Window { width: 1200; height: 800; visible: true; title: I18n.t("x"); AppShell { anchors.fill: parent } })");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
