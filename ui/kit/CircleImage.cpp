/*
 * Loads a picture from a local file, a qrc resource or the QML engine's network access manager,
 * then paints it cropped to a circle. Both setSource and componentComplete call load, which first
 * drops any pending reply and the old picture. Local reads finish at once; network reads finish in
 * the reply's finished handler. finish decodes the bytes and sets Ready or Error.
 */
#include "ui/kit/CircleImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace lf {

CircleImage::CircleImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

CircleImage::~CircleImage()
{
    if (m_reply)
        m_reply->abort();
}

void CircleImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    // Before the component is complete, loading waits for componentComplete, so a source set while
    // the item is created loads only once.
    if (isComponentComplete())
        load();
}

void CircleImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void CircleImage::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void CircleImage::load()
{
    if (m_reply) {
        // Disconnecting first keeps the aborted reply's finished signal from reaching this item's
        // handler.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply = nullptr;
    }
    // The old picture is cleared at once, so a pending or failed load paints nothing rather than
    // the previous source.
    m_image = QImage();
    update();
    if (m_source.isEmpty() || !m_source.isValid()) {
        setStatus(Null);
        return;
    }
    if (m_source.isLocalFile() || m_source.scheme() == QLatin1String("qrc")) {
        // A qrc URL becomes a resource path, e.g. qrc:/a/b.png gives ":/a/b.png".
        const QString path = m_source.isLocalFile() ? m_source.toLocalFile()
                                                    : QLatin1Char(':') + m_source.path();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setStatus(Error);
            return;
        }
        finish(file.readAll());
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *nam = engine ? engine->networkAccessManager() : nullptr;
    if (!nam) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    m_reply = nam->get(QNetworkRequest(m_source));
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A later load may have replaced the reply, so a stale reply is only scheduled for
        // deletion and otherwise ignored.
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            setStatus(Error);
            return;
        }
        finish(reply->readAll());
    });
}

void CircleImage::finish(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The image's orientation metadata is applied, so the picture is drawn upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        setStatus(Error);
        return;
    }
    m_image = image;
    update();
    setStatus(Ready);
}

void CircleImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF target(0, 0, width(), height());
    // Crop the picture's centre to the target's aspect ratio.
    const QSizeF src = m_image.size();
    // Scaling by the larger ratio makes the picture cover the whole target; e.g. a 200x100 image
    // in a 50x50 item gives scale 0.5, cut 100x100 and a source starting at (50, 0).
    const qreal scale = qMax(target.width() / src.width(), target.height() / src.height());
    const QSizeF cut(target.width() / scale, target.height() / scale);
    const QRectF source(QPointF((src.width() - cut.width()) / 2, (src.height() - cut.height()) / 2), cut);
    QPainterPath circle;
    circle.addEllipse(target);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    painter->drawImage(target, m_image, source);
}

} // namespace lf
