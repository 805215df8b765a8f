/*
 * Implements the Clock interface twice. SystemClock runs each one-shot callback from its own
 * QTimer on the Qt event loop, while ManualClock keeps callbacks in a map ordered by due time that
 * advance() drains. Clock::sleep works with either clock by starting a timer whose callback sets
 * an awaited event. Each clock numbers its timers with a counter that starts at 1.
 */
#include "backend/Clock.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace lf {

QCoro::Task<> Clock::sleep(qint64 delayMs)
{
    SharedEvent done;
    startTimer(delayMs, [done] { done.set(Unit{}); });
    co_await done;
}

SystemClock::SystemClock() = default;

SystemClock::~SystemClock()
{
    // Timers still pending at destruction are deleted without ever firing.
    for (QTimer *t : std::as_const(m_timers))
        delete t;
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint64 SystemClock::startTimer(qint64 delayMs, std::function<void()> fn)
{
    const quint64 id = m_nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)] {
        // The timer is removed from the map before `fn` runs, so a cancelTimer(id) made from
        // inside `fn` finds nothing. The QTimer is deleted later instead of during its own signal.
        if (QTimer *t = m_timers.take(id))
            t->deleteLater();
        fn();
    });
    m_timers.insert(id, timer);
    // QTimer takes an int, so the delay is clamped to 0..INT_MAX ms: a negative delay fires on the
    // next loop pass, and anything over about 24.8 days is capped.
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancelTimer(quint64 id)
{
    if (QTimer *t = m_timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

ManualClock::ManualClock(qint64 startMs) : m_now(startMs) {}

quint64 ManualClock::startTimer(qint64 delayMs, std::function<void()> fn)
{
    const quint64 id = m_nextId++;
    // A negative delay makes the timer due at the current time.
    m_timers.emplace(std::make_pair(m_now + std::max<qint64>(0, delayMs), id), std::move(fn));
    return id;
}

void ManualClock::cancelTimer(quint64 id)
{
    // A linear scan, because the map is keyed by due time first, not by id.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.second == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    // begin() is read again on every pass, so a timer started by a callback also runs in this call
    // if it falls due by `target`. Example: now 0, advance(100), a timer due at 50 starts one with
    // delay 30; the new one is due at 80 and fires too.
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        auto node = m_timers.extract(m_timers.begin());
        // Time never moves backward here, even for a timer whose due time lies before the current
        // time after setNow().
        m_now = std::max(m_now, node.key().first);
        node.mapped()();
    }
    // Time ends at the target even when no timer fired.
    m_now = target;
}

qint64 ManualClock::nextDue() const
{
    return m_timers.empty() ? -1 : m_timers.begin()->first.first;
}

} // namespace lf
