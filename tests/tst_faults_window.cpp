/*
 * Drives the configuration window through WindowFixture while the disk runs out or the files it
 * reads and writes are not regular files. A fault is either a SmallDisk mounted on the shop folder
 * and filled, which needs root and is skipped otherwise, or a FileSizeLimit of one. runOk opens
 * the window with fresh FakeServices, edits the server, the temporary database and the report
 * path, and clicks BitBtn2. The fake's pause hook lets a test bring the fault on at a chosen pause
 * during Apply. Each test then checks the boxes shown, the bytes of Register.ini and
 * DbAliases.cfg, and which files are left in the shop.
 */
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "FaultInjection.h"
#include "IniDocument.h"
#include "TestFiles.h"
#include "WidgetEdits.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalServer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Two ways to make a write fail for lack of room: a full file system, or a limit on file size.
enum class Fault { FullDisk, SizeLimit };

// True once Apply has handed control back: the three buttons are enabled again and the progress
// bar is hidden.
bool barRestored(const TfrmConfigTools& w)
{
    return w.BitBtn2->isEnabled() && w.bbtnCancel->isEnabled() && w.BitBtn5->isEnabled() &&
           !w.ProgressBar1->isVisible();
}

// "SECTION/KEY=value" for every key line of an INI file, in file order.
QStringList keysOf(const QByteArray& ini)
{
    // The section is the text between '[' and the first ']'. Lines are trimmed, so a CRLF ending
    // leaves no '\r'. For example, "[DATABASE]\r\nDEFAULT=C\r\n" gives "DATABASE/DEFAULT=C", and a
    // key line before any section gives "/KEY=value".
    QStringList entries;
    QString section;
    for (QByteArray line : ini.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('['))
            section = QString::fromLatin1(line.mid(1, line.indexOf(']') - 1));
        else if (line.contains('='))
            entries << section + '/' + QString::fromLatin1(line);
    }
    return entries;
}

} // namespace

// Lets Fault and Special be QTest data columns.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Special)

class tst_FaultsWindow : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldReportFullDiskAndKeepBothFiles_data();
    void shouldReportFullDiskAndKeepBothFiles();
    void shouldLeaveOldOrNewValuesWhenDiskFillsDuringApply_data();
    void shouldLeaveOldOrNewValuesWhenDiskFillsDuringApply();
    void shouldOpenWithErrorWhenSettingsFileIsSpecial_data();
    void shouldOpenWithErrorWhenSettingsFileIsSpecial();
    void shouldEndApplyWithErrorWhenAliasFileIsSpecial_data();
    void shouldEndApplyWithErrorWhenAliasFileIsSpecial();
    void shouldRemoveStaleTemporariesAtStart();
    void shouldKeepBackupsOfBothFilesOnOk();

private:
    // The shop is the installation folder, where a small disk is mounted.
    QString shop() const { return folder(); }
    // The shop's folders and files, its Register.ini and an alias configuration with another
    // program's alias.
    void layOutShop();
    // Opens the window with fresh doubles, edits two fields, presses OK and closes the window;
    // `duringPause` runs at each pause.
    void runOk(const std::function<void(int)>& duringPause = {});
};

void tst_FaultsWindow::init()
{
    initFixture();
}

void tst_FaultsWindow::cleanup()
{
    cleanupFixture();
}

void tst_FaultsWindow::layOutShop()
{
    QVERIFY(WindowFixture::layOutShop({"PurgeC/", "Pictures/", "Log/", "Report2/Analysis/",
                                       "Report2/Form/", "Report2/Journal/", "Report2/Listing/",
                                       "Report2/Misc/", "Tmp.gdb", "Tmp2.gdb"}));
    // An empty seed means the seed file could not be read, so it is checked before it is written.
    const QByteArray seed = seeded(QStringLiteral("apply/window_seed.ini"));
    QVERIFY(!seed.isEmpty());
    QVERIFY(writeAll(iniPath(), seed));
    // OTHER is an alias of another program; later checks expect it to stay in place, with the new
    // aliases added after it.
    QVERIFY(writeAll(cfgPath(), "[OTHER]\nTYPE=MSSQL\nDATABASE NAME=keep\n"));
}

void tst_FaultsWindow::runOk(const std::function<void(int)>& duringPause)
{
    // Fresh doubles on every call, so boxes from an earlier runOk in the same test are not
    // counted.
    m_fake = std::make_unique<FakeServices>();
    QVERIFY(open(QByteArray()));
    // Closed on the way out, as a technician closes it, before the disk goes.
    const auto close = qScopeGuard([this] { m_window.reset(); });
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    FakeServices& fake = *m_fake;
    DatabasePage& database = *window.databasePage;
    QTest::keyClick(database.cbServer, Qt::Key_Up); // standalone
    retype(database.edtPosTmp, shop() + QStringLiteral("/Tmp2.gdb"));
    QTest::mouseClick(window.LabelDirectories, Qt::LeftButton);
    retype(window.directoriesPage->dedtReportPath, shop() + QStringLiteral("/Report2"));
    // Counted from 1 here, so the callback gets 1 for the first pause. The number FakeServices
    // passes in is ignored.
    int pauses = 0;
    fake.pause.onPause = [&](int) {
        if (duringPause)
            duringPause(++pauses);
    };
    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    // An application error ends Apply early. The window must then stay open, with its buttons
    // enabled and the progress bar hidden again.
    if (!fake.boxes.shown.isEmpty() &&
        fake.boxes.shown.last().kind == QLatin1String("application")) {
        QVERIFY(window.isVisible());
        QVERIFY(barRestored(window));
    }
}

void tst_FaultsWindow::shouldReportFullDiskAndKeepBothFiles_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("full file system") << Fault::FullDisk;
    QTest::newRow("file size limit") << Fault::SizeLimit;
}

void tst_FaultsWindow::shouldReportFullDiskAndKeepBothFiles()
{
    QFETCH(Fault, fault);
    SmallDisk disk(shop(), 128);
    // The full-disk row needs the mount. The size-limit row runs without it.
    if (fault == Fault::FullDisk && !disk.mounted())
        QSKIP("mounting a small file system needs root; the file size limit row covers this");
    layOutShop();
    const QByteArray ini = readAll(iniPath());
    const QByteArray cfg = readAll(cfgPath());
    // The fault is set up before runOk, so the very first write of Apply meets it.
    std::unique_ptr<FileSizeLimit> limit;
    if (fault == Fault::FullDisk)
        QVERIFY(disk.fill());
    else
        limit = std::make_unique<FileSizeLimit>(rlim_t(1));

    runOk();
    // The limit is lifted as soon as OK returns, so nothing later in the test runs under it.
    limit.reset();

    // Exactly one box, naming Register.ini. Both files must keep their old bytes, so the failed
    // write changed neither of them.
    QCOMPARE(boxesOf(*m_fake),
             QStringList{QStringLiteral("application: Unable to write to %1.").arg(iniPath())});
    QCOMPARE(readAll(iniPath()), ini);
    QCOMPARE(readAll(cfgPath()), cfg);
}

void tst_FaultsWindow::shouldLeaveOldOrNewValuesWhenDiskFillsDuringApply_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("atPause"); // the disk fills while the n-th pause runs
    // Four pauses times two faults give eight rows.
    for (int pause = 1; pause <= 4; ++pause) {
        QTest::addRow("full file system at pause %d", pause) << Fault::FullDisk << pause;
        QTest::addRow("file size limit at pause %d", pause) << Fault::SizeLimit << pause;
    }
}

void tst_FaultsWindow::shouldLeaveOldOrNewValuesWhenDiskFillsDuringApply()
{
    QFETCH(Fault, fault);
    QFETCH(int, atPause);
    SmallDisk disk(shop(), 256);
    if (fault == Fault::FullDisk && !disk.mounted())
        QSKIP("mounting a small file system needs root; the file size limit rows cover this");

    // What an Apply that succeeds leaves, as the reference of every new value.
    layOutShop();
    // The old and new settings are kept as key lines, so a settings file left after a fault can be
    // judged one entry at a time.
    const QStringList oldIni = keysOf(readAll(iniPath()));
    const QByteArray oldCfg = readAll(cfgPath());
    {
        // This run has no fault and must end with the completion box; what it leaves becomes the
        // new reference.
        runOk();
        QCOMPARE(boxesOf(*m_fake),
                 QStringList{QStringLiteral("information: Calvex Update Completed.")});
    }
    const QStringList newIni = keysOf(readAll(iniPath()));
    const QByteArray newCfg = readAll(cfgPath());
    // Without this, the old-or-new checks below would pass even if Apply changed nothing.
    QVERIFY(newIni != oldIni && newCfg != oldCfg);

    // Puts the old Register.ini and DbAliases.cfg back before the run with the fault.
    layOutShop();
    std::unique_ptr<FileSizeLimit> limit;
    // The fault comes only at the chosen pause, so writes before it succeed and later ones meet
    // it.
    runOk([&](int pause) {
        if (pause != atPause)
            return;
        if (fault == Fault::FullDisk)
            QVERIFY(disk.fill());
        else
            limit = std::make_unique<FileSizeLimit>(rlim_t(1));
    });
    limit.reset();

    // cfg must lie between the old and the new configuration, and be cut only where an alias ends.
    // Whatever newCfg has beyond it must start with "\n[".
    const QByteArray cfg = readAll(cfgPath());
    // The aliases are saved one after the other: old, new, or the old with the first few added.
    QVERIFY2(cfg.startsWith(oldCfg) && newCfg.startsWith(cfg) &&
                 (cfg == newCfg || newCfg.mid(cfg.size()).startsWith("\n[")),
             cfg.constData());
    // Every entry left must be an old entry or a new one, never some other value.
    const QStringList ini = keysOf(readAll(iniPath()));
    // The settings file must not be left empty.
    QVERIFY(!ini.isEmpty());
    for (const QString& entry : ini)
        QVERIFY2(oldIni.contains(entry) || newIni.contains(entry), qPrintable(entry));
    for (const QString& entry : oldIni) {
        // Every old key must still be present with some value. For example, the entry
        // "DATABASE/DEFAULT=C" gives the prefix "DATABASE/DEFAULT=".
        const QString key = entry.section('=', 0, 0) + '=';
        QVERIFY2(std::any_of(ini.begin(), ini.end(),
                             [&](const QString& e) { return e.startsWith(key); }),
                 qPrintable(key));
    }
    // If an error was shown, it must come from one of the two writes that can fail. With no error
    // shown, Apply ran to its end.
    if (!m_fake->boxes.shown.isEmpty() &&
        m_fake->boxes.shown.last().kind == QLatin1String("application"))
        QVERIFY2(
            m_fake->boxes.shown.last().text.startsWith(QLatin1String("Unable to write to ")) ||
                m_fake->boxes.shown.last().text.startsWith(QLatin1String("Cannot save the alias")),
            qPrintable(m_fake->boxes.shown.last().text));
    // Apart from .filler and the two backups, only the shop's own files may remain; a temporary
    // file left behind makes the comparison fail.
    QStringList left = QDir(shop()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral(".filler"));
    left.removeAll(QStringLiteral("Register.ini.bak"));
    left.removeAll(QStringLiteral("DbAliases.cfg.bak"));
    QCOMPARE(left, QStringList({"DbAliases.cfg", "Register.ini", "Tmp.gdb", "Tmp2.gdb"}));
}

void tst_FaultsWindow::shouldOpenWithErrorWhenSettingsFileIsSpecial_data()
{
    QTest::addColumn<Special>("special");
    QTest::newRow("FIFO") << Special::Fifo;
    QTest::newRow("socket") << Special::Socket;
    QTest::newRow("folder") << Special::Folder;
    QTest::newRow("link to /dev/zero") << Special::DevZeroLink;
}

void tst_FaultsWindow::shouldOpenWithErrorWhenSettingsFileIsSpecial()
{
    QFETCH(Special, special);
    // Passed to makeSpecialFile for the socket row.
    QLocalServer server;
    QVERIFY(makeSpecialFile(special, iniPath(), server));
    // Opening must finish within 5 s even when Register.ini is a FIFO with no writer or a link to
    // the endless /dev/zero.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(open(QByteArray()));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(boxesOf(*m_fake),
             QStringList{QStringLiteral("application: Unable to write to %1.").arg(iniPath())});
}

void tst_FaultsWindow::shouldEndApplyWithErrorWhenAliasFileIsSpecial_data()
{
    // The same four kinds of special file, this time standing as DbAliases.cfg.
    shouldOpenWithErrorWhenSettingsFileIsSpecial_data();
}

void tst_FaultsWindow::shouldEndApplyWithErrorWhenAliasFileIsSpecial()
{
    QFETCH(Special, special);
    layOutShop();
    // The seeded configuration is removed so the special file can take its name.
    QVERIFY(QFile::remove(cfgPath()));
    QLocalServer server;
    QVERIFY(makeSpecialFile(special, cfgPath(), server));
    runOk();
    // Only a folder gets its own reason; the FIFO, the socket and the link to /dev/zero share the
    // other one.
    const QString reason = special == Special::Folder ? QStringLiteral("it is a folder")
                                                      : QStringLiteral("it is not a regular file");
    QCOMPARE(boxesOf(*m_fake),
             QStringList{QStringLiteral("application: Cannot read the alias configuration %1: %2.")
                             .arg(cfgPath(), reason)});
}

void tst_FaultsWindow::shouldRemoveStaleTemporariesAtStart()
{
    layOutShop();
    // Only the hidden ".name.calvex-XXXXXX" temporaries may be removed. Register.ini.k9Xq2Z has
    // the same suffix without that pattern and must stay, as must the backups and the other files
    // named like the settings.
    QVERIFY(createEntries(shop(),
                          {".Register.ini.calvex-k9Xq2Z", ".DbAliases.cfg.calvex-Qw3rTy",
                           ".Register.ini.bak.calvex-a1B2c3", "Register.ini.bak",
                           "Register.ini.k9Xq2Z", "Register.ini.backup", "DbAliases.cfg.SAVED1"}));
    QVERIFY(open(QByteArray()));
    // Removing stale temporaries shows no box.
    QCOMPARE(boxesOf(*m_fake), QStringList());
    QCOMPARE(
        QDir(shop()).entryList({"*Register.ini*", "*DbAliases.cfg*"}, QDir::Files | QDir::Hidden),
        QStringList({"DbAliases.cfg", "DbAliases.cfg.SAVED1", "Register.ini", "Register.ini.backup",
                     "Register.ini.bak", "Register.ini.k9Xq2Z"}));
}

// OK keeps the settings as they were before it, and the first alias save the configuration, so a
// technician can undo a bad Apply by hand; an older backup is replaced.
void tst_FaultsWindow::shouldKeepBackupsOfBothFilesOnOk()
{
    layOutShop();
    const QByteArray ini = readAll(iniPath());
    const QByteArray cfg = readAll(cfgPath());
    // Owner read and write plus group read; the backup must end up with the same permissions as
    // Register.ini.
    QVERIFY(
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // An older backup already exists; after OK it must hold the settings as they were before OK.
    QVERIFY(writeAll(iniPath() + ".bak", "older backup"));

    runOk();

    QCOMPARE(boxesOf(*m_fake),
             QStringList{QStringLiteral("information: Calvex Update Completed.")});
    QVERIFY(readAll(iniPath()) != ini && readAll(cfgPath()) != cfg);
    QCOMPARE(readAll(iniPath() + ".bak"), ini);
    QCOMPARE(readAll(cfgPath() + ".bak"), cfg);
    QCOMPARE(QFile::permissions(iniPath() + ".bak"), QFile::permissions(iniPath()));
}

QTEST_MAIN(tst_FaultsWindow)
#include "tst_faults_window.moc"
