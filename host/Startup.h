#pragma once

#include "host/AppConfig.h"
#include "host/AppNetwork.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>

class QGuiApplication;
class QQuickWindow;

namespace lf {

// The parts of start-up that tests replace to reach its failure paths.
struct StartupHooks
{
    std::size_t stackSize = 8 * 1024 * 1024; // 8 MiB for the building thread
    std::function<AppContext()> buildContext = buildAppContext;
    QUrl startPage; // empty: the configured start page
    // Called once the window "main" exists, before the event loop runs.
    std::function<void(QQuickWindow &)> windowCreated;
};

// Builds the application context on a worker thread with hooks.stackSize
// bytes of stack and waits for it. Fatal "unable to create thread with 8MiB
// stack" when the thread cannot be created; empty (with the reason in
// *error) when building fails.
std::optional<AppContext> buildContextOnWorker(const StartupHooks &hooks, QString *error);

// Application name, version and domain for Qt (settings, --version).
void applyPackageInfo(const AppConfig &config);

// The QML engine with the host's access manager, the window "main" and its
// configuration applied.
class AppHost
{
public:
    AppHost(AppContext context, const QString &route);
    ~AppHost();
    AppHost(const AppHost &) = delete;
    AppHost &operator=(const AppHost &) = delete;

    // Loads the start page (waiting for the asynchronous `app:` answer) and
    // shows the window. The error text when the engine or window cannot be
    // created, empty on success.
    QString load(const QUrl &startPage = {});

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine &engine() { return *m_engine; }
    const AppContext &context() const { return m_context; }

    // The configured title, sizes and icon, then visible and focused.
    static void applyWindowConfig(QQuickWindow &window, const WindowConfig &config,
                                  const QImage &icon);

private:
    AppContext m_context;
    AppNetworkAccessManagerFactory m_factory;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

// Start-up steps 2 to 4 for a running application: build, create the
// window, run the event loop. Returns the exit code (101 when building the
// context failed).
int runApplication(QGuiApplication &app, const QString &route, const StartupHooks &hooks = {});

} // namespace lf
