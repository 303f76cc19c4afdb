// The main window driven by the keyboard alone: the Tab order, keys that activate entries,
// pictures and buttons, a visible focus frame, and the focus rule of the navigation.
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "ModulesPage.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The settings text opened by openShown, with CRLF line endings and a LOCAL server. It has no
// POS_PURGE_PATH line, and its /srv/pos/Db folder is the one the ">>" row expects to find in
// /srv/pos/Db/POSAPP.FDB.
const QByteArray Standalone = "[DATABASE]\r\n"
                              "DATABASE_SERVER=LOCAL\r\n"
                              "DEFAULT=C\r\n"
                              "POS_PATH=/srv/pos/Db\r\n"
                              "POSZERO_PATH=/srv/pos/DbZero\r\n"
                              "ZORV_PATH=/srv/pos/Db\r\n"
                              "[REPORT]\r\n"
                              "PATH=/srv/pos/Report\r\n"
                              "ANALYSIS=/elsewhere/Analysis\r\n";

} // namespace

// Every slot works on the fixture's window (m_window) and its recording fakes (m_fake). init and
// cleanup give each slot, and each data row, a new window.
class tst_Keyboard : public QObject, public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void shouldReachEntriesAndPicturesInTabOrder_data();
    void shouldReachEntriesAndPicturesInTabOrder();
    void shouldActivateByKey_data();
    void shouldActivateByKey();
    void shouldReachSetupIniPictureAfterItsField_data();
    void shouldReachSetupIniPictureAfterItsField();
    void shouldPressNoButtonOnEnterInAField();
    void shouldDrawFocusFrame_data();
    void shouldDrawFocusFrame();
    void shouldChangeNothingOnClickOfEntryOnView_data();
    void shouldChangeNothingOnClickOfEntryOnView();

private:
    // Loads Standalone, then shows the window and makes it active. Keyboard focus and
    // QApplication::focusWidget follow the active window, so the key tests below would have
    // nothing to type into without this.
    bool openShown();
    QStringList tabChain();
};

bool tst_Keyboard::openShown()
{
    if (!open(Standalone))
        return false;
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // Returns false if the window is not activated within the default timeout, so the caller's
    // QVERIFY fails instead of sending keys to no one.
    return QTest::qWaitForWindowActive(m_window.get());
}

// The names of the controls Tab visits, starting at OK, once round.
QStringList tst_Keyboard::tabChain()
{
    // Starting at OK gives the chain a fixed origin, which is why every expected list in the data
    // begins with BitBtn2.
    m_window->BitBtn2->setFocus(Qt::TabFocusReason);
    QStringList chain;
    // The bound of 80 stops a Tab cycle that never comes back to OK. The loop also ends if focus
    // leaves the application's widgets.
    for (int i = 0; i < 80; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        chain.append(focus->objectName());
        // After each Tab the new focus is compared with OK, so the wrap back to OK ends the loop
        // and OK is listed only once, at the start.
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == m_window->BitBtn2)
            break;
    }
    return chain;
}

void tst_Keyboard::shouldReachEntriesAndPicturesInTabOrder_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("expected");
    // The navigation controls come first on every page: OK, Cancel, then the three entry labels.
    const QStringList nav{"BitBtn2", "bbtnCancel", "LabelDatabase", "LabelDirectories",
                          "LabelModules"};
    QTest::newRow("database page")
        << "LabelDatabase"
        << nav + QStringList{"cbServer",       "DirLocalC",     "Image12",   "BitBtn6",
                             "DirPurgeLocalC", "cbPurgeLocalC", "Image13",   "DirZeroPath",
                             "Image14",        "edtPosTmp",     "CheckBox4", "Image15"};
    QTest::newRow("directories page")
        << "LabelDirectories" << nav + QStringList{"dedtReportPath", "Image20", "Image21",
                                                   "DirectoryEdit1", "Image22", "CurrencyEdit1"};
    QTest::newRow("modules page") << "LabelModules"
                                  << nav + QStringList{"ComboBox1", "edtSetupini",
                                                       "edtSetupiniBrowse", "CheckBox10"};
}

void tst_Keyboard::shouldReachEntriesAndPicturesInTabOrder()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, expected);
    QVERIFY(openShown());
    // Clicking the entry label shows its page, so that page's fields and pictures are the ones in
    // the Tab chain.
    QTest::mouseClick(control<QLabel>(entry), Qt::LeftButton);

    const QStringList chain = tabChain();
    // Every expected control is visited, in this order; others may lie between them.
    int at = 0;
    // This is a subsequence match, where at moves on only when the next expected name turns up.
    // For example, the chain "BitBtn2 X bbtnCancel" matches the expected "BitBtn2 bbtnCancel" and
    // leaves at at 2. A name that comes out of order leaves at short.
    for (const QString& name : chain)
        if (at < expected.size() && name == expected.at(at))
            ++at;
    QVERIFY2(
        at == expected.size(),
        qPrintable(QStringLiteral("missing %1 in %2").arg(expected.value(at), chain.join(' '))));
}

// Crosses the three keys with 13 targets, giving 39 rows with titles such as "OK, Space". The
// columns are: the entry clicked first, the control that gets the key, the key, and the expected
// effect.
void tst_Keyboard::shouldActivateByKey_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("effect");

    const QList<QPair<const char*, int>> keys{
        {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto& [keyName, key] : keys) {
        auto row = [&](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(
                QStringLiteral("%1, %2").arg(QLatin1String(what), QLatin1String(keyName))));
        };
        row("directories entry") << "LabelDatabase"
                                 << "LabelDirectories" << key << "page DirectoriesPage";
        row("modules entry") << "LabelDatabase"
                             << "LabelModules" << key << "page ModulesPage";
        // This row starts on the Directories page, because pressing the database entry while
        // already on the database page would show no change.
        row("database entry") << "LabelDirectories"
                              << "LabelDatabase" << key << "page DatabasePage";
        row("database folder picture") << "LabelDatabase"
                                       << "Image12" << key << "folder picker";
        row("purge picture") << "LabelDatabase"
                             << "Image13" << key << "folder picker";
        row("zero path picture") << "LabelDatabase"
                                 << "Image14" << key << "folder picker";
        row("temporary file picture") << "LabelDatabase"
                                      << "Image15" << key << "file picker";
        row("report picture") << "LabelDirectories"
                              << "Image20" << key << "folder picker";
        row("stock picture picture") << "LabelDirectories"
                                     << "Image21" << key << "folder picker";
        row("log book picture") << "LabelDirectories"
                                << "Image22" << key << "folder picker";
        row(">>") << "LabelDatabase"
                  << "BitBtn6" << key << "file names";
        row("OK") << "LabelDatabase"
                  << "BitBtn2" << key << "apply";
        row("Cancel") << "LabelDatabase"
                      << "bbtnCancel" << key << "closed";
    }
}

void tst_Keyboard::shouldActivateByKey()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(QString, effect);

    QVERIFY(openShown());
    QTest::mouseClick(control<QLabel>(page), Qt::LeftButton);
    QWidget* target = control<QWidget>(name);
    QVERIFY(target);
    // The target gets focus the way Tab would give it. The comparison after this proves the
    // control can take keyboard focus, because keyClick alone would reach it even when it cannot.
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key(key));

    // For a "page " effect, the rest of the string is the expected page's object name. For
    // example, "page DirectoriesPage".mid(5) gives "DirectoriesPage".
    if (effect.startsWith(QLatin1String("page "))) {
        QCOMPARE(m_window->Notebook1->currentWidget()->objectName(), effect.mid(5));
        // The keyboard user stays where they were.
        QCOMPARE(QApplication::focusWidget(), target);
    } else if (effect == QLatin1String("folder picker")) {
        // The fake folder picker records each start folder it is asked for, so a size of one means
        // the key opened exactly one picker.
        QCOMPARE(m_fake->folders.startFolders.size(), 1);
    } else if (effect == QLatin1String("file picker")) {
        QCOMPARE(m_fake->files.calls.size(), 1);
    } else if (effect == QLatin1String("file names")) {
        QCOMPARE(m_window->databasePage->edtPosApp->text(),
                 QStringLiteral("/srv/pos/Db/POSAPP.FDB"));
    } else if (effect == QLatin1String("apply")) {
        // Apply ran: its first check reports the missing purge folder.
        QCOMPARE(m_fake->boxes.shown.size(), 1);
    } else {
        // The remaining effect is "closed". QTRY_VERIFY polls because the window may hide only
        // after the event loop runs.
        QTRY_VERIFY(!m_window->isVisible());
    }
}

void tst_Keyboard::shouldReachSetupIniPictureAfterItsField_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// The field's picture is the button that runs its browse action, whatever it is called.
void tst_Keyboard::shouldReachSetupIniPictureAfterItsField()
{
    QFETCH(int, key);
    QVERIFY(openShown());
    QTest::mouseClick(m_window->LabelModules, Qt::LeftButton);
    QLineEdit* field = m_window->modulesPage->edtSetupini;
    // The picture is found through its behaviour rather than its name: it is the QToolButton tied
    // to the field's "browse" action. If several buttons share that action, the last one found is
    // used.
    auto* browse = field->findChild<QAction*>(QStringLiteral("browse"));
    QVERIFY(browse);
    QToolButton* picture = nullptr;
    for (QObject* user : browse->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(user))
            picture = button;
    QVERIFY(picture && picture->isVisible());
    // Captured before the field takes focus, so that a difference after Tab can come only from the
    // focus being drawn.
    const QImage unfocused = picture->grab().toImage();
    field->setFocus(Qt::TabFocusReason);

    QTest::keyClick(field, Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), picture);
    QVERIFY2(picture->grab().toImage() != unfocused, "the focused picture shows no focus");
    QTest::keyClick(picture, Qt::Key(key));
    // Exactly one recorded file picker call shows the key ran the browse action once.
    QCOMPARE(m_fake->files.calls.size(), 1);
}

// Return and Enter in a field must not trigger a button. No message box appears (Apply would show
// one), the window stays visible (Cancel would close it), and no push button is marked default.
void tst_Keyboard::shouldPressNoButtonOnEnterInAField()
{
    QVERIFY(openShown());
    QLineEdit* field = m_window->databasePage->DirLocalC;
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    QVERIFY(m_fake->boxes.shown.isEmpty());
    QVERIFY(m_window->isVisible());
    for (QPushButton* button : m_window->findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
}

// The entry labels are all tried on the database page. Each picture is tried on the page that
// holds it.
void tst_Keyboard::shouldDrawFocusFrame_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    for (const char* entry : {"LabelDatabase", "LabelDirectories", "LabelModules"})
        QTest::newRow(entry) << "LabelDatabase" << entry;
    for (const char* picture : {"Image12", "Image13", "Image14", "Image15"})
        QTest::newRow(picture) << "LabelDatabase" << picture;
    for (const char* picture : {"Image20", "Image21", "Image22"})
        QTest::newRow(picture) << "LabelDirectories" << picture;
}

void tst_Keyboard::shouldDrawFocusFrame()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QVERIFY(openShown());
    QTest::mouseClick(control<QLabel>(page), Qt::LeftButton);
    QWidget* target = control<QWidget>(name);
    // Focus is moved to OK first, so the first grab shows the target without focus.
    m_window->BitBtn2->setFocus(Qt::TabFocusReason);
    const QImage without = target->grab().toImage();
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);
    const QImage with = target->grab().toImage();
    QVERIFY2(with != without, "the focused control looks as it does without the focus");
}

void tst_Keyboard::shouldChangeNothingOnClickOfEntryOnView_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("field");
    QTest::newRow("directories, report path") << "LabelDirectories"
                                              << "dedtReportPath";
    QTest::newRow("database, folder") << "LabelDatabase"
                                      << "DirLocalC";
}

// Types into a field, then clicks the entry of the page that is already shown. Focus, the page and
// a sample value on the directories page must all stay the same.
void tst_Keyboard::shouldChangeNothingOnClickOfEntryOnView()
{
    QFETCH(QString, entry);
    QFETCH(QString, field);
    QVERIFY(openShown());
    QLabel* label = control<QLabel>(entry);
    QTest::mouseClick(label, Qt::LeftButton);
    auto* edit = control<QLineEdit>(field);
    // MouseFocusReason gives focus the way a click would, so the test does not stand on
    // keyboard-focus behaviour.
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(edit, QStringLiteral("/x"));
    const QString before = m_window->directoriesPage->dedtInventory->text();

    QTest::mouseClick(label, Qt::LeftButton);

    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(m_window->directoriesPage->dedtInventory->text(), before);
    // The expected page follows from the entry: LabelDatabase means DatabasePage, and any other
    // entry in this data means DirectoriesPage.
    QCOMPARE(m_window->Notebook1->currentWidget()->objectName(),
             entry == QLatin1String("LabelDatabase") ? QStringLiteral("DatabasePage")
                                                     : QStringLiteral("DirectoriesPage"));
}

// Builds the application and runs every private slot of tst_Keyboard, each data row separately.
QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
