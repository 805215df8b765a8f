#pragma once

#include <QElapsedTimer>
#include <QObject>

class QQuickItem;
class QQuickWindow;

namespace lf {

// Watches a window until its scene is ready to be captured: no Image or
// Loader still loading, and no frame swapped for a settle time (so no
// animation is running and nothing is waiting to be drawn).
class Stillness : public QObject
{
    Q_OBJECT
public:
    Stillness(QQuickWindow &window, int settleMs);

    // Items that are still loading something (Images, Loaders).
    static int loadingItems(const QQuickItem *root);

    // Waits until still or until timeoutMs; true when still.
    bool wait(int timeoutMs);

private:
    QQuickWindow &m_window;
    int m_settleMs;
    int m_frames = 0;
    QElapsedTimer m_sinceFrame;
};

} // namespace lf
