#pragma once

#include <functional>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

namespace lf {

// The opener given to QML: hands http, https, mailto and tel addresses to the
// system's default handler and refuses every other scheme.
class Opener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Receives every admitted address; QDesktopServices::openUrl by default.
    using Handler = std::function<bool(const QUrl &)>;

    explicit Opener(QObject *parent = nullptr);

    // Opens an admitted address; true when the handler took it.
    Q_INVOKABLE bool openUrl(const QString &url);

    static const QStringList &schemes();
    static bool admits(const QUrl &url);

    // Replaces the system handler (tests); an empty handler restores it.
    static void setHandler(Handler handler);
};

} // namespace lf
