// Reading and writing the shared files: Register.ini values read and written one at a time, as
// the window does, on a realistic and on a 1 MB file; and an alias save beside 5,000 aliases.
#include "BenchShop.h"
#include "FileAliasEngine.h"
#include "ProfileFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray settingsOfSize(const QString& dir, int size)
{
    return size == 0 ? bench::realisticSettings(dir) : bench::largeSettings(dir, size);
}

// A read of a file nobody changed: the file's stamps are checked, nothing is parsed again.
void ReadUnchanged(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Register.ini"));
    bench::writeFile(path, settingsOfSize(dir.path(), int(state.range(0))));
    ProfileFile file(path);
    if (!file.read(QStringLiteral("DATABASE"), QStringLiteral("POS_PATH")))
        state.SkipWithError("the key is not there");
    for (auto _ : state)
        benchmark::DoNotOptimize(file.read(QStringLiteral("REPORT"), QStringLiteral("LOG_EXT")));
}
BENCHMARK(ReadUnchanged)->Arg(0)->Arg(1 << 20)->ArgName("bytes");

// A write that changes a value: the whole new file reaches the disk before it replaces the old.
void WriteChanged(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Register.ini"));
    bench::writeFile(path, settingsOfSize(dir.path(), int(state.range(0))));
    ProfileFile file(path);
    int round = 0;
    for (auto _ : state) {
        QString error;
        if (!file.write(QStringLiteral("REPORT"), QStringLiteral("LOG_EXT"),
                        QString::number(++round % 2 ? 1 : 2), &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(WriteChanged)->Arg(0)->Arg(1 << 20)->ArgName("bytes")->Unit(benchmark::kMicrosecond);

// What Apply asks of the alias engine: five look-ups, five changes, one save.
void RegisterFiveAliases(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DbAliases.cfg"));
    bench::writeFile(path, bench::aliases(dir.path(), int(state.range(0))));
    int round = 0;
    for (auto _ : state) {
        FileAliasEngine engine(path);
        const QString folder =
            dir.path() + (++round % 2 ? QStringLiteral("/Db2/") : QStringLiteral("/Db/"));
        for (const char* name : {"POSSYS", "POSHIS", "POSAPP", "POSSTK", "POSTMP"}) {
            const QString alias = QLatin1String(name);
            if (!engine.IsAlias(alias))
                state.SkipWithError("an alias is missing");
            engine.ModifyAlias(
                alias, {QStringLiteral("SERVER NAME=") + folder + alias + QStringLiteral(".FDB"),
                        QStringLiteral("USER NAME=SYSDBA")});
        }
        engine.SaveConfigFile();
    }
}
BENCHMARK(RegisterFiveAliases)->Arg(0)->Arg(5000)->ArgName("others")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
