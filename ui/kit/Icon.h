#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

namespace lf {

// One of the kit's stroke icons, drawn from its SVG source and tinted in a
// single colour (the way text colour tints an icon font). `name` picks a file
// of the kit's icon set; `source` may point at any other SVG instead.
class Icon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)

public:
    explicit Icon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int size() const { return m_size; }
    void setSize(int size);
    bool valid() const { return m_valid; }

    void paint(QPainter *painter) override;

    // The resource path of a named icon of the kit.
    static QString pathFor(const QString &name);

signals:
    void nameChanged();
    void sourceChanged();
    void colorChanged();
    void sizeChanged();
    void validChanged();

private:
    QString resolvedPath() const;
    void invalidate();

    QString m_name;
    QUrl m_source;
    QColor m_color = Qt::black;
    int m_size = 16;
    bool m_valid = false;
    QImage m_cache;
};

} // namespace lf
