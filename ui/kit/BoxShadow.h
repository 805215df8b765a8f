#pragma once

#include <QImage>
#include <QQuickItem>
#include <QVariantList>

namespace lf {

// A box shadow around a rounded box, drawn only outside the box like a CSS
// box-shadow: a box with a see-through fill (a text field, a select trigger)
// never shows its own shadow inside. Place it in the box's background with
// `anchors.fill: parent` and `z: -1`.
//
// `layers` is a list of { y, blur, spread, alpha } (Theme.shadowXs and so
// on); the layers are composed over each other in black. The shadow is a
// picture, so it looks the same with every scene-graph backend, the software
// one included: one small picture per shadow style, shared by every box of
// that style and stretched along the straight edges (a nine-patch).
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Shadow)
    Q_PROPERTY(QVariantList layers READ layers WRITE setLayers NOTIFY layersChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    struct Layer
    {
        qreal y = 0;
        qreal blur = 0;
        qreal spread = 0;
        qreal alpha = 0;
    };

    explicit BoxShadow(QQuickItem *parent = nullptr);

    QVariantList layers() const { return m_layerList; }
    void setLayers(const QVariantList &layers);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The shadow's opacity (0..1) at a point, in the box's coordinates, for a
    // box of the given size and corner radius; 0 inside the box.
    static qreal intensityAt(const QList<Layer> &layers, QSizeF box, qreal radius, QPointF p);

    // How far outside the box the shadow reaches, in whole pixels.
    static int extentOf(const QList<Layer> &layers);

    // The shadow of a box of `box` size, `extent` pixels all round it,
    // at a device pixel ratio.
    static QImage render(const QList<Layer> &layers, QSizeF box, qreal radius, qreal dpr);

    // How far the corner pieces of the nine-patch reach into the box: beyond
    // that, the shadow along an edge no longer changes.
    static int cornerDepthOf(const QList<Layer> &layers, qreal radius);

signals:
    void layersChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QVariantList m_layerList;
    QList<Layer> m_layers;
    qreal m_radius = 0;
};

} // namespace lf
