#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>

class QNetworkReply;

namespace lf {

// A picture cropped to fill a circle (the avatar's picture). Loads its source
// through the QML engine's network access manager, so the engine's network
// policy applies, and reports the load's status like Image does.
class CircleImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Ready, Loading, Error };
    Q_ENUM(Status)

    explicit CircleImage(QQuickItem *parent = nullptr);
    ~CircleImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setStatus(Status status);
    void finish(const QByteArray &data);

    QUrl m_source;
    Status m_status = Null;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};

} // namespace lf
