/*
 * Drives the configuration window with clicks and key presses, presses OK (BitBtn2) and checks
 * what the run leaves behind: the entries in Register.ini, the server names in the alias
 * configuration, the boxes recorded by m_fake, the pauses taken between stages, and whether the
 * window closed. QtTest runs init before each test and cleanup after it, so every test starts from
 * the folder tree and seed settings written in init. The failure tests spoil one input and expect
 * a single box, an idle bottom bar and a window still open. Callbacks on pauses and boxes sample
 * the window while OK is still running.
 */
#include "BottomBar.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "FileContent.h"
#include "ModulesPage.h"
#include "SettingsHandle.h"
#include "ShownText.h"
#include "TestFiles.h"
#include "WidgetEdits.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

namespace {

// Clicks a check box or radio button on its box, as a user would.
void tick(QAbstractButton* box)
{
    // The point is 8 pixels in from the left edge at mid-height, e.g. (8, 10) for a box 20 pixels
    // tall, so it stays near the indicator whatever the length of the label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The mode is chosen from the list with the keyboard, which is a choice like a click.
void chooseStandalone(DatabasePage& page)
{
    // One Up moves to the item just above the current one, so this reaches standalone only from
    // the entry the seed leaves selected; the first test checks isStandalone() right after to
    // catch a change.
    QTest::keyClick(page.cbServer, Qt::Key_Up);
}

// Text of the bottom bar, compared with BottomBar::Running while stages run and with
// BottomBar::Idle once a run has ended.
QString barState(const TfrmConfigTools& w)
{
    return bottomBarState(w);
}

// The page on view when OK is pressed.
enum class Page { Database, Directories };

// What happens to Register.ini: a folder in its place refuses the write even to root.
enum class SettingsFault { None, FolderAfterLoading };

// What keeps the alias configuration from being saved.
enum class EngineFault { Fifo, Locked, NotAFile };

} // namespace

// Registering the enums lets QTest::addColumn and QFETCH carry them as row values; the data tables
// below would not compile without it.
Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(SettingsFault)
Q_DECLARE_METATYPE(EngineFault)

class tst_ApplyWindow : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shouldSaveEditsOfAllPagesAndCloseOnOk();
    void shouldStayOpenWhenOkFails_data();
    void shouldStayOpenWhenOkFails();
    void shouldDropClicksQueuedWhileRunning();
    void shouldReportEngineErrorAndStayUsable_data();
    void shouldReportEngineErrorAndStayUsable();

private:
    // Bytes written to Register.ini by init; a row whose box is an error compares the file against
    // them to show OK wrote nothing.
    QByteArray m_seed;
};

void tst_ApplyWindow::init()
{
    initFixture();
    // Report3 lacks its Journal sub-folder.
    QVERIFY(layOutShop({"PurgeC/", "PurgeC2/", "Pictures/", "Log/", "Log2/", "Report2/Analysis/",
                        "Report2/Form/", "Report2/Journal/", "Report2/Listing/", "Report2/Misc/",
                        "Report3/Analysis/", "Report3/Form/", "Report3/Listing/", "Report3/Misc/",
                        "Tmp.gdb", "Tmp2.gdb"}));
    m_seed = seeded(QStringLiteral("apply/window_seed.ini"));
    QVERIFY(writeAll(iniPath(), m_seed));
}

void tst_ApplyWindow::cleanup()
{
    cleanupFixture();
}

void tst_ApplyWindow::shouldSaveEditsOfAllPagesAndCloseOnOk()
{
    QVERIFY(open(QByteArray()));
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    FakeServices& fake = *m_fake;

    DatabasePage& database = *window.databasePage;
    QTest::mouseClick(window.LabelDatabase, Qt::LeftButton);
    chooseStandalone(database);
    QVERIFY(database.isStandalone());
    // expand swaps @DIR@ for the fixture folder, the same substitution applied to the expected
    // entries at the end.
    retype(database.DirPurgeLocalC, expand("@DIR@/PurgeC2"));
    tick(database.cbPurgeLocalC);
    retype(database.edtPosTmp, expand("@DIR@/Tmp2.gdb"));

    DirectoriesPage& directories = *window.directoriesPage;
    QTest::mouseClick(window.LabelDirectories, Qt::LeftButton);
    retype(directories.dedtReportPath, expand("@DIR@/Report2"));
    retype(directories.DirectoryEdit1, expand("@DIR@/Log2"));
    retype(directories.CurrencyEdit1, QStringLiteral("007"));
    // The first item of RadioGroup1 disables DirectoryEdit8; checking that before OK proves the
    // click took effect.
    tick(directories.RadioGroup1->item(0));
    QVERIFY(!directories.DirectoryEdit8->isEnabled());

    ModulesPage& modules = *window.modulesPage;
    QTest::mouseClick(window.LabelModules, Qt::LeftButton);
    // After these toggles the expected entries hold BACKUP_SYSTEM=1 and POLLING_MODULE=1, with
    // DATA_INITIATION left at 0.
    tick(modules.CheckBox10);
    tick(modules.CheckBox14);
    retype(modules.edtSetupini, expand("@DIR@/Setup.ini"));

    QStringList pauses;
    // Records each pause as its length, the progress value at that moment and the bar text, so the
    // whole sequence of stages is checked in one comparison.
    fake.pause.onPause = [&](int ms) {
        pauses << QStringLiteral("%1 at %2: %3")
                      .arg(ms)
                      .arg(window.ProgressBar1->value())
                      .arg(barState(window));
    };

    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);

    QCOMPARE(boxesOf(fake), QStringList{"information: Calvex Update Completed."});
    QVERIFY(!window.isVisible());
    const QString running = BottomBar::Running;
    // Four stages: 100 ms pauses at values 25 and 50, 500 ms at 75 and 100, the bar reading
    // Running at each; adding, dropping or reordering a stage changes this list.
    QCOMPARE(pauses, QStringList({"100 at 25: " + running, "100 at 50: " + running,
                                  "500 at 75: " + running, "500 at 100: " + running}));
    QCOMPARE(shownText(window.BitBtn5->toolTip()), QStringLiteral("Default GDB"));
    // Each entry is SECTION/KEY=value with @DIR@ for the fixture folder. The REPORT sub-folders
    // follow the typed report path, while entries not edited above, such as REPORT/SALES and
    // POSAPP_SERVER, keep their seeded values.
    const QStringList expected{
        "DATABASE/DATABASE_SERVER=LOCAL",
        "DATABASE/POS_PURGE_PATH=@DIR@/PurgeC2",
        "DATABASE/POS_PURGE_PATH_TF=1",
        "DATABASE/POSTMP_FILE=@DIR@/Tmp2.gdb",
        "DATABASE/POSAPP_SERVER=@DIR@/Db/POSAPP.FDB",
        "DATABASE/ARCHIVE_GDB=Default GDB",
        "DATABASE/STOCK_PHOTO_PATH=@DIR@/Pictures",
        "DATABASE/STOCK_PHOTO_LOADSAVE=GDB",
        "DATABASE/LOAD_SETUP_INI_FILE=@DIR@/Setup.ini",
        "REPORT/PATH=@DIR@/Report2",
        "REPORT/ANALYSIS=@DIR@/Report2/Analysis",
        "REPORT/FORM=@DIR@/Report2/Form",
        "REPORT/JOURNAL=@DIR@/Report2/Journal",
        "REPORT/LISTING=@DIR@/Report2/Listing",
        "REPORT/MISC=@DIR@/Report2/Misc",
        "REPORT/SALES=@DIR@/Report/Sales",
        "REPORT/LOG=@DIR@/Log2",
        "REPORT/LOG_EXT=007",
        "APPLICATION_LINK/BACKUP_SYSTEM=1",
        "APPLICATION_LINK/DATA_INITIATION=0",
        "APPLICATION_LINK/POLLING_MODULE=1",
        "LANGUAGE/LANGUAGE=0",
    };
    const SettingsHandle settings = openSettings(iniPath());
    const SettingsHandle aliases = openSettings(cfgPath());
    const QStringList stored = [&] {
        QStringList entries;
        for (const QString& entry : expected) {
            // For DATABASE/POSTMP_FILE=..., section('=', 0, 0) gives DATABASE/POSTMP_FILE, which
            // splits at '/' into group DATABASE and key POSTMP_FILE; the (absent) default makes a
            // missing key show in the diff.
            const QString where = entry.section('=', 0, 0);
            entries << where + "=" +
                           settings->readText(where.section('/', 0, 0), where.section('/', 1),
                                              "(absent)");
        }
        for (const char* alias : {"POSSYS", "POSAPP", "POSTMP"})
            entries << QLatin1String(alias) + "=" +
                           aliases->readText(alias, "SERVER NAME", "(absent)");
        return entries;
    }();
    QCOMPARE(stored, QStringList(expected + QStringList{"POSSYS=@DIR@/Db/POSSYS.FDB",
                                                        "POSAPP=@DIR@/Db/POSAPP.FDB",
                                                        "POSTMP=@DIR@/Tmp2.gdb"})
                         .replaceInStrings("@DIR@", folder()));
}

// The error row fails the sub-folder check before anything is saved, so ARCHIVE_GDB keeps its
// seeded value; the data-file row fails after the settings were written, so it already reads
// Default GDB. When Register.ini is a folder, the read falls back to (unreadable).
void tst_ApplyWindow::shouldStayOpenWhenOkFails_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("archive"); // ARCHIVE_GDB afterwards
    QTest::addColumn<SettingsFault>("fault");

    QTest::newRow("report sub-folder missing")
        << Page::Directories << "dedtReportPath"
        << "@DIR@/Report3"
        << "error: Directory Not Found !\r\nPlease check, directory not able to load.\r\n"
           "\r\nStock Journals : @DIR@/Report3/Journal"
        << "Archive 2025" << SettingsFault::None;
    QTest::newRow("data file of a new alias missing")
        << Page::Database << "edtPosApp"
        << "@DIR@/Db/Gone.FDB"
        << "application: Cannot Locate Interbase data file : Application GDB."
        << "Default GDB" << SettingsFault::None;
    QTest::newRow("settings file unwritable")
        << Page::Database << "edtPosTmp"
        << "@DIR@/Tmp2.gdb"
        << "application: Unable to write to @DIR@/Register.ini."
        << "(unreadable)" << SettingsFault::FolderAfterLoading;
}

void tst_ApplyWindow::shouldStayOpenWhenOkFails()
{
    QFETCH(Page, page);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, archive);
    QFETCH(SettingsFault, fault);
    QVERIFY(open(QByteArray()));
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    FakeServices& fake = *m_fake;
    // Done after open() so the window has already loaded its settings; only the write on OK meets
    // the folder.
    if (fault == SettingsFault::FolderAfterLoading)
        QVERIFY(QFile::remove(iniPath()) && QDir(folder()).mkdir("Register.ini"));
    chooseStandalone(*window.databasePage);
    QTest::mouseClick(page == Page::Directories ? window.LabelDirectories : window.LabelDatabase,
                      Qt::LeftButton);
    auto* edit = window.findChild<QLineEdit*>(field);
    QVERIFY(edit && edit->isVisible());
    retype(edit, expand(typed));
    QString barAtBox;
    // Captures the bar at the moment the box appears, proving the bar is reset before the user
    // sees the message and not only afterwards.
    fake.boxes.onShow = [&](const ShownBox&) { barAtBox = barState(window); };

    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);

    QCOMPARE(boxesOf(fake), QStringList{expand(box)});
    QVERIFY(window.isVisible());
    const QString idle = BottomBar::Idle;
    QCOMPARE(barAtBox, idle);
    QCOMPARE(barState(window), idle);
    QCOMPARE(openSettings(iniPath())->readText("DATABASE", "ARCHIVE_GDB", "(unreadable)"), archive);
    // Only the error row is known to fail before any write, so only it demands the seed bytes
    // unchanged.
    if (box.startsWith(QLatin1String("error")))
        QCOMPARE(contentOf(iniPath()), m_seed);
    window.close();
}

// A click on the disabled Cancel during the pauses waits in the queue; it must not close the
// window once the stage error has restored the buttons.
void tst_ApplyWindow::shouldDropClicksQueuedWhileRunning()
{
    QVERIFY(open(QByteArray()));
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    FakeServices& fake = *m_fake;
    chooseStandalone(*window.databasePage);
    retype(window.databasePage->edtPosApp, expand("@DIR@/Db/Gone.FDB"));
    // At each pause a press and a release are posted at the centre of the disabled Cancel; they
    // wait in the queue until OK returns, and processEvents then delivers them.
    fake.pause.onPause = [&](int) {
        const QPointF centre = window.bbtnCancel->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                window.bbtnCancel,
                new QMouseEvent(type, centre, window.bbtnCancel->mapToGlobal(centre),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };

    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    QCoreApplication::processEvents();

    QCOMPARE(fake.boxes.shown.size(), 1);
    // Three pauses, one fewer than a full run, so the missing data file stops OK after its third
    // stage; the six queued events must leave the window open and raise no second box.
    QCOMPARE(fake.pause.pauses.size(), 3);
    QVERIFY(window.isVisible());
    window.close();
}

// Only the start of each box is compared; the locked row stops at "(process " because the holder's
// process id follows.
void tst_ApplyWindow::shouldReportEngineErrorAndStayUsable_data()
{
    QTest::addColumn<EngineFault>("fault");
    QTest::addColumn<QString>("box"); // how the box begins; @CFG@ is the alias configuration

    QTest::newRow("a FIFO in its place")
        << EngineFault::Fifo
        << "application: Cannot read the alias configuration @CFG@: it is not a regular file.";
    QTest::newRow("locked by another program")
        << EngineFault::Locked
        << "application: The alias configuration @CFG@ is locked by another program (process ";
    QTest::newRow("a folder in its place")
        << EngineFault::NotAFile << "application: Cannot read the alias configuration @CFG@";
}

void tst_ApplyWindow::shouldReportEngineErrorAndStayUsable()
{
    QFETCH(EngineFault, fault);
    QFETCH(QString, box);
    const QString cfg = cfgPath();
    std::unique_ptr<QLockFile> lock;
    switch (fault) {
    case EngineFault::Fifo:
        // A named pipe with mode 0644 takes the alias configuration's place, so a file of that
        // name exists but is not regular.
        QVERIFY(::mkfifo(QFile::encodeName(cfg).constData(), 0644) == 0);
        break;
    case EngineFault::Locked:
        // Holding cfg.lock from this process makes the configuration look locked by another
        // program until the lock is reset below.
        lock = std::make_unique<QLockFile>(cfg + ".lock");
        QVERIFY(lock->tryLock());
        break;
    case EngineFault::NotAFile:
        QVERIFY(QDir(folder()).mkdir("DbAliases.cfg"));
        break;
    }
    QVERIFY(open(QByteArray()));
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    FakeServices& fake = *m_fake;
    chooseStandalone(*window.databasePage);

    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);

    const QStringList shown = boxesOf(fake);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QString(box).replace("@CFG@", cfg)),
             qPrintable(shown.first()));
    QVERIFY(window.isVisible());
    QCOMPARE(barState(window), BottomBar::Idle);

    // Once the fault is mended, the same window completes the update.
    lock.reset();
    // A folder needs rmdir; otherwise remove deletes the FIFO, and its false result for an absent
    // file is ignored.
    if (QFileInfo(cfg).isDir())
        QVERIFY(QDir(folder()).rmdir("DbAliases.cfg"));
    else
        QFile::remove(cfg); // absent when it was only locked, a FIFO otherwise
    fake.boxes.shown.clear();
    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    QCOMPARE(boxesOf(fake), QStringList{"information: Calvex Update Completed."});
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(tst_ApplyWindow)
#include "tst_apply_window.moc"
