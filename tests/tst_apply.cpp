/*
 * Tests the Apply action of the configuration window by calling bbtnApplyClick over a temporary
 * shop folder. A Rig opens the main window, fills its pages from "objectName=value" edits with
 * @DIR@ expanded, and picks the server mode and the database set. It then hands the pages, the
 * bottom-bar widgets, the settings, the alias engine and the fake services to Apply as one
 * context. One data-driven test checks that a failing check shows only its message and leaves
 * every file, the archive tooltip and the bar untouched. A second test records the gauge and label
 * at each fake pause of a full run, and a third test breaks a write partway and checks which
 * earlier writes survive.
 */
#include "Apply.h"
#include "BottomBar.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "ErrorReporting.h"
#include "Errors.h"
#include "FileAliasEngine.h"
#include "FileContent.h"
#include "ModulesPage.h"
#include "SettingsHandle.h"
#include "ShownText.h"
#include "TestFiles.h"
#include "WidgetEdits.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Folder of the seed and expected files. The trailing slash lets file names be appended directly,
// as in Data + "seed.ini".
const QString Data = QStringLiteral(CALVEX_TEST_DATA "/apply/");

QStringList linesOf(const QByteArray& content)
{
    // Splits on '\n' only, so a file with "\r\n" endings keeps a '\r' at the end of each line.
    // Both sides of every comparison go through this same split, and a trailing newline gives a
    // final empty element.
    return QString::fromLocal8Bit(content).split(QLatin1Char('\n'));
}

// The data-server mode box and the never-shown production/training group, by the item
// selected; None is a box or group with no item selected.
enum class Mode { Standalone = 0, Client = 1, None = -1 };
// Each value is the item index handed to setCurrentIndex or setItemIndex, so None passes -1 and
// clears the selection.
enum class Set { Production = 0, Training = 1, None = -1 };

// When Register.ini stops taking writes during Apply.
enum class Fault { Never, AfterFirstStage, BeforeApply };

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the enums as row data.
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Set)
Q_DECLARE_METATYPE(Fault)

namespace {

// FolderHead ends after one "\r\n" and its rows add another "\r\n" before the label. FileHead
// already ends with a blank line, so its rows append the label directly.
const QString FolderHead =
    QStringLiteral("Directory Not Found !\r\nPlease check, directory not able to load.\r\n");
const QString FileHead =
    QStringLiteral("File Not Exists ! \r\nPlease check, file not able to load.\r\n\r\n");

// The four training files are laid out by init. The same constants serve both ValidShop and the
// expected messages, so a trainingFiles row only has to replace the file it breaks.
const QString App = QStringLiteral("@DIR@/DbTrain/App.gdb");
const QString His = QStringLiteral("@DIR@/DbTrain/His.gdb");
const QString Stk = QStringLiteral("@DIR@/DbTrain/Stk.gdb");
const QString Sys = QStringLiteral("@DIR@/DbTrain/Sys.gdb");

// Every path of the pages names what exists in the shop folder: Apply passes as it stands.
// clang-format off
const QStringList ValidShop{
    "DirLocalC=@DIR@/Db", "edtPosApp=@DIR@/Db/POSAPP.FDB", "edtPosHis=@DIR@/Db/POSHIS.FDB",
    "edtPosStk=@DIR@/Db/POSSTK.FDB", "edtPosSys=@DIR@/Db/POSSYS.FDB", "DirPurgeLocalC=@DIR@/PurgeC",
    "cbPurgeLocalC=1", "DirZeroPath=@DIR@/DbZero", "edtPosTmp=@DIR@/Tmp.gdb", "rBtnOS0=1",
    "edtServerName=SHOPSRV:", "DirLocalT=@DIR@/DbTrain", "edtTrainApp=" + App, "edtTrainHis=" + His,
    "edtTrainStk=" + Stk, "edtTrainSys=" + Sys, "DirPurgeLocalT=@DIR@/PurgeT",
    "DirPurgeRemoteT=@DIR@/PurgeRT", "dedtReportPath=@DIR@/Report",
    "dedtInventory=@DIR@/Report/Analysis", "dedtTransaction=@DIR@/Report/Form",
    "dedtXZ=@DIR@/Report/Journal", "dedtListing=@DIR@/Report/Listing",
    "dedtMisc=@DIR@/Report/Misc", "dedtSales=@DIR@/Report/Sales", "dedtCustom=@DIR@/Report/Custom",
    "dedtCustomer=@DIR@/Report/Customer", "DirectoryEdit8=@DIR@/Pictures", "RadioGroup1=1",
    "DirectoryEdit1=@DIR@/Log", "CurrencyEdit1=000", "CheckBox1=1", "ComboBox1=0",
    "edtSetupini=@DIR@/Setup.ini", "CheckBox10=1", "CheckBox13=1"};
// clang-format on

// Apply on the fixture's main window, opened over the shop folder: its pages, its bottom bar
// and its settings file, with the fixture's fake services.
struct Rig
{
    // The archive button gets a known tooltip, so a test can tell whether Apply rewrote it. A
    // success leaves "Default GDB", while a failed check keeps "Archive 2025".
    Rig(TfrmConfigTools& w, FakeServices& f, const QString& folder)
        : dir(folder), fake(f), window(w)
    {
        window.BitBtn5->setToolTip(QStringLiteral("Archive 2025"));
        window.show();
    }

    // The text is taken by value, so the caller's copy keeps its placeholder. With dir "/tmp/s",
    // "@DIR@/Db" becomes "/tmp/s/Db".
    QString expand(QString text) const { return text.replace(QLatin1String("@DIR@"), dir); }

    // "objectName=value" sets a field's text, ticks a box ("1"), or picks an item by index.
    bool edit(const QStringList& edits)
    {
        // Every value is expanded before it reaches its widget. Callers wrap the returned flag in
        // QVERIFY.
        return applyEdits(&window, edits, [this](const QString& value) { return expand(value); });
    }

    // Set::None keeps the group as loading left it.
    void choose(Mode mode, Set set)
    {
        // A cast of Mode::None gives -1, which leaves the combo box with no current item.
        database->cbServer->setCurrentIndex(static_cast<int>(mode));
        if (set != Set::None)
            database->rgDatabase->setItemIndex(static_cast<int>(set));
    }

    // A fresh context is built on each call, so a test can call bbtnApplyClick itself and catch
    // what it throws, as the failing-check rows do with SilentAbort.
    ApplyContext context()
    {
        return {database,          directories,         modules,
                window.Label24,    window.ProgressBar1, window.BitBtn2,
                window.bbtnCancel, window.BitBtn5,      window.settings(),
                &engine,           fake.services(),     &window};
    }

    // As the window runs it: what escapes is reported the way the application reports it.
    void press()
    {
        // Anything thrown is handed to reportError with the fake box service, so it ends up as a
        // recorded box instead of leaving the test. The third test reads its "application: ..."
        // box this way.
        try {
            bbtnApplyClick(context());
        } catch (...) {
            reportError(std::current_exception(), fake.boxes, &window);
        }
    }

    QString barState() const { return bottomBarState(window); }

    QStringList boxes() const { return boxesOf(fake); }

    // Members are initialised in declaration order. So window is set before the page and widget
    // pointers read it, and dir is set before engine builds its path from it.
    QString dir;
    FakeServices& fake;
    TfrmConfigTools& window;
    DatabasePage* database = window.databasePage;
    DirectoriesPage* directories = window.directoriesPage;
    ModulesPage* modules = window.modulesPage;
    QProgressBar* gauge = window.ProgressBar1;
    QPushButton* archive = window.BitBtn5;
    // The alias file sits in the shop folder next to Register.ini.
    FileAliasEngine engine{dir + QStringLiteral("/DbAliases.cfg")};
};

using BottomBar::Idle;
using BottomBar::Running;

// Collects section names in file order. For "[POSSYS]", indexOf(']') is 7, so mid(1, 6) gives
// "POSSYS", and any '\r' after the bracket is dropped.
QStringList aliasesIn(const QString& path)
{
    QStringList names;
    for (const QString& line : linesOf(contentOf(path)))
        if (line.startsWith(QLatin1Char('[')))
            names << line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
    return names;
}

} // namespace

// The WindowFixture base supplies the shop folder, the settings path, the window, the fake
// services, and open and cleanup helpers.
class tst_Apply : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shouldShowFirstFailingCheckAndWriteNothing_data();
    void shouldShowFirstFailingCheckAndWriteNothing();
    void shouldRunStagesWithProgressAndSaveEverything();
    void shouldRestoreBarBeforeStageErrorAndKeepEarlierWrites_data();
    void shouldRestoreBarBeforeStageErrorAndKeepEarlierWrites();
};

void tst_Apply::init()
{
    initFixture();
    // Entries ending in a slash name the folders that ValidShop points at, and the rest name its
    // files. Tmp.gdb also serves as "a file where a folder is expected".
    QVERIFY(layOutShop({"PurgeC/", "PurgeT/", "PurgeRT/", "Pictures/", "Log/", "DbTrain/App.gdb",
                        "DbTrain/His.gdb", "DbTrain/Stk.gdb", "DbTrain/Sys.gdb", "Tmp.gdb"}));
    // QFile::copy does not overwrite an existing file, so this relies on cleanup having removed
    // the previous test's settings file.
    QVERIFY(QFile::copy(Data + "seed.ini", iniPath()));
}

void tst_Apply::cleanup()
{
    cleanupFixture();
}

void tst_Apply::shouldShowFirstFailingCheckAndWriteNothing_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Set>("set");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("message"); // empty: every check passes
    // Nothing is ever laid out under this path, so any check against it fails.
    const QString gone = QStringLiteral("@DIR@/Gone");
    // The message builders take unexpanded paths. The test expands the whole message with
    // rig.expand, so "@DIR@/Gone" matches the real folder.
    auto purgePath = [](const QString& f) { return FolderHead + "\r\nGDB Purge Path :-\r\n" + f; };
    auto remotePurge = [](const QString& f) { return FolderHead + "\r\nPurge To Path :-\r\n" + f; };
    auto temporaryFile = [](const QString& f) {
        return FileHead + "fDB Temporary File :-\r\n" + f;
    };
    // The message lists all four training files, one per line, whichever one failed.
    auto trainingFiles = [](const QString& app, const QString& his, const QString& stk,
                            const QString& sys) {
        return FileHead + "GDB Database Path Files :-\r\n" +
               QStringList{app, his, stk, sys}.join("\r\n");
    };

    // An empty message means the test presses Apply and expects only the completion box.
    QTest::newRow("standalone production: all present")
        << Mode::Standalone << Set::Production << QStringList{} << "";
    QTest::newRow("standalone production: purge folder missing")
        << Mode::Standalone << Set::Production << QStringList{"DirPurgeLocalC=" + gone}
        << purgePath(gone);
    QTest::newRow("standalone production: purge folder empty")
        << Mode::Standalone << Set::Production << QStringList{"DirPurgeLocalC="} << purgePath("");
    QTest::newRow("standalone production: purge folder is a file")
        << Mode::Standalone << Set::Production << QStringList{"DirPurgeLocalC=@DIR@/Tmp.gdb"}
        << purgePath("@DIR@/Tmp.gdb");
    // The path is not trimmed: the folder with the trailing blank does not exist, and the message
    // quotes it with the blank.
    QTest::newRow("standalone production: purge folder with trailing blank")
        << Mode::Standalone << Set::Production << QStringList{"DirPurgeLocalC=@DIR@/PurgeC "}
        << purgePath("@DIR@/PurgeC ");
    // With the production set, empty or missing training paths raise nothing.
    QTest::newRow("standalone production: training paths unchecked")
        << Mode::Standalone << Set::Production
        << QStringList{"edtTrainApp=", "DirPurgeLocalT=", "DirPurgeRemoteT="} << "";

    QTest::newRow("standalone training: all present")
        << Mode::Standalone << Set::Training << QStringList{} << "";
    QTest::newRow("standalone training: first file missing")
        << Mode::Standalone << Set::Training << QStringList{"edtTrainApp=" + gone}
        << trainingFiles(gone, His, Stk, Sys);
    QTest::newRow("standalone training: last file empty")
        << Mode::Standalone << Set::Training << QStringList{"edtTrainSys="}
        << trainingFiles(App, His, Stk, "");
    QTest::newRow("standalone training: file is a folder")
        << Mode::Standalone << Set::Training << QStringList{"edtTrainStk=@DIR@/DbTrain"}
        << trainingFiles(App, His, "@DIR@/DbTrain", Sys);
    QTest::newRow("standalone training: purge folder missing")
        << Mode::Standalone << Set::Training << QStringList{"DirPurgeLocalT=" + gone}
        << purgePath(gone);
    // Both the training files and the purge folder are broken. Only the file message appears, so
    // files are checked first and checking stops there.
    QTest::newRow("standalone training: files before purge folder")
        << Mode::Standalone << Set::Training << QStringList{"edtTrainHis=", "DirPurgeLocalT="}
        << trainingFiles(App, "", Stk, Sys);
    QTest::newRow("standalone training: production purge unchecked")
        << Mode::Standalone << Set::Training << QStringList{"DirPurgeLocalC="} << "";
    // With no set selected, standalone mode checks the training files.
    QTest::newRow("standalone, no set selected: checked as training")
        << Mode::Standalone << Set::None << QStringList{"edtTrainApp=" + gone}
        << trainingFiles(gone, His, Stk, Sys);

    // In client mode the production set checks no local or remote purge path and no training file.
    QTest::newRow("client production: no path of the sets checked")
        << Mode::Client << Set::Production
        << QStringList{"DirPurgeLocalC=", "DirPurgeLocalT=", "DirPurgeRemoteT=", "edtTrainApp="}
        << "";
    QTest::newRow("client training: remote purge missing")
        << Mode::Client << Set::Training << QStringList{"DirPurgeRemoteT=" + gone}
        << remotePurge(gone);
    QTest::newRow("client training: remote purge empty")
        << Mode::Client << Set::Training << QStringList{"DirPurgeRemoteT="} << remotePurge("");
    QTest::newRow("client training: local training paths unchecked")
        << Mode::Client << Set::Training << QStringList{"edtTrainApp=", "DirPurgeLocalT="} << "";
    QTest::newRow("client, no set selected: checked as training")
        << Mode::Client << Set::None << QStringList{"DirPurgeRemoteT=" + gone} << remotePurge(gone);

    // With no mode selected, the checks follow client mode: only the remote purge folder matters,
    // and only for training.
    QTest::newRow("no mode selected, production: checked as client")
        << Mode::None << Set::Production
        << QStringList{"DirPurgeLocalC=", "DirPurgeLocalT=", "edtTrainApp=" + gone} << "";
    QTest::newRow("no mode selected, training: checked as client")
        << Mode::None << Set::Training << QStringList{"DirPurgeRemoteT=" + gone, "edtTrainApp="}
        << remotePurge(gone);

    QTest::newRow("temporary file missing")
        << Mode::Standalone << Set::Production << QStringList{"edtPosTmp=" + gone}
        << temporaryFile(gone);
    QTest::newRow("temporary file empty")
        << Mode::Client << Set::Production << QStringList{"edtPosTmp="} << temporaryFile("");
    QTest::newRow("temporary file is a folder")
        << Mode::Standalone << Set::Production << QStringList{"edtPosTmp=@DIR@/Db"}
        << temporaryFile("@DIR@/Db");
    // Ticking CheckBox4 skips the temporary-file check even when the file is missing.
    QTest::newRow("remote server ticked: temporary file unchecked")
        << Mode::Standalone << Set::Production << QStringList{"CheckBox4=1", "edtPosTmp=" + gone}
        << "";
    // The database-set check runs before the temporary-file check, so only the purge message
    // shows.
    QTest::newRow("database set before temporary file")
        << Mode::Standalone << Set::Production << QStringList{"DirPurgeLocalC=", "edtPosTmp="}
        << purgePath("");

    QTest::newRow("one sub-folder missing")
        << Mode::Standalone << Set::Production << QStringList{"dedtXZ=" + gone}
        << FolderHead + "\r\nStock Journals : " + gone;
    // Unlike the earlier checks, the sub-folder check gathers every failure into one message in
    // page order. An empty path appears as "Stock Analysis : ".
    QTest::newRow("every sub-folder failing, listed in order")
        << Mode::Standalone << Set::Production
        << QStringList{"dedtInventory=", "dedtTransaction=@DIR@/A", "dedtXZ=@DIR@/Tmp.gdb",
                       "dedtListing=@DIR@/B", "dedtMisc=@DIR@/C"}
        << FolderHead +
               "\r\nStock Analysis : \r\nDocument Form : @DIR@/A\r\nStock Journals : @DIR@/Tmp.gdb"
               "\r\nReport Listing : @DIR@/B\r\nMiscellaneous : @DIR@/C";
    // The sales, custom and customer report folders are never checked.
    QTest::newRow("sales, custom and customer unchecked")
        << Mode::Standalone << Set::Production
        << QStringList{"dedtSales=", "dedtCustom=" + gone, "dedtCustomer="} << "";
    QTest::newRow("temporary file before sub-folders")
        << Mode::Standalone << Set::Production << QStringList{"edtPosTmp=", "dedtMisc="}
        << temporaryFile("");

    // The picture folder is checked only while RadioGroup1 is 1. An empty path passes (301), and
    // RadioGroup1=0 skips the check (303).
    QTest::newRow("Path: picture folder missing")
        << Mode::Standalone << Set::Production << QStringList{"DirectoryEdit8=" + gone}
        << FolderHead + "\r\nStock Picture : " + gone;
    QTest::newRow("Path: picture folder is a file")
        << Mode::Standalone << Set::Production << QStringList{"DirectoryEdit8=@DIR@/Tmp.gdb"}
        << FolderHead + "\r\nStock Picture : @DIR@/Tmp.gdb";
    QTest::newRow("Path: picture folder empty")
        << Mode::Standalone << Set::Production << QStringList{"DirectoryEdit8="} << "";
    QTest::newRow("GDB: picture folder unchecked")
        << Mode::Standalone << Set::Production
        << QStringList{"RadioGroup1=0", "DirectoryEdit8=" + gone} << "";
    // A sub-folder failure wins over a picture-folder failure.
    QTest::newRow("sub-folders before picture folder")
        << Mode::Standalone << Set::Production
        << QStringList{"dedtMisc=" + gone, "DirectoryEdit8=" + gone}
        << FolderHead + "\r\nMiscellaneous : " + gone;
}

void tst_Apply::shouldShowFirstFailingCheckAndWriteNothing()
{
    QFETCH(Mode, mode);
    QFETCH(Set, set);
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    // The seed is rewritten before open, because only loading can leave the set group with no item
    // selected.
    if (set == Set::None) {
        // A group with no item selected comes from loading a set word other than "C".
        const SettingsHandle seed = openSettings(iniPath());
        seed->writeText("DATABASE", "DEFAULT", "T");
        seed->writeText("DATABASE", "DEFAULT_SERVER", "T");
    }
    QVERIFY(open(QByteArray()));
    Rig rig(*m_window, *m_fake, folder());
    // The alias seed is copied once the Rig knows the shop folder, so the alias file can be
    // compared before and after.
    QVERIFY(QFile::copy(Data + "seed_aliases.cfg", rig.dir + "/DbAliases.cfg"));
    QVERIFY(rig.edit(ValidShop + edits));
    rig.choose(mode, set);
    // These checks confirm the selections took, including -1 for None.
    QCOMPARE(rig.database->cbServer->currentIndex(), static_cast<int>(mode));
    QCOMPARE(rig.database->rgDatabase->itemIndex(), static_cast<int>(set));
    const QByteArray settingsBefore = contentOf(rig.dir + "/Register.ini");
    const QByteArray aliasesBefore = contentOf(rig.dir + "/DbAliases.cfg");

    // A passing row goes through press and must show exactly the completion box, with no error
    // box.
    if (message.isEmpty()) {
        rig.press();
        QCOMPARE(rig.boxes(), QStringList{"information: Calvex Update Completed."});
        return;
    }
    // A failed check shows its box and then throws SilentAbort. The test catches SilentAbort
    // itself to check that exactly one error box was recorded.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, bbtnApplyClick(rig.context()));
    QCOMPARE(rig.boxes(), QStringList{"error: " + rig.expand(message)});
    // Nothing was saved: both files are byte-identical, the tooltip is unchanged, the bar is idle
    // and no stage pause ran.
    QCOMPARE(contentOf(rig.dir + "/Register.ini"), settingsBefore);
    QCOMPARE(contentOf(rig.dir + "/DbAliases.cfg"), aliasesBefore);
    QCOMPARE(rig.archive->toolTip(), QStringLiteral("Archive 2025"));
    QCOMPARE(rig.barState(), Idle);
    QVERIFY(rig.fake.pause.pauses.isEmpty());
}

void tst_Apply::shouldRunStagesWithProgressAndSaveEverything()
{
    QVERIFY(open(QByteArray()));
    Rig rig(*m_window, *m_fake, folder());
    QVERIFY(rig.edit(ValidShop));
    rig.choose(Mode::Standalone, Set::Production);
    // QProgressBar emits valueChanged only on a change. Starting at 100 means a recorded 0 shows
    // that Apply reset the gauge.
    rig.gauge->setValue(100); // as a previous Apply left it
    QList<int> gaugeValues;
    connect(rig.gauge, &QProgressBar::valueChanged, this, [&](int value) { gaugeValues << value; });
    // What the user reads in the bar during each pause: the label and the gauge's percentage.
    QStringList pauses;
    // Each fake pause records its length, the gauge value, the bar state, the label text and the
    // gauge text, which is "(no text)" when hidden.
    rig.fake.pause.onPause = [&](int ms) {
        const QString gaugeText = rig.gauge->isTextVisible() ? rig.gauge->text() : "(no text)";
        pauses << QStringLiteral("pause %1 at %2: %3, reading \"%4\" %5")
                      .arg(ms)
                      .arg(rig.gauge->value())
                      .arg(rig.barState(), rig.window.Label24->text(), gaugeText);
    };
    QString barAtBox;
    // This captures the bar when the box opens, showing that the bar is idle before the user sees
    // the result.
    rig.fake.boxes.onShow = [&](const ShownBox&) { barAtBox = rig.barState(); };

    bbtnApplyClick(rig.context());

    // Four stages move the gauge in quarters. The first two pauses last 100 ms and the last two
    // 500 ms.
    QCOMPARE(gaugeValues, QList<int>({0, 25, 50, 75, 100}));
    const QString reading = QStringLiteral(", reading \"Update Progressing\" ");
    QCOMPARE(pauses, QStringList({"pause 100 at 25: " + Running + reading + "25%",
                                  "pause 100 at 50: " + Running + reading + "50%",
                                  "pause 500 at 75: " + Running + reading + "75%",
                                  "pause 500 at 100: " + Running + reading + "100%"}));
    QCOMPARE(rig.boxes(), QStringList{"information: Calvex Update Completed."});
    QCOMPARE(barAtBox, Idle);
    QCOMPARE(rig.barState(), Idle);
    QCOMPARE(shownText(rig.archive->toolTip()), QStringLiteral("Default GDB"));
    // The expected files hold @DIR@ placeholders. They are expanded and turned back into bytes so
    // both sides split into lines the same way.
    QCOMPARE(linesOf(contentOf(rig.dir + "/Register.ini")),
             linesOf(rig.expand(contentOf(Data + "applied.expected.ini")).toLatin1()));
    QCOMPARE(linesOf(contentOf(rig.dir + "/DbAliases.cfg")),
             linesOf(rig.expand(contentOf(Data + "applied.expected.cfg")).toLatin1()));
}

void tst_Apply::shouldRestoreBarBeforeStageErrorAndKeepEarlierWrites_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<Fault>("fault"); // when Register.ini is turned into a folder
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<int>>("pauses");
    QTest::addColumn<QStringList>("kept"); // SECTION/KEY=value in what Register.ini held last
    QTest::addColumn<QStringList>("aliases");

    // The data file of a new alias is missing, so the error comes after three pauses. Values saved
    // by the earlier stages stay, including the new POSAPP_FILE, and the alias file holds only
    // POSSYS and POSHIS.
    QTest::newRow("new alias without its data file")
        << QStringList{"edtPosApp=@DIR@/Db/Gone.FDB"} << Fault::Never
        << "Cannot Locate Interbase data file : Application GDB." << QList<int>{100, 100, 500}
        << QStringList{"DATABASE/ARCHIVE_GDB=Default GDB", "REPORT/PATH=@DIR@/Report",
                       "DATABASE/STOCK_PHOTO_LOADSAVE=PATH", "LANGUAGE/LANGUAGE=0",
                       "DATABASE/POSAPP_FILE=@DIR@/Db/Gone.FDB"}
        << QStringList{"POSSYS", "POSHIS"};
    // Breaking the settings file at the first pause keeps that stage's writes and none of the
    // later keys, which read as "(absent)".
    QTest::newRow("settings file unwritable after the first stage")
        << QStringList{} << Fault::AfterFirstStage << "Unable to write to @DIR@/Register.ini."
        << QList<int>{100}
        << QStringList{"DATABASE/ARCHIVE_GDB=Default GDB", "REPORT/PATH=@DIR@/Report",
                       "DATABASE/STOCK_PHOTO_LOADSAVE=(absent)", "LANGUAGE/LANGUAGE=(absent)"}
        << QStringList{};
    // With the settings file broken before Apply, no pause runs, and the kept file still holds the
    // seed's values.
    QTest::newRow("settings file unwritable from the start")
        << QStringList{} << Fault::BeforeApply << "Unable to write to @DIR@/Register.ini."
        << QList<int>{}
        << QStringList{"DATABASE/ARCHIVE_GDB=Archive 2025", "REPORT/PATH=/old/Report"}
        << QStringList{};
}

void tst_Apply::shouldRestoreBarBeforeStageErrorAndKeepEarlierWrites()
{
    QFETCH(QStringList, edits);
    QFETCH(Fault, fault);
    QFETCH(QString, box);
    QFETCH(QList<int>, pauses);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, aliases);
    QVERIFY(open(QByteArray()));
    Rig rig(*m_window, *m_fake, folder());
    QVERIFY(rig.edit(ValidShop + edits));
    rig.choose(Mode::Standalone, Set::Production);
    // A folder in its place refuses the write even to root; the last content is kept aside.
    const QString settingsPath = rig.dir + "/Register.ini";
    // Without a fault the settings file is never moved, so its live copy is read.
    const QString keptPath = fault == Fault::Never ? settingsPath : settingsPath + ".kept";
    auto breakSettings = [&] {
        // Writes then fail because a folder sits at the settings path, while the last written
        // content survives under ".kept".
        return QFile::rename(settingsPath, keptPath) && QDir(rig.dir).mkdir("Register.ini");
    };
    if (fault == Fault::BeforeApply)
        QVERIFY(breakSettings());
    bool broken = false;
    // The flag breaks the file only once. A second rename would fail, because QFile::rename does
    // not replace an existing ".kept".
    rig.fake.pause.onPause = [&](int) {
        if (fault == Fault::AfterFirstStage && !broken)
            broken = breakSettings();
    };
    QString barAtBox;
    rig.fake.boxes.onShow = [&](const ShownBox&) { barAtBox = rig.barState(); };

    // Stage errors escape bbtnApplyClick and are reported by press as an "application:" box.
    rig.press();

    QCOMPARE(rig.boxes(), QStringList{"application: " + rig.expand(box)});
    QCOMPARE(barAtBox, Idle);
    QCOMPARE(rig.barState(), Idle);
    QCOMPARE(rig.fake.pause.pauses, pauses);
    const SettingsHandle last = openSettings(keptPath);
    QStringList stored;
    // Each "SECTION/KEY=value" entry is re-read from the last settings content. For example,
    // "REPORT/PATH" reads section REPORT and key PATH, with "(absent)" when the key is missing.
    for (const QString& entry : kept) {
        const QString key = entry.section('=', 0, 0);
        stored << key + "=" +
                      last->readText(key.section('/', 0, 0), key.section('/', 1), "(absent)");
    }
    QCOMPARE(stored, rig.expand(kept.join('\n')).split('\n'));
    // The section names in the alias file must match the row's list exactly and in the same order,
    // and an empty list means the file has no sections at all.
    QCOMPARE(aliasesIn(rig.dir + "/DbAliases.cfg"), aliases);
}

QTEST_MAIN(tst_Apply)
#include "tst_apply.moc"
