/*
 * Drives start-up. The application context is built on a worker thread with a configurable stack,
 * and package info is applied. AppHost then wires a QML engine to the host's access-manager
 * factory and initial route, loads the start page, waits for its root object, checks that it is
 * the window with the configured label, and applies the window configuration. runApplication()
 * chains these steps, exits with 101 when the context cannot be built, aborts when the window
 * cannot be created, and otherwise enters the event loop.
 */
#include "host/Startup.h"

#include "host/Host.h"

#include <cstdio>
#include <exception>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlError>
#include <QQuickWindow>
#include <QThread>
#include <QWindow>

namespace lf {

std::optional<AppContext> buildContextOnWorker(const StartupHooks &hooks, QString *error)
{
    std::optional<AppContext> built;
    QString failure;
    // The lambda captures locals by reference. This is sound only because wait() runs before they
    // are read or go out of scope. Exceptions are caught inside the thread so they become the
    // failure text instead of escaping the thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            built = hooks.buildContext();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
    }));
    worker->setStackSize(uint(hooks.stackSize));
    worker->start();
    // A thread that could not be created is neither running nor finished.
    if (!worker->isRunning() && !worker->isFinished()) {
        qFatal("unable to create thread with 8MiB stack");
    }
    // Blocks until the build finishes, so built and failure are complete before they are read.
    worker->wait();
    // buildContext may also return an empty optional without throwing; that case still gets a
    // reason.
    if (!built && failure.isEmpty()) {
        failure = QStringLiteral("no context was built");
    }
    if (error) {
        *error = failure;
    }
    return built;
}

void applyPackageInfo(const AppConfig &config)
{
    QCoreApplication::setApplicationName(config.productName);
    QCoreApplication::setApplicationVersion(config.version);
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(organizationDomain));
    QGuiApplication::setDesktopFileName(config.identifier);
}

// Members initialise in declaration order. m_factory is built from parts of m_context, so
// m_context must stay declared first, and the engine comes last so the factory exists before the
// engine takes it.
AppHost::AppHost(AppContext context, const QString &route)
    : m_context(std::move(context)), m_factory(m_context.assets, m_context.config.policy),
      m_engine(std::make_unique<QQmlApplicationEngine>())
{
    m_engine->setNetworkAccessManagerFactory(&m_factory);
    m_engine->addImportPath(QStringLiteral(":/"));
    Host::setInitialRoute(*m_engine, route);
}

AppHost::~AppHost()
{
    // The engine uses the factory and the asset table: it goes first.
    m_engine.reset();
}

QString AppHost::load(const QUrl &startPage)
{
    // An empty argument falls back to the configured start page.
    const QUrl url = startPage.isEmpty() ? m_context.config.window.startPage : startPage;
    QStringList errors;
    QObject *created = nullptr;
    bool done = false;
    QEventLoop loop;
    // Collects every engine warning during loading. These become the error text when no window
    // results.
    auto onWarnings = QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
                                       [&](const QList<QQmlError> &list) {
                                           for (const QQmlError &e : list) {
                                               errors << e.toString();
                                           }
                                       });
    // objectCreated can fire for other URLs, so only the start page's signal ends the wait. Its
    // object is null when creation failed.
    auto onCreated = QObject::connect(m_engine.get(), &QQmlApplicationEngine::objectCreated,
                                      m_engine.get(), [&](QObject *object, const QUrl &objectUrl) {
                                          if (objectUrl != url) {
                                              return;
                                          }
                                          created = object;
                                          done = true;
                                          loop.quit();
                                      });
    m_engine->load(url);
    // The signal may already have fired inside load(). Checking done first avoids waiting on a
    // loop nobody will quit.
    if (!done) {
        loop.exec();
    }
    // Both lambdas capture locals of this function, so they must be disconnected before it
    // returns.
    QObject::disconnect(onWarnings);
    QObject::disconnect(onCreated);

    auto *window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        // Engine warnings take precedence. The generic messages are used only when nothing was
        // reported.
        if (errors.isEmpty()) {
            errors
                << (created
                        ? QStringLiteral("%1: the root object is not a window").arg(url.toString())
                        : QStringLiteral("%1: the start page was not created").arg(url.toString()));
        }
        return errors.join(u'\n');
    }
    const QString label = m_context.config.window.label;
    // The root window's objectName must equal the configured label exactly, or loading fails even
    // though a window exists.
    if (window->objectName() != label) {
        return QStringLiteral("%1: the root window is not named \"%2\"").arg(url.toString(), label);
    }
    m_window = window;
    applyWindowConfig(*window, m_context.config.window, m_context.windowIcon);
    return {};
}

void AppHost::applyWindowConfig(QQuickWindow &window, const WindowConfig &config,
                                const QImage &icon)
{
    window.setTitle(config.title);
    window.setMinimumSize(config.minimumSize);
    constexpr int unbounded = (1 << 24) - 1; // Qt's largest window size: no maximum
    window.setMaximumSize(QSize(unbounded, unbounded));
    window.resize(config.initialSize);
    // Clears any frameless hint from the QML and forces a normal decorated window with title,
    // system menu, min/max and close buttons.
    window.setFlags((window.flags() & ~Qt::FramelessWindowHint) | Qt::Window | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                    Qt::WindowCloseButtonHint);
    // A null icon leaves the window's existing icon untouched.
    if (!icon.isNull()) {
        window.setIcon(QIcon(QPixmap::fromImage(icon)));
    }
    window.show();
    window.requestActivate();
}

int runApplication(QGuiApplication &app, const QString &route, const StartupHooks &hooks)
{
    QString error;
    std::optional<AppContext> context = buildContextOnWorker(hooks, &error);
    if (!context) {
        std::fprintf(stderr, "error: building the generated application context failed: %s\n",
                     qPrintable(error));
        // Runs before any QML is loaded, so only stderr carries the message.
        return 101;
    }
    applyPackageInfo(context->config);

    AppHost host(std::move(*context), route);
    const QString failure = host.load(hooks.startPage);
    if (!failure.isEmpty()) {
        // qFatal aborts, so on every path that reaches the next line host.window() is non-null.
        qFatal("running the application failed: %s", qPrintable(failure));
    }
    if (hooks.windowCreated) {
        hooks.windowCreated(*host.window());
    }
    // host lives on this stack frame, so the engine and window last for the whole event loop.
    return app.exec();
}

} // namespace lf
