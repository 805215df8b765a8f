/*
 * Renders an SVG into a cached image at the item's size in device pixels, tints it one colour, and
 * draws that cache on each paint. Every setter and every width or height change empties the cache
 * through invalidate, so the next paint renders again. paint also reports through valid whether
 * the file could be loaded.
 */
#include "ui/kit/Icon.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace lf {

Icon::Icon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The implicit size follows size, but the drawing follows the actual width and height, so an
    // item stretched by a layout renders at that size.
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &Icon::invalidate);
    connect(this, &QQuickItem::heightChanged, this, &Icon::invalidate);
}

QString Icon::pathFor(const QString &name)
{
    return QStringLiteral(":/Loeffelstern/Kit/icons/%1.svg").arg(name);
}

void Icon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    invalidate();
}

void Icon::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    invalidate();
}

void Icon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    invalidate();
}

void Icon::setSize(int size)
{
    if (m_size == size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    invalidate();
}

QString Icon::resolvedPath() const
{
    if (m_source.isValid() && !m_source.isEmpty()) {
        if (m_source.scheme() == QLatin1String("qrc"))
            return QLatin1Char(':') + m_source.path();
        return m_source.toLocalFile();
    }
    // An explicit source takes precedence over name; a URL that is neither qrc nor a local file
    // gives an empty path, so nothing is drawn.
    return m_name.isEmpty() ? QString() : pathFor(m_name);
}

void Icon::invalidate()
{
    m_cache = QImage();
    update();
}

void Icon::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The cache is in physical pixels; e.g. a 16x16 item at ratio 1.5 gives 24x24.
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (pixels.isEmpty())
        return;
    // invalidate leaves a null cache, whose size never equals a non-empty pixel size, so a
    // rerender follows.
    if (m_cache.size() != pixels) {
        QSvgRenderer renderer;
        const QString path = resolvedPath();
        const bool ok = !path.isEmpty() && QFile::exists(path) && renderer.load(path);
        if (ok != m_valid) {
            m_valid = ok;
            emit validChanged();
        }
        // On failure the cache stays null, so the next paint tries loading again.
        if (!ok)
            return;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
            // Tint: keep the drawing's coverage, replace its colour.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), m_color);
        }
        // The ratio lets drawImage map the physical-pixel image back onto the item's logical
        // rectangle.
        image.setDevicePixelRatio(dpr);
        m_cache = image;
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_cache);
}

} // namespace lf
