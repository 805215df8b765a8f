#pragma once

#include "backend/Async.h"
#include "backend/Clock.h"

#include <QCoroTask>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace lf {

// The exclusive lock that serialises every read and write of the stored
// session. Locks with the same name share one state in the process, the way
// a named lock is shared by every window of a browser profile.
//
// acquire() waits in arrival order. A waiter that has not received the lock
// after its time-out takes it over by force (with a console warning), so one
// stuck holder cannot block the client; the stuck holder's later release is
// then ignored.
class SessionLock
{
    struct State;

public:
    SessionLock(Clock *clock, QString name);

    class Guard
    {
    public:
        Guard() = default;
        Guard(Guard &&other) noexcept;
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard();
        // True while this guard is the lock's current holder.
        bool holds() const;
        void release();

    private:
        friend class SessionLock;
        Guard(std::shared_ptr<State> state, quint64 token);
        std::shared_ptr<State> m_state;
        quint64 m_token = 0;
    };

    // Waits for the lock; after `timeoutMs` takes it over by force.
    QCoro::Task<Guard> acquire(qint64 timeoutMs);
    // Takes the lock only when nobody holds it and nobody waits.
    std::optional<Guard> tryAcquire();
    bool isHeld() const;
    QString name() const { return m_name; }

private:
    Clock *m_clock;
    QString m_name;
    std::shared_ptr<State> m_state;
};

} // namespace lf
