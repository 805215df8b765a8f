/*
 * Builds the content-security-policy text and a per-request address filter from one backend
 * project address. The constructor keeps the project's origin only when the vendor wildcard does
 * not already cover it. Both text() and admits() draw on the same sources, so what the policy text
 * allows and what the access manager lets through stay consistent. Pictures additionally admit
 * data, file and qrc addresses.
 */
#include "host/NetworkPolicy.h"

namespace lf {

NetworkPolicy::NetworkPolicy(const QUrl &projectAddress)
{
    // A project under the vendor domain leaves m_projectOrigin empty, so backendSources() lists
    // only the wildcard.
    if (!underVendorDomain(projectAddress)) {
        m_projectOrigin = originOf(projectAddress);
    }
}

QString NetworkPolicy::originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return {};
    }
    // The host is lower-cased and fully encoded, so origins compare equal regardless of case.
    QString origin = scheme + QLatin1String("://") + url.host(QUrl::FullyEncoded).toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort) {
        origin += u':' + QString::number(url.port());
    }
    return origin;
}

bool NetworkPolicy::underVendorDomain(const QUrl &url)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https")) {
        return false;
    }
    if (url.port() != -1 && url.port() != 443) {
        return false;
    }
    const QString host = url.host().toLower();
    static const QString suffix = QStringLiteral(".supabase.co");
    // The host must be longer than the suffix, so it needs at least one character before
    // ".supabase.co".
    return host.size() > suffix.size() && host.endsWith(suffix);
}

QStringList NetworkPolicy::backendSources() const
{
    QStringList sources{QLatin1String(vendorWildcard)};
    if (!m_projectOrigin.isEmpty()) {
        sources << m_projectOrigin;
    }
    return sources;
}

QString NetworkPolicy::text() const
{
    const QString backend = backendSources().join(u' ');
    return QStringList{
        QStringLiteral("default-src 'self'"),
        QStringLiteral("script-src 'self'"),
        QStringLiteral("connect-src 'self' ") + backend,
        QStringLiteral("img-src 'self' ") + backend + QStringLiteral(" blob: data:"),
        QStringLiteral("style-src 'self' 'unsafe-inline'"),
    }
        .join(QStringLiteral("; "));
}

bool NetworkPolicy::admits(const QUrl &url, Use use) const
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(selfScheme)) {
        return true;
    }
    if (underVendorDomain(url)) {
        return true;
    }
    // The emptiness check matters because originOf() returns empty for hostless addresses, which
    // would otherwise match an empty project origin.
    if (!m_projectOrigin.isEmpty() && originOf(url) == m_projectOrigin) {
        return true;
    }
    if (use == Use::Picture) {
        // Data URLs, the local file a member picked (its preview) and Qt's
        // own compiled-in resources.
        return scheme == QLatin1String("data") || scheme == QLatin1String("file") ||
               scheme == QLatin1String("qrc");
    }
    return false;
}

} // namespace lf
