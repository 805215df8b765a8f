/*
 * Builds everything start-up needs before the window: the configuration record from compile-time
 * constants and LF_SUPABASE_URL, a check that the asset table holds the QML entry files, and the
 * window icon from RGBA bytes linked into the binary. Any problem throws std::runtime_error, so
 * nothing partial is returned.
 */
#include "host/AppConfig.h"

#include "host/Opener.h"

#include <stdexcept>

#ifndef LF_SUPABASE_URL
#error "LF_SUPABASE_URL must be defined by the build"
#endif

// The window icon, rendered from assets/src/logo-compact.svg at build time.
extern const unsigned char lf_window_icon_rgba[];

namespace lf {

QUrl builtProjectAddress()
{
    return QUrl(QStringLiteral(LF_SUPABASE_URL));
}

AppContext buildAppContext()
{
    const QString product = QString::fromUtf8(productName);
    AppConfig config{
        product,
        QString::fromLatin1(productVersion),
        QString::fromLatin1(appIdentifier),
        product + QStringLiteral(" Desktop App"),
        WindowConfig{
            QStringLiteral("main"),
            QUrl(QStringLiteral("app:///index.qml")),
            product,
            QSize(1200, 800),
            QSize(900, 600),
        },
        NetworkPolicy(builtProjectAddress()),
        Opener::schemes(),
    };

    AssetTable assets;
    // Both entries must exist, and the first missing one is named in the exception.
    for (const char *key : {"/index.qml", "/qmldir"}) {
        if (!assets.contains(QString::fromLatin1(key))) {
            throw std::runtime_error(std::string("the asset table lacks ") + key);
        }
    }

    constexpr int iconSize = 32;
    // The stride is 32 × 4 = 128 bytes per row, 4096 bytes in all. This QImage constructor wraps
    // the external array without copying, so copy() gives the icon its own buffer.
    QImage icon(lf_window_icon_rgba, iconSize, iconSize, qsizetype(iconSize) * 4, QImage::Format_RGBA8888);
    icon = icon.copy(); // own the pixels
    if (icon.isNull()) {
        throw std::runtime_error("the window icon cannot be decoded");
    }

    return AppContext{std::move(config), assets, std::move(icon)};
}

} // namespace lf
