#include "state/stores/AuthStore.h"

#include "state/stores/QmlPromise.h"

namespace lf {

void AuthStore::initialize()
{
    if (m_isInitialized)
        return;
    m_isInitialized = true;
    emit isInitializedChanged();
}

void AuthStore::stop() {}

QJSValue AuthStore::pending(const QString &message)
{
    QmlPromise p(qjsEngine(this));
    p.reject(message);
    return p.promise();
}

QJSValue AuthStore::validateInviteCode(const QString &)
{
    return pending(QStringLiteral("Not implemented"));
}

QJSValue AuthStore::signUp(const QString &, const QString &, const QString &, const QVariant &)
{
    return pending(QStringLiteral("Not implemented"));
}

QJSValue AuthStore::signIn(const QString &, const QString &)
{
    return pending(QStringLiteral("Not implemented"));
}

QJSValue AuthStore::signOut()
{
    return pending(QStringLiteral("Not implemented"));
}

QJSValue AuthStore::updateProfile(const QString &, const QVariant &, const QJSValue &)
{
    return pending(QStringLiteral("Not authenticated"));
}

QJSValue AuthStore::updatePassword(const QString &, const QString &)
{
    return pending(QStringLiteral("Not authenticated"));
}

QJSValue AuthStore::deleteAccount()
{
    return pending(QStringLiteral("Not implemented"));
}

} // namespace lf
