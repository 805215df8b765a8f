#pragma once

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lf {

// A one-shot result that any number of coroutines can await. The producer
// calls set() once; every waiter (earlier or later) receives a copy of the
// value. Used where several callers share one outcome: the start-up, a
// running token refresh, a lock hand-over, a timer.
template<typename T>
class SharedResult
{
    struct State
    {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    SharedResult() : m_state(std::make_shared<State>()) {}

    bool isSet() const { return m_state->value.has_value(); }
    const T &value() const { return *m_state->value; }

    // Stores the value and resumes every waiter. Later calls are ignored.
    void set(T value) const
    {
        auto state = m_state; // keep alive while waiters run
        if (state->value)
            return;
        state->value = std::move(value);
        auto waiters = std::move(state->waiters);
        state->waiters.clear();
        for (auto h : waiters)
            h.resume();
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const { return *state->value; }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

// A value-less signal, awaited the same way.
struct Unit
{
};
using SharedEvent = SharedResult<Unit>;

} // namespace lf
