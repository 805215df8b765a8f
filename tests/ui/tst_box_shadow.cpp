// The kit's box shadow: drawn outside the box only, with the soft edge of a
// CSS box-shadow.
#include "ui/kit/BoxShadow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using lf::BoxShadow;

class TstBoxShadow : public QObject
{
    Q_OBJECT

    // 0 1px 2px rgb(0 0 0 / 0.05): the text field's shadow.
    const QList<BoxShadow::Layer> xs{{1, 2, 0, 0.05}};
    const QSizeF field{200, 36};

private slots:
    void intensity_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("expected");
        // Expected values: alpha * erfc(d / (sigma * sqrt 2)) / 2, sigma = 1,
        // d the distance to the box moved down by 1 px.
        QTest::newRow("inside") << QPointF(100, 18) << 0.0;
        QTest::newRow("inside, by the bottom edge") << QPointF(100, 35.5) << 0.0;
        QTest::newRow("half a pixel below") << QPointF(100, 36.5) << 0.05 * 0.6915;
        QTest::newRow("1.5 px below") << QPointF(100, 37.5) << 0.05 * 0.3085;
        QTest::newRow("half a pixel above") << QPointF(100, -0.5) << 0.05 * 0.0668;
        QTest::newRow("half a pixel beside") << QPointF(200.5, 18) << 0.05 * 0.3085;
        QTest::newRow("far away") << QPointF(100, 60) << 0.0;
    }

    void intensity()
    {
        QFETCH(QPointF, point);
        QFETCH(double, expected);
        QVERIFY2(std::abs(BoxShadow::intensityAt(xs, field, 6, point) - expected) < 1e-3,
                 qPrintable(QString::number(BoxShadow::intensityAt(xs, field, 6, point))));
    }

    void layersCompose()
    {
        // Two layers darken like two translucent sheets, not by a plain sum.
        const QList<BoxShadow::Layer> two{{1, 2, 0, 0.5}, {1, 2, 0, 0.5}};
        const double one = BoxShadow::intensityAt({{1, 2, 0, 0.5}}, field, 6, {100, 36.5});
        QCOMPARE_LT(std::abs(BoxShadow::intensityAt(two, field, 6, {100, 36.5}) - (1 - (1 - one) * (1 - one))), 1e-9);
    }

    void pictureIsEmptyInsideTheBox()
    {
        for (qreal dpr : {1.0, 2.0}) {
            const QImage image = BoxShadow::render(xs, field, 6, dpr);
            const int extent = BoxShadow::extentOf(xs);
            QCOMPARE(image.size(), (field.toSize() + QSize(2 * extent, 2 * extent)) * dpr);
            // Every pixel inside the box (the rounded corners left aside) is
            // clear; the band below is not.
            for (int y = int((extent + 1) * dpr); y < int((extent + 35) * dpr); ++y)
                for (int x = int((extent + 6) * dpr); x < int((extent + 194) * dpr); ++x)
                    QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            QVERIFY(qAlpha(image.pixel(int((extent + 100) * dpr), int((extent + 36.5) * dpr))) > 0);
        }
    }

    // On screen, a box large enough for the shared nine-patch and one too
    // small for it both look exactly like the shadow computed point by point.
    void onScreen_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::newRow("nine-patch") << QSize(200, 100);
        QTest::newRow("own picture") << QSize(24, 20);
    }

    void onScreen()
    {
        QFETCH(QSize, box);
        const QList<BoxShadow::Layer> layers{{4, 6, -1, 0.5}, {2, 4, -2, 0.3}};
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral(":/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(300, 200);
        QQmlComponent scene(view.engine());
        scene.setData(QStringLiteral(R"(
            import QtQuick
            import Loeffelstern.Kit
            Rectangle {
                color: "white"
                Shadow {
                    x: 40; y: 40; width: %1; height: %2; radius: 6
                    layers: [{ y: 4, blur: 6, spread: -1, alpha: 0.5 }, { y: 2, blur: 4, spread: -2, alpha: 0.3 }]
                }
            })").arg(box.width()).arg(box.height()).toUtf8(), QUrl());
        auto *root = qobject_cast<QQuickItem *>(scene.create());
        QVERIFY2(root, qPrintable(scene.errorString()));
        view.setContent(QUrl(), &scene, root);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grabWindow();
        const qreal dpr = shot.devicePixelRatio();
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const QPointF p(x + 0.5 - 40, y + 0.5 - 40);
                const int expected = qRound(255 * (1 - BoxShadow::intensityAt(layers, QSizeF(box), 6, p)));
                const int actual = qRed(shot.pixel(QPoint(x, y) * dpr));
                if (std::abs(actual - expected) > worst) {
                    worst = std::abs(actual - expected);
                    worstAt = QPoint(x, y);
                }
            }
        }
        QVERIFY2(worst <= 3, qPrintable(QStringLiteral("off by %1 at %2,%3").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
        delete root;
    }
};

QTEST_MAIN(TstBoxShadow)
#include "tst_box_shadow.moc"
