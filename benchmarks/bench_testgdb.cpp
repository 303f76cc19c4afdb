// "Test GDB" on five aliases whose server never answers: a socket on 127.0.0.1 that takes each
// connection and never sends a byte. The time runs from the window's opening to its last row,
// with the real client library and the window's own time-out.
#include "DatabaseTestDialog.h"
#include "SilentPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

void TestGdbSilentServer(benchmark::State& state)
{
    SilentPeer silent;
    if (silent.port() <= 0) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    QList<AliasConnection> aliases;
    for (const char* alias : {"POSSYS", "POSHIS", "POSAPP", "POSSTK", "POSTMP"})
        aliases.append({QLatin1String(alias), QStringLiteral("127.0.0.1/%1:/srv/pos/%2.FDB")
                                                  .arg(silent.port())
                                                  .arg(QLatin1String(alias))});

    for (auto _ : state) {
        DatabaseTestDialog dialog(aliases, [] { return makeFirebirdProbe(); });
        QEventLoop loop;
        QObject::connect(&dialog.run(), &DatabaseTestRun::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        dialog.show();
        loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!dialog.isFinished()) {
            state.SkipWithError("the test did not finish");
            return;
        }
        for (int row = 0; row < aliases.size(); ++row) {
            if (!dialog.resultText(row).contains(QLatin1String("connection rejected"))) {
                state.SkipWithError(qPrintable(dialog.resultText(row)));
                return;
            }
        }
    }
}
BENCHMARK(TestGdbSilentServer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
