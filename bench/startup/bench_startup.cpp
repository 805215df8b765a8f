// Start-up time of the app: from starting the process to its window's first
// frame, on the offscreen platform. Each iteration starts a fresh process.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

// Measures wall time from starting the probe process to reading its "first-frame" line;
// UseManualTime below makes the benchmark report exactly this span per iteration.
void BM_StartupToFirstFrame(benchmark::State &state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child process inherits this environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral(LF_FRAME_PROBE), {});
        bool framed = false;
        // Each chunk is searched on its own. The loop also stops when waitForReadyRead returns
        // false, which happens after 10 s without output or once the probe has exited.
        while (!framed && probe.waitForReadyRead(10000)) {
            framed = probe.readAll().contains("first-frame");
        }
        // Time is taken before waiting for the exit, so the probe's shutdown is not counted.
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        probe.waitForFinished(10000);
        if (!framed) {
            state.SkipWithError("the probe drew no frame");
            // Stops the remaining iterations after the first run that showed no frame.
            break;
        }
        state.SetIterationTime(seconds);
    }
    // Reported beside the result so the run can be compared with the goal.
    state.counters["target_ms"] = 300;
}

} // namespace

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
