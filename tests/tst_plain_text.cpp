// A value from Register.ini or a field is drawn as written wherever it shows: the archive
// dialog's path, the Archive GDB button's hint, the Test GDB connection cells. What looks like
// markup (a tag, a colour, a picture read from a local file, an entity) stays text.
#include "ConfigureTools.h"
#include "DatabaseTestDialog.h"
#include "dlg_ArchiveGDB.h"
#include "FileAliasEngine.h"
#include "Keys.h"
#include "ModalDriver.h"
#include "SettingsHandle.h"
#include "ShownText.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

void hostileValues()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("bold tag") << QStringLiteral("<b>x</b>");
    QTest::newRow("picture from a local file") << QStringLiteral("<img src=\"/etc/passwd\">");
    QTest::newRow("font colour") << QStringLiteral("<font color=red>red");
    QTest::newRow("entity") << QStringLiteral("a &amp; b");
    QTest::newRow("escaped tag") << QStringLiteral("&lt;b&gt;x");
    QTest::newRow("leading blanks") << QStringLiteral("   <i>three</i> blanks");
}

// What a screen reader reads as the control's description.
QString description(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Description) : QStringLiteral("(none)");
}

// A value stored in quotes, so that its blanks at either end survive the reading.
QByteArray quoted(const QString& value)
{
    return '"' + value.toUtf8() + '"';
}

class RefusingProbe : public DatabaseProbe
{
public:
    ProbeResult probe(const QString&, const QString&, const QString&, int) override
    {
        ProbeResult result;
        result.error = QStringLiteral("refused");
        return result;
    }
};

} // namespace

class tst_PlainText : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void shouldGiveToolTipsThatShowTheTextAsWritten_data()
    {
        hostileValues();
        QTest::newRow("plain words") << QStringLiteral("Default GDB");
        QTest::newRow("ampersand and angle brackets") << QStringLiteral("R&D <2024> \"x\" 'y'");
        QTest::newRow("several blanks inside") << QStringLiteral("a  b   c");
    }
    void shouldGiveToolTipsThatShowTheTextAsWritten()
    {
        QFETCH(QString, value);
        QCOMPARE(shownText(plainToolTip(value)), value);
    }

    void shouldGiveNoToolTipForNoText()
    {
        // An empty tooltip is none at all; a wrapped empty text would show an empty box.
        QVERIFY(plainToolTip(QString()).isEmpty());
        QVERIFY(plainToolTip(QStringLiteral("")).isEmpty());
    }

    void shouldShowArchivePathAsWritten_data() { hostileValues(); }
    void shouldShowArchivePathAsWritten()
    {
        QFETCH(QString, value);
        QVERIFY(writeAll(iniPath(), "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT_SERVER=C\r\n"
                                    "ZORV_PURGE_PATH=" +
                                        quoted(value) + "\r\n"));
        const SettingsHandle settings = openSettings(iniPath());
        FileAliasEngine engine(cfgPath());
        TdlgArchiveGDB dialog(*settings, engine, m_fake->services());
        QCOMPARE(dialog.Label1->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Path : ") + value);
    }

    void shouldShowArchiveHintAsWritten_data() { hostileValues(); }
    void shouldShowArchiveHintAsWritten()
    {
        QFETCH(QString, value);
        QVERIFY(open("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT_SERVER=C\r\n"
                     "ARCHIVE_GDB=" +
                     quoted(value) + "\r\n"));
        TfrmConfigTools& window = *m_window;
        // As loaded, then as refreshed after the archive dialog closed without a choice; a
        // screen reader reads the same text.
        QCOMPARE(shownText(window.BitBtn5->toolTip()), value);
        QCOMPARE(description(window.BitBtn5), value);
        window.BitBtn5->setToolTip(QString());
        ModalDriver driver([](QWidget* dialog) {
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
            QVERIFY(cancel);
            cancel->click();
        });
        window.BitBtn5->click();
        QVERIFY(driver.seen());
        QVERIFY(!driver.forced());
        QCOMPARE(shownText(window.BitBtn5->toolTip()), value);
        QCOMPARE(description(window.BitBtn5), value);
    }

    void shouldShowConnectionStringsAsWritten_data() { hostileValues(); }
    void shouldShowConnectionStringsAsWritten()
    {
        QFETCH(QString, value);
        DatabaseTestDialog dialog({{QStringLiteral("POSSYS"), value}},
                                  [] { return std::make_unique<RefusingProbe>(); });
        auto* results = dialog.findChild<QTableWidget*>(QStringLiteral("results"));
        QVERIFY(results);
        QCOMPARE(results->item(0, 1)->text(), value);
        QCOMPARE(shownText(results->item(0, 1)->toolTip()), value);
    }
};

QTEST_MAIN(tst_PlainText)
#include "tst_plain_text.moc"
