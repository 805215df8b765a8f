#pragma once

#include "state/stores/StoreTypes.h"

#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QString>

namespace lf {

// A JavaScript Promise made in the given engine, settled from C++.
// Store operations hand `promise()` to QML, which awaits it with `.then()`.
// Settling after the engine is gone does nothing.
class QmlPromise
{
public:
    explicit QmlPromise(QJSEngine *engine);

    QJSValue promise() const { return m_promise; }
    QJSEngine *engine() const { return m_engine; }
    bool alive() const { return !m_engine.isNull(); }
    void resolve(const QJSValue &value = QJSValue(QJSValue::UndefinedValue)) const;
    // Rejects with an Error whose `message` is the failure's text.
    void reject(const QString &message) const;

private:
    QPointer<QJSEngine> m_engine;
    QJSValue m_promise;
    QJSValue m_resolve;
    QJSValue m_reject;
};

namespace detail {
template<typename T, typename Convert>
QCoro::Task<> settleWhenDone(QmlPromise promise, QCoro::Task<Outcome<T>> task, Convert convert)
{
    Outcome<T> result = co_await std::move(task);
    if (!promise.alive())
        co_return;
    if (result.ok())
        promise.resolve(convert(promise.engine(), result.value()));
    else
        promise.reject(result.error().message);
}

template<typename T, typename Convert>
QCoro::Task<> resolveWhenDone(QmlPromise promise, QCoro::Task<T> task, Convert convert)
{
    T result = co_await std::move(task);
    if (promise.alive())
        promise.resolve(convert(promise.engine(), result));
}

inline QCoro::Task<> resolveWhenDone(QmlPromise promise, QCoro::Task<> task)
{
    co_await std::move(task);
    if (promise.alive())
        promise.resolve();
}
} // namespace detail

// A Promise that settles with the outcome of `task`: resolved with
// convert(engine, value), or rejected with Error(failure message). Without an
// engine the task still runs and undefined is answered.
template<typename T, typename Convert>
QJSValue promiseOf(QJSEngine *engine, QCoro::Task<Outcome<T>> task, Convert convert)
{
    if (!engine)
        return QJSValue();
    QmlPromise p(engine);
    detail::settleWhenDone(p, std::move(task), std::move(convert));
    return p.promise();
}

inline QJSValue promiseOf(QJSEngine *engine, QCoro::Task<Outcome<>> task)
{
    return promiseOf(engine, std::move(task), [](QJSEngine *, const Unit &) { return QJSValue(); });
}

// A Promise for an operation that cannot fail.
template<typename T, typename Convert>
QJSValue resolvingPromiseOf(QJSEngine *engine, QCoro::Task<T> task, Convert convert)
{
    if (!engine)
        return QJSValue();
    QmlPromise p(engine);
    detail::resolveWhenDone(p, std::move(task), std::move(convert));
    return p.promise();
}

inline QJSValue resolvingPromiseOf(QJSEngine *engine, QCoro::Task<> task)
{
    if (!engine)
        return QJSValue();
    QmlPromise p(engine);
    detail::resolveWhenDone(p, std::move(task));
    return p.promise();
}

} // namespace lf
