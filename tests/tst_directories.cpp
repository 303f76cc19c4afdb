/*
 * Checks the directory and module pages of the configuration window. Leaving the report path field
 * fills its five report sub-folders, while the picker setting that field does not, and pressing OK
 * fills them before Apply checks they exist. The radio group enables the picture folder field, and
 * a chosen setup file with a blank is quoted. Each stage button writes its settings keys, and the
 * file is compared line by line with an expected file. subFolders and derivedFrom list the five
 * sub-folder fields and their expected texts in matching order: Inventory with Analysis,
 * Transaction with Form, XZ with Journal, then Listing and Misc.
 */
#include "ConfigureTools.h"
#include "DirectoriesPage.h"
#include "FileContent.h"
#include "ModulesPage.h"
#include "SettingsHandle.h"
#include "TestFiles.h"
#include "WidgetEdits.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

QStringList subFolders(const DirectoriesPage& page)
{
    return {page.dedtInventory->text(), page.dedtTransaction->text(), page.dedtXZ->text(),
            page.dedtListing->text(), page.dedtMisc->text()};
}

// The prefix is used as given, with no separator added, so "/shop/Report/" gives
// "/shop/Report/Analysis".
QStringList derivedFrom(const QString& prefix)
{
    return {prefix + "Analysis", prefix + "Form", prefix + "Journal", prefix + "Listing",
            prefix + "Misc"};
}

} // namespace

class tst_Directories : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shouldDeriveSubFoldersWhenLeavingReportPath_data();
    void shouldDeriveSubFoldersWhenLeavingReportPath();
    void shouldDeriveBeforeApplyWhenOkTakesFocus();
    void shouldNotDeriveWhenPickerSetsReportPath();
    void shouldEnablePictureFolderOnlyForPathOption_data();
    void shouldEnablePictureFolderOnlyForPathOption();
    void shouldQuoteChosenSetupFileWithBlank_data();
    void shouldQuoteChosenSetupFileWithBlank();
    void shouldWriteStageKeysInOrder_data();
    void shouldWriteStageKeysInOrder();
};

void tst_Directories::init()
{
    initFixture();
}

void tst_Directories::cleanup()
{
    cleanupFixture();
}

// The rows show that derivation appends "/" to the typed text unchanged. Empty text gives
// "/Analysis", a trailing "/" is doubled, a trailing blank stays, and backslashes are not turned
// into slashes.
void tst_Directories::shouldDeriveSubFoldersWhenLeavingReportPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveWithTab"); // otherwise by clicking the next field
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("folder") << "/shop/Report" << false << derivedFrom("/shop/Report/");
    QTest::newRow("folder, left with Tab")
        << "/shop/Report" << true << derivedFrom("/shop/Report/");
    QTest::newRow("empty") << "" << false << derivedFrom("/");
    QTest::newRow("trailing separator doubled")
        << "/shop/Report/" << false << derivedFrom("/shop/Report//");
    QTest::newRow("trailing blank kept")
        << "/shop/Report " << false << derivedFrom("/shop/Report /");
    QTest::newRow("backslash is an ordinary character")
        << "C:\\Pos\\Report" << false << derivedFrom("C:\\Pos\\Report/");
}

void tst_Directories::shouldDeriveSubFoldersWhenLeavingReportPath()
{
    QFETCH(QString, typed);
    QFETCH(bool, leaveWithTab);
    QFETCH(QStringList, expected);
    DirectoriesPage page;
    page.resize(725, 473);
    // Inventory starts as "old" to show that typing alone changes nothing. Sales, Custom and
    // Customer are filled to show that derivation leaves them alone.
    QVERIFY(applyEdits(&page, {"dedtInventory=old", "dedtSales=/keep/Sales",
                               "dedtCustom=/keep/Custom", "dedtCustomer=/keep/Customer"}));
    page.show();
    // Keyboard focus and focus-out reach the field only once the window is active, so the checks
    // below would mean nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&page));

    QTest::mouseClick(page.dedtReportPath, Qt::LeftButton);
    QTest::keyClicks(page.dedtReportPath, typed);
    QCOMPARE(page.dedtInventory->text(), QStringLiteral("old")); // nothing while typing
    if (leaveWithTab)
        QTest::keyClick(page.dedtReportPath, Qt::Key_Tab);
    else
        QTest::mouseClick(page.DirectoryEdit1, Qt::LeftButton);
    // Derivation is tied to the field losing focus, so this checks that the Tab key or the click
    // really moved the focus away.
    QVERIFY(!page.dedtReportPath->hasFocus());

    QCOMPARE(subFolders(page), expected);
    QCOMPARE(
        QStringList({page.dedtSales->text(), page.dedtCustom->text(), page.dedtCustomer->text()}),
        QStringList({"/keep/Sales", "/keep/Custom", "/keep/Customer"}));
}

// Pressing OK moves the focus first, so Apply checks the sub-folders of the typed path.
void tst_Directories::shouldDeriveBeforeApplyWhenOkTakesFocus()
{
    QVERIFY(open("[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nPOSTMP_FILE_SERVER=T\r\n"));
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    const FakeServices& fake = *m_fake;
    QTest::mouseClick(window.LabelDirectories, Qt::LeftButton);
    DirectoriesPage& page = *window.directoriesPage;
    QTest::mouseClick(page.dedtReportPath, Qt::LeftButton);
    // Selecting all first makes the typed text replace whatever path the settings had loaded.
    page.dedtReportPath->selectAll();
    // The Nowhere folder is never created, so Apply must report the derived folders as missing.
    const QString typed = folder() + "/Nowhere";
    QTest::keyClicks(page.dedtReportPath, typed);

    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);

    QCOMPARE(subFolders(page), derivedFrom(typed + "/"));
    // @P@ is replaced by the typed path below. The message listing the sub-folders under that path
    // proves they were derived before Apply checked them.
    const QString missing =
        QStringLiteral("Directory Not Found !\r\nPlease check, directory not able to load.\r\n"
                       "\r\nStock Analysis : @P@/Analysis\r\nDocument Form : @P@/Form"
                       "\r\nStock Journals : @P@/Journal\r\nReport Listing : @P@/Listing"
                       "\r\nMiscellaneous : @P@/Misc");
    QCOMPARE(fake.boxes.shown.size(), 1);
    QCOMPARE(fake.boxes.shown.first().kind, QStringLiteral("error"));
    QCOMPARE(fake.boxes.shown.first().text, QString(missing).replace("@P@", typed));
    // After the error box the window stays open, so OK did not go on to close it.
    QVERIFY(window.isVisible());
}

void tst_Directories::shouldNotDeriveWhenPickerSetsReportPath()
{
    QVERIFY(open(QByteArray()));
    QVERIFY(showWindow());
    TfrmConfigTools& window = *m_window;
    QTest::mouseClick(window.LabelDirectories, Qt::LeftButton);
    DirectoriesPage& page = *window.directoriesPage;
    // The picker stands in for a real folder dialog: it takes the keyboard focus away, like
    // any modal window.
    bool fieldLostFocus = false;
    // The callback runs while the pick is in progress. Showing an ordinary widget and waiting for
    // it to be active takes the focus from the field, just as losing focus does when typing.
    m_fake->folders.onPick = [&] {
        QWidget dialog;
        dialog.show();
        fieldLostFocus = QTest::qWaitForWindowActive(&dialog) && !page.dedtReportPath->hasFocus();
    };
    m_fake->folders.answers = {QStringLiteral("/picked/Report")};
    const QStringList before = subFolders(page);
    QTest::mouseClick(page.dedtReportPath, Qt::LeftButton);
    QVERIFY(page.dedtReportPath->hasFocus());

    // Image20 starts the pick. The field then has the answer from the queue, and the sub-folders
    // must equal those read before the click.
    QTest::mouseClick(page.Image20, Qt::LeftButton);

    QVERIFY(fieldLostFocus);
    QCOMPARE(page.dedtReportPath->text(), QStringLiteral("/picked/Report"));
    QCOMPARE(subFolders(page), before);
}

void tst_Directories::shouldEnablePictureFolderOnlyForPathOption_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("enabled");
    // Index 0 is the GDB item and index 1 the Path item. The check before showing the page proves
    // the start index already set the field to the opposite state.
    QTest::newRow("Path to GDB disables") << 1 << 0 << false;
    QTest::newRow("GDB to Path enables") << 0 << 1 << true;
}

void tst_Directories::shouldEnablePictureFolderOnlyForPathOption()
{
    QFETCH(int, start);
    QFETCH(int, clicked);
    QFETCH(bool, enabled);
    DirectoriesPage page;
    page.resize(725, 473);
    page.DirectoryEdit8->setText(QStringLiteral("/shop/Pictures"));
    page.RadioGroup1->setItemIndex(start);
    QCOMPARE(page.DirectoryEdit8->isEnabled(), !enabled);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QRadioButton* item = page.RadioGroup1->item(clicked);
    // The click lands 8 pixels from the left edge, at half the item's height, on the radio
    // indicator, so the click selects the item.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));

    QCOMPARE(page.RadioGroup1->itemIndex(), clicked);
    QCOMPARE(page.DirectoryEdit8->isEnabled(), enabled);
    // Disabling the field keeps its text.
    QCOMPARE(page.DirectoryEdit8->text(), QStringLiteral("/shop/Pictures"));
}

void tst_Directories::shouldQuoteChosenSetupFileWithBlank_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("answer"); // empty: cancelled
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "" << QStringList{"/opt/pos/Setup.ini"} << "/opt/pos/Setup.ini";
    QTest::newRow("blank quoted") << "/opt/pos/Old.ini" << QStringList{"/opt/my pos/Setup.ini"}
                                  << "\"/opt/my pos/Setup.ini\"";
    QTest::newRow("cancel keeps text") << "/opt/pos/Old.ini" << QStringList{} << "/opt/pos/Old.ini";
}

void tst_Directories::shouldQuoteChosenSetupFileWithBlank()
{
    QFETCH(QString, start);
    QFETCH(QStringList, answer);
    QFETCH(QString, expected);
    FakeServices& fake = *m_fake;
    // With nothing in the queue, the picker's answer stands for a cancel, and the field keeps its
    // start text.
    if (!answer.isEmpty())
        fake.files.answers.append(answer.first());
    ModulesPage page(fake.services());
    page.edtSetupini->setText(start);
    auto* browse = page.edtSetupini->findChild<QAction*>(QStringLiteral("browse"));
    QVERIFY(browse);

    browse->trigger();

    QCOMPARE(page.edtSetupini->text(), expected);
    // The picker is asked exactly once even when cancelled. Its single filter has the description
    // "Setup Ini Files (*.ini)" but the pattern "Setup.ini", with the suffix "ini".
    QCOMPARE(fake.files.calls.size(), 1);
    const FakeFilePicker::Call& call = fake.files.calls.first();
    QCOMPARE(call.filters.size(), 1);
    QCOMPARE(call.filters.first().description, QStringLiteral("Setup Ini Files (*.ini)"));
    QCOMPARE(call.filters.first().pattern, QStringLiteral("Setup.ini"));
    QCOMPARE(call.defaultSuffix, QStringLiteral("ini"));
}

void tst_Directories::shouldWriteStageKeysInOrder_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("golden");
    // The stage column names the button handler that is run, and golden names the expected file
    // under the apply test data.
    QTest::newRow("report folders") << "BitBtn1" << QStringList{"dedtReportPath=/r/path",
                                                                "dedtInventory=/r/inventory",
                                                                "dedtTransaction=/r/transaction",
                                                                "dedtXZ=/r/xz",
                                                                "dedtListing=/r/listing",
                                                                "dedtMisc=/r/misc",
                                                                "dedtSales=/r/sales",
                                                                "dedtCustom=/r/custom",
                                                                "dedtCustomer=/r/customer"}
                                    << "stage_report.expected.ini";
    QTest::newRow("pictures in a folder, first and last log")
        << "BitBtn3"
        << QStringList{"DirectoryEdit8=/shop/Pictures",
                       "RadioGroup1=1",
                       "DirectoryEdit1=/shop/Log",
                       "CurrencyEdit1=007",
                       "CheckBox1=1",
                       "CheckBox2=0",
                       "CheckBox3=1"}
        << "stage_pictures_path.expected.ini";
    QTest::newRow("pictures in the database, middle log")
        << "BitBtn3" << QStringList{"DirectoryEdit8=", "RadioGroup1=0", "DirectoryEdit1=/shop/Log",
                                    "CurrencyEdit1=",  "CheckBox1=0",   "CheckBox2=1",
                                    "CheckBox3=0"}
        << "stage_pictures_gdb.expected.ini";
    QTest::newRow("modules, quoted setup file, first language")
        << "BitBtn4"
        << QStringList{"CheckBox10=1",
                       "CheckBox11=0",
                       "CheckBox12=1",
                       "CheckBox13=0",
                       "CheckBox14=1",
                       "CheckBox15=0",
                       "edtSetupini=\"/opt/my pos/Setup.ini\"",
                       "ComboBox1=0"}
        << "stage_modules_first.expected.ini";
    QTest::newRow("modules, no language selected")
        << "BitBtn4" << QStringList{"CheckBox10=0", "CheckBox11=1", "CheckBox12=0", "CheckBox13=1",
                                    "CheckBox14=0", "CheckBox15=1", "edtSetupini=", "ComboBox1=-1"}
        << "stage_modules_none.expected.ini";
}

void tst_Directories::shouldWriteStageKeysInOrder()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, edits);
    QFETCH(QString, golden);
    FakeServices& fake = *m_fake;
    QWidget host;
    // Both pages are children of host, so applyEdits can reach every field by object name across
    // both, and host deletes them at the end.
    auto* directories = new DirectoriesPage(&host);
    auto* modules = new ModulesPage(fake.services(), &host);
    QVERIFY(applyEdits(&host, edits));
    const QString path = iniPath();
    SettingsHandle settings = openSettings(path);

    if (stage == QLatin1String("BitBtn1"))
        directories->BitBtn1Click(*settings);
    else if (stage == QLatin1String("BitBtn3"))
        directories->BitBtn3Click(*settings);
    else
        modules->BitBtn4Click(*settings);
    // The settings are released before the file is read, so the comparison sees what the stage
    // wrote after the handle is closed.
    settings.reset();

    // Both files are split on CRLF, so a failed comparison shows the lines that differ and not one
    // long string.
    QCOMPARE(QString::fromLatin1(contentOf(path)).split("\r\n"),
             QString::fromLatin1(contentOf(QStringLiteral(CALVEX_TEST_DATA "/apply/") + golden))
                 .split("\r\n"));
}

QTEST_MAIN(tst_Directories)
#include "tst_directories.moc"
