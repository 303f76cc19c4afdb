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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

// Shows the window and re-points the shop at its second database and purge folders, as the
// technician does before OK.
void rePoint(TfrmConfigTools& window, const QString& dir)
{
    window.show();
    DatabasePage& database = *window.databasePage;
    database.DirLocalC->setText(dir + QStringLiteral("/Db2"));
    database.BitBtn6Click();
    database.DirPurgeLocalC->setText(dir + QStringLiteral("/Purge2"));
    QApplication::processEvents();
}

bool completed(const FakeServices& fake)
{
    return fake.boxes.shown.size() == 1 &&
           fake.boxes.shown[0].text == QStringLiteral("Calvex Update Completed.") &&
           fake.pause.pauses == QList<int>({100, 100, 500, 500});
}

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
        rePoint(window, dir.path());

        QElapsedTimer clock;
        clock.start();
        window.BitBtn2->click();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

        if (!completed(fake))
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

// A number from one of the process's /proc files ("VmHWM:" of status, "wchar:" of io).
long long procValue(const char* file, const QByteArray& field)
{
    QFile proc(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line; !(line = proc.readLine()).isEmpty();)
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

long long peakRssKiB()
{
    return procValue("status", "VmHWM:");
}

// `--lay-out DIR KIND [COUNT]` lays out a shop for the start-up runs and for --ok, and ends.
// KIND is realistic or large (the files of the Apply benchmark), junk-settings (COUNT lines of
// junk in Register.ini, 30 Mi by default: 62.9 MB), junk-aliases (COUNT lines "[a]" before the
// five aliases, 15 Mi by default: 62.9 MB) or long-comment (one comment line of COUNT bytes,
// 10 MB by default, in a realistic Register.ini).
int layOutShop(const QString& dir, const QByteArray& kind, qsizetype count)
{
    QByteArray settings = bench::realisticSettings(dir);
    QByteArray aliases = bench::aliases(dir, 0);
    if (kind == "large") {
        settings = bench::largeSettings(dir);
        aliases = bench::aliases(dir, 5000);
    } else if (kind == "junk-settings") {
        settings = bench::junkSettings(dir, count > 0 ? count : 30 << 20);
    } else if (kind == "junk-aliases") {
        aliases = bench::junkAliases(dir, count > 0 ? count : 15 << 20);
    } else if (kind == "long-comment") {
        settings = bench::longCommentSettings(dir, count > 0 ? count : 10'000'000);
    } else if (kind != "realistic") {
        std::fprintf(stderr, "unknown kind of shop: %s\n", kind.constData());
        return 2;
    }
    const bool ok = QDir().mkpath(dir) && bench::layOut(dir) &&
                    bench::writeFile(dir + QStringLiteral("/Register.ini"), settings) &&
                    bench::writeFile(dir + QStringLiteral("/DbAliases.cfg"), aliases);
    return ok ? 0 : 1;
}

// `--ok DIR SECONDS` opens the window on the shop laid out in DIR, re-points it as the
// benchmark does and runs OK once, in a process of its own so that its peak memory is OK's.
// Prints "<milliseconds of OK> <peak RSS in KiB once loaded> <peak RSS in KiB through OK>
// <bytes OK wrote>" (to every file, the backups included). A run still going after SECONDS
// (loading included) prints "timeout <peak RSS in KiB by then>" and ends with 3. The window goes
// to the display the environment names, so that its memory compares with the floor window's.
int okOnce(int argc, char** argv)
{
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const int seconds = QByteArray(argv[3]).toInt();
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::printf("timeout %lld\n", peakRssKiB());
        std::fflush(stdout);
        std::_Exit(3);
    }).detach();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeServices fake;
    TfrmConfigTools window(dir + QStringLiteral("/calvex"), fake.services());
    rePoint(window, dir);
    const long long loaded = peakRssKiB();
    const long long writtenBefore = procValue("io", "wchar:");

    QElapsedTimer clock;
    clock.start();
    window.BitBtn2->click();
    const qint64 elapsed = clock.elapsed();
    const long long written = procValue("io", "wchar:") - writtenBefore;
    if (!completed(fake)) {
        std::fprintf(stderr, "OK did not complete: %s\n",
                     qPrintable(fake.boxes.shown.value(0).text));
        return 1;
    }
    std::printf("%lld %lld %lld %lld\n", static_cast<long long>(elapsed), loaded, peakRssKiB(),
                written);
    return 0;
}

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], "--lay-out") == 0)
        return layOutShop(QString::fromLocal8Bit(argv[2]), argv[3],
                          argc == 5 ? QByteArray(argv[4]).toLongLong() : 0);
    if (argc == 4 && qstrcmp(argv[1], "--ok") == 0)
        return okOnce(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
