/*
 * Checks what the configuration window's OK button (BitBtn2) does to the archive selection and to
 * the two archive aliases. init lays out a shop folder tree and seeds the INI. Each test then
 * overwrites DATABASE keys, writes the aliases file, presses OK, and destroys the window before
 * reading the files back. One test compares the aliases against those the archive dialog writes
 * itself when given the settings as OK left them. Another shows that a failing database stage
 * leaves the aliases byte for byte as they were.
 */
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "dlg_ArchiveGDB.h"
#include "FileAliasEngine.h"
#include "SettingsFile.h"
#include "SettingsHandle.h"
#include "ShownText.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Both archive sections point at one year folder's files; these SERVER NAME lines are what a reset
// to the default should rewrite.
const QByteArray AtYear = "[ZorvStk]\nTYPE=INTRBASE\nSERVER NAME=/Db/2025/ZorvStk.gdb\n"
                          "USER NAME=KLYDBA\n\n[ZorvHis]\nTYPE=INTRBASE\n"
                          "SERVER NAME=/Db/2025/ZorvHis.gdb\nUSER NAME=SYSDBA\n";

} // namespace

// OK resets a stored year selection to "Default GDB"; the two archive aliases must follow it,
// or the suite would go on reading the archived year.
class tst_ArchiveReset : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shouldRepointExistingArchiveAliasesWhenOkResetsYear_data();
    void shouldRepointExistingArchiveAliasesWhenOkResetsYear();
    void shouldRepointAsDialogDefaultDoesOnSettingsOkStored_data();
    void shouldRepointAsDialogDefaultDoesOnSettingsOkStored();
    void shouldRepointNothingWhenDatabaseStageFails();

private:
    // Path of a file or folder under the fixture folder.
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }
    // Opens the window on the installation, presses OK and closes the window; the boxes shown.
    QStringList pressOk();
};

void tst_ArchiveReset::init()
{
    initFixture();
    // Names ending in "/" are folders; the rest are files that a database stage can find.
    QVERIFY(
        layOutShop({"PurgeC/", "PurgeT/", "Pictures/", "DbTrain/POSAPP.FDB", "DbTrain/POSHIS.FDB",
                    "DbTrain/POSSTK.FDB", "DbTrain/POSSYS.FDB", "Tmp.gdb"}));
    QVERIFY(writeAll(iniPath(), seeded(QStringLiteral("apply/window_seed.ini"))));
}

void tst_ArchiveReset::cleanup()
{
    cleanupFixture();
}

void tst_ArchiveReset::shouldRepointExistingArchiveAliasesWhenOkResetsYear_data()
{
    QTest::addColumn<QString>("stored");      // ARCHIVE_GDB before OK
    QTest::addColumn<QByteArray>("aliases");  // the archive aliases before OK
    QTest::addColumn<QByteArray>("expected"); // and after

    const QByteArray atYear = AtYear;
    // The expected default aliases: the two year paths are swapped for the ZORVSTK_SERVER and
    // ZORVHIS_SERVER values written below.
    const QByteArray atDefault = QByteArray(atYear)
                                     .replace("/Db/2025/ZorvStk.gdb", "/Db/Stock.gdb")
                                     .replace("/Db/2025/ZorvHis.gdb", "/Db/History.gdb");
    QTest::newRow("year selected: both re-pointed") << "2025 Archive GDB" << atYear << atDefault;
    // Only the stock section exists. After OK it is re-pointed to /Db/Stock.gdb, and no history
    // section is created.
    const QByteArray stockOnly = "[ZorvStk]\nTYPE=INTRBASE\nSERVER NAME=/Db/2025/ZorvStk.gdb\n";
    QTest::newRow("year selected: the missing one is not added")
        << "2025 Archive GDB" << stockOnly
        << QByteArray(stockOnly).replace("2025/ZorvStk", "Stock");
    // With the default already stored, OK leaves the aliases as they were.
    QTest::newRow("default selected: nothing changes") << "Default GDB" << atYear << atYear;
}

void tst_ArchiveReset::shouldRepointExistingArchiveAliasesWhenOkResetsYear()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, aliases);
    QFETCH(QByteArray, expected);
    // This handle stays open across the window's life; ARCHIVE_GDB is read back through it after
    // the window closes.
    auto settings = SettingsFile::open(iniPath());
    settings->writeText("DATABASE", "ARCHIVE_GDB", stored);
    settings->writeText("DATABASE", "ZORVSTK_SERVER", "/Db/Stock.gdb");
    settings->writeText("DATABASE", "ZORVHIS_SERVER", "/Db/History.gdb");
    QVERIFY(open(QByteArray(), aliases));
    QVERIFY(showWindow());
    // One Up press on the mode list selects standalone mode.
    QTest::keyClick(m_window->databasePage->cbServer, Qt::Key_Up); // standalone
    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);
    // The success notice must be the only box, so the reset raised no error.
    QCOMPARE(m_fake->boxes.shown.size(), 1);
    QCOMPARE(m_fake->boxes.shown.first().text, QStringLiteral("Calvex Update Completed."));
    // The hint changes as soon as OK completes, before the window closes.
    QCOMPARE(shownText(m_window->BitBtn5->toolTip()), QStringLiteral("Default GDB"));
    m_window.reset(); // closing saves the aliases
    QCOMPARE(settings->readText("DATABASE", "ARCHIVE_GDB"), QStringLiteral("Default GDB"));
    // The handle is released before the aliases file is read.
    settings.reset();
    const QByteArray saved = readAll(cfgPath());
    // Only the start is compared, because the re-pointed archive sections come first in the saved
    // file.
    QVERIFY2(saved.startsWith(expected), saved.constData()); // the POS aliases follow
}

QStringList tst_ArchiveReset::pressOk()
{
    // QVERIFY cannot be used in a function that returns a value, so a failed open becomes a single
    // message that the caller's comparison rejects.
    if (!open(QByteArray()) || !showWindow())
        return {QStringLiteral("the window did not open")};
    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);
    // Destroying the window saves the aliases, so callers can read the file straight after.
    m_window.reset();
    QStringList shown;
    for (const ShownBox& box : m_fake->boxes.shown)
        shown << box.text;
    return shown;
}

void tst_ArchiveReset::shouldRepointAsDialogDefaultDoesOnSettingsOkStored_data()
{
    QTest::addColumn<QString>("mode");      // DATABASE_SERVER
    QTest::addColumn<QString>("set");       // the set the page loads and OK stores
    QTest::addColumn<QString>("storedSet"); // DEFAULT_SERVER before OK
    QTest::addColumn<QString>("os");        // OS_SERVER

    // Eight rows, one for each combination of set, mode and server system, each with
    // DEFAULT_SERVER already equal to the set. For example, set "C", mode "LOCAL" and os "0" give
    // "production, LOCAL, Windows server".
    for (const char* set : {"T", "C"})
        for (const char* mode : {"LOCAL", "REMOTE"})
            for (const char* os : {"0", "1"})
                QTest::addRow("%s, %s, %s server", *set == 'C' ? "production" : "training", mode,
                              *os == '0' ? "Windows" : "Linux")
                    << mode << set << set << os;
    // The standalone page loads the set from DEFAULT; OK makes DEFAULT_SERVER follow it.
    QTest::newRow("production, LOCAL, stored before as training") << "LOCAL"
                                                                  << "C"
                                                                  << "T"
                                                                  << "0";
}

// A year was chosen before OK: afterwards the archive aliases are what choosing "Default GDB"
// in the dialog gives on the settings as OK left them, not as they were before it.
void tst_ArchiveReset::shouldRepointAsDialogDefaultDoesOnSettingsOkStored()
{
    QFETCH(QString, mode);
    QFETCH(QString, set);
    QFETCH(QString, storedSet);
    QFETCH(QString, os);
    const QString dir = folder();
    // The remote train folder, in Windows or Linux style according to OS_SERVER.
    const QString server =
        os == QLatin1String("0") ? QStringLiteral("D:\\Train\\") : QStringLiteral("/srv/train/");
    QList<QPair<QString, QString>> stored{
        {"DATABASE_SERVER", mode},
        {"DEFAULT", set},
        {"DEFAULT_SERVER", storedSet},
        {"OS_SERVER", os},
        {"ARCHIVE_GDB", "2025 Archive GDB"},
        {"ZORVSTK_SERVER", "/Db/Stock.gdb"},
        {"ZORVHIS_SERVER", "/Db/History.gdb"},
        // What the Apply before this one stored.
        {"TRAINSTK_SERVER", "/before/POSSTK.FDB"},
        {"TRAINHIS_SERVER", "/before/POSHIS.FDB"},
        {"TRAIN_PATH", dir + "/DbTrain"},
        {"TRAIN_PURGE_PATH", dir + "/PurgeT"},
        {"TRAIN_PATH_R", server},
        {"TRAIN_PURGE_PATH_R", dir + "/PurgeT"},
    };
    // Adds a local and a remote path for each of the four roles. For role "STK" these are
    // TRAINSTK_FILE = dir/DbTrain/POSSTK.FDB and TRAINSTK_FILE_R = server + POSSTK.FDB.
    for (const char* role : {"APP", "HIS", "STK", "SYS"}) {
        const QString file = QStringLiteral("POS%1.FDB").arg(QLatin1String(role));
        stored.append(
            {QStringLiteral("TRAIN%1_FILE").arg(QLatin1String(role)), dir + "/DbTrain/" + file});
        stored.append({QStringLiteral("TRAIN%1_FILE_R").arg(QLatin1String(role)), server + file});
    }
    {
        // The handle lives only in this block, so the values are written before the window opens.
        const SettingsHandle settings = openSettings(iniPath());
        for (const auto& [key, value] : stored)
            settings->writeText("DATABASE", key, value);
    }
    QVERIFY(writeAll(cfgPath(), AtYear));

    // OK must succeed with only its notice, or the comparison below would be against a failed run.
    QCOMPARE(pressOk(), QStringList{"Calvex Update Completed."});
    const QByteArray applied = readAll(cfgPath());

    // The dialog, on the settings OK left and the aliases as they were before OK.
    QTemporaryDir other;
    // The copies go to a separate folder, so the dialog's run cannot touch the suite's own files.
    const QString otherIni = other.filePath(QStringLiteral("Register.ini"));
    const QString otherAliases = other.filePath(QStringLiteral("DbAliases.cfg"));
    QVERIFY(writeAll(otherIni, readAll(iniPath())));
    QVERIFY(writeAll(otherAliases, AtYear));
    {
        // Its own services, so any box the dialog raises is recorded apart from the suite's.
        FakeServices fake;
        const SettingsHandle settings = openSettings(otherIni);
        FileAliasEngine engine(otherAliases);
        TdlgArchiveGDB dialog(*settings, engine, fake.services());
        // OK stored the default entry, so the dialog opens with it selected.
        QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Default GDB"));
        dialog.OKBtn->click();
        QVERIFY(fake.boxes.shown.isEmpty());
    }
    // Read after the block, once dialog, engine and settings are gone.
    const QByteArray expected = readAll(otherAliases);
    // Guards against a vacuous pass in which neither run changes the aliases.
    QVERIFY(expected != AtYear);
    QVERIFY2(applied.startsWith(expected), applied.constData()); // the POS aliases follow
}

void tst_ArchiveReset::shouldRepointNothingWhenDatabaseStageFails()
{
    {
        const SettingsHandle settings = openSettings(iniPath());
        settings->writeText("DATABASE", "DATABASE_SERVER", "LOCAL");
        settings->writeText("DATABASE", "ARCHIVE_GDB", "2025 Archive GDB");
        settings->writeText("DATABASE", "ZORVSTK_SERVER", "/Db/Stock.gdb");
        settings->writeText("DATABASE", "ZORVHIS_SERVER", "/Db/History.gdb");
    }
    QVERIFY(writeAll(cfgPath(), AtYear));
    // A new POSSYS alias needs its file.
    QVERIFY(QFile::remove(path("Db/POSSYS.FDB")));

    // The missing file must stop OK before the archive reset.
    const QStringList shown = pressOk();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("Cannot Locate FIREBIRTH data file")),
             qPrintable(shown.first()));
    // The aliases are byte for byte as written, so no partial re-pointing happened.
    QCOMPARE(readAll(cfgPath()), AtYear);
}

// Creates the application and runs every test slot, with init and cleanup around each.
QTEST_MAIN(tst_ArchiveReset)
#include "tst_archive_reset.moc"
