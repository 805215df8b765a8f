#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lf {

// What the host tells the interface: the product, its version, and the route
// the app opens at (the command line's route, "/" by default).
class Host : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString initialRoute READ initialRoute CONSTANT)
public:
    // Not default-constructible, so that QML creates it through create().
    explicit Host(QString initialRoute, QObject *parent = nullptr);

    // One per engine; the route comes from setInitialRoute() on that engine.
    static Host *create(QQmlEngine *qml, QJSEngine *js);
    static void setInitialRoute(QQmlEngine &engine, const QString &route);
    // "/" for an empty route; a leading "/" is added when missing.
    static QString normalizedRoute(const QString &route);

    QString productName() const;
    QString version() const;
    QString initialRoute() const { return m_initialRoute; }

private:
    QString m_initialRoute;
};

} // namespace lf
