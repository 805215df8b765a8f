#include "ui/kit/BoxShadow.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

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

// The middle of the nine-patch picture: a few pixels of straight edge, of
// which the inner ones are stretched.
constexpr int MiddleWidth = 4;

// Shared pictures, one per shadow style, radius and pixel ratio.
QImage sharedPicture(const QList<BoxShadow::Layer> &layers, qreal radius, qreal dpr, int side)
{
    static QMutex mutex;
    static QHash<QString, QImage> pictures;
    QString key = QStringLiteral("%1 %2").arg(radius).arg(dpr);
    for (const BoxShadow::Layer &l : layers)
        key += QStringLiteral(" %1,%2,%3,%4").arg(l.y).arg(l.blur).arg(l.spread).arg(l.alpha);
    const QMutexLocker lock(&mutex);
    auto it = pictures.constFind(key);
    if (it != pictures.constEnd())
        return *it;
    if (pictures.size() > 64) // styles come from a short list; never grow without bound
        pictures.clear();
    const QImage picture = BoxShadow::render(layers, QSizeF(side, side), radius, dpr);
    pictures.insert(key, picture);
    return picture;
}

// The scene-graph node: up to nine pieces of one texture, which it owns.
class ShadowNode : public QSGNode
{
public:
    ~ShadowNode() override { delete m_texture; }

    // Sets the picture; a new texture is made only when the picture changed.
    void setPicture(QQuickWindow *window, const QImage &picture)
    {
        if (m_texture && picture.cacheKey() == m_pictureKey)
            return;
        delete m_texture;
        m_texture = window->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel);
        m_pictureKey = picture.cacheKey();
        for (QSGNode *n = firstChild(); n; n = n->nextSibling())
            static_cast<QSGImageNode *>(n)->setTexture(m_texture);
    }

    // Draws the pieces: source rectangles in picture pixels, targets in the
    // item's coordinates.
    void setPieces(QQuickWindow *window, const QList<std::pair<QRectF, QRectF>> &pieces)
    {
        while (childCount() > pieces.size()) {
            QSGNode *last = lastChild();
            removeChildNode(last);
            delete last;
        }
        while (childCount() < pieces.size()) {
            QSGImageNode *piece = window->createImageNode();
            piece->setOwnsTexture(false);
            piece->setFiltering(QSGTexture::Linear);
            piece->setTexture(m_texture);
            appendChildNode(piece);
        }
        int i = 0;
        for (QSGNode *n = firstChild(); n; n = n->nextSibling(), ++i) {
            auto *piece = static_cast<QSGImageNode *>(n);
            piece->setSourceRect(pieces[i].first);
            piece->setRect(pieces[i].second);
        }
    }

private:
    QSGTexture *m_texture = nullptr;
    qint64 m_pictureKey = 0;
};

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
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
    update();
}

void BoxShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

int BoxShadow::extentOf(const QList<Layer> &layers)
{
    qreal extent = 0;
    for (const Layer &l : layers)
        extent = std::max(extent, std::abs(l.y) + l.spread + 1.5 * l.blur);
    return int(std::ceil(std::max(extent, qreal(0)))) + 1;
}

int BoxShadow::cornerDepthOf(const QList<Layer> &layers, qreal radius)
{
    qreal depth = 0;
    for (const Layer &l : layers)
        depth = std::max(depth, std::max(radius + l.spread, qreal(0)) + std::abs(l.y) + std::abs(l.spread) + 1.5 * l.blur);
    return int(std::ceil(std::max(depth, radius))) + 1;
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
    // Only the band around the box holds anything; points well inside the
    // box are skipped.
    const QRectF inner = QRectF(QPointF(0, 0), box).adjusted(radius + 1, radius + 1, -radius - 1, -radius - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qreal py = (y + 0.5) / dpr - extent;
        for (int x = 0; x < image.width(); ++x) {
            const qreal px = (x + 0.5) / dpr - extent;
            if (inner.contains(QPointF(px, py)))
                continue;
            const qreal a = intensityAt(layers, box, radius, QPointF(px, py));
            if (a > 0)
                row[x] = qRgba(0, 0, 0, int(std::lround(a * 255)));
        }
    }
    return image;
}

QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QSizeF box = size();
    if (m_layers.isEmpty() || box.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    auto *node = old ? static_cast<ShadowNode *>(old) : new ShadowNode;
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const qreal e = extentOf(m_layers);
    const qreal k = cornerDepthOf(m_layers, m_radius);
    const qreal side = 2 * k + MiddleWidth;

    if (box.width() < side || box.height() < side) {
        // Too small for the shared picture's corners: a picture of its own.
        const QImage picture = render(m_layers, box, m_radius, dpr);
        node->setPicture(window(), picture);
        node->setPieces(window(), {{QRectF(QPointF(0, 0), QSizeF(picture.size())),
                                    QRectF(-e, -e, picture.width() / dpr, picture.height() / dpr)}});
        return node;
    }

    const QImage picture = sharedPicture(m_layers, m_radius, dpr, int(side));
    node->setPicture(window(), picture);
    // Three columns and three rows: the corners as they are, the middle
    // stretched from the inner pixels of the picture's straight edge.
    const qreal srcEdges[4] = {0, e + k, e + k + MiddleWidth, 2 * e + side};
    const qreal srcMiddle[2] = {e + k + 1, e + k + MiddleWidth - 1};
    const qreal dstX[4] = {-e, k, box.width() - k, box.width() + e};
    const qreal dstY[4] = {-e, k, box.height() - k, box.height() + e};
    QList<std::pair<QRectF, QRectF>> pieces;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1)
                continue; // the inside of the box stays empty
            const qreal sx0 = col == 1 ? srcMiddle[0] : srcEdges[col];
            const qreal sx1 = col == 1 ? srcMiddle[1] : srcEdges[col + 1];
            const qreal sy0 = row == 1 ? srcMiddle[0] : srcEdges[row];
            const qreal sy1 = row == 1 ? srcMiddle[1] : srcEdges[row + 1];
            pieces.append({QRectF(QPointF(sx0, sy0) * dpr, QPointF(sx1, sy1) * dpr),
                           QRectF(QPointF(dstX[col], dstY[row]), QPointF(dstX[col + 1], dstY[row + 1]))});
        }
    }
    node->setPieces(window(), pieces);
    return node;
}

} // namespace lf
