#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lf {

// What assistive technology hears of an item beyond Qt Quick's `Accessible`:
//
//     AccessibleState.role: Accessible.ComboBox
//     AccessibleState.expandable: true
//     AccessibleState.expanded: listPopup.opened
//
// `role` is kept even when a screen reader starts after the item exists
// (Qt Quick's controls then put back their built-in role, a button's
// "push button", over a role set through `Accessible.role`). An expandable
// item reports "expanded" or "collapsed", with a state-change event whenever
// that changes; `Accessible` has no such state.
class AccessibleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(lf::AccessibleState)
    QML_UNCREATABLE("AccessibleState is an attached property")
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(bool expandable READ expandable WRITE setExpandable NOTIFY expandableChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

public:
    explicit AccessibleState(QObject *item);

    static AccessibleState *qmlAttachedProperties(QObject *object);

    // The attached object of `item`, when there is one.
    static AccessibleState *of(QObject *item);

    // A QAccessible::Role; 0 (no role) leaves the item's own.
    int role() const { return m_role; }
    void setRole(int role);
    bool expandable() const { return m_expandable; }
    void setExpandable(bool expandable);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

signals:
    void roleChanged();
    void expandableChanged();
    void expandedChanged();

private:
    int m_role = 0;
    bool m_expandable = false;
    bool m_expanded = false;
};

} // namespace lf
