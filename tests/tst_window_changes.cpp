/*
 * These tests drive the main window's "Changes…" and "Undo last OK" buttons on real files in a
 * temporary shop folder, and measure them against what the window's own OK writes. init lays out
 * the folders and writes a CRLF settings file whose paths point into the shop, plus an aliases
 * file with one unrelated section. listed() clicks a button and lets a ModalDriver read the
 * ChangesDialog's text, then closes it by the named button. Undo tests either seed
 * Register.ini.bak by hand or make it with a real OK. They then check the restored bytes, the
 * reloaded fields, the page on view and the new backup. The last test builds a ChangesDialog on
 * its own to check focus order and accessible names.
 */
#include "ChangesDialog.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "FileChanges.h"
#include "ModalDriver.h"
#include "TestFiles.h"
#include "WidgetEdits.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

// "Changes…" lists what OK will write before it writes it, and "Undo last OK" takes the last OK
// back; both on the shop's real files, with the window's own OK as the measure.
class tst_WindowChanges : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldListExactlyWhatOkThenWrites_data();
    void shouldListExactlyWhatOkThenWrites();
    void shouldShowTheMessageOkWouldRefuseWith();
    void shouldUndoTheLastOkAndShowTheRestoredValues();
    void shouldShowTheRestoredDatabaseSetAfterUndo();
    void shouldStayOnThePageItWasOnAfterUndo();
    void shouldSayWhyThereIsNothingToUndo_data();
    void shouldSayWhyThereIsNothingToUndo();
    void shouldBeUsableByKeyboardAndScreenReader();

private:
    // Every file a test touches sits in the fixture's folder, so "Register.ini.bak" here is the
    // backup beside the settings file.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Opens the window on the shop's files as they are and shows it.
    void openWindow()
    {
        open(QByteArray()); // writes nothing, so it cannot fail
        m_window->show();
    }
    // Opens a dialog with `button` and returns what it listed, one line per change, after the
    // summary line; the dialog is then closed with `close` ("close" or "undo").
    QStringList listed(QPushButton* button, const QString& close = QStringLiteral("close"));
};

// Each test starts from the same settings file, so every byte a test later sees changed was
// written by the window.
void tst_WindowChanges::init()
{
    initFixture();
    // Db2, Purge and DbZero are the folders the tests later retype fields to, so OK finds them
    // present.
    QVERIFY(layOutShop({"Db2/", "Purge/", "DbZero/", "Tmp.gdb"}));
    QVERIFY(writeAll(
        iniPath(),
        expand(
            QStringLiteral(
                "; the shop's own\r\n[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nPOS_PATH=@DIR@/Db\r\n"
                "POSAPP_FILE=@DIR@/Db/POSAPP.FDB\r\nPOSHIS_FILE=@DIR@/Db/POSHIS.FDB\r\n"
                "POSSTK_FILE=@DIR@/Db/POSSTK.FDB\r\nPOSSYS_FILE=@DIR@/Db/POSSYS.FDB\r\n"
                "POS_PURGE_PATH=@DIR@/Purge\r\nPOSZERO_PATH=@DIR@/DbZero\r\n"
                "POSTMP_FILE=@DIR@/Tmp.gdb\r\n[REPORT]\r\nPATH=@DIR@/Report\r\n"
                "ANALYSIS=@DIR@/Report/Analysis\r\nFORM=@DIR@/Report/Form\r\n"
                "JOURNAL=@DIR@/Report/Journal\r\nLISTING=@DIR@/Report/Listing\r\n"
                "MISC=@DIR@/Report/Misc\r\n"))
            .toUtf8()));
    // OK's changes to this file are found by diffing against these exact bytes, so the file starts
    // small and known.
    QVERIFY(writeAll(cfgPath(), "[OTHER]\nTYPE=MSSQL\nDATABASE NAME=keep\n"));
}

void tst_WindowChanges::cleanup()
{
    cleanupFixture();
}

// The result keeps the dialog's summary line as its first element, and the tests compare against
// lists that begin with it.
QStringList tst_WindowChanges::listed(QPushButton* button, const QString& close)
{
    QStringList lines;
    // lines is captured by reference, so what the callback reads is still there when the click
    // below returns.
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = dynamic_cast<ChangesDialog*>(modal);
        // Any other modal, such as a message box, is closed unread, so lines stays empty for it.
        if (!dialog) {
            modal->close();
            return;
        }
        // Trimming only the ends keeps blank lines inside the text as empty elements, as the
        // refusal test expects.
        lines = dialog->text().trimmed().split(QLatin1Char('\n'));
        // close is an objectName: "close" dismisses the dialog and "undo" confirms the undo.
        QTest::mouseClick(dialog->findChild<QPushButton*>(close), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // A single sentinel line makes a failing compare print something readable instead of an empty
    // list.
    if (!driver.seen() || driver.forced())
        return {QStringLiteral("(no dialog)")};
    return lines;
}

void tst_WindowChanges::shouldListExactlyWhatOkThenWrites_data()
{
    // An empty field means no edit, so the first row lists what a plain first OK writes.
    QTest::addColumn<QString>("field"); // a field of the database page, edited before OK
    QTest::addColumn<QString>("text");  // @DIR@ stands for the shop
    QTest::newRow("nothing edited: the first OK still writes its keys") << QString() << QString();
    QTest::newRow("the purge folder moved") << "DirPurgeLocalC"
                                            << "@DIR@/DbZero";
    QTest::newRow("the database folder moved") << "DirLocalC"
                                               << "@DIR@/Db2";
}

void tst_WindowChanges::shouldListExactlyWhatOkThenWrites()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    openWindow();
    if (!field.isEmpty())
        retype(m_window->databasePage->findChild<QLineEdit*>(field), expand(text));
    // These snapshots serve twice: to prove that listing wrote nothing, and as the base for
    // diffing what OK then writes.
    const QByteArray ini = readAll(iniPath());
    const QByteArray cfg = readAll(cfgPath());

    const QStringList list = listed(m_window->btnChanges);
    QCOMPARE(readAll(iniPath()), ini); // the list wrote nothing
    QCOMPARE(readAll(cfgPath()), cfg);
    // BitBtn2 is OK; its success box is the one information message checked next.
    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);
    QCOMPARE(boxesOf(*m_fake), QStringList{"information: Calvex Update Completed."});

    // The expected lines come from the real write: settings changes first, then alias changes,
    // each turned into text by describeChange. The dialog must show the same lines in the same
    // order after its summary.
    QStringList written;
    for (const FileChange& c :
         changesBetween(FileChange::File::Settings, ini, readAll(iniPath())) +
             changesBetween(FileChange::File::Aliases, cfg, readAll(cfgPath())))
        written.append(describeChange(c));
    // More than one line rules out a pass where both the dialog and the diff list nothing.
    QVERIFY(written.size() > 1);
    QCOMPARE(list, QStringList{"OK would make these changes:"} + written);
}

void tst_WindowChanges::shouldShowTheMessageOkWouldRefuseWith()
{
    openWindow();
    // NoPurge is never created, so OK would refuse this purge folder.
    retype(m_window->databasePage->DirPurgeLocalC, path("NoPurge"));
    const QByteArray ini = readAll(iniPath());

    const QStringList list = listed(m_window->btnChanges);

    // The empty string is the blank line inside the refusal message. The dialog shows the whole
    // message in place of a change list.
    QCOMPARE(list, QStringList({"OK would refuse:", "Directory Not Found !",
                                "Please check, directory not able to load.", "",
                                "GDB Purge Path :-", path("NoPurge")}));
    QCOMPARE(readAll(iniPath()), ini);
    QVERIFY(m_fake->boxes.shown.isEmpty()); // listed, not shown as OK's box
}

// Three window sessions are used. The first OK sets the baseline. A second session moves POS_PATH
// to Db2 and presses OK. A third opens on the applied files and confirms the undo.
void tst_WindowChanges::shouldUndoTheLastOkAndShowTheRestoredValues()
{
    openWindow();
    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton); // the first OK: what to go back to
    const QByteArray ini = readAll(iniPath());
    const QByteArray cfg = readAll(cfgPath());
    // Destroying the window makes the next openWindow read the files afresh, as a new session
    // would.
    m_window.reset();
    openWindow();
    retype(m_window->databasePage->DirLocalC, path("Db2"));
    QTest::mouseClick(m_window->databasePage->BitBtn6, Qt::LeftButton); // ">>"
    // The four database files exist in Db2 before OK is pressed on the moved folder.
    QVERIFY(createEntries(
        folder(), {"Db2/POSAPP.FDB", "Db2/POSHIS.FDB", "Db2/POSSTK.FDB", "Db2/POSSYS.FDB"}));
    // Clearing the recorded boxes lets boxesOf see only what the next action shows.
    m_fake->boxes.shown.clear();
    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);
    QCOMPARE(boxesOf(*m_fake), QStringList{"information: Calvex Update Completed."});
    const QByteArray applied = readAll(iniPath());
    m_window.reset();
    openWindow();
    m_fake->boxes.shown.clear();

    const QStringList confirmed = listed(m_window->btnUndo, QStringLiteral("undo"));

    QCOMPARE(confirmed.value(0), QStringLiteral("The undo would make these changes:"));
    // The list holds at least the POS_PATH line going from Db2 back to Db. The whole list is
    // printed if it does not.
    QVERIFY2(confirmed.contains(QStringLiteral("Register.ini [DATABASE] POS_PATH: \"%1\" -> \"%2\"")
                                    .arg(path("Db2"), path("Db"))),
             qPrintable(confirmed.join('\n')));
    QCOMPARE(boxesOf(*m_fake), QStringList{"information: The last OK was undone."});
    QCOMPARE(readAll(iniPath()), ini);
    QCOMPARE(readAll(cfgPath()), cfg);
    QCOMPARE(m_window->databasePage->DirLocalC->text(), path("Db")); // loaded as at start
    QCOMPARE(readAll(path("Register.ini.bak")), applied);            // the undo can be undone
}

// The window after an undo shows what a window opened on the restored files shows: a database
// set chosen before the undo must not stay chosen (the next OK would write it back).
void tst_WindowChanges::shouldShowTheRestoredDatabaseSetAfterUndo()
{
    // The backup differs from the current file only by DEFAULT=T, which names a database set the
    // window does not show at start.
    QByteArray before = readAll(iniPath());
    before.replace("[DATABASE]\r\n", "[DATABASE]\r\nDEFAULT=T\r\n");
    QVERIFY(writeAll(path("Register.ini.bak"), before));
    openWindow();
    QCOMPARE(m_window->databasePage->rgDatabase->itemIndex(), 0); // the file names no set: "C"

    listed(m_window->btnUndo, QStringLiteral("undo"));
    QCOMPARE(boxesOf(*m_fake), QStringList{"information: The last OK was undone."});
    // The index is taken from the same window that ran the undo, before a fresh window is opened
    // to compare against.
    const int shown = m_window->databasePage->rgDatabase->itemIndex();
    m_window.reset();
    openWindow();

    // A fresh window on the restored file shows no set chosen (-1), and the undone window must
    // match it.
    QCOMPARE(m_window->databasePage->rgDatabase->itemIndex(), -1);
    QCOMPARE(shown, m_window->databasePage->rgDatabase->itemIndex());
}

// An undo reloads the values, not the window: the page on view and the entry marked for it
// stay as they were.
void tst_WindowChanges::shouldStayOnThePageItWasOnAfterUndo()
{
    QByteArray before = readAll(iniPath());
    // Prefixing the value makes the backup differ from the current file, so the undo has a change
    // to make.
    before.replace("POS_PATH=", "POS_PATH=/before");
    QVERIFY(writeAll(path("Register.ini.bak"), before));
    openWindow();
    // Clicking the label switches Notebook1 to the directories page and marks the label bold; both
    // must survive the undo.
    QTest::mouseClick(m_window->LabelDirectories, Qt::LeftButton);
    QCOMPARE(m_window->Notebook1->currentWidget(), m_window->directoriesPage);

    listed(m_window->btnUndo, QStringLiteral("undo"));

    QCOMPARE(boxesOf(*m_fake), QStringList{"information: The last OK was undone."});
    QCOMPARE(m_window->Notebook1->currentWidget(), m_window->directoriesPage);
    QVERIFY(m_window->LabelDirectories->font().bold());
}

void tst_WindowChanges::shouldSayWhyThereIsNothingToUndo_data()
{
    // A link and a FIFO both exist at the backup path, but neither is a regular file. Only a
    // missing backup gets the "does not exist" text.
    QTest::addColumn<QString>("backup"); // "none", "link" or "fifo"
    QTest::addColumn<QString>("message");
    QTest::newRow("no backup") << "none"
                               << "There is no OK to undo: @INI@.bak does not exist.";
    QTest::newRow("a link") << "link"
                            << "The backup @INI@.bak cannot be put back: it is not a regular file.";
    QTest::newRow("a FIFO") << "fifo"
                            << "The backup @INI@.bak cannot be put back: it is not a regular file.";
}

void tst_WindowChanges::shouldSayWhyThereIsNothingToUndo()
{
    QFETCH(QString, backup);
    QFETCH(QString, message);
    if (backup == QLatin1String("link"))
        QVERIFY(QFile::link(cfgPath(), path("Register.ini.bak")));
    if (backup == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path("Register.ini.bak")).constData(), 0644), 0);
    openWindow();
    const QByteArray ini = readAll(iniPath());

    // The button is clicked directly because no ChangesDialog is expected; the error box is the
    // only output checked.
    QTest::mouseClick(m_window->btnUndo, Qt::LeftButton);

    QCOMPARE(boxesOf(*m_fake),
             QStringList{"error: " + message.replace(QLatin1String("@INI@"), iniPath())});
    QCOMPARE(readAll(iniPath()), ini);
}

void tst_WindowChanges::shouldBeUsableByKeyboardAndScreenReader()
{
    // The old value carries markup, to show the dialog displays it as text rather than rendering
    // it.
    const QList<FileChange> changes{{FileChange::File::Settings, "DATABASE", "SERVER_NAME",
                                     QString("<b>OLD</b>"), QString("NEW")}};
    ChangesDialog dialog(changes, QString(), ChangesDialog::Purpose::ConfirmUndo);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Focus starts on the table. Three Tabs then must reach copy, undo and close in that order.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.table));
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, QStringList({"copy", "undo", "close"}));
    QStringList names;
    for (QWidget* w : {static_cast<QWidget*>(dialog.table), static_cast<QWidget*>(dialog.copy),
                       static_cast<QWidget*>(dialog.undo), static_cast<QWidget*>(dialog.close)})
        names.append(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name));
    // The close button's accessible name is "Cancel" while its objectName is "close".
    QCOMPARE(names, QStringList({"Changes", "Copy", "Undo", "Cancel"}));
    // Column 3 holds the old value, which is shown literally, tags included.
    QCOMPARE(dialog.table->item(0, 3)->text(), QStringLiteral("<b>OLD</b>")); // plain text
    QCOMPARE(dialog.summary->textFormat(), Qt::PlainText);
    // Space activates the focused close button from the keyboard and hides the dialog.
    QTest::keyClick(dialog.close, Qt::Key_Space);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_WindowChanges)
#include "tst_window_changes.moc"
