#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace lf {

// The text catalogue as a QML singleton: I18n.t("comments.title", {count: 3}).
class I18n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The example e-mail address of the sign-in forms.
    Q_PROPERTY(QString exampleEmail READ exampleEmail CONSTANT)
    // The info screen's link targets by label key, e.g. linkTargets["info.linkProVeg"].
    Q_PROPERTY(QVariantMap linkTargets READ linkTargets CONSTANT)
public:
    using QObject::QObject;
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &values = {}) const;
    // The target address of the info screen's link labelled by `key`.
    Q_INVOKABLE QString linkTarget(const QString &key) const;

    QString exampleEmail() const;
    QVariantMap linkTargets() const;
};

} // namespace lf
