// What a screen reader hears and what a field tells by itself: accessible names and
// descriptions, captions linked to their fields, tooltips and grey example texts.
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "ShownText.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Every key of both sections holds a value, so each field on the pages shows text and the check
// that a name is not merely the shown value has something to compare against; DATABASE_SERVER is
// left as %MODE% for filled() to set.
const QByteArray Filled = "[DATABASE]\r\n"
                          "DATABASE_SERVER=%MODE%\r\n"
                          "DEFAULT=C\r\n"
                          "DEFAULT_SERVER=C\r\n"
                          "SERVER_NAME=SHOPSRV\r\n"
                          "POS_PATH=/srv/pos/Db\r\n"
                          "POS_PATH_R=:/data/pos\r\n"
                          "POSAPP_FILE=/srv/pos/Db/POSAPP.FDB\r\n"
                          "POSHIS_FILE=/srv/pos/Db/POSHIS.FDB\r\n"
                          "POSSTK_FILE=/srv/pos/Db/POSSTK.FDB\r\n"
                          "POSSYS_FILE=/srv/pos/Db/POSSYS.FDB\r\n"
                          "POSAPP_FILE_R=:/data/pos/POSAPP.FDB\r\n"
                          "POSHIS_FILE_R=:/data/pos/POSHIS.FDB\r\n"
                          "POSSTK_FILE_R=:/data/pos/POSSTK.FDB\r\n"
                          "POSSYS_FILE_R=:/data/pos/POSSYS.FDB\r\n"
                          "POS_PURGE_PATH=/srv/pos/Purge\r\n"
                          "POSZERO_PATH=/srv/pos/DbZero\r\n"
                          "POSTMP_FILE=/srv/pos/Tmp.gdb\r\n"
                          "ZORV_PATH=/srv/pos/Db\r\n"
                          "STOCK_PHOTO_PATH=/srv/pos/Picture\r\n"
                          "LOAD_SETUP_INI_FILE=/srv/pos/Setup.ini\r\n"
                          "[REPORT]\r\n"
                          "PATH=/srv/pos/Report\r\n"
                          "LOG=/srv/pos/Log\r\n"
                          "LOG_EXT=000\r\n";

// Replaces the placeholder in a copy, so Filled itself stays untouched between rows;
// filled("REMOTE") yields a file whose second line is "DATABASE_SERVER=REMOTE".
QByteArray filled(const char* mode)
{
    return QByteArray(Filled).replace("%MODE%", mode);
}

// An empty string when Qt has no accessible interface for the widget, so the callers' checks fail
// with their own message on a null interface.
QString accessibleText(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(which) : QString();
}

// The value a control shows, which its name must not merely repeat.
QString shownValue(QWidget* widget)
{
    // Only fields and lists show a value; for any other control this returns an empty string,
    // which a name that passes the non-empty check can never equal.
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        return field->text();
    if (auto* list = qobject_cast<QComboBox*>(widget))
        return list->currentText();
    return QString();
}

} // namespace

// Each test function gets a fresh installation folder and fresh doubles through init() and
// cleanup(), so a window opened by one row never reaches the next.
class tst_AccessibleNames : public QObject, public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void shouldNameEveryVisibleControl_data();
    void shouldNameEveryVisibleControl();
    void shouldDescribeControlsWithoutCaption_data();
    void shouldDescribeControlsWithoutCaption();
    void shouldLinkCaptionToField_data();
    void shouldLinkCaptionToField();
    void shouldExplainFields_data();
    void shouldExplainFields();
    void shouldKeepArchiveHint();

private:
    bool openOn(const char* mode, const QString& entry);
};

// Writes the filled file for `mode`, opens and shows the window, then clicks the navigation label
// `entry` so that its page is the one shown; false when the file cannot be written or the window
// never appears.
bool tst_AccessibleNames::openOn(const char* mode, const QString& entry)
{
    if (!open(filled(mode)))
        return false;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    QTest::mouseClick(control<QLabel>(entry), Qt::LeftButton);
    return true;
}

// The database page is run in both modes because it shows different fields for each, e.g.
// DirLocalC for LOCAL and DirRemoteC for REMOTE.
void tst_AccessibleNames::shouldNameEveryVisibleControl_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("entry");
    QTest::newRow("database page, standalone") << QByteArray("LOCAL") << "LabelDatabase";
    QTest::newRow("database page, client") << QByteArray("REMOTE") << "LabelDatabase";
    QTest::newRow("directories page") << QByteArray("LOCAL") << "LabelDirectories";
    QTest::newRow("modules page") << QByteArray("LOCAL") << "LabelModules";
}

void tst_AccessibleNames::shouldNameEveryVisibleControl()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, entry);
    QVERIFY(openOn(mode.constData(), entry));

    // Counts the controls actually examined, so that the later lower bound catches a page where
    // nothing was found to check.
    int checked = 0;
    QMap<QString, QStringList> holders; // each name and the controls that carry it
    // All pages are children of the window; the visibility test below keeps only the controls on
    // the page that entry opened.
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        // The navigation entries take the focus as well, and are heard by their names.
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || (w->focusPolicy() & Qt::TabFocus);
        // A combo box's own line edit or a field's inner parts speak through their owner.
        if (!control || !w->isVisible() || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        ++checked;
        const QString name = accessibleText(w, QAccessible::Name);
        // Trimmed so that a name made only of spaces counts as no name.
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName() + " has no name"));
        QVERIFY2(name != shownValue(w),
                 qPrintable(w->objectName() + " is named by its value: " + name));
        // Symbols alone are read aloud literally.
        QVERIFY2(name.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))),
                 qPrintable(w->objectName() + " is named " + name));
        // Keyed by the name heard, so two controls sharing one name end up in the same list.
        holders[name] << w->objectName();
    }
    // At least five, so a run that skipped every widget cannot pass without checking anything.
    QVERIFY(checked >= 5);
    // A name heard twice does not tell the user which of the two controls they are on.
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        QVERIFY2(it->size() == 1,
                 qPrintable(QStringLiteral("\"%1\" names %2").arg(it.key(), it->join(", "))));
}

// Each row is named after the control's object name; the last column is the exact accessible name
// it must give.
void tst_AccessibleNames::shouldDescribeControlsWithoutCaption_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    auto row = [](const char* mode, const char* entry, const char* name, const char* heard) {
        QTest::newRow(name) << QByteArray(mode) << QString::fromLatin1(entry)
                            << QString::fromLatin1(name) << QString::fromLatin1(heard);
    };
    row("REMOTE", "LabelDatabase", "edtServerName", "Database server name");
    row("LOCAL", "LabelDatabase", "cbPurgeLocalC", "Monthly purge enabled");
    row("LOCAL", "LabelDatabase", "BitBtn6", "Fill in the file names");
    // Each picture is heard apart from the field beside it.
    row("LOCAL", "LabelDatabase", "Image12", "Browse for FDB Database Path");
    row("LOCAL", "LabelDatabase", "Image13", "Browse for Monthly Purge To Path");
    row("LOCAL", "LabelDatabase", "Image14", "Browse for GDB Zero Path");
    row("LOCAL", "LabelDatabase", "Image15", "Browse for GDB Temporary File");
    row("LOCAL", "LabelDirectories", "Image20", "Browse for Report Directory");
    row("LOCAL", "LabelDirectories", "Image21", "Browse for Stock Picture");
    row("LOCAL", "LabelDirectories", "Image22", "Browse for Log Book Directory");
}

void tst_AccessibleNames::shouldDescribeControlsWithoutCaption()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QVERIFY(openOn(mode.constData(), entry));
    // The control must be shown on the opened page, since an accessible name on a hidden control
    // is never heard.
    QWidget* w = control<QWidget>(name);
    QVERIFY(w && w->isVisible());
    QCOMPARE(accessibleText(w, QAccessible::Name), accessibleName);
    const QString description = accessibleText(w, QAccessible::Description);
    // A description longer than ten characters, and not the name again, so it tells something the
    // name does not.
    QVERIFY2(description.size() > 10, qPrintable(name + ": " + description));
    QVERIFY(description != accessibleText(w, QAccessible::Name));
}

// Rows are named "caption (mode)", e.g. "FDB Database Path (LOCAL)", because the same caption
// appears once per mode with a different field.
void tst_AccessibleNames::shouldLinkCaptionToField_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    auto row = [](const char* mode, const char* entry, const char* caption, const char* field) {
        QTest::newRow(
            qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(caption), QLatin1String(mode))))
            << QByteArray(mode) << QString::fromLatin1(entry) << QString::fromLatin1(caption)
            << QString::fromLatin1(field);
    };
    row("LOCAL", "LabelDatabase", "Data Server", "cbServer");
    row("LOCAL", "LabelDatabase", "FDB Database Path", "DirLocalC");
    row("REMOTE", "LabelDatabase", "FDB Database Path", "DirRemoteC");
    row("LOCAL", "LabelDatabase", "- FDB Application File", "edtPosApp");
    row("REMOTE", "LabelDatabase", "- FDB System File", "edtPosSysR");
    row("LOCAL", "LabelDatabase", "Monthly Purge To Path", "DirPurgeLocalC");
    row("LOCAL", "LabelDatabase", "GDB Zero Path", "DirZeroPath");
    row("LOCAL", "LabelDatabase", "GDB Temporary File", "edtPosTmp");
    row("LOCAL", "LabelDirectories", "Report Directory", "dedtReportPath");
    row("LOCAL", "LabelDirectories", "Stock Picture", "DirectoryEdit8");
    row("LOCAL", "LabelDirectories", "Log Book Directory", "DirectoryEdit1");
    row("LOCAL", "LabelDirectories", "Log Book Extension", "CurrencyEdit1");
    row("LOCAL", "LabelModules", "Please Select", "ComboBox1");
    row("LOCAL", "LabelModules", "Setup Ini Path", "edtSetupini");
}

void tst_AccessibleNames::shouldLinkCaptionToField()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QVERIFY(openOn(mode.constData(), entry));
    QLabel* label = nullptr;
    // Only visible labels on the current page count, which picks the caption of the mode shown
    // when both modes carry the same text; with several matches the last one found is kept.
    for (QLabel* l : m_window->Notebook1->currentWidget()->findChildren<QLabel*>())
        if (l->text() == caption && l->isVisible())
            label = l;
    QVERIFY2(label, qPrintable(caption));
    // The buddy is what links the caption to its field, so the field is checked through it rather
    // than by layout.
    QVERIFY(label->buddy());
    QCOMPARE(label->buddy()->objectName(), field);
    // The field is called after its caption (the leading "- " is not read).
    QVERIFY(accessibleText(control<QWidget>(field), QAccessible::Name)
                .contains(QString(caption).remove(QStringLiteral("- "))));
}

// An empty placeholderHas list means the row only checks the tooltip, as for buttons, ticks and
// lists that have no example text.
void tst_AccessibleNames::shouldExplainFields_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("placeholderHas"); // empty: no example text asked for
    QTest::newRow("server name") << QByteArray("REMOTE") << "edtServerName"
                                 << QStringList{"server"};
    QTest::newRow("remote path") << QByteArray("REMOTE") << "DirRemoteC"
                                 << QStringList{":/srv/pos/db", ":D:\\Pos\\Db"};
    QTest::newRow("report path") << QByteArray("LOCAL") << "dedtReportPath" << QStringList{"/"};
    QTest::newRow(">>") << QByteArray("LOCAL") << "BitBtn6" << QStringList{};
    QTest::newRow("purge tick") << QByteArray("LOCAL") << "cbPurgeLocalC" << QStringList{};
    QTest::newRow("Remote Server") << QByteArray("LOCAL") << "CheckBox4" << QStringList{};
    QTest::newRow("mode") << QByteArray("LOCAL") << "cbServer" << QStringList{};
    QTest::newRow("picture option") << QByteArray("LOCAL") << "RadioGroup1" << QStringList{};
}

void tst_AccessibleNames::shouldExplainFields()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, name);
    QFETCH(QStringList, placeholderHas);
    // Empty fields, so that the example text is what the user sees.
    QVERIFY(open(QByteArray("[DATABASE]\r\nDATABASE_SERVER=") + mode + "\r\nZORV_PATH=x\r\n"));
    QWidget* w = control<QWidget>(name);
    QVERIFY(w);
    // Every control of the table must carry a tooltip longer than ten characters, whether or not
    // it has a placeholder.
    QVERIFY2(w->toolTip().size() > 10, qPrintable(w->toolTip()));
    if (!placeholderHas.isEmpty()) {
        // The placeholder is only drawn while the field is empty, so the field must be a line edit
        // holding no text before its example is compared.
        auto* field = qobject_cast<QLineEdit*>(w);
        QVERIFY(field && field->text().isEmpty());
        // Each listed part must appear, ignoring case; the remote path row thus asks for both a
        // slash-style and a drive-letter example.
        for (const QString& part : placeholderHas)
            QVERIFY2(field->placeholderText().contains(part, Qt::CaseInsensitive),
                     qPrintable(field->placeholderText()));
    }
}

void tst_AccessibleNames::shouldKeepArchiveHint()
{
    QVERIFY(open(filled("LOCAL")));
    // Compared through shownText, so the tooltip may be plain or markup as long as a person reads
    // "Default GDB".
    QCOMPARE(shownText(m_window->BitBtn5->toolTip()), QStringLiteral("Default GDB"));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_AccessibleNames)
#include "tst_accessible_names.moc"
