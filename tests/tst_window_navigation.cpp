/*
 * Checks the window's three entry labels, which switch the pages of Notebook1, and what a switch
 * does to the highlight, the header, typed text and the keyboard focus. It also checks that
 * closing the window writes nothing. The class overrides open() to show the window and wait until
 * it is exposed, because clicks, key presses, widget grabs and focus all need a visible window.
 * highlighted() reduces the label fonts to a list that names the entry drawn as current. Every
 * test except the fresh-installation close row loads the shared Stored file.
 */
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "ModulesPage.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// A standalone installation that is no fresh one, so loading writes nothing.
const QByteArray Stored = "; shared by the suite\n"
                          "[DATABASE]\nDATABASE_SERVER=LOCAL\nPOS_PATH=/opt/pos/Db\n"
                          "[REPORT]\nLOG_EXT=000\n";

// The entries drawn bold or underlined, saying which when not both.
QStringList highlighted(const TfrmConfigTools& window)
{
    // A label is listed only if it is bold or underlined. The full highlight is both; a partial
    // state gets a suffix so that a failed comparison names it, e.g. "LabelModules (bold only)".
    QStringList result;
    for (const QLabel* entry :
         {window.LabelDatabase, window.LabelDirectories, window.LabelModules}) {
        const QFont font = entry->font();
        if (font.bold() && font.underline())
            result << entry->objectName();
        else if (font.bold())
            result << entry->objectName() + QStringLiteral(" (bold only)");
        else if (font.underline())
            result << entry->objectName() + QStringLiteral(" (underlined only)");
    }
    return result;
}

} // namespace

class tst_WindowNavigation : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldStartOnDatabasePage();
    void shouldDrawEntryOnOneLineWithinItsLabel_data();
    void shouldDrawEntryOnOneLineWithinItsLabel();
    void shouldShowPageOfClickedEntry_data();
    void shouldShowPageOfClickedEntry();
    void shouldIgnoreClickThatIsNoLeftReleaseInside_data();
    void shouldIgnoreClickThatIsNoLeftReleaseInside();
    void shouldKeepEditAcrossPageSwitches();
    void shouldKeepFocusOutOfNewPage_data();
    void shouldKeepFocusOutOfNewPage();
    void shouldCloseWithoutSaving_data();
    void shouldCloseWithoutSaving();

private:
    // Writes Register.ini (unless null), opens the window and shows it.
    bool open(const QByteArray& ini);
    // Tests whose entry name comes from a data row check the returned label for null before using
    // it.
    QLabel* entryNamed(const QString& name) const { return control<QLabel>(name); }
};

void tst_WindowNavigation::init()
{
    initFixture();
}

void tst_WindowNavigation::cleanup()
{
    cleanupFixture();
}

// Fails when the fixture cannot open the window or the window is not exposed in time, so no test
// clicks on a hidden window.
bool tst_WindowNavigation::open(const QByteArray& ini)
{
    if (!WindowFixture::open(ini))
        return false;
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

// After loading, the database page is current, only its entry is highlighted, and the header
// repeats the entry's caption with a "> " prefix.
void tst_WindowNavigation::shouldStartOnDatabasePage()
{
    QVERIFY(open(Stored));
    QCOMPARE(m_window->LabelDatabase->text(), QStringLiteral("Database Server Setup"));
    QCOMPARE(m_window->LabelDirectories->text(), QStringLiteral("Directories/Conditional Setup"));
    QCOMPARE(m_window->LabelModules->text(), QStringLiteral("Modules Setup"));

    QCOMPARE(m_window->Notebook1->currentWidget(), m_window->databasePage);
    QCOMPARE(highlighted(*m_window), QStringList{QStringLiteral("LabelDatabase")});
    QCOMPARE(m_window->LabelName->text(), QStringLiteral("> Database Server Setup"));
}

void tst_WindowNavigation::shouldDrawEntryOnOneLineWithinItsLabel_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("onView"); // bold and underlined
    // Two rows per entry: one with the entry on view, so it is drawn bold and underlined, and one
    // with it drawn plain.
    for (const char* entry : {"LabelDatabase", "LabelDirectories", "LabelModules"}) {
        QTest::addRow("%s", entry) << entry << false;
        QTest::addRow("%s, on view", entry) << entry << true;
    }
}

void tst_WindowNavigation::shouldDrawEntryOnOneLineWithinItsLabel()
{
    QFETCH(QString, entry);
    QFETCH(bool, onView);
    QVERIFY(open(Stored));
    QLabel* label = entryNamed(entry);
    // Picks a different entry to click, LabelDatabase when testing LabelModules and LabelModules
    // otherwise, so even LabelDatabase, which starts on view, can be drawn plain.
    QLabel* other =
        label == m_window->LabelModules ? m_window->LabelDatabase : m_window->LabelModules;
    QTest::mouseClick(onView ? label : other, Qt::LeftButton);
    QCOMPARE(label->font().bold(), onView);

    // Where the caption put ink: every pixel that is not the label's background.
    const QImage image = label->grab().toImage();
    // The bottom-right pixel is taken as the background; the check on the right edge below makes
    // sure the caption does not reach that corner.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    const QFontMetrics metrics(label->font());
    // All ink must lie within the first line's spacing, so a caption wrapped onto a second line
    // fails.
    QVERIFY2(ink.bottom() < metrics.lineSpacing(), "the caption takes a second line");
    QVERIFY2(ink.right() < image.width() - 1, "the caption runs into the label's right edge");
    // Narrowed at most to three quarters of its width, never cut short.
    QVERIFY2(ink.width() >= metrics.horizontalAdvance(label->text()) * 3 / 4,
             qPrintable(QStringLiteral("%1 pixels wide").arg(ink.width())));
}

// Each row lists the entries to click in order, then the entry that must end up highlighted, the
// current page's object name and the header. Clicking the current entry, or the same one twice,
// keeps that page.
void tst_WindowNavigation::shouldShowPageOfClickedEntry_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("header");

    const QString database = QStringLiteral("LabelDatabase");
    const QString directories = QStringLiteral("LabelDirectories");
    const QString modules = QStringLiteral("LabelModules");
    QTest::newRow("directories") << QStringList{directories} << directories << "DirectoriesPage"
                                 << "> Directories/Conditional Setup";
    QTest::newRow("modules") << QStringList{modules} << modules << "ModulesPage"
                             << "> Modules Setup";
    QTest::newRow("database after modules")
        << QStringList{modules, database} << database << "DatabasePage"
        << "> Database Server Setup";
    QTest::newRow("database, already current")
        << QStringList{database} << database << "DatabasePage"
        << "> Database Server Setup";
    QTest::newRow("directories twice")
        << QStringList{directories, directories} << directories << "DirectoriesPage"
        << "> Directories/Conditional Setup";
    QTest::newRow("modules after directories")
        << QStringList{directories, modules} << modules << "ModulesPage"
        << "> Modules Setup";
}

void tst_WindowNavigation::shouldShowPageOfClickedEntry()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, entry);
    QFETCH(QString, page);
    QFETCH(QString, header);

    QVERIFY(open(Stored));
    for (const QString& name : clicks) {
        QLabel* label = entryNamed(name);
        QVERIFY2(label, qPrintable(name));
        QTest::mouseClick(label, Qt::LeftButton);
    }
    QCOMPARE(m_window->Notebook1->currentWidget()->objectName(), page);
    QCOMPARE(highlighted(*m_window), QStringList{entry});
    QCOMPARE(m_window->LabelName->text(), header);
}

// Presses that must not switch pages: the right button, and left presses released outside the
// entry, to its left or below it.
void tst_WindowNavigation::shouldIgnoreClickThatIsNoLeftReleaseInside_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releaseAt"); // null: where it was pressed

    QTest::newRow("right button") << Qt::RightButton << QPoint();
    QTest::newRow("released left of the entry") << Qt::LeftButton << QPoint(-3, 10);
    QTest::newRow("released below the entry") << Qt::LeftButton << QPoint(10, 60);
}

void tst_WindowNavigation::shouldIgnoreClickThatIsNoLeftReleaseInside()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releaseAt);

    QVERIFY(open(Stored));
    QLabel* modules = m_window->LabelModules;
    const QPoint pressAt(10, 10);
    QTest::mousePress(modules, button, {}, pressAt);
    // A null releaseAt means the release happens where the press did, giving a complete click in
    // place.
    QTest::mouseRelease(modules, button, {}, releaseAt.isNull() ? pressAt : releaseAt);

    QCOMPARE(m_window->Notebook1->currentWidget(), m_window->databasePage);
    QCOMPARE(highlighted(*m_window), QStringList{QStringLiteral("LabelDatabase")});
    QCOMPARE(m_window->LabelName->text(), QStringLiteral("> Database Server Setup"));
}

// Typed text is added after the loaded "/opt/pos/Db", and it must still be there after switching
// away and back, so the switch neither reloads nor clears the page.
void tst_WindowNavigation::shouldKeepEditAcrossPageSwitches()
{
    QVERIFY(open(Stored));
    QLineEdit* folder = m_window->databasePage->DirLocalC;
    QTest::keyClicks(folder, QStringLiteral("/Main"));
    QTest::mouseClick(m_window->LabelDirectories, Qt::LeftButton);
    QCOMPARE(m_window->Notebook1->currentWidget(), m_window->directoriesPage);
    QTest::mouseClick(m_window->LabelDatabase, Qt::LeftButton);

    QCOMPARE(m_window->Notebook1->currentWidget(), m_window->databasePage);
    QCOMPARE(folder->text(), QStringLiteral("/opt/pos/Db/Main"));
}

// Three page changes times four ways of triggering them gives twelve rows, each named "what, way".
void tst_WindowNavigation::shouldKeepFocusOutOfNewPage_data()
{
    QTest::addColumn<QString>("from");  // the entry of the page on view
    QTest::addColumn<QString>("field"); // the field of that page the focus is in
    QTest::addColumn<QString>("entry"); // the entry of the page switched to
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("key"); // 0: the entry is clicked

    const QList<QPair<const char*, int>> ways{{"click", 0},
                                              {"Space", Qt::Key_Space},
                                              {"Return", Qt::Key_Return},
                                              {"Enter", Qt::Key_Enter}};
    for (const auto& [way, key] : ways) {
        // Structured bindings cannot be captured by a lambda in C++17, so way and key are copied
        // in through init-captures.
        auto row = [way = way, key = key](const char* what, const char* from, const char* field,
                                          const char* entry, const char* page) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(what), QLatin1String(way))))
                << QString::fromLatin1(from) << QString::fromLatin1(field)
                << QString::fromLatin1(entry) << QString::fromLatin1(page) << key;
        };
        row("database folder to directories", "LabelDatabase", "DirLocalC", "LabelDirectories",
            "DirectoriesPage");
        row("report path to modules", "LabelDirectories", "dedtReportPath", "LabelModules",
            "ModulesPage");
        row("setup ini path to database", "LabelModules", "edtSetupini", "LabelDatabase",
            "DatabasePage");
    }
}

// The switch never puts the focus into a field the user did not choose: a click takes it out
// of the field, whose page is hidden, to the page frame; a key leaves it on the entry the key
// was pressed on.
void tst_WindowNavigation::shouldKeepFocusOutOfNewPage()
{
    QFETCH(QString, from);
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, page);
    QFETCH(int, key);

    QVERIFY(open(Stored));
    // The window must be active before QApplication::focusWidget() reports the field given focus
    // below.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Shows the starting page first, so the field to focus is visible, then moves the focus into
    // it.
    QTest::mouseClick(entryNamed(from), Qt::LeftButton);
    auto* edit = control<QLineEdit>(field);
    QVERIFY(edit && edit->isVisible());
    edit->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), edit);
    QLabel* target = entryNamed(entry);

    if (key == 0) {
        QTest::mouseClick(target, Qt::LeftButton);
    } else {
        // The keyboard user goes back from the field to the entry and presses the key there.
        target->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(target, Qt::Key(key));
    }

    QCOMPARE(m_window->Notebook1->currentWidget()->objectName(), page);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // A click must leave the focus on the Notebook1 frame; a key must leave it on the entry that
    // was pressed.
    QCOMPARE(focus->objectName(), key == 0 ? QStringLiteral("Notebook1") : entry);
}

void tst_WindowNavigation::shouldCloseWithoutSaving_data()
{
    // A null ini means no file exists before the window opens.
    QTest::addColumn<QByteArray>("ini"); // null: no file, a fresh installation
    QTest::addColumn<bool>("cancel");    // false: closed by close()

    QTest::newRow("Cancel, stored settings") << Stored << true;
    QTest::newRow("Cancel, fresh installation") << QByteArray() << true;
    QTest::newRow("close(), stored settings") << Stored << false;
}

void tst_WindowNavigation::shouldCloseWithoutSaving()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, cancel);

    QVERIFY(open(ini));
    // Snapshot of the file as loading left it. With Stored it must match byte for byte, comment
    // line included, so loading writes nothing; for a fresh installation loading itself must have
    // written a non-empty file.
    const QByteArray loaded = iniBytes();
    if (!ini.isNull())
        QCOMPARE(loaded, ini);
    else
        QVERIFY(!loaded.isEmpty());

    // Edits on every page that a save would write.
    QTest::keyClicks(m_window->databasePage->DirLocalC, QStringLiteral("/Main"));
    // Edits on all three pages that a save would write, so any save would change the file.
    m_window->databasePage->cbPurgeLocalC->click();
    m_window->directoriesPage->CurrencyEdit1->setText(QStringLiteral("042"));
    m_window->modulesPage->CheckBox10->click();

    if (cancel)
        QTest::mouseClick(m_window->bbtnCancel, Qt::LeftButton);
    else
        m_window->close();
    QVERIFY(!m_window->isVisible());
    // Closing, whether by Cancel or by close(), hides the window and leaves the file exactly as
    // loaded.
    QCOMPARE(iniBytes(), loaded);

    // Destroying the window must not save either, and no message box may have appeared at any
    // point.
    m_window.reset();
    QCOMPARE(iniBytes(), loaded);
    QCOMPARE(m_fake->boxes.shown.size(), 0);
}

QTEST_MAIN(tst_WindowNavigation)
#include "tst_window_navigation.moc"
