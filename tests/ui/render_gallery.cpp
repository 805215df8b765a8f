// Renders a QML scene of the app's modules to a PNG on the offscreen
// platform, for looking at the kit without a display:
//   lf_ui_render <scene.qml> <out.png> [width height]
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        qCritical("usage: lf_ui_render <scene.qml> <out.png> [width height]");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(":/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (view.status() != QQuickView::Ready)
        return 1;
    const int w = argc > 4 ? atoi(argv[3]) : int(view.rootObject()->width());
    const int h = argc > 4 ? atoi(argv[4]) : int(view.rootObject()->height());
    view.resize(w, h);
    view.show();
    int result = 1;
    // Give pictures and pop-ups a moment to settle before grabbing.
    QTimer::singleShot(600, &app, [&] {
        result = view.grabWindow().save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
