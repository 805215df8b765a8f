#pragma once

#include <QJSValue>
#include <QString>

class QJSEngine;

namespace lf {

// A JavaScript Promise made in the given engine, settled from C++.
// Store operations hand `promise()` to QML, which awaits it with `.then()`.
class QmlPromise
{
public:
    explicit QmlPromise(QJSEngine *engine);

    QJSValue promise() const { return m_promise; }
    void resolve(const QJSValue &value = QJSValue(QJSValue::UndefinedValue)) const;
    // Rejects with an Error whose `message` is the failure's text.
    void reject(const QString &message) const;

private:
    QJSEngine *m_engine;
    QJSValue m_promise;
    QJSValue m_resolve;
    QJSValue m_reject;
};

} // namespace lf
