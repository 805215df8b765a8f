#pragma once

#include "host/AssetTable.h"
#include "host/NetworkPolicy.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace lf {

// The one window of the application.
struct WindowConfig
{
    QString label;
    QUrl startPage;
    QString title;
    QSize initialSize;
    QSize minimumSize;
    // No maximum size; position left to the window system (not centred);
    // resizable, native frame, visible and focused when created; the
    // interface offers no zoom shortcuts.
};

// The application configuration record, fixed at build time.
struct AppConfig
{
    QString productName;
    QString version;
    QString identifier;
    QString packageDescription;
    WindowConfig window;
    NetworkPolicy policy;
    QStringList openerSchemes; // the opener grant
};

// Everything start-up builds before the window exists.
struct AppContext
{
    AppConfig config;
    AssetTable assets;
    QImage windowIcon; // 32 × 32 RGBA
};

inline constexpr const char *productName = "Löffelstern";
inline constexpr const char *productVersion = "1.0.0";
inline constexpr const char *appIdentifier = "de.loeffelstern.desktop";
inline constexpr const char *organizationDomain = "loeffelstern.de";

// The backend project address this build talks to (LF_SUPABASE_URL).
QUrl builtProjectAddress();

// Builds the record, checks the asset table and decodes the window icon.
// Throws std::runtime_error naming what is wrong.
AppContext buildAppContext();

} // namespace lf
