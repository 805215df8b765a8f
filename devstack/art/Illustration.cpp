/*
 * Paints procedural pictures with QPainter: a dish seen from above on a wooden table, and a simple
 * portrait. Each picture seeds one QRandomGenerator from qHash of the title or name and passes it
 * through every helper, so the same text draws the same picture, and adding or reordering any
 * random draw changes every shape after it. drawDish paints in layers: table, napkin and cutlery,
 * plate, one food routine picked by category, then a light overlay. Later layers cover earlier
 * ones, so the call order is the stacking order.
 */
#include "devstack/art/Illustration.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace lf::devstack {

namespace {

// Wraps any hue into 0..359, so sums like hue + 180 or hue + 40 stay valid. For example, -30 gives
// ((-30 % 360) + 360) % 360 = 330, and 400 gives 40.
QColor hsl(int h, int s, int l)
{
    return QColor::fromHsl(((h % 360) + 360) % 360, s, l);
}

// The gradient spans the larger radius and fades to full transparency at its edge. With strength
// 1.0 the alpha is 90 at the centre and 40 at 0.85 of the radius.
void softShadow(QPainter &p, QPointF centre, qreal rx, qreal ry, qreal strength)
{
    QRadialGradient g(centre, qMax(rx, ry));
    g.setColorAt(0.0, QColor(0, 0, 0, int(90 * strength)));
    g.setColorAt(0.85, QColor(0, 0, 0, int(40 * strength)));
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, rx, ry);
}

void table(QPainter &p, QRectF r, QRandomGenerator &rng)
{
    // Wooden boards with a little grain.
    const int hue = 25 + int(rng.bounded(15));
    // Each board is one pixel taller than its share of the height, so neighbours overlap and
    // rounding leaves no gaps.
    const int boards = 6;
    for (int i = 0; i < boards; ++i) {
        const QRectF board(r.left(), r.top() + i * r.height() / boards, r.width(), r.height() / boards + 1);
        QLinearGradient g(board.topLeft(), board.bottomLeft());
        // Lightness is 120..144 per board, with the bottom 18 darker, which gives each board its
        // own shade.
        const int l = 120 + int(rng.bounded(25));
        g.setColorAt(0, hsl(hue, 90, l));
        g.setColorAt(1, hsl(hue, 95, l - 18));
        p.fillRect(board, g);
        p.setPen(QPen(hsl(hue, 80, l - 35), 1.2));
        for (int k = 0; k < 5; ++k) {
            QPainterPath grain;
            // Five grain lines per board, each at a random height inside it. The sine has
            // amplitude 3 px and a wavelength of about 440 px, and its phase is shifted by k.
            const qreal y = board.top() + rng.bounded(board.height());
            grain.moveTo(r.left(), y);
            for (qreal x = r.left(); x <= r.right(); x += 40)
                grain.lineTo(x, y + 3 * std::sin(x / 70.0 + k));
            p.drawPath(grain);
        }
        p.setPen(QPen(hsl(hue, 70, 60), 2));
        // A lighter line along each board's bottom edge marks the seam.
        p.drawLine(board.bottomLeft(), board.bottomRight());
    }
}

void napkinAndCutlery(QPainter &p, QRectF r, QRandomGenerator &rng)
{
    const int hue = int(rng.bounded(360));
    // The napkin sits near the right edge. For 800×600 it spans x 640..752 and y 72..528.
    QRectF napkin(r.right() - r.width() * 0.2, r.top() + r.height() * 0.12, r.width() * 0.14, r.height() * 0.76);
    p.setPen(Qt::NoPen);
    p.setBrush(hsl(hue, 70, 200));
    p.drawRoundedRect(napkin, 8, 8);
    p.setBrush(hsl(hue, 70, 170));
    // Darker stripes 6 px tall every 22 px, stopping short of the bottom rounding.
    for (qreal y = napkin.top() + 10; y < napkin.bottom() - 6; y += 22)
        p.drawRect(QRectF(napkin.left(), y, napkin.width(), 6));
    // Knife and fork in brushed steel.
    QLinearGradient steel(0, 0, 12, 0);
    steel.setColorAt(0, QColor(190, 195, 200));
    steel.setColorAt(1, QColor(235, 238, 240));
    p.setBrush(steel);
    const qreal cx = napkin.center().x();
    // Knife handle left of centre, fork handle right of it, and four 2.5 px tines at a 4 px pitch
    // above the fork.
    p.drawRoundedRect(QRectF(cx - 14, napkin.top() + 20, 9, napkin.height() - 40), 4, 4);
    p.drawRoundedRect(QRectF(cx + 6, napkin.top() + 80, 8, napkin.height() - 100), 4, 4);
    for (int t = 0; t < 4; ++t)
        p.drawRoundedRect(QRectF(cx + 3 + t * 4, napkin.top() + 20, 2.5, 65), 1, 1);
}

void plate(QPainter &p, QPointF c, qreal radius)
{
    // The shadow is offset down and right by (10, 14) and is 5 % larger than the plate, so it
    // shows past the rim.
    softShadow(p, c + QPointF(10, 14), radius * 1.05, radius * 1.05, 1.0);
    QRadialGradient rim(c, radius);
    rim.setColorAt(0.0, QColor(255, 255, 255));
    rim.setColorAt(0.75, QColor(246, 246, 244));
    // The sharp step between 0.75 and 0.78 draws the line between the well and the rim.
    rim.setColorAt(0.78, QColor(225, 225, 222));
    rim.setColorAt(1.0, QColor(250, 250, 248));
    p.setPen(QPen(QColor(210, 210, 205), 1.5));
    p.setBrush(rim);
    p.drawEllipse(c, radius, radius);
}

// Draws an irregular rounded shape from points + 1 vertices around a circle, each at a random
// radius of 0.85r..1.15r. Each curve's control point lies half a step back at 1.1 times the new
// radius. Every call takes points + 1 random numbers.
void blob(QPainter &p, QPointF c, qreal r, const QColor &colour, QRandomGenerator &rng, int points = 9)
{
    QPainterPath path;
    for (int i = 0; i <= points; ++i) {
        const qreal a = 2 * M_PI * i / points;
        // The closing vertex at angle 2π gets its own radius, so the outline can end slightly off
        // its start.
        const qreal rr = r * (0.85 + 0.3 * rng.generateDouble());
        const QPointF pt = c + QPointF(std::cos(a) * rr, std::sin(a) * rr);
        if (i == 0)
            path.moveTo(pt);
        else
            path.quadTo(c + QPointF(std::cos(a - M_PI / points) * rr * 1.1, std::sin(a - M_PI / points) * rr * 1.1), pt);
    }
    // The gradient centre is moved up and left, which puts the highlight there.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
    g.setColorAt(0, colour.lighter(130));
    g.setColorAt(1, colour.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

void herbs(QPainter &p, QPointF c, qreal radius, QRandomGenerator &rng, int count)
{
    for (int i = 0; i < count; ++i) {
        const qreal a = rng.generateDouble() * 2 * M_PI;
        // The square root spreads points evenly over the disc's area instead of bunching them at
        // the centre.
        const qreal d = std::sqrt(rng.generateDouble()) * radius;
        // save and restore keep each leaf's translation and rotation from adding up over the loop.
        p.save();
        p.translate(c + QPointF(std::cos(a) * d, std::sin(a) * d));
        p.rotate(rng.bounded(360));
        p.setPen(Qt::NoPen);
        p.setBrush(hsl(100 + int(rng.bounded(30)), 150, 70 + int(rng.bounded(40))));
        p.drawEllipse(QPointF(0, 0), 5, 2.2);
        p.restore();
    }
}

void soup(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng)
{
    // A bowl of random hue at 0.78r with a 3 px darker outline, and broth inside it at 0.62r.
    const QColor bowl = hsl(int(rng.bounded(360)), 60, 120);
    p.setBrush(bowl);
    p.setPen(QPen(bowl.darker(130), 3));
    p.drawEllipse(c, r * 0.78, r * 0.78);
    QRadialGradient g(c, r * 0.62);
    const QColor broth = hsl(20 + int(rng.bounded(40)), 200, 120);
    g.setColorAt(0, broth.lighter(120));
    g.setColorAt(1, broth.darker(110));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.62, r * 0.62);
    // A swirl of cream.
    p.setPen(QPen(QColor(255, 250, 235, 200), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath swirl;
    // The swirl turns 0.22 rad and moves 0.55 px outward per step. Over 60 steps it makes about
    // two turns and ends about 32 px from the centre, whatever r is.
    for (int i = 0; i < 60; ++i) {
        const qreal a = i * 0.22;
        const QPointF pt = c + QPointF(std::cos(a) * i * 0.55, std::sin(a) * i * 0.55);
        i == 0 ? swirl.moveTo(pt) : swirl.lineTo(pt);
    }
    p.drawPath(swirl);
    herbs(p, c, r * 0.5, rng, 25);
}

void salad(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng)
{
    // Sixteen lens-shaped leaves, 56 px long, at random places within 0.45r and random angles.
    for (int i = 0; i < 16; ++i) {
        const qreal a = rng.generateDouble() * 2 * M_PI;
        const qreal d = std::sqrt(rng.generateDouble()) * r * 0.45;
        p.save();
        p.translate(c + QPointF(std::cos(a) * d, std::sin(a) * d));
        p.rotate(rng.bounded(360));
        QPainterPath leaf;
        leaf.moveTo(-28, 0);
        leaf.quadTo(0, -22, 28, 0);
        leaf.quadTo(0, 22, -28, 0);
        p.setPen(QPen(hsl(95, 120, 60), 1.5));
        p.setBrush(hsl(90 + int(rng.bounded(40)), 140, 80 + int(rng.bounded(50))));
        p.drawPath(leaf);
        p.restore();
    }
    // Six two-tone discs with radii 15 and 9 px; the 9 px disc is drawn on top.
    for (int i = 0; i < 6; ++i) {
        const qreal a = rng.generateDouble() * 2 * M_PI;
        const qreal d = rng.generateDouble() * r * 0.4;
        const QPointF t = c + QPointF(std::cos(a) * d, std::sin(a) * d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 40, 35));
        p.drawEllipse(t, 15, 15);
        p.setBrush(QColor(240, 120, 100));
        p.drawEllipse(t, 9, 9);
    }
    // Ten 14 px rounded squares. The random point is each square's top-left corner, not its
    // centre.
    for (int i = 0; i < 10; ++i) {
        const qreal a = rng.generateDouble() * 2 * M_PI;
        const qreal d = rng.generateDouble() * r * 0.45;
        p.setBrush(QColor(250, 248, 235));
        p.drawRoundedRect(QRectF(c.x() + std::cos(a) * d, c.y() + std::sin(a) * d, 14, 14), 3, 3);
    }
}

// baked only picks the darker crust colour; the rest of the drawing is the same.
void cake(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng, bool baked)
{
    const QColor crust = baked ? QColor(200, 140, 70) : QColor(240, 215, 170);
    QRadialGradient g(c, r * 0.6);
    g.setColorAt(0, crust.lighter(115));
    g.setColorAt(1, crust.darker(120));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r * 0.58, r * 0.58);
    // One random bit picks hue 330 or 270 for all the fruit.
    const QColor fruit = hsl(int(rng.bounded(2)) ? 330 : 270, 150, 90);
    // Three rings of 7, 14 and 21 blobs (42 in all) at 0.15r, 0.30r and 0.45r. Adding ring in
    // radians to the angle turns each ring so the blobs do not line up.
    for (int ring = 1; ring <= 3; ++ring) {
        const int n = ring * 7;
        for (int i = 0; i < n; ++i) {
            const qreal a = 2 * M_PI * i / n + ring;
            const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * (ring * r * 0.15);
            blob(p, pt, 10, fruit, rng, 6);
        }
    }
    // Dusting of sugar.
    p.setBrush(QColor(255, 255, 255, 160));
    // 140 sugar dots spread evenly over the crust disc of 0.58r.
    for (int i = 0; i < 140; ++i) {
        const qreal a = rng.generateDouble() * 2 * M_PI;
        const qreal d = std::sqrt(rng.generateDouble()) * r * 0.58;
        p.drawEllipse(c + QPointF(std::cos(a) * d, std::sin(a) * d), 1.4, 1.4);
    }
}

void drink(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng)
{
    // Liquid hue is 20..79.
    const QColor liquid = hsl(int(rng.bounded(60)) + 20, 200, 140);
    QRadialGradient g(c, r * 0.5);
    g.setColorAt(0, liquid.lighter(125));
    g.setColorAt(1, liquid.darker(110));
    p.setPen(QPen(QColor(255, 255, 255, 200), 6));
    p.setBrush(g);
    p.drawEllipse(c, r * 0.5, r * 0.5);
    // Lemon slice and ice cubes.
    const QPointF lemon = c + QPointF(r * 0.18, -r * 0.12);
    p.setPen(QPen(QColor(235, 200, 40), 4));
    p.setBrush(QColor(255, 240, 150));
    // The lemon has a fixed 40 px radius and eight spokes 45° apart, whatever the plate size.
    p.drawEllipse(lemon, 40, 40);
    p.setPen(QPen(QColor(245, 225, 110), 2));
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(lemon, lemon + QPointF(std::cos(a) * 36, std::sin(a) * 36));
    }
    p.setPen(QPen(QColor(255, 255, 255, 220), 2));
    p.setBrush(QColor(230, 245, 255, 120));
    // Three ice cubes 32 px apart, the middle one 20 px lower.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(c.x() - r * 0.3 + i * 32, c.y() + r * 0.05 + (i % 2) * 20, 34, 34), 6, 6);
}

void breakfast(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng)
{
    // Two eggs and a few berries.
    for (int i = 0; i < 2; ++i) {
        // Egg 0 sits at (-0.22r, +0.08r) and egg 1 at (+0.22r, -0.08r).
        const QPointF e = c + QPointF((i ? 1 : -1) * r * 0.22, (i ? -1 : 1) * r * 0.08);
        blob(p, e, r * 0.24, QColor(252, 250, 245), rng, 8);
        QRadialGradient y(e - QPointF(6, 6), 34);
        y.setColorAt(0, QColor(255, 200, 60));
        y.setColorAt(1, QColor(235, 140, 20));
        p.setBrush(y);
        // blob left the pen at Qt::NoPen, so the yolk has no outline.
        p.drawEllipse(e, 26, 26);
    }
    // Nine berries evenly spaced on a circle of 0.55r.
    for (int i = 0; i < 9; ++i) {
        const qreal a = 2 * M_PI * i / 9;
        blob(p, c + QPointF(std::cos(a), std::sin(a)) * r * 0.55, 11, QColor(60, 40, 120), rng, 6);
    }
    herbs(p, c, r * 0.4, rng, 12);
}

// The fallback dish. It sits inside lf::devstack's unnamed namespace, so it is not the program's
// entry point.
void main(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng)
{
    // A slice of roast or fish, a heap of potatoes or noodles, and greens.
    blob(p, c + QPointF(-r * 0.18, -r * 0.05), r * 0.3, hsl(15 + int(rng.bounded(20)), 110, 80), rng, 10);
    p.setPen(QPen(QColor(90, 45, 20, 160), 3));
    for (int i = 0; i < 4; ++i)
        p.drawLine(c + QPointF(-r * 0.34 + i * 18, -r * 0.2), c + QPointF(-r * 0.3 + i * 18, r * 0.1));
    for (int i = 0; i < 7; ++i) {
        // Seven potatoes in a grid of three columns: i % 3 picks the column (22 px apart) and i /
        // 3 the row (24 px apart), so the third row holds one.
        const QPointF pt = c + QPointF(r * 0.25 + (i % 3) * 22 - 20, r * 0.05 + (i / 3) * 24 - 30);
        blob(p, pt, 17, QColor(235, 195, 90), rng, 7);
    }
    // Eight green strips 9 px apart, fanning from -20° to +22°.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c + QPointF(-r * 0.05 + i * 9, r * 0.35));
        p.rotate(-20 + i * 6);
        p.setPen(Qt::NoPen);
        p.setBrush(hsl(110, 130, 70 + i * 4));
        p.drawRoundedRect(QRectF(-5, -32, 10, 64), 5, 5);
        p.restore();
    }
    // A spoonful of sauce.
    p.setBrush(QColor(120, 60, 30, 200));
    // The NoPen inside the loop was undone by restore, so this ellipse is outlined with the 3 px
    // brown pen set above.
    p.drawEllipse(c + QPointF(-r * 0.05, r * 0.18), r * 0.14, r * 0.08);
}

void snack(QPainter &p, QPointF c, qreal r, QRandomGenerator &rng)
{
    for (int i = 0; i < 3; ++i) {
        p.save();
        // Three slices at -0.32r, 0 and +0.32r. The vertical offset (i % 2) * 18 - 9 gives -9, +9,
        // -9, and the rotations are -12°, 0° and 12°.
        p.translate(c + QPointF((i - 1) * r * 0.32, (i % 2) * 18 - 9));
        p.rotate(-12 + i * 12);
        QPainterPath bread;
        bread.addRoundedRect(QRectF(-r * 0.15, -r * 0.24, r * 0.3, r * 0.48), 26, 26);
        p.setPen(QPen(QColor(150, 90, 40), 5));
        p.setBrush(QColor(225, 180, 120));
        p.drawPath(bread);
        const QColor topping = hsl(int(rng.bounded(360)), 120, 150);
        // Topping and herbs are drawn at the local origin, so they follow the slice's translation
        // and rotation.
        blob(p, QPointF(0, 0), r * 0.11, topping, rng, 7);
        herbs(p, QPointF(0, 0), r * 0.1, rng, 6);
        p.restore();
    }
}

} // namespace

QImage drawDish(const QString &title, const QString &category, QSize size)
{
    // Only the title seeds the generator. The category picks the routine, and size only scales the
    // layout.
    QRandomGenerator rng(qHash(title));
    // An opaque format with no fill, because the table covers the whole image.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    table(p, r, rng);
    napkinAndCutlery(p, r, rng);
    // For 800×600 the plate has radius 252 and centre (336, 300), so it spans x 84..588, left of
    // the napkin at 640.
    const qreal radius = r.height() * 0.42;
    const QPointF c(r.width() * 0.42, r.height() * 0.5);
    plate(p, c, radius);
    // Categories are compared exactly and case-sensitively. Any other or empty category falls
    // through to the fallback dish.
    if (category == QLatin1String("Suppe"))
        soup(p, c, radius, rng);
    else if (category == QLatin1String("Salat"))
        salad(p, c, radius, rng);
    else if (category == QLatin1String("Dessert"))
        cake(p, c, radius, rng, false);
    else if (category == QLatin1String("Backen"))
        cake(p, c, radius, rng, true);
    else if (category == QLatin1String("Getränk"))
        drink(p, c, radius, rng);
    else if (category == QLatin1String("Frühstück"))
        breakfast(p, c, radius, rng);
    else if (category == QLatin1String("Snack") || category == QLatin1String("Vorspeise"))
        snack(p, c, radius, rng);
    else
        main(p, c, radius, rng);
    // A warm light from the top left.
    QRadialGradient light(QPointF(r.width() * 0.2, r.height() * 0.1), r.width());
    // The overlay lightens the top left with alpha 50 and darkens towards the far side up to alpha
    // 60.
    light.setColorAt(0, QColor(255, 240, 210, 50));
    light.setColorAt(1, QColor(0, 0, 0, 60));
    // Filling the whole rectangle applies the light to the table and napkin too.
    p.fillRect(r, light);
    return img;
}

QImage drawAvatar(const QString &name, QSize size)
{
    // Seeded from the name, so a name always gets the same hue.
    QRandomGenerator rng(qHash(name));
    // A premultiplied ARGB format filled transparent, so everything outside the circular clip
    // stays transparent.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const int hue = int(rng.bounded(360));
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, hsl(hue, 150, 170));
    bg.setColorAt(1, hsl(hue + 40, 150, 120));
    QPainterPath clip;
    clip.addEllipse(r);
    // The clip is set before any fill, so the background and the shoulders are cut to the circle.
    p.setClipPath(clip);
    p.fillRect(r, bg);
    // Every position is a fraction of the width; the layout is meant for square sizes such as
    // 256×256.
    const qreal w = r.width();
    // Shoulders, neck, head and hair.
    p.setPen(Qt::NoPen);
    // hue + 180 gives the clothing the opposite hue to the background.
    p.setBrush(hsl(hue + 180, 110, 90));
    // Centred below the bottom edge at 1.05w, so only the top of the shoulders shows.
    p.drawEllipse(QPointF(w * 0.5, w * 1.05), w * 0.42, w * 0.34);
    const QColor skin(240, 200, 170);
    p.setBrush(skin.darker(108));
    p.drawRect(QRectF(w * 0.43, w * 0.55, w * 0.14, w * 0.16));
    p.setBrush(QColor(120, 70, 40));
    // The hair ellipse is drawn before the face and sits 0.06w higher, so it shows around and
    // above the face.
    p.drawEllipse(QPointF(w * 0.5, w * 0.38), w * 0.23, w * 0.25);
    p.setBrush(skin);
    p.drawEllipse(QPointF(w * 0.5, w * 0.44), w * 0.18, w * 0.2);
    p.setBrush(QColor(120, 70, 40));
    QPainterPath fringe;
    fringe.moveTo(w * 0.31, w * 0.4);
    fringe.quadTo(w * 0.42, w * 0.2, w * 0.69, w * 0.38);
    fringe.quadTo(w * 0.55, w * 0.24, w * 0.31, w * 0.4);
    p.drawPath(fringe);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(QPointF(w * 0.44, w * 0.45), w * 0.018, w * 0.022);
    p.drawEllipse(QPointF(w * 0.56, w * 0.45), w * 0.018, w * 0.022);
    p.setPen(QPen(QColor(170, 80, 70), w * 0.015, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: the arc runs 140° from 200° to 340°, along the
    // lower side of its box.
    p.drawArc(QRectF(w * 0.44, w * 0.48, w * 0.12, w * 0.08), 200 * 16, 140 * 16);
    return img;
}

} // namespace lf::devstack
