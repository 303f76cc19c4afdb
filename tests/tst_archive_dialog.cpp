/*
 * Drives the archive GDB dialog both directly and through the configuration window's BitBtn5,
 * checking what it lists, what it stores under DATABASE, the tooltip hint it leaves and the
 * message boxes it raises. Before each test, init fixes m_fake's clock and creates the purge
 * folder, so the year folders the dialog may list depend only on that clock. Each test then writes
 * the INI at iniPath() with writeSettings and lays out folders under m_purge. A ModalDriver
 * callback answers the modal dialog, mostly through chooseAndPress. Results are read back from
 * disk with stored, from BitBtn5's tooltip, and from the boxes recorded in m_fake.
 */
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "dlg_ArchiveGDB.h"
#include "FileAliasEngine.h"
#include "Keys.h"
#include "ModalDriver.h"
#include "SettingsHandle.h"
#include "ShownText.h"
#include "TestFiles.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Returned by stored when the key is missing, so "no value" can be told apart from an empty value;
// storedAfter rows compare against it.
const QString Absent = QStringLiteral("<absent>");

// Which of the dialog's two buttons chooseAndPress clicks; it is registered as a metatype below so
// it can serve as a data column.
enum class DialogButton { Ok, Cancel };

// Chooses the entry in the archive dialog and presses the button, as a user would.
void chooseAndPress(QWidget* dialog, const QString& entry, DialogButton button)
{
    // The title check stops the driver from answering some other modal window by mistake.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Archive GDB"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* pressed = dialog->findChild<QPushButton*>(
        button == DialogButton::Ok ? QStringLiteral("OKBtn") : QStringLiteral("CancelBtn"));
    QVERIFY(combo && pressed);
    // findText matches exactly and case-sensitively by default. A missing entry then fails with
    // the entry's text as the message, instead of pressing a button on a stale selection.
    const int index = combo->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    combo->setCurrentIndex(index);
    QTest::mouseClick(pressed, Qt::LeftButton);
}

} // namespace

// QTest::addColumn<DialogButton> and QFETCH can only carry types known to the meta-type system.
Q_DECLARE_METATYPE(DialogButton)

class tst_ArchiveDialog : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldListYearFoldersAndSelectStoredEntry_data();
    void shouldListYearFoldersAndSelectStoredEntry();
    void shouldRefuseWhileReRegisterIsOn_data();
    void shouldRefuseWhileReRegisterIsOn();
    void shouldStoreChoiceAndRefreshHintAfterDialog_data();
    void shouldStoreChoiceAndRefreshHintAfterDialog();
    void shouldRepointArchiveFromKeyboard_data();
    void shouldRepointArchiveFromKeyboard();

private:
    // A standalone production set whose purge folder holds `present`; `values` are added
    // (a null value is left out).
    void writeSettings(const QStringList& present,
                       const QList<QPair<const char*, QString>>& values);
    // Opens the INI on disk through a fresh handle and reads key from the DATABASE section, giving
    // Absent when it is missing.
    QString stored(const char* key) const;

    // The purge folder under m_dir. ZORV_PURGE_PATH points here, so this is where the dialog looks
    // for year folders.
    QString m_purge;
};

void tst_ArchiveDialog::init()
{
    initFixture();
    // With the year fixed, the range of listed year folders is fixed: up to nineteen years back,
    // and nothing after the clock's year.
    m_fake->clock.date = QDate(2041, 5, 20);
    m_purge = m_dir->filePath(QStringLiteral("purge"));
    // The dialog reads this folder, so it must exist even in rows that place no entries in it.
    QVERIFY(QDir().mkpath(m_purge));
}

void tst_ArchiveDialog::cleanup()
{
    cleanupFixture();
}

void tst_ArchiveDialog::writeSettings(const QStringList& present,
                                      const QList<QPair<const char*, QString>>& values)
{
    // Entries ending in "/" are made as folders and the others as files, which is how the "file
    // named like a year" row gets a plain file.
    QVERIFY(createEntries(m_purge, present));
    // The baseline production set: standalone mode ("LOCAL"), set "C", Re-Register off, and the
    // purge path aimed at m_purge.
    QList<QPair<const char*, QString>> all{
        {Key::DEFAULT_SERVER, "C"},
        {Key::DATABASE_SERVER, "LOCAL"},
        {Key::ZORV_PATH, "/pos/Zorv"},
        {Key::ZORV_PURGE_PATH, m_purge},
        {Key::ZORVSTK_SERVER, "/pos/Zorv/ZorvStk.gdb"},
        {Key::ZORVHIS_SERVER, "/pos/Zorv/ZorvHis.gdb"},
        {Key::ZORVSTK_FILE, m_purge + "/Live/ZorvStk.gdb"},
        {Key::ZORVHIS_FILE, m_purge + "/Live/ZorvHis.gdb"},
        {Key::REREGISTER_DATABASE, "F"},
    };
    // Lines end in CR LF, and every key goes into the single DATABASE section.
    QByteArray ini = "[DATABASE]\r\n";
    // The caller's values come after the baseline ones.
    for (const auto& [key, value] : all + values) {
        // Only a null QString is skipped. An empty but non-null value would still be written as
        // "KEY=", so rows use QString() to mean the key is absent.
        if (!value.isNull())
            ini += QByteArray(key) + '=' + value.toLatin1() + "\r\n";
    }
    QVERIFY(writeAll(iniPath(), ini));
}

QString tst_ArchiveDialog::stored(const char* key) const
{
    const SettingsHandle settings = openSettings(iniPath());
    return settings->readText(QLatin1String(Section::DATABASE), QLatin1String(key), Absent);
}

void tst_ArchiveDialog::shouldListYearFoldersAndSelectStoredEntry_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("stored"); // ARCHIVE_GDB; null: absent
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("selected");

    const QString def = QStringLiteral("Default GDB");
    const QString y2040 = QStringLiteral("2040 Archive GDB");
    const QString y2039 = QStringLiteral("2039 Archive GDB");

    // With no year folders, only the default entry is listed, and it is the one selected.
    QTest::newRow("no year folders") << QStringList{} << QString() << QStringList{def} << def;
    // Listing is newest first, whatever order the folders were created in.
    QTest::newRow("year folders newest first")
        << QStringList{"2039/", "2041/", "2040/"} << QString()
        << QStringList{def, "2041 Archive GDB", y2040, y2039} << def;
    QTest::newRow("nineteen years back is the oldest")
        << QStringList{"2022/", "2021/"} << QString() << QStringList{def, "2022 Archive GDB"}
        << def;
    // A folder for a year after the clock's year is never offered.
    QTest::newRow("a future year is left out")
        << QStringList{"2042/", "2040/"} << QString() << QStringList{def, y2040} << def;
    QTest::newRow("a file named like a year is left out")
        << QStringList{"2040", "2039/"} << QString() << QStringList{def, y2039} << def;
    QTest::newRow("stored year selected")
        << QStringList{"2040/", "2039/"} << y2039 << QStringList{def, y2040, y2039} << y2039;
    QTest::newRow("stored Default GDB selected")
        << QStringList{"2040/"} << def << QStringList{def, y2040} << def;
    // A stored entry with no folder behind it is not listed, so the selection falls back to the
    // default entry.
    QTest::newRow("stored year whose folder is gone")
        << QStringList{"2040/"} << y2039 << QStringList{def, y2040} << def;
    // Matching the stored value is case-sensitive: a lower-case copy of a listed entry selects
    // nothing, and the default is used instead.
    QTest::newRow("stored year in another letter case")
        << QStringList{"2040/"} << "2040 archive gdb" << QStringList{def, y2040} << def;
}

void tst_ArchiveDialog::shouldListYearFoldersAndSelectStoredEntry()
{
    QFETCH(QStringList, present);
    QFETCH(QString, stored);
    QFETCH(QStringList, entries);
    QFETCH(QString, selected);

    // When stored is null the ARCHIVE_GDB key is left out of the file entirely.
    writeSettings(present, {{Key::ARCHIVE_GDB, stored}});
    const SettingsHandle settings = openSettings(iniPath());
    FileAliasEngine engine(cfgPath());
    // The dialog is built without being shown; its constructor alone fills ComboBox1 and picks the
    // selection.
    TdlgArchiveGDB dialog(*settings, engine, m_fake->services());

    QStringList listed;
    for (int i = 0; i < dialog.ComboBox1->count(); ++i)
        listed.append(dialog.ComboBox1->itemText(i));
    QCOMPARE(listed, entries);
    QCOMPARE(dialog.ComboBox1->currentText(), selected);
    // Label1 shows the purge folder read from ZORV_PURGE_PATH, after a fixed prefix.
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Path : ") + m_purge);
}

void tst_ArchiveDialog::shouldRefuseWhileReRegisterIsOn_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("reRegister"); // stored after the window has loaded
    QTest::addColumn<bool>("refused");

    QTest::newRow("Re-Register ticked") << true << "F" << true;
    QTest::newRow("Re-Register stored as T") << false << "T" << true;
    // Only an upper-case "T" counts as on; "t" lets the dialog open.
    QTest::newRow("lowercase t is not T") << false << "t" << false;
    QTest::newRow("neither") << false << "F" << false;
}

void tst_ArchiveDialog::shouldRefuseWhileReRegisterIsOn()
{
    QFETCH(bool, ticked);
    QFETCH(QString, reRegister);
    QFETCH(bool, refused);

    // A year is stored, so that when the dialog does open it has a valid selection.
    writeSettings({"2040/"}, {{Key::ARCHIVE_GDB, "2040 Archive GDB"}});
    QVERIFY(open(QByteArray()));
    TfrmConfigTools& window = *m_window;
    // Opening raised no boxes, so any box seen later comes from pressing BitBtn5.
    QVERIFY(m_fake->boxes.shown.isEmpty());
    // The tick is set on the page in memory, while the stored flag is written after the window has
    // loaded. The two together show that either source alone refuses the dialog.
    window.databasePage->CheckBox17->setChecked(ticked);
    window.settings()->writeText(QLatin1String(Section::DATABASE),
                                 QLatin1String(Key::REREGISTER_DATABASE), reRegister);

    // Cancel is pressed so that nothing is stored when the dialog does open.
    ModalDriver driver(
        [](QWidget* dialog) { chooseAndPress(dialog, "Default GDB", DialogButton::Cancel); });
    window.BitBtn5->click();
    // forced() false means that any dialog that opened was closed by its own button, not by the
    // driver.
    QVERIFY(!driver.forced());
    // The dialog appears exactly when there is no refusal.
    QCOMPARE(driver.seen(), !refused);
    const QStringList refusal{
        QStringLiteral("information: To enable view of Archive GDB, please do the following :-\r\n"
                       "1. Un-tick Re-Register GDB\r\n2. Save")};
    QCOMPARE(boxesOf(m_fake->boxes), refused ? refusal : QStringList());
}

void tst_ArchiveDialog::shouldStoreChoiceAndRefreshHintAfterDialog_data()
{
    QTest::addColumn<QString>("osServer");
    QTest::addColumn<QString>("stored"); // ARCHIVE_GDB; null: absent
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<DialogButton>("button");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QStringList>("boxes"); // "<purge>" stands for the purge folder

    const QString stock =
        QStringLiteral("application: Cannot Locate Interbase Data File : Stock GDB\r\n");
    const QString def = QStringLiteral("Default GDB");
    const QString y2040 = QStringLiteral("2040 Archive GDB");
    const QString y2039 = QStringLiteral("2039 Archive GDB");

    // OK stores the chosen entry; both of its files exist in the year folder.
    QTest::newRow("OK on a year") << "0" << y2039 << y2040 << DialogButton::Ok << y2040
                                  << QStringList{};
    QTest::newRow("OK on Default GDB")
        << "1" << y2040 << def << DialogButton::Ok << def << QStringList{};
    // Cancel keeps whatever was stored before, even after another entry was chosen.
    QTest::newRow("Cancel after choosing a year")
        << "0" << y2039 << y2040 << DialogButton::Cancel << y2039 << QStringList{};
    // Cancelling with nothing stored leaves the key absent.
    QTest::newRow("Cancel with nothing stored")
        << "0" << QString() << y2040 << DialogButton::Cancel << Absent << QStringList{};
    // The older year's folder exists but holds no stock file, so OK fails, the error names the
    // missing path and ends with a full stop, and the old entry stays stored.
    QTest::newRow("OK, stock file missing: stored entry kept, full stop after the name")
        << "0" << y2040 << y2039 << DialogButton::Ok << y2040
        << QStringList{stock + "<purge>/2039/ZorvStk.gdb."};
    // With OS_SERVER "9", which the row names an unknown server, nothing is stored and the message
    // ends at the line break, with no path.
    QTest::newRow("OK, unknown server: nothing stored, no full stop after the line break")
        << "9" << QString() << y2040 << DialogButton::Ok << Absent << QStringList{stock};
}

void tst_ArchiveDialog::shouldStoreChoiceAndRefreshHintAfterDialog()
{
    QFETCH(QString, osServer);
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(DialogButton, button);
    QFETCH(QString, storedAfter);
    QFETCH(QStringList, boxes);

    // The newer year folder holds both archive files, the older one is empty, and Live holds the
    // default files.
    writeSettings(
        {"2040/ZorvStk.gdb", "2040/ZorvHis.gdb", "2039/", "Live/ZorvStk.gdb", "Live/ZorvHis.gdb"},
        {{Key::OS_SERVER, osServer}, {Key::ARCHIVE_GDB, stored}});
    QVERIFY(open(QByteArray()));
    TfrmConfigTools& window = *m_window;
    QVERIFY(m_fake->boxes.shown.isEmpty());
    // A stale tooltip makes it visible whether the hint was refreshed after the dialog closed.
    window.BitBtn5->setToolTip(QStringLiteral("stale"));
    QString hintWhenShown;
    bool dialogOpenWhenShown = false;
    // Records the tooltip, and whether the archive dialog is still the active modal widget, at the
    // moment each box is shown.
    m_fake->boxes.onShow = [&](const ShownBox&) {
        hintWhenShown = window.BitBtn5->toolTip();
        dialogOpenWhenShown = dynamic_cast<TdlgArchiveGDB*>(QApplication::activeModalWidget());
    };

    ModalDriver driver([&](QWidget* dialog) { chooseAndPress(dialog, chosen, button); });
    QTest::mouseClick(window.BitBtn5, Qt::LeftButton);
    QVERIFY(driver.seen());
    QVERIFY(!driver.forced()); // closed by its button, even after a failed OK
    QCOMPARE(this->stored(Key::ARCHIVE_GDB), storedAfter);
    // With nothing stored, the hint falls back to the default entry's text.
    const QString hint = storedAfter == Absent ? QStringLiteral("Default GDB") : storedAfter;
    QCOMPARE(shownText(window.BitBtn5->toolTip()), hint);
    // replaceInStrings changes boxes in place, but keeps its size, so the isEmpty check below is
    // unaffected.
    QCOMPARE(boxesOf(m_fake->boxes), boxes.replaceInStrings(QLatin1String("<purge>"), m_purge));
    if (!boxes.isEmpty()) {
        // The error shows while the dialog is still open; the hint follows once it has closed.
        QVERIFY(dialogOpenWhenShown);
        QCOMPARE(hintWhenShown, QStringLiteral("stale"));
    }
}

void tst_ArchiveDialog::shouldRepointArchiveFromKeyboard_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("aliasesAfter");
    QTest::addColumn<QString>("storedAfter");

    // Enter on the later year rewrites the aliases file, which must then equal the golden
    // repointed-local.cfg.
    QTest::newRow("Enter re-points the aliases") << Qt::Key_Return << "repointed-local.cfg"
                                                 << "2024 Archive GDB";
    QTest::newRow("Escape changes nothing") << Qt::Key_Escape << "existing.cfg"
                                            << "2040 Archive GDB";
}

void tst_ArchiveDialog::shouldRepointArchiveFromKeyboard()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, aliasesAfter);
    QFETCH(QString, storedAfter);

    // The list then reads default, 2040, 2039, 2024, with 2040 selected. Two Down presses
    // therefore move the selection to the 2024 entry.
    writeSettings({"2040/", "2039/", "2024/"}, {{Key::ARCHIVE_GDB, "2040 Archive GDB"}});
    // The window starts from the golden existing.cfg as its aliases file, so Escape can be checked
    // to leave it byte for byte.
    QVERIFY(open(QByteArray(), golden(QStringLiteral("archive"), QStringLiteral("existing.cfg"))));
    TfrmConfigTools& window = *m_window;
    // The window is shown and exposed before any key events are sent to it.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ModalDriver driver([key](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("2040 Archive GDB"));
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("2024 Archive GDB"));
        // The key goes to the dialog rather than the combo, so the dialog itself decides what
        // Enter and Escape do.
        QTest::keyClick(dialog, key);
    });
    QTest::mouseClick(window.BitBtn5, Qt::LeftButton);
    QVERIFY(driver.seen());
    QVERIFY(!driver.forced());
    // The whole aliases file is compared, so any stray change fails the test.
    QCOMPARE(readAll(cfgPath()), golden(QStringLiteral("archive"), aliasesAfter));
    QCOMPARE(stored(Key::ARCHIVE_GDB), storedAfter);
    // The tooltip hint follows the stored entry in both rows.
    QCOMPARE(shownText(window.BitBtn5->toolTip()), storedAfter);
    QVERIFY(m_fake->boxes.shown.isEmpty());
}

// Creates the application and runs every test slot; init and cleanup run around each data row.
QTEST_MAIN(tst_ArchiveDialog)

#include "tst_archive_dialog.moc"
