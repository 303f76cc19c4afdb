/*
 * Tests the database page both alone, as m_page built in init from m_fake's services, and inside
 * the full window opened on the Reports INI. It covers: which control set each server mode shows,
 * the remote browse notice, choosing the temporary file, composing the four file names from a
 * folder, and upper-casing the server name for each way text can arrive. It also checks folder
 * picture buttons, which fill their field and start each picker at the last confirmed folder, a
 * folder shared across pages. Picker answers are queued in m_fake and used one per call; an empty
 * Answer means the picker was cancelled.
 */
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "FolderPictures.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using Answer = std::optional<QString>;

// How text reaches a field.
enum class Input { Typed, TypedAndUndone, PastedByKey, PastedFromMenu, Dropped, Composed };
// Lets Input be used as a data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Input)

namespace {

// Every value a control of the page holds, to show that a handler changed none of them.
QStringList pageValues(const DatabasePage& page)
{
    // The mode index comes first, then "name=text" for each line edit, then each button's name
    // with ":on" when checked. The order is that of findChildren, so two snapshots of an unchanged
    // page compare equal.
    QStringList values{QString::number(page.cbServer->currentIndex())};
    for (const QLineEdit* field : page.findChildren<QLineEdit*>())
        values << field->objectName() + QLatin1Char('=') + field->text();
    for (const QAbstractButton* box : page.findChildren<QAbstractButton*>())
        values << box->objectName() + (box->isChecked() ? QLatin1String(":on") : QLatin1String(""));
    return values;
}

// Gives every field its own name as text, so any overwrite shows.
void fillFields(QWidget& page)
{
    // For example, edtPosApp gets "<edtPosApp>".
    for (QLineEdit* field : page.findChildren<QLineEdit*>())
        field->setText(QStringLiteral("<%1>").arg(field->objectName()));
}

QStringList texts(const QList<QLineEdit*>& fields)
{
    QStringList result;
    for (const QLineEdit* field : fields)
        result << field->text();
    return result;
}

// Plain joining, with no trimming and no collapsing of delimiters. "G:\Db\" gives two backslashes
// before each file name, and an empty folder gives "\POSAPP.FDB".
QStringList fourFiles(const QString& folder, const QString& delimiter)
{
    QStringList paths;
    for (const char* name : {"POSAPP.FDB", "POSHIS.FDB", "POSSTK.FDB", "POSSYS.FDB"})
        paths << folder + delimiter + QLatin1String(name);
    return paths;
}

// The exact text of the information box shown instead of a folder picker for a remote folder.
const QString RemoteBrowseText =
    QStringLiteral("Browse Dialog Not Available For Remote Server !\r\n"
                   "You are require to key in the path manually.\r\n"
                   "\r\n"
                   "Example :-\r\n"
                   "Windows OS Server [:G:\\Torvel\\BackEnd\\Db]\r\n"
                   "Linux OS Server [:/root/Torvel/BackEnd/db]\r\n"
                   "\r\n"
                   "Note : Case sensitive for Linux OS Server");

// The Register.ini of an installation, for the real window.
const QByteArray Reports = "[REPORT]\r\nPATH=/reports\r\nANALYSIS=/reports/Analysis\r\n";

} // namespace

class tst_DatabasePage : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldShowSetOfChosenModeOnly_data();
    void shouldShowSetOfChosenModeOnly();
    void shouldSwitchSetWhenModePickedWithKeyboard();
    void shouldExplainRemoteBrowseWithoutPicker();
    void shouldPickTemporaryFile_data();
    void shouldPickTemporaryFile();
    void shouldComposeFileNamesOfModeSet_data();
    void shouldComposeFileNamesOfModeSet();
    void shouldUpperCaseTypedServerName();
    void shouldUpperCaseOnlyWhatIsTypedWhereItIsTyped_data();
    void shouldUpperCaseOnlyWhatIsTypedWhereItIsTyped();
    void shouldNotRecomposeWhenLeavingLocalFolder();

    void shouldStartFolderPickerAtLastConfirmedFolder();
    void shouldServeEveryFolderPictureOfWindow_data();
    void shouldServeEveryFolderPictureOfWindow();
    void shouldShareLastFolderAcrossPagesWithoutDerivingReportFolders();

private:
    // Controls shown only in standalone mode.
    QList<QWidget*> localSet() const
    {
        const DatabasePage& p = *m_page;
        return {p.DirLocalC, p.edtPosApp, p.edtPosHis, p.edtPosStk, p.edtPosSys, p.Image12};
    }
    // Controls shown only in client mode.
    QList<QWidget*> remoteSet() const
    {
        const DatabasePage& p = *m_page;
        return {p.edtServerName, p.DirRemoteC, p.edtPosAppR,
                p.edtPosHisR,    p.edtPosStkR, p.edtPosSysR};
    }
    QList<QLineEdit*> localFiles() const
    {
        return {m_page->edtPosApp, m_page->edtPosHis, m_page->edtPosStk, m_page->edtPosSys};
    }
    QList<QLineEdit*> remoteFiles() const
    {
        return {m_page->edtPosAppR, m_page->edtPosHisR, m_page->edtPosStkR, m_page->edtPosSysR};
    }

    // Reset in cleanup before cleanupFixture runs.
    std::unique_ptr<DatabasePage> m_page;
};

void tst_DatabasePage::init()
{
    initFixture();
    m_page = std::make_unique<DatabasePage>(m_fake->services());
}

void tst_DatabasePage::cleanup()
{
    m_page.reset();
    cleanupFixture();
}

// shownIndex is the mode whose set is shown before the list opens; listIndex is the index when the
// list closes; itemChosen false means it was closed with Escape.
void tst_DatabasePage::shouldShowSetOfChosenModeOnly_data()
{
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<bool>("itemChosen");
    QTest::addColumn<bool>("localShown");
    QTest::newRow("standalone chosen in client mode") << 1 << 0 << true << true;
    QTest::newRow("client chosen in standalone mode") << 0 << 1 << true << false;
    QTest::newRow("standalone chosen again") << 0 << 0 << true << true;
    QTest::newRow("client chosen again") << 1 << 1 << true << false;
    // Escape keeps the set of the mode shown before, even though the index now points at client
    // mode.
    QTest::newRow("list on client closed with Escape") << 0 << 1 << false << true;
    QTest::newRow("list on standalone closed with Escape") << 1 << 0 << false << false;
}

void tst_DatabasePage::shouldShowSetOfChosenModeOnly()
{
    QFETCH(int, shownIndex);
    QFETCH(int, listIndex);
    QFETCH(bool, itemChosen);
    QFETCH(bool, localShown);
    m_page->cbServer->setCurrentIndex(shownIndex);
    // A close-up with a chosen item establishes the shown set.
    m_page->cbServerCloseUp(true);
    // The index moves, as it does while the open list is highlighting items.
    m_page->cbServer->setCurrentIndex(listIndex);
    fillFields(*m_page);
    // Taken after the index change, so the comparison below also proves that the close-up does not
    // restore the index.
    const QStringList before = pageValues(*m_page);

    m_page->cbServerCloseUp(itemChosen);

    // isHidden is used because the page is never shown, and isVisible would be false for every
    // control.
    for (QWidget* w : localSet())
        QVERIFY2(w->isHidden() != localShown, qPrintable(w->objectName()));
    for (QWidget* w : remoteSet())
        QVERIFY2(w->isHidden() == localShown, qPrintable(w->objectName()));
    QCOMPARE(pageValues(*m_page), before);
}

void tst_DatabasePage::shouldSwitchSetWhenModePickedWithKeyboard()
{
    // Down on the closed list changes the mode without any close-up call, and the set still
    // switches.
    QTest::keyClick(m_page->cbServer, Qt::Key_Down); // picks "Client Data Mode"

    QCOMPARE(m_page->cbServer->currentIndex(), 1);
    QVERIFY(m_page->DirLocalC->isHidden());
    QVERIFY(!m_page->DirRemoteC->isHidden());
}

void tst_DatabasePage::shouldExplainRemoteBrowseWithoutPicker()
{
    m_page->DirRemoteC->setText(QStringLiteral("D:\\Pos\\Db"));
    // The browse action is looked up by its object name inside the folder field.
    QAction* browse = m_page->DirRemoteC->findChild<QAction*>(QStringLiteral("browse"));
    QVERIFY(browse);

    browse->trigger();

    QCOMPARE(m_fake->boxes.shown.size(), 1);
    QCOMPARE(m_fake->boxes.shown[0].kind, QStringLiteral("information"));
    QCOMPARE(m_fake->boxes.shown[0].text, RemoteBrowseText);
    // Neither a folder picker nor a file picker was opened, so the notice replaces browsing
    // altogether.
    QVERIFY(m_fake->folders.startFolders.isEmpty());
    QVERIFY(m_fake->files.calls.isEmpty());
    QCOMPARE(m_page->DirRemoteC->text(), QStringLiteral("D:\\Pos\\Db"));
}

void tst_DatabasePage::shouldPickTemporaryFile_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("confirmed") << Answer("/opt/pos/Tmp/POSTMP.FDB") << "/opt/pos/Tmp/POSTMP.FDB";
    // A cancelled picker leaves the old path in place.
    QTest::newRow("cancelled") << Answer() << "/old/POSTMP.FDB";
}

void tst_DatabasePage::shouldPickTemporaryFile()
{
    QFETCH(Answer, answer);
    QFETCH(QString, expected);
    m_page->edtPosTmp->setText(QStringLiteral("/old/POSTMP.FDB"));
    // A single queued answer, used by the one expected picker call.
    m_fake->files.answers = {answer};

    m_page->Image15->click();

    QCOMPARE(m_fake->files.calls.size(), 1);
    const FakeFilePicker::Call& call = m_fake->files.calls[0];
    QStringList filters;
    // Each filter is flattened to "description | pattern" for comparison. The all-files filter
    // uses "*" as its pattern.
    for (const FileFilter& f : call.filters)
        filters << f.description + QStringLiteral(" | ") + f.pattern;
    QCOMPARE(filters,
             (QStringList{"Firebird Database Files (*.FDB) | *.FDB",
                          "Interbase Database Files (*.GDB) | *.GDB", "All Files (*.*) | *"}));
    // The picker opens with no start file, even though the field already holds a path.
    QCOMPARE(call.startFile, QString());
    QCOMPARE(call.defaultSuffix, QString());
    QCOMPARE(m_page->edtPosTmp->text(), expected);
}

void tst_DatabasePage::shouldComposeFileNamesOfModeSet_data()
{
    QTest::addColumn<int>("serverIndex");
    QTest::addColumn<bool>("windowsServer");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");
    // Each row's expected names are built by fourFiles from the row's folder and delimiter.
    auto row = [](const char* name, int server, bool windows, const QString& folder,
                  const QString& delimiter) {
        QTest::newRow(name) << server << windows << folder << fourFiles(folder, delimiter);
    };
    // A standalone folder lies on this machine, whatever system the server runs.
    const QString here = QDir::separator();
    row("standalone, Windows server", 0, true, QStringLiteral("/opt/pos/Db"), here);
    row("standalone, Linux server", 0, false, QStringLiteral("/opt/pos/Db"), here);
    row("standalone, empty folder", 0, true, QString(), here);
    row("standalone, trailing delimiter", 0, false, QStringLiteral("/data/"), here);
    row("standalone, blanks kept", 0, true, QStringLiteral(" /my db "), here);
    row("client, Windows server", 1, true, QStringLiteral("G:\\Torvel\\Db"), QStringLiteral("\\"));
    row("client, Linux server", 1, false, QStringLiteral("/root/db"), QStringLiteral("/"));
    row("client, Windows server, empty folder", 1, true, QString(), QStringLiteral("\\"));
    row("client, Linux server, empty folder", 1, false, QString(), QStringLiteral("/"));
    row("client, Windows, trailing delimiter", 1, true, QStringLiteral("G:\\Db\\"),
        QStringLiteral("\\"));
    row("client, Linux, blanks kept", 1, false, QStringLiteral(" /srv db "), QStringLiteral("/"));
}

void tst_DatabasePage::shouldComposeFileNamesOfModeSet()
{
    QFETCH(int, serverIndex);
    QFETCH(bool, windowsServer);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    fillFields(*m_page); // the server name among them: it must not enter the paths
    m_page->cbServer->setCurrentIndex(serverIndex);
    (windowsServer ? m_page->rBtnOS0 : m_page->rBtnOS1)->setChecked(true);
    (serverIndex == 0 ? m_page->DirLocalC : m_page->DirRemoteC)->setText(folder);
    const QList<QLineEdit*> target = serverIndex == 0 ? localFiles() : remoteFiles();
    const QList<QLineEdit*> other = serverIndex == 0 ? remoteFiles() : localFiles();
    const QStringList otherBefore = texts(other);

    // The first click composes the four names of the current mode's set only.
    m_page->BitBtn6->click();
    QCOMPARE(texts(target), expected);
    QCOMPARE(texts(other), otherBefore);

    // A second click gives the same names, so composing starts from the folder each time rather
    // than from the previous names.
    m_page->BitBtn6->click();
    QCOMPARE(texts(target), expected);
}

void tst_DatabasePage::shouldUpperCaseTypedServerName()
{
    // Lower-case keys arrive upper-cased.
    QTest::keyClicks(m_page->edtServerName, QStringLiteral("srv1"));
    QCOMPARE(m_page->edtServerName->text(), QStringLiteral("SRV1"));
}

void tst_DatabasePage::shouldUpperCaseOnlyWhatIsTypedWhereItIsTyped_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<int>("cursor"); // -1: the whole text selected
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only inserted text is upper-cased; the loaded lower-case text stays as it was.
    QTest::newRow("typed after") << "shopsrv" << 7 << Input::Typed << "ab"
                                 << "shopsrvAB";
    QTest::newRow("typed inside") << "shopsrv" << 4 << Input::Typed << "x9"
                                  << "shopX9srv";
    QTest::newRow("typed over all") << "shopsrv" << -1 << Input::Typed << "till"
                                    << "TILL";
    // Undo brings back the loaded text unchanged.
    QTest::newRow("typing undone") << "shopsrv" << -1 << Input::TypedAndUndone << "x"
                                   << "shopsrv";
    QTest::newRow("pasted by key") << "shopsrv" << 4 << Input::PastedByKey << "-b2"
                                   << "shop-B2srv";
    QTest::newRow("pasted from menu") << "shopsrv" << 7 << Input::PastedFromMenu << "ab"
                                      << "shopsrvAB";
    // A drop near the right edge lands after the existing text.
    QTest::newRow("dropped") << "shop" << 4 << Input::Dropped << "srv"
                             << "shopSRV";
    // Text committed by an input method is upper-cased as well, here an accented letter.
    QTest::newRow("composed") << "shopsrv" << 7 << Input::Composed << "\u00e9"
                              << "shopsrv\u00c9";
}

void tst_DatabasePage::shouldUpperCaseOnlyWhatIsTypedWhereItIsTyped()
{
    QFETCH(QString, loaded);
    QFETCH(int, cursor);
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLineEdit* field = m_page->edtServerName;
    field->setText(loaded);
    // A cursor of -1 selects everything, so typed text replaces it.
    if (cursor < 0)
        field->selectAll();
    else
        field->setCursorPosition(cursor);

    switch (input) {
    case Input::Typed:
        QTest::keyClicks(field, text);
        break;
    case Input::TypedAndUndone:
        QTest::keyClicks(field, text);
        QTest::keySequence(field, QKeySequence::Undo);
        break;
    case Input::PastedByKey:
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(field, QKeySequence::Paste);
        break;
    case Input::PastedFromMenu: {
        QGuiApplication::clipboard()->setText(text);
        // A keyboard context-menu event opens the field's standard menu as the active popup.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                field->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(field, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The guard closes the menu even if a check below returns early.
        const auto closeMenu = qScopeGuard([menu] { menu->close(); });
        const QList<QAction*> actions = menu->actions();
        const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
            // Found by text prefix, since the item's text may carry a shortcut after the name.
            return action->text().startsWith(QLatin1String("&Paste"));
        });
        QVERIFY(paste != actions.end());
        (*paste)->trigger();
        break;
    }
    case Input::Dropped: {
        QMimeData data;
        data.setText(text);
        // A point near the right edge, past the last character, so the drop inserts at the end.
        const QPoint end(field->width() - 2, field->height() / 2); // past the text
        // A drag-enter event is sent before the drop, so the field can take the drop.
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &drop);
        QVERIFY(drop.isAccepted());
        break;
    }
    case Input::Composed: {
        // A commit string alone is inserted at the cursor, like typed text.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
        break;
    }
    }
    QCOMPARE(field->text(), expected);
}

// Typing a folder and leaving the field must not recompose the file names; that happens only on
// BitBtn6.
void tst_DatabasePage::shouldNotRecomposeWhenLeavingLocalFolder()
{
    m_page->edtPosApp->setText(QStringLiteral("/old/POSAPP.FDB"));
    m_page->show();
    // The page must be shown and active before focus changes take effect; QTRY_VERIFY then waits
    // on the event loop.
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    m_page->DirLocalC->setFocus();
    QTRY_VERIFY(m_page->DirLocalC->hasFocus());
    QTest::keyClicks(m_page->DirLocalC, QStringLiteral("/new/db"));

    m_page->DirPurgeLocalC->setFocus();
    QTRY_VERIFY(m_page->DirPurgeLocalC->hasFocus());

    QCOMPARE(m_page->DirLocalC->text(), QStringLiteral("/new/db"));
    QCOMPARE(m_page->edtPosApp->text(), QStringLiteral("/old/POSAPP.FDB"));
}

void tst_DatabasePage::shouldStartFolderPickerAtLastConfirmedFolder()
{
    QWidget owner;
    QLineEdit first(&owner);
    QLineEdit second(&owner);
    QPushButton a(&owner);
    QPushButton b(&owner);
    QPushButton stranger(&owner);
    // Used on its own, with widgets of the test's own making.
    FolderPictures pictures(m_fake->folders, &owner);
    pictures.add(&a, &first);
    pictures.add(&b, &second);
    second.setText(QStringLiteral("/kept"));
    QSignalSpy edits(&first, &QLineEdit::textChanged);
    // Answers used in order: a folder for the first click, a cancel, then one folder for each of
    // the next two clicks.
    m_fake->folders.answers = {Answer("/chosen/a"), Answer(), Answer("/chosen/b"),
                               Answer("/chosen/c")};

    // An unregistered button uses no answer, which is why the four start folders below match the
    // four registered clicks.
    pictures.Image20Click(&stranger); // not registered: no picker
    pictures.Image20Click(&a);
    QCOMPARE(first.text(), QStringLiteral("/chosen/a"));
    pictures.Image20Click(&b); // cancelled
    QCOMPARE(second.text(), QStringLiteral("/kept"));
    pictures.Image20Click(&b);
    QCOMPARE(second.text(), QStringLiteral("/chosen/b"));
    pictures.Image20Click(&a);
    QCOMPARE(first.text(), QStringLiteral("/chosen/c"));

    // A cancel leaves the last confirmed folder as it was.
    QCOMPARE(m_fake->folders.startFolders,
             (QStringList{QString(), "/chosen/a", "/chosen/a", "/chosen/b"}));
    QCOMPARE(edits.count(), 0); // signals blocked: no handler of the field runs
}

void tst_DatabasePage::shouldServeEveryFolderPictureOfWindow_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("field");
    // Each row pairs a picture button of the full window with the field it fills.
    QTest::newRow("report folder") << "Image20"
                                   << "dedtReportPath";
    QTest::newRow("picture folder") << "Image21"
                                    << "DirectoryEdit8";
    QTest::newRow("log book folder") << "Image22"
                                     << "DirectoryEdit1";
    QTest::newRow("database folder") << "Image12"
                                     << "DirLocalC";
    QTest::newRow("purge folder") << "Image13"
                                  << "DirPurgeLocalC";
    QTest::newRow("zero folder") << "Image14"
                                 << "DirZeroPath";
}

void tst_DatabasePage::shouldServeEveryFolderPictureOfWindow()
{
    QFETCH(QString, picture);
    QFETCH(QString, field);
    QVERIFY(open(Reports));
    TfrmConfigTools& window = *m_window;
    QVERIFY(m_fake->boxes.shown.isEmpty());
    auto* button = window.findChild<QAbstractButton*>(picture);
    auto* edit = window.findChild<QLineEdit*>(field);
    QVERIFY(button && edit);
    // A folder for the first click, then a cancel.
    m_fake->folders.answers = {Answer("/picked"), Answer()};

    button->click();
    QCOMPARE(edit->text(), QStringLiteral("/picked"));
    button->click(); // cancelled
    QCOMPARE(edit->text(), QStringLiteral("/picked"));
    // The second click starts at the folder the first confirmed.
    QCOMPARE(m_fake->folders.startFolders, (QStringList{QString(), "/picked"}));
}

void tst_DatabasePage::shouldShareLastFolderAcrossPagesWithoutDerivingReportFolders()
{
    QVERIFY(open(Reports));
    TfrmConfigTools& window = *m_window;
    DirectoriesPage& directories = *window.directoriesPage;
    QVERIFY(m_fake->boxes.shown.isEmpty());
    // The analysis folder is loaded from the REPORT section.
    QCOMPARE(directories.dedtInventory->text(), QStringLiteral("/reports/Analysis"));
    m_fake->folders.answers = {Answer("/srv/reports"), Answer("/srv/zero")};

    QTest::mouseClick(directories.Image20, Qt::LeftButton);
    // This picker is on the database page, yet it starts at the folder confirmed on the
    // directories page.
    QTest::mouseClick(window.databasePage->Image14, Qt::LeftButton);

    QCOMPARE(m_fake->folders.startFolders, (QStringList{QString(), "/srv/reports"}));
    QCOMPARE(directories.dedtReportPath->text(), QStringLiteral("/srv/reports"));
    // A new report folder leaves the analysis folder as loaded.
    QCOMPARE(directories.dedtInventory->text(), QStringLiteral("/reports/Analysis"));
    QCOMPARE(window.databasePage->DirZeroPath->text(), QStringLiteral("/srv/zero"));
}

// Creates the application and runs every test slot, with init and cleanup around each.
QTEST_MAIN(tst_DatabasePage)
#include "tst_databasepage.moc"
