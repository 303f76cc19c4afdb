#include "ConfigureTools.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Register.ini is in the ANSI code page. Opening the window and pressing OK must write back
// exactly the bytes that were read wherever the user changed nothing.
class tst_WindowEncoding : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldKeepEveryUntouchedByteOfAnAnsiFileOnOk();
    void shouldRefuseTypedTextTheCodePageCannotHold();

private:
    QByteArray original() const;
};

void tst_WindowEncoding::init()
{
    initFixture();
    QVERIFY(layOutShop({"PurgeC/", "Pictures/", "Log/", "Tmp.gdb"}));
}

void tst_WindowEncoding::cleanup()
{
    cleanupFixture();
}

// Holds every key that OK writes, with the values OK writes, so nothing has to change.
QByteArray tst_WindowEncoding::original() const
{
    return seeded(QStringLiteral("encoding/register_cp1252.ini"));
}

void tst_WindowEncoding::shouldKeepEveryUntouchedByteOfAnAnsiFileOnOk()
{
    const QByteArray original = this->original();
    QVERIFY(original.contains("\xe9"));
    QVERIFY(open(original));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(control<QLineEdit>(QStringLiteral("edtServerName"))->text(),
             QStringLiteral("CAF\u00c9SRV:"));

    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);

    QCOMPARE(m_fake->boxes.shown.size(), 1);
    QCOMPARE(m_fake->boxes.shown.first().text, QStringLiteral("Calvex Update Completed."));
    QCOMPARE(iniBytes(), original);
}

void tst_WindowEncoding::shouldRefuseTypedTextTheCodePageCannotHold()
{
    const QByteArray original = this->original();
    QVERIFY(open(original));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::mouseClick(m_window->LabelModules, Qt::LeftButton);
    auto* setup = control<QLineEdit>(QStringLiteral("edtSetupini"));
    QVERIFY(setup && setup->isVisible());
    const QString typed = m_dir->path() + QStringLiteral("/\u0141\u00f3d\u017a.ini");
    QTest::mouseClick(setup, Qt::LeftButton);
    QTest::keyClick(setup, Qt::Key_A, Qt::ControlModifier);
    for (QChar c : typed) // keyClicks() knows only ASCII keys; a keyboard sends the letter
        QTest::sendKeyEvent(QTest::Click, setup, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(setup->text(), typed);

    QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);

    QCOMPARE(m_fake->boxes.shown.size(), 1);
    QCOMPARE(m_fake->boxes.shown.first().kind, QStringLiteral("application"));
    QCOMPARE(m_fake->boxes.shown.first().text,
             QStringLiteral("The text \"%1\" cannot be written to %2: its code page, "
                            "Windows-1252, has no \u0141 or \u017a.")
                 .arg(typed, iniPath()));
    QVERIFY(m_window->isVisible());
    // Nothing was replaced silently; what OK wrote before holds the same values as before.
    QCOMPARE(iniBytes(), original);
    m_window->close();
}

QTEST_MAIN(tst_WindowEncoding)
#include "tst_window_encoding.moc"
