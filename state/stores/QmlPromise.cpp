/*
 * Creates a JavaScript Promise in the given engine and keeps its resolve and reject functions, so
 * C++ can settle it later; settling does nothing once the engine is gone.
 */
#include "state/stores/QmlPromise.h"

namespace lf {

QmlPromise::QmlPromise(QJSEngine *engine) : m_engine(engine)
{
    // The executor runs at once, so resolve and reject are captured before evaluate returns.
    QJSValue parts = engine->evaluate(QStringLiteral(
        "(function() { var r = {}; r.promise = new Promise(function(res, rej) {"
        " r.resolve = res; r.reject = rej; }); return r; })()"));
    m_promise = parts.property(QStringLiteral("promise"));
    m_resolve = parts.property(QStringLiteral("resolve"));
    m_reject = parts.property(QStringLiteral("reject"));
}

void QmlPromise::resolve(const QJSValue &value) const
{
    if (m_engine)
        m_resolve.call({value});
}

void QmlPromise::reject(const QString &message) const
{
    if (m_engine)
        m_reject.call({m_engine->newErrorObject(QJSValue::GenericError, message)});
}

} // namespace lf
