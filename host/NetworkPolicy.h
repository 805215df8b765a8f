#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace lf {

// The network policy of the interface: one object, built from the backend
// project address, that gives the policy text served with the start page and
// decides every address the QML engine asks its access manager for.
class NetworkPolicy
{
public:
    // What an address is wanted for: data (connect-src) or a picture (img-src).
    enum class Use { Data, Picture };

    // The backend vendor's project domain: every HTTPS host under it.
    static constexpr const char *vendorWildcard = "https://*.supabase.co";
    // The host's own scheme ('self').
    static constexpr const char *selfScheme = "app";

    explicit NetworkPolicy(const QUrl &projectAddress = {});

    // The five directives in order, joined by "; ".
    QString text() const;

    // The backend sources: the vendor wildcard, plus the project address's
    // origin when the wildcard does not already cover it.
    QStringList backendSources() const;

    bool admits(const QUrl &url, Use use) const;

    // Whether the vendor wildcard covers an address (https, a host under
    // supabase.co, default port).
    static bool underVendorDomain(const QUrl &url);
    // "scheme://host[:port]" of an address; empty for addresses without a host.
    static QString originOf(const QUrl &url);

private:
    QString m_projectOrigin; // empty when covered by the wildcard or invalid
};

} // namespace lf
