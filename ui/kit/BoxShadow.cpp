#include "ui/kit/BoxShadow.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace lf {

namespace {

constexpr double Sqrt2 = 1.4142135623730951;

// Signed distance from p to a rounded rectangle (negative inside).
qreal roundedBoxDistance(QPointF p, const QRectF &box, qreal radius)
{
    const qreal r = std::clamp(radius, qreal(0), std::min(box.width(), box.height()) / 2);
    const qreal qx = std::abs(p.x() - box.center().x()) - (box.width() / 2 - r);
    const qreal qy = std::abs(p.y() - box.center().y()) - (box.height() / 2 - r);
    const qreal outside = std::hypot(std::max(qx, qreal(0)), std::max(qy, qreal(0)));
    return outside + std::min(std::max(qx, qy), qreal(0)) - r;
}

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
    , m_canvas(new BoxShadowCanvas(this))
{
}

void BoxShadow::setLayers(const QVariantList &layers)
{
    m_layerList = layers;
    m_layers.clear();
    for (const QVariant &v : layers) {
        const QVariantMap m = v.toMap();
        Layer l;
        l.y = m.value(QStringLiteral("y")).toReal();
        l.blur = std::max(m.value(QStringLiteral("blur")).toReal(), qreal(0));
        l.spread = m.value(QStringLiteral("spread")).toReal();
        l.alpha = std::clamp(m.value(QStringLiteral("alpha")).toReal(), qreal(0), qreal(1));
        m_layers.append(l);
    }
    emit layersChanged();
    relayout();
}

void BoxShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    relayout();
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void BoxShadow::relayout()
{
    const int extent = extentOf(m_layers);
    m_canvas->setPosition(QPointF(-extent, -extent));
    m_canvas->setSize(size() + QSizeF(2 * extent, 2 * extent));
    m_canvas->invalidate();
}

int BoxShadow::extentOf(const QList<Layer> &layers)
{
    qreal extent = 0;
    for (const Layer &l : layers)
        extent = std::max(extent, std::abs(l.y) + l.spread + 1.5 * l.blur);
    return int(std::ceil(std::max(extent, qreal(0)))) + 1;
}

qreal BoxShadow::intensityAt(const QList<Layer> &layers, QSizeF box, qreal radius, QPointF p)
{
    // Outside only, with the box's edge smoothed over one pixel.
    const qreal outside = std::clamp(roundedBoxDistance(p, QRectF(QPointF(0, 0), box), radius) + 0.5,
                                     qreal(0), qreal(1));
    if (outside <= 0)
        return 0;
    // Each layer is the box moved down by y and grown by spread, blurred with
    // a Gaussian of standard deviation blur / 2; across an edge that is the
    // error function of the distance to the moved box.
    qreal clear = 1;
    for (const Layer &l : layers) {
        const QRectF moved = QRectF(QPointF(0, l.y), box).adjusted(-l.spread, -l.spread, l.spread, l.spread);
        if (moved.isEmpty())
            continue;
        const qreal d = roundedBoxDistance(p, moved, radius + l.spread);
        const qreal sigma = l.blur / 2;
        const qreal cover = sigma > 0 ? 0.5 * std::erfc(d / (sigma * Sqrt2)) : std::clamp(0.5 - d, qreal(0), qreal(1));
        clear *= 1 - l.alpha * cover;
    }
    return (1 - clear) * outside;
}

QImage BoxShadow::render(const QList<Layer> &layers, QSizeF box, qreal radius, qreal dpr)
{
    const int extent = extentOf(layers);
    const QSize logical(int(std::ceil(box.width())) + 2 * extent, int(std::ceil(box.height())) + 2 * extent);
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    if (layers.isEmpty() || box.isEmpty())
        return image;
    // Only the band around the box holds anything; rows and columns well
    // inside the box are skipped.
    const QRectF inner = QRectF(QPointF(0, 0), box).adjusted(radius + 1, radius + 1, -radius - 1, -radius - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qreal py = (y + 0.5) / dpr - extent;
        const bool rowInside = py > inner.top() && py < inner.bottom();
        for (int x = 0; x < image.width(); ++x) {
            const qreal px = (x + 0.5) / dpr - extent;
            if (rowInside && px > inner.left() && px < inner.right()) {
                x = std::max(x, int(std::floor((inner.right() + extent) * dpr)) - 1);
                continue;
            }
            const qreal a = intensityAt(layers, box, radius, QPointF(px, py));
            if (a > 0)
                row[x] = qRgba(0, 0, 0, int(std::lround(a * 255)));
        }
    }
    return image;
}

BoxShadowCanvas::BoxShadowCanvas(BoxShadow *owner)
    : QQuickPaintedItem(owner)
    , m_owner(owner)
{
    setAntialiasing(false);
}

void BoxShadowCanvas::invalidate()
{
    m_image = QImage();
    update();
}

void BoxShadowCanvas::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (m_image.isNull() || !qFuzzyCompare(m_image.devicePixelRatio(), dpr))
        m_image = BoxShadow::render(m_owner->m_layers, m_owner->size(), m_owner->m_radius, dpr);
    painter->drawImage(QPointF(0, 0), m_image);
}

} // namespace lf
