/*
 * QML singleton exposing the product name, version and start route. The route travels as a dynamic
 * property on the QML engine, so setInitialRoute() must run on an engine before QML first creates
 * the singleton there through create().
 */
#include "host/Host.h"

#include "host/AppConfig.h"

#include <QQmlEngine>

namespace lf {

namespace {
constexpr const char *routeProperty = "_lf_initialRoute";
}

Host::Host(QString initialRoute, QObject *parent)
    : QObject(parent), m_initialRoute(normalizedRoute(initialRoute))
{}

Host *Host::create(QQmlEngine *qml, QJSEngine *)
{
    // A null engine or an unset property yields an empty string, which normalizes to "/".
    return new Host(qml ? qml->property(routeProperty).toString() : QString());
}

void Host::setInitialRoute(QQmlEngine &engine, const QString &route)
{
    engine.setProperty(routeProperty, normalizedRoute(route));
}

QString Host::normalizedRoute(const QString &route)
{
    const QString trimmed = route.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("/");
    }
    // Trims first, so " recipes/1 " becomes "/recipes/1".
    return trimmed.startsWith(u'/') ? trimmed : u'/' + trimmed;
}

QString Host::productName() const
{
    return QString::fromUtf8(lf::productName);
}

QString Host::version() const
{
    return QString::fromLatin1(productVersion);
}

} // namespace lf
