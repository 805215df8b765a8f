#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace lf {

// The text catalogue as a QML singleton: I18n.t("nav.home", {count: 3}).
class I18n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &values = {}) const;
};

} // namespace lf
