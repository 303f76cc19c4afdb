// A write reported done survives a power cut: the new content is synced before it is renamed
// over the old file, and the folder is synced after the rename, for both shared files and their
// backups. The writes run in a child process with a preloaded library (trace/SyncTrace.cpp)
// that records its renames and syncs as the system sees them.
#include "AtomicFile.h"
#include "Errors.h"
#include "FileAliasEngine.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// One of the program's writes, done in the folder `shop` by the child process.
int act(const QString& action, const QString& shop)
{
    const QString settings = shop + QStringLiteral("/Register.ini");
    QString error = QStringLiteral("(no such action)");
    bool done = false;
    try {
        if (action == QLatin1String("write")) {
            done = writeFileAtomically(settings, "[DATABASE]\r\nDEFAULT=T\r\n", &error);
        } else if (action == QLatin1String("back up")) {
            done = backUpFile(settings, &error);
        } else if (action == QLatin1String("save aliases")) {
            FileAliasEngine engine(shop + QStringLiteral("/DbAliases.cfg"));
            engine.AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"), {});
            engine.SaveConfigFile();
            done = true;
        }
    } catch (const CalvexError& e) {
        error = e.message();
    }
    if (!done)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return done ? 0 : 1;
}

struct Event
{
    QString kind; // "rename" or "sync"
    QString path; // a rename: where it went
    QString from; // a rename: what was renamed
};

QList<Event> eventsIn(const QByteArray& trace)
{
    QList<Event> events;
    for (const QByteArray& line : trace.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && fields.at(0) == "rename")
            events.append({QStringLiteral("rename"), QFile::decodeName(fields.at(2)),
                           QFile::decodeName(fields.at(1))});
        else if (fields.size() == 2 && fields.at(0) == "sync")
            events.append({QStringLiteral("sync"), QFile::decodeName(fields.at(1)), QString()});
    }
    return events;
}

// For each rename under `shop`, in order: where it went, whether what was renamed had been
// synced before, and whether its folder was synced after it, before the next rename.
QStringList storiesOf(const QList<Event>& events, const QString& shop)
{
    QStringList stories;
    for (int i = 0; i < events.size(); ++i) {
        const Event& rename = events.at(i);
        if (rename.kind != QLatin1String("rename") || !rename.path.startsWith(shop + '/'))
            continue;
        bool contentSynced = false, folderSynced = false;
        for (int j = 0; j < i; ++j)
            contentSynced = contentSynced || (events.at(j).kind == QLatin1String("sync") &&
                                              events.at(j).path == rename.from);
        const QString folder = QFileInfo(rename.path).path();
        for (int j = i + 1; j < events.size() && events.at(j).kind == QLatin1String("sync"); ++j)
            folderSynced = folderSynced || events.at(j).path == folder;
        stories << QStringLiteral("%1: content %2, folder %3")
                       .arg(rename.path.mid(shop.size() + 1),
                            contentSynced ? QStringLiteral("synced") : QStringLiteral("NOT synced"),
                            folderSynced ? QStringLiteral("synced") : QStringLiteral("NOT synced"));
    }
    return stories;
}

} // namespace

class tst_Durability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldSyncContentBeforeAndFolderAfterEachRename_data();
    void shouldSyncContentBeforeAndFolderAfterEachRename();
};

void tst_Durability::shouldSyncContentBeforeAndFolderAfterEachRename_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("linked"); // Register.ini is a link to data/Shared.ini
    QTest::addColumn<QStringList>("renamed");

    QTest::newRow("Register.ini written") << "write" << false << QStringList{"Register.ini"};
    QTest::newRow("Register.ini written through a link")
        << "write" << true << QStringList{"data/Shared.ini"};
    QTest::newRow("Register.ini backed up")
        << "back up" << false << QStringList{"Register.ini.bak"};
    QTest::newRow("DbAliases.cfg saved, with its backup")
        << "save aliases" << false << QStringList{"DbAliases.cfg.bak", "DbAliases.cfg"};
}

void tst_Durability::shouldSyncContentBeforeAndFolderAfterEachRename()
{
    QFETCH(QString, action);
    QFETCH(bool, linked);
    QFETCH(QStringList, renamed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The trace names folders as the system does: without links on the way.
    const QString shop = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/shop");
    QVERIFY(QDir().mkpath(shop + QStringLiteral("/data")));
    const QString settings = shop + QStringLiteral("/Register.ini");
    if (linked) {
        QVERIFY(writeAll(shop + QStringLiteral("/data/Shared.ini"), "[DATABASE]\r\nDEFAULT=C\r\n"));
        QVERIFY(QFile::link(shop + QStringLiteral("/data/Shared.ini"), settings));
    } else {
        QVERIFY(writeAll(settings, "[DATABASE]\r\nDEFAULT=C\r\n"));
    }
    QVERIFY(writeAll(shop + QStringLiteral("/DbAliases.cfg"), "[OTHER]\nTYPE=MSSQL\n"));

    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CALVEX_SYNC_TRACE_LIBRARY));
    environment.insert(QStringLiteral("CALVEX_SYNC_TRACE"), trace);
    // In the sanitizer build the sanitizer's runtime is no longer the first library loaded.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--act"), action, shop});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QStringList expected;
    for (const QString& name : renamed)
        expected << name + QStringLiteral(": content synced, folder synced");
    QCOMPARE(storiesOf(eventsIn(readAll(trace)), shop), expected);
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--act") == 0)
        return act(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    tst_Durability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
