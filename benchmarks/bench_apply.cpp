// OK's Apply on the real window, without its four pauses (the pause service records them and
// returns at once): a technician re-points the shop at another database folder and purge folder,
// and OK validates, writes every value, registers the five aliases and closes.
#include "BenchShop.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "FakeServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ApplyWithoutPauses(benchmark::State& state)
{
    const bool large = state.range(0) != 0;
    QTemporaryDir dir;
    if (!bench::layOut(dir.path())) {
        state.SkipWithError("cannot lay out the shop");
        return;
    }
    const QString settingsPath = dir.filePath(QStringLiteral("Register.ini"));
    const QString aliasesPath = dir.filePath(QStringLiteral("DbAliases.cfg"));
    const QByteArray settings =
        large ? bench::largeSettings(dir.path()) : bench::realisticSettings(dir.path());
    const QByteArray aliases = bench::aliases(dir.path(), large ? 5000 : 0);

    for (auto _ : state) {
        bench::writeFile(settingsPath, settings);
        bench::writeFile(aliasesPath, aliases);
        FakeServices fake;
        TfrmConfigTools window(dir.filePath(QStringLiteral("calvex")), fake.services());
        window.show();
        DatabasePage& database = *window.databasePage;
        database.DirLocalC->setText(dir.filePath(QStringLiteral("Db2")));
        database.BitBtn6Click();
        database.DirPurgeLocalC->setText(dir.filePath(QStringLiteral("Purge2")));
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        window.BitBtn2->click();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

        if (fake.boxes.shown.size() != 1 ||
            fake.boxes.shown[0].text != QStringLiteral("Calvex Update Completed.") ||
            fake.pause.pauses != QList<int>({100, 100, 500, 500}))
            state.SkipWithError("Apply did not complete");
    }
}
BENCHMARK(ApplyWithoutPauses)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("large")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

// `--lay-out DIR LARGE` lays out the shop that the start-up runs open, with the files of the
// Apply benchmark, and ends.
int layOutShop(const QString& dir, bool large)
{
    const bool ok =
        QDir().mkpath(dir) && bench::layOut(dir) &&
        bench::writeFile(dir + QStringLiteral("/Register.ini"),
                         large ? bench::largeSettings(dir) : bench::realisticSettings(dir)) &&
        bench::writeFile(dir + QStringLiteral("/DbAliases.cfg"),
                         bench::aliases(dir, large ? 5000 : 0));
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--lay-out") == 0)
        return layOutShop(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "0") != 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
