/*
 * Decides when a window's scene can be captured. Each swapped frame is counted and restarts a
 * timer. wait() then checks every 25 ms in a nested event loop until no Image or Loader is loading
 * and no frame has swapped for the settle time, or until the deadline passes.
 */
#include "tools/screenshot/Stillness.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace lf {

namespace {
constexpr int loadingStatus = 2; // Image.Loading and Loader.Loading
}

Stillness::Stillness(QQuickWindow &window, int settleMs) : m_window(window), m_settleMs(settleMs)
{
    m_sinceFrame.start();
    connect(&m_window, &QQuickWindow::frameSwapped, this, [this] {
        ++m_frames;
        m_sinceFrame.restart();
    });
}

int Stillness::loadingItems(const QQuickItem *root)
{
    if (!root) {
        return 0;
    }
    int n = 0;
    if ((root->inherits("QQuickImageBase") || root->inherits("QQuickLoader")) &&
        root->property("status").toInt() == loadingStatus) {
        ++n;
    }
    const auto children = root->childItems();
    for (const QQuickItem *child : children) {
        n += loadingItems(child);
    }
    return n;
}

bool Stillness::wait(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    bool still = false;
    tick.setInterval(25);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired()) {
            loop.quit();
            return;
        }
        // Until one frame has swapped, an update is requested, so the scene is never judged still
        // before it has been drawn.
        if (m_frames == 0) {
            m_window.update();
            return;
        }
        if (loadingItems(m_window.contentItem()) > 0) {
            // Restarting here makes the settle time start only once loading has ended.
            m_sinceFrame.restart(); // what loads will be drawn afterwards
            return;
        }
        if (m_sinceFrame.elapsed() >= m_settleMs) {
            still = true;
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return still;
}

} // namespace lf
