#pragma once

#include "backend/Async.h"

#include <QCoroTask>
#include <QObject>
#include <QHash>

#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace lf {

// Time and one-shot timers for everything whose behaviour depends on time:
// the session expiry margin, the refresh tick, the refresh back-off and the
// session-lock time-out. The app uses SystemClock; tests use ManualClock and
// move time forward instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since 1970-01-01 UTC.
    virtual qint64 nowMs() const = 0;

    // Calls `fn` once after `delayMs`; answers an id for cancelTimer.
    virtual quint64 startTimer(qint64 delayMs, std::function<void()> fn) = 0;
    // Drops a timer that has not fired yet; unknown ids are ignored.
    virtual void cancelTimer(quint64 id) = 0;

    // Completes after `delayMs` on this clock.
    QCoro::Task<> sleep(qint64 delayMs);
};

// The real clock: wall time and QTimer.
class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;
    qint64 nowMs() const override;
    quint64 startTimer(qint64 delayMs, std::function<void()> fn) override;
    void cancelTimer(quint64 id) override;

private:
    quint64 m_nextId = 1;
    QHash<quint64, QTimer *> m_timers;
};

// A clock that only moves when told to. Timers fire, in order of their due
// time, while advance() passes their due time.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    qint64 nowMs() const override { return m_now; }
    quint64 startTimer(qint64 delayMs, std::function<void()> fn) override;
    void cancelTimer(quint64 id) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way
    // (each at its own due time, so timers started by a firing timer also run).
    void advance(qint64 ms);
    void setNow(qint64 ms) { m_now = ms; }
    int pendingTimers() const { return int(m_timers.size()); }
    // Due time of the earliest pending timer, or -1.
    qint64 nextDue() const;

private:
    struct Entry
    {
        qint64 due;
        quint64 id;
    };
    qint64 m_now;
    quint64 m_nextId = 1;
    // keyed by (due, id) so that equal due times fire in start order
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_timers;
};

} // namespace lf
