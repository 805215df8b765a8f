#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

namespace lf {

// The navigation history of the window: a list of visited paths with the
// current position, and the route table that turns a path into a route.
// A path that matches no route is followed at once by a push of "/".
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList history READ history NOTIFY changed)
    Q_PROPERTY(int position READ position NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString route READ route NOTIFY changed)
    Q_PROPERTY(QVariantMap params READ params NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    struct Match
    {
        QString route;       // the route's pattern, empty when none matches
        QVariantMap params;  // parameter name (without ':') -> segment text
    };

    explicit Navigator(QObject *parent = nullptr);

    // The route patterns in table order.
    static const QStringList &routes();
    // The best route for a path: literal segments win over parameters.
    static Match match(const QString &path);

    QStringList history() const { return m_history; }
    int position() const { return m_position; }
    QString path() const { return m_history.value(m_position); }
    QString route() const { return m_match.route; }
    QVariantMap params() const { return m_match.params; }
    bool canGoBack() const { return m_position > 0; }

    // Starts a fresh history holding only `path`.
    Q_INVOKABLE void start(const QString &path);
    // Adds `path` after the current entry, dropping the entries after it.
    Q_INVOKABLE void push(const QString &path);
    // Replaces the current entry.
    Q_INVOKABLE void replace(const QString &path);
    // Moves one entry back; does nothing at the first entry.
    Q_INVOKABLE void back();
    // Route and parameters of a path, for QML: { route, params }.
    Q_INVOKABLE QVariantMap matchPath(const QString &path) const;

signals:
    void changed();

private:
    void settle();

    QStringList m_history{QStringLiteral("/")};
    int m_position = 0;
    Match m_match;
};

} // namespace lf
