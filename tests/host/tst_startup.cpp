// The start-up failure paths, each in a process of its own.
#include <QProcess>
#include <QTest>

// Each failure mode runs in a fresh LF_STARTUP_PROBE process, since two of them end in a fatal
// message that aborts the process.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Crashing rows accept either a crash exit or any non-zero code, so their exitCode column is
    // unused. Only the build failure returns normally, with code 101.
    void failure_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crashes"); // a fatal message aborts
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no building thread")
            << "thread" << true << 0 << "unable to create thread with 8MiB stack";
        QTest::newRow("building fails")
            << "build" << false << 101
            << "building the generated application context failed: asset table broken";
        QTest::newRow("no window")
            << "window" << true << 0 << "running the application failed: qrc:/no/such/page.qml";
    }
    void failure()
    {
        QFETCH(QString, mode);
        QFETCH(bool, crashes);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the probe create its GUI application without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(LF_STARTUP_PROBE), {mode});
        QVERIFY(probe.waitForFinished(60000));
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        // The error output is checked first and printed on failure, so the probe's own message is
        // visible whichever exit check fails.
        QVERIFY2(err.contains(message), qPrintable(err));
        if (crashes) {
            QVERIFY2(probe.exitStatus() == QProcess::CrashExit || probe.exitCode() != 0,
                     qPrintable(err));
        } else {
            QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
            QCOMPARE(probe.exitCode(), exitCode);
        }
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
