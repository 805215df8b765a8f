/*
 * QML-facing opener. It parses text in strict mode, admits only the four listed schemes regardless
 * of case, and passes admitted addresses to a process-wide handler, or to QDesktopServices when no
 * handler is set.
 */
#include "host/Opener.h"

#include "host/AppNetwork.h"

#include <QDesktopServices>

namespace lf {

namespace {
// A function-local static shared by every Opener instance, which setHandler() overwrites.
Opener::Handler &handler()
{
    static Opener::Handler h;
    return h;
}
} // namespace

Opener::Opener(QObject *parent) : QObject(parent)
{}

const QStringList &Opener::schemes()
{
    static const QStringList s{QStringLiteral("http"), QStringLiteral("https"),
                               QStringLiteral("mailto"), QStringLiteral("tel")};
    return s;
}

bool Opener::admits(const QUrl &url)
{
    return url.isValid() && schemes().contains(url.scheme().toLower());
}

void Opener::setHandler(Handler h)
{
    handler() = std::move(h);
}

bool Opener::openUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!admits(url)) {
        // An invalid address is logged as the raw text given, since it has no display form.
        qCWarning(lcHost).noquote()
            << "Opener refused" << (url.isValid() ? url.toDisplayString() : text)
            << "- only http, https, mailto and tel are opened";
        return false;
    }
    // An empty std::function tests false, so clearing the handler falls back to the system.
    if (handler()) {
        return handler()(url);
    }
    return QDesktopServices::openUrl(url);
}

} // namespace lf
