#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick tests of the kit, the input widgets and the app shell. The app's
// QML modules are compiled in and live under the resource import path.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral(":/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(lf_ui, Setup)

#include "tst_ui_quick.moc"
