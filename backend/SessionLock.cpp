/*
 * A named, process-wide lock that is handed to coroutines in arrival order. Every SessionLock with
 * the same name shares one State through a static table of weak pointers, so that state lives only
 * while a lock, guard or pending acquire holds it. acquire() either takes a free lock at once or
 * queues a waiter with a timer. Releasing a Guard grants the lock to the oldest waiter, and a
 * waiter whose timer fires first takes the lock by force.
 */
#include "backend/SessionLock.h"

#include "backend/Log.h"

#include <QHash>
#include <QPointer>

namespace lf {

struct SessionLock::State
{
    quint64 holder = 0; // token of the current holder, 0 when free
    quint64 nextToken = 1;
    struct Waiter
    {
        quint64 token;
        SharedResult<bool> granted;
        Clock *clock;
        quint64 timer;
    };
    std::deque<Waiter> waiters;

    // Freeing the lock comes first so that, with no one waiting, it ends free. Otherwise it passes
    // straight to the oldest waiter, whose timer is cancelled so it cannot fire later.
    void grantNext()
    {
        holder = 0;
        if (waiters.empty())
            return;
        Waiter w = std::move(waiters.front());
        waiters.pop_front();
        w.clock->cancelTimer(w.timer);
        holder = w.token;
        w.granted.set(true);
    }
};

namespace {
// One state per lock name in the process.
std::shared_ptr<void> stateFor(const QString &name, const std::function<std::shared_ptr<void>()> &make)
{
    static QHash<QString, std::weak_ptr<void>> states;
    // An expired entry fails to lock and is overwritten with a fresh state.
    if (auto s = states.value(name).lock())
        return s;
    auto s = make();
    states.insert(name, s);
    return s;
}
} // namespace

SessionLock::SessionLock(Clock *clock, QString name)
    : m_clock(clock), m_name(std::move(name)),
      m_state(std::static_pointer_cast<State>(
          stateFor(m_name, [] { return std::static_pointer_cast<void>(std::make_shared<State>()); })))
{
}

SessionLock::Guard::Guard(std::shared_ptr<State> state, quint64 token)
    : m_state(std::move(state)), m_token(token)
{
}

// Zeroing the source's token makes its later destructor release nothing.
SessionLock::Guard::Guard(Guard &&other) noexcept
    : m_state(std::move(other.m_state)), m_token(std::exchange(other.m_token, 0))
{
}

SessionLock::Guard &SessionLock::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

SessionLock::Guard::~Guard()
{
    release();
}

bool SessionLock::Guard::holds() const
{
    return m_state && m_token != 0 && m_state->holder == m_token;
}

void SessionLock::Guard::release()
{
    if (!m_state)
        return;
    // Moving the state out first makes a second release, or the destructor after release(), do
    // nothing.
    auto state = std::move(m_state);
    const quint64 token = std::exchange(m_token, 0);
    // A holder whose lock was taken over by force releases nothing.
    if (token != 0 && state->holder == token)
        state->grantNext();
}

bool SessionLock::isHeld() const
{
    return m_state->holder != 0;
}

std::optional<SessionLock::Guard> SessionLock::tryAcquire()
{
    // Refuses while anyone waits, so tryAcquire cannot jump ahead of queued acquire calls.
    if (m_state->holder != 0 || !m_state->waiters.empty())
        return std::nullopt;
    m_state->holder = m_state->nextToken++;
    return Guard(m_state, m_state->holder);
}

QCoro::Task<SessionLock::Guard> SessionLock::acquire(qint64 timeoutMs)
{
    auto state = m_state;
    if (state->holder == 0 && state->waiters.empty()) {
        state->holder = state->nextToken++;
        co_return Guard(state, state->holder);
    }
    // The token is reserved now so that grantNext and the timer can both identify this waiter.
    const quint64 token = state->nextToken++;
    SharedResult<bool> granted;
    const QString name = m_name;
    std::weak_ptr<State> weak = state;
    const quint64 timer = m_clock->startTimer(timeoutMs, [weak, token, granted, name, timeoutMs] {
        auto s = weak.lock();
        if (!s)
            return;
        // Finding no waiter with this token means it was already granted, so the timer does
        // nothing.
        for (auto it = s->waiters.begin(); it != s->waiters.end(); ++it) {
            if (it->token == token) {
                s->waiters.erase(it);
                qCWarning(lcAuth).noquote()
                    << QStringLiteral("Lock \"%1\" was not released within %2ms. This may be caused by a "
                                      "stuck holder; taking the lock over by force.")
                           .arg(name)
                           .arg(timeoutMs);
                // The old holder is not told. When its guard releases, holder no longer equals its
                // token, so it frees nothing.
                s->holder = token;
                granted.set(true);
                return;
            }
        }
    });
    state->waiters.push_back(State::Waiter{token, granted, m_clock, timer});
    co_await granted;
    co_return Guard(state, token);
}

} // namespace lf
