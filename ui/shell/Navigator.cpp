/*
 * Keeps a list of visited paths with a current position and matches the current path against a
 * fixed route table. start, push, replace and back each edit the list and then call settle, which
 * matches again and, when no route matches, appends "/" after the current entry before emitting
 * changed once. match requires equal segment counts, fills parameters from ":" segments, and among
 * several matches keeps the one with a literal at the first segment where their patterns differ.
 */
#include "ui/shell/Navigator.h"

#include <QRegularExpression>
#include <QUrl>

namespace lf {

namespace {

// The path part of an address: no query or fragment, no trailing slash.
QStringList segmentsOf(const QString &path)
{
    QString p = path;
    // Query and fragment are cut off; e.g. "/recipes/7?x=1#top" gives the segments "recipes" and
    // "7".
    const qsizetype cut = p.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        p.truncate(cut);
    QStringList segments = p.split(QLatin1Char('/'));
    // A leading "/" gives an empty first segment; a trailing "/" an empty last one.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast();
    return segments;
}

} // namespace

Navigator::Navigator(QObject *parent)
    : QObject(parent)
    , m_match(match(QStringLiteral("/")))
{
}

const QStringList &Navigator::routes()
{
    static const QStringList table{
        QStringLiteral("/"),
        QStringLiteral("/favorites"),
        QStringLiteral("/recipes/:id"),
        QStringLiteral("/profile"),
        QStringLiteral("/info"),
        QStringLiteral("/invite-code"),
        QStringLiteral("/login"),
        QStringLiteral("/register"),
        QStringLiteral("/recipes/new"),
        QStringLiteral("/recipes/:id/edit"),
        QStringLiteral("/profile/edit"),
        QStringLiteral("/profile/change-password"),
    };
    return table;
}

Navigator::Match Navigator::match(const QString &path)
{
    const QStringList segments = segmentsOf(path);
    Match best;
    QList<bool> bestLiterals; // per segment: literal (true) or parameter
    for (const QString &route : routes()) {
        const QStringList pattern = segmentsOf(route);
        if (pattern.size() != segments.size())
            continue;
        QVariantMap params;
        QList<bool> literals;
        bool ok = true;
        for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                // An empty segment comes from a doubled slash, e.g. "/recipes//edit", and never
                // fills a parameter.
                if (segments[i].isEmpty())
                    ok = false;
                // Values are percent-decoded, e.g. "a%20b" becomes "a b".
                params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
                literals.append(false);
            } else {
                ok = pattern[i] == segments[i];
                literals.append(true);
            }
        }
        if (!ok)
            continue;
        // The first segment where the two differ decides: a literal wins.
        bool better = best.route.isEmpty();
        for (qsizetype i = 0; !better && i < literals.size(); ++i) {
            // Both lists hold one entry per path segment, so this index is always in range for
            // bestLiterals.
            if (literals[i] != bestLiterals[i]) {
                better = literals[i];
                break;
            }
        }
        if (better) {
            best.route = route;
            best.params = params;
            bestLiterals = literals;
        }
    }
    return best;
}

QVariantMap Navigator::matchPath(const QString &path) const
{
    const Match m = match(path);
    return {{QStringLiteral("route"), m.route}, {QStringLiteral("params"), m.params}};
}

void Navigator::start(const QString &path)
{
    m_history = QStringList{path.isEmpty() ? QStringLiteral("/") : path};
    m_position = 0;
    settle();
}

void Navigator::push(const QString &path)
{
    // Entries ahead of the current one, left there by back, are dropped before appending.
    while (m_history.size() > m_position + 1)
        m_history.removeLast();
    m_history.append(path);
    m_position = int(m_history.size()) - 1;
    settle();
}

void Navigator::replace(const QString &path)
{
    // An unmatched path stays in the history here; settle then pushes "/" after it.
    m_history[m_position] = path;
    settle();
}

void Navigator::back()
{
    // At the first entry nothing changes and changed is not emitted.
    if (m_position == 0)
        return;
    --m_position;
    settle();
}

void Navigator::settle()
{
    m_match = match(path());
    if (m_match.route.isEmpty()) {
        // An unknown path sends the window to the start page (a push).
        while (m_history.size() > m_position + 1)
            m_history.removeLast();
        m_history.append(QStringLiteral("/"));
        m_position = int(m_history.size()) - 1;
        // "/" is in the table, so this second match always finds a route.
        m_match = match(path());
    }
    emit changed();
}

} // namespace lf
