// lf-screenshot: renders the app at a route with the offscreen platform and
// writes a PNG once pictures have loaded and the scene is still.
//
//   lf-screenshot --route /info --size 1200x800 --out shot.png [--timeout 20000] [--settle 400]
#include "host/Startup.h"
#include "tools/screenshot/Stillness.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QRegularExpression>

int main(int argc, char *argv[])
{
    // Always offscreen: the picture must not depend on a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform is set, since the platform is chosen when the application starts.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders a route of Löffelstern to a PNG, offscreen."));
    parser.addHelpOption();
    const QCommandLineOption route(QStringLiteral("route"),
                                   QStringLiteral("Route to open (default /)."),
                                   QStringLiteral("path"), QStringLiteral("/"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Window size WxH (default 1200x800)."),
                                  QStringLiteral("WxH"), QStringLiteral("1200x800"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output PNG file."),
                                 QStringLiteral("file"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Longest wait for a still scene in ms (default 20000)."),
        QStringLiteral("ms"), QStringLiteral("20000"));
    const QCommandLineOption settle(
        QStringLiteral("settle"),
        QStringLiteral("How long no frame may be drawn to count as still, in ms "
                       "(default 400)."),
        QStringLiteral("ms"), QStringLiteral("400"));
    parser.addOptions({route, size, out, timeout, settle});
    // Handles --help and unknown options itself, leaving the program before anything below runs.
    parser.process(app);

    // Anchored and digits only: "1200x800" matches, while "1200 x 800" or "-5x10" fails.
    const auto sizeMatch =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(parser.value(size));
    if (!parser.isSet(out) || !sizeMatch.hasMatch()) {
        std::fprintf(stderr,
                     "lf-screenshot: --out <file.png> is required and --size must be WxH\n");
        // Exit code 2 marks wrong usage; 1 marks a failure while running.
        return 2;
    }
    const QSize windowSize(sizeMatch.captured(1).toInt(), sizeMatch.captured(2).toInt());

    QString error;
    // On failure the returned context is empty and error holds the reason.
    auto context = lf::buildContextOnWorker(lf::StartupHooks{}, &error);
    if (!context) {
        std::fprintf(stderr, "lf-screenshot: building the application context failed: %s\n",
                     qPrintable(error));
        return 1;
    }
    lf::applyPackageInfo(context->config);
    // The host is built with the route to open, before load() runs.
    lf::AppHost host(std::move(*context), parser.value(route));
    // An empty string means the app loaded.
    error = host.load();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "lf-screenshot: the app did not load: %s\n", qPrintable(error));
        return 1;
    }
    QQuickWindow *window = host.window();
    // A size below the minimum is only noted. The window is still resized to it.
    if (windowSize.width() < window->minimumWidth() ||
        windowSize.height() < window->minimumHeight()) {
        std::fprintf(stderr, "lf-screenshot: note: %dx%d is below the window's minimum size\n",
                     windowSize.width(), windowSize.height());
    }
    window->resize(windowSize);

    // Built after the resize, so frames drawn for the new size count toward stillness.
    lf::Stillness stillness(*window, parser.value(settle).toInt());
    // A timeout is not fatal: the warning reports how many items were still loading, and capture
    // goes ahead.
    if (!stillness.wait(parser.value(timeout).toInt())) {
        std::fprintf(stderr,
                     "lf-screenshot: warning: the scene was not still after %s ms "
                     "(%d items loading); capturing it anyway\n",
                     qPrintable(parser.value(timeout)),
                     lf::Stillness::loadingItems(window->contentItem()));
    }

    const QImage image = window->grabWindow();
    // A null grab and a failed save are reported the same way.
    if (image.isNull() || !image.save(parser.value(out), "PNG")) {
        std::fprintf(stderr, "lf-screenshot: cannot write %s\n", qPrintable(parser.value(out)));
        return 1;
    }
    // Prints the pixel size actually grabbed, not the requested one.
    std::printf("%s (%dx%d)\n", qPrintable(parser.value(out)), image.width(), image.height());
    return 0;
}
