#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// What assistive technology sees of an item: its interface's role, name and
// expansion state.
class A11yProbe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QVariantMap state(QObject *item) const
    {
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (!iface)
            return {};
        const QAccessible::State s = iface->state();
        return {{QStringLiteral("role"), int(iface->role())},
                {QStringLiteral("name"), iface->text(QAccessible::Name)},
                {QStringLiteral("expandable"), bool(s.expandable)},
                {QStringLiteral("expanded"), bool(s.expanded)},
                {QStringLiteral("collapsed"), bool(s.collapsed)}};
    }

    // What a screen reader starting up tells every control.
    Q_INVOKABLE void screenReaderStarts() { QAccessible::setActive(true); }
};

// Qt Quick tests of the kit, the input widgets and the app shell. The app's
// QML modules are compiled in and live under the resource import path.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/"));
        engine->rootContext()->setContextProperty(QStringLiteral("A11y"), &m_probe);
    }

private:
    A11yProbe m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(lf_ui, Setup)

#include "tst_ui_quick.moc"
