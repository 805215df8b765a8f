// The screenshot tool renders a route to a PNG of the asked size.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the screenshot tool named by the build-time LF_SCREENSHOT_TOOL as a separate process and
// inspects its output and exit code.
class TestScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void rendersRoute()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("shot.png");
        QProcess tool;
        tool.start(QStringLiteral(LF_SCREENSHOT_TOOL),
                   {"--route", "/info", "--size", "1000x700", "--out", out});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QImage image(out);
        QCOMPARE(image.size(), QSize(1000, 700));
        // Something was drawn: the picture is not one flat colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        // Every seventh pixel in both directions is sampled until one differs from the top-left
        // pixel. At 1000x700 that is at most 143 columns by 100 rows of samples.
        for (int y = 0; y < image.height() && !varied; y += 7) {
            for (int x = 0; x < image.width() && !varied; x += 7) {
                varied = image.pixel(x, y) != first;
            }
        }
        QVERIFY(varied);
    }

    // A size that is not of the form WIDTHxHEIGHT must end the tool with exit code 2.
    void refusesBadSize()
    {
        QProcess tool;
        tool.start(QStringLiteral(LF_SCREENSHOT_TOOL), {"--size", "big", "--out", "x.png"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
