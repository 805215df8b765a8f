/*
 * Attaches a role override and an expansion state to a QML item. It installs an accessibility
 * factory once, on the first construction. That factory wraps each accessible item carrying the
 * attached object in an interface that reads role and state from the object on every query, so a
 * role set before or after a screen reader starts is still reported. The setters emit their
 * signals only on real changes. Expansion changes also send a state-change event while
 * accessibility is active.
 */
#include "ui/kit/AccessibleState.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQml/qqml.h>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

#include <mutex>

namespace lf {

namespace {

// Qt Quick's interface for an item, with the attached role and expansion
// state laid over it.
class ItemWithStateAccessible : public QAccessibleQuickItem
{
public:
    explicit ItemWithStateAccessible(QQuickItem *item)
        : QAccessibleQuickItem(item)
    {}

    QAccessible::Role role() const override
    {
        const AccessibleState *a = AccessibleState::of(object());
        // Role 0 (NoRole) falls back to Qt Quick's own role for the item.
        return a && a->role() != QAccessible::NoRole ? QAccessible::Role(a->role()) : QAccessibleQuickItem::role();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleQuickItem::state();
        const AccessibleState *a = AccessibleState::of(object());
        // Items that are not expandable keep Qt Quick's state as it is.
        if (a && a->expandable()) {
            s.expandable = true;
            s.expanded = a->expanded();
            s.collapsed = !a->expanded();
        }
        return s;
    }
};

// Asked before Qt Quick's own factory (a factory installed later comes
// first); it answers only for accessible items that carry the attached
// object and leaves every other object to Qt Quick.
QAccessibleInterface *stateFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !AccessibleState::of(item) || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new ItemWithStateAccessible(item);
}

void installFactoryOnce()
{
    static std::once_flag once;
    // call_once installs the factory a single time however many attached objects are made, even
    // from different threads.
    std::call_once(once, [] { QAccessible::installFactory(stateFactory); });
}

void reportStateChange(QObject *item, QAccessible::State changed)
{
    // Sends nothing while no assistive technology is active, or when there is no item.
    if (!QAccessible::isActive() || !item)
        return;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

AccessibleState::AccessibleState(QObject *item)
    : QObject(item)
{
    installFactoryOnce();
}

AccessibleState *AccessibleState::qmlAttachedProperties(QObject *object)
{
    return new AccessibleState(object);
}

AccessibleState *AccessibleState::of(QObject *item)
{
    // Passing false looks up the attached object without creating it, so items without one give
    // null.
    return qobject_cast<AccessibleState *>(qmlAttachedPropertiesObject<AccessibleState>(item, false));
}

void AccessibleState::setRole(int role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit roleChanged();
}

void AccessibleState::setExpandable(bool expandable)
{
    if (m_expandable == expandable)
        return;
    m_expandable = expandable;
    emit expandableChanged();
    QAccessible::State changed;
    changed.expandable = true;
    // parent() is the item, since the constructor passes it to QObject.
    reportStateChange(parent(), changed);
}

void AccessibleState::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
    // Expansion changes are reported only for expandable items, matching state(), which sets the
    // flags only then.
    if (m_expandable) {
        QAccessible::State changed;
        // Both flags are marked, since one turns on as the other turns off.
        changed.expanded = true;
        changed.collapsed = true;
        reportStateChange(parent(), changed);
    }
}

} // namespace lf
