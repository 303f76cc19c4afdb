// "Test GDB" in the main window: the button, the five aliases as they stand in the window, the
// same strings as the database stage, and the button while Apply runs.
#include "DatabaseTestHelpers.h"
#include "FirebirdFixture.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "FileAliasEngine.h"
#include "SettingsFile.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestDatabaseTestWindow : public QObject, protected WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A failing initTestCase skips every test function of the class, so any text other than a null
    // string from m_client.use() stops the whole run before a window is built.
    void initTestCase()
    {
        // In a client configuration of our own no local server answers, wherever the test runs.
        QCOMPARE(m_client.use(), QString());
    }

    void init() { initFixture(); }
    // The limit is AttachTimeout plus five seconds, written in milliseconds. Waiting here before
    // cleanupFixture means no attach thread from this test is still running when the fixture is
    // torn down or the next test starts.
    void cleanup()
    {
        // An abandoned attach ends by itself within its time-out.
        QTRY_COMPARE_WITH_TIMEOUT(DatabaseTestRun::workerThreads(), 0, (AttachTimeout + 5) * 1000);
        cleanupFixture();
    }

    // Each row picks the set through DEFAULT and DEFAULT_SERVER in the settings: true writes C and
    // tests the POS files, false writes T and tests the TRAIN files.
    void shouldTestTheFiveAliasesOfTheWindowAsTheyStand_data()
    {
        QTest::addColumn<bool>("production");
        QTest::newRow("production set") << true;
        QTest::newRow("training set") << false;
    }
    void shouldTestTheFiveAliasesOfTheWindowAsTheyStand()
    {
        QFETCH(bool, production);
        const QDir dir(folder());
        // All nine files are created as real databases, and createDatabase returning a null string
        // counts as success. No gone.FDB is created, so a system alias read from the stored
        // settings would fail its attach.
        QVERIFY(dir.mkpath(QStringLiteral("Db")));
        for (const char* name : {"POSAPP", "POSHIS", "POSSTK", "POSSYS", "TRAINAPP", "TRAINHIS",
                                 "TRAINSTK", "TRAINSYS", "ZorvTmp"})
            QCOMPARE(
                createDatabase(dir.filePath(QStringLiteral("Db/%1.FDB").arg(QLatin1String(name)))),
                QString());
        // db ends with the separator, so the %2POSAPP.FDB style entries below join straight onto
        // it.
        const QString db = dir.filePath(QStringLiteral("Db/"));
        // Both system entries point at gone.FDB, which does not exist. The test can then pass only
        // if the dialog takes the system file from the edit field rather than from the stored
        // value.
        const QByteArray ini =
            QStringLiteral(
                "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=%1\r\nDEFAULT_SERVER=%1\r\n"
                "POS_PATH=%2\r\nPOSAPP_FILE=%2POSAPP.FDB\r\nPOSHIS_FILE=%2POSHIS.FDB\r\n"
                "POSSTK_FILE=%2POSSTK.FDB\r\nPOSSYS_FILE=%2gone.FDB\r\n"
                "TRAINAPP_FILE=%2TRAINAPP.FDB\r\nTRAINHIS_FILE=%2TRAINHIS.FDB\r\n"
                "TRAINSTK_FILE=%2TRAINSTK.FDB\r\nTRAINSYS_FILE=%2gone.FDB\r\n"
                "POSTMP_FILE=%2ZorvTmp.FDB\r\n")
                .arg(production ? QStringLiteral("C") : QStringLiteral("T"), db)
                .toLatin1();
        QVERIFY(open(ini));
        TfrmConfigTools* window = m_window.get();
        window->show();
        auto* button = window->findChild<QPushButton*>(QStringLiteral("btnTestGDB"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Test GDB"));
        // The exact position and size are checked, so moving or resizing the button on Panel2
        // fails this test.
        QCOMPARE(button->geometry(), QRect(819, 8, 75, 25));
        QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("Panel2"));
        QVERIFY(button->isEnabled());
        // Follows OK: whatever disables OK (Apply does) disables the test too.
        window->BitBtn2->setEnabled(false);
        QVERIFY(!button->isEnabled());
        window->BitBtn2->setEnabled(true);
        QVERIFY(button->isEnabled());

        // The system file keyed in the window, not yet stored, is the one tested.
        QLineEdit* system =
            production ? window->databasePage->edtPosSys : window->databasePage->edtTrainSys;
        // Only the field is changed. The snapshot taken next is used afterwards to prove that
        // pressing the button stored nothing.
        system->setText(
            db + (production ? QStringLiteral("POSSYS.FDB") : QStringLiteral("TRAINSYS.FDB")));
        const QByteArray stored = iniBytes();

        // The dialog lives only while the button's handler runs: a guarded pointer tells that it
        // is gone afterwards.
        QPointer<DatabaseTestDialog> dialog;
        // The callback runs on the modal window that the button opens. The second argument, 60000,
        // is the limit in milliseconds given to the driver.
        ModalDriver driver(
            [&](QWidget* modal) {
                dialog = qobject_cast<DatabaseTestDialog*>(modal);
                // Whatever check fails here, the window closes and the test reports at once.
                const auto close = qScopeGuard(closeEveryModal);
                QVERIFY(dialog);
                // The attaches are real, so up to 30 seconds are allowed for all five rows to
                // finish.
                QTRY_VERIFY_WITH_TIMEOUT(dialog->isFinished(), 30000);
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Test GDB"));
                const QString set = production ? QStringLiteral("POS") : QStringLiteral("TRAIN");
                // The expected order is system, history, app, stock, which differs from the order
                // of the settings keys. The fifth target is POSTMP with ZorvTmp.FDB in both sets.
                const QStringList files{set + "SYS", set + "HIS", set + "APP", set + "STK"};
                const QList<AliasConnection>& targets = dialog->run().targets();
                QCOMPARE(targets.size(), 5);
                for (int i = 0; i < 4; ++i)
                    QCOMPARE(targets.at(i).connection, db + files.at(i) + QStringLiteral(".FDB"));
                QCOMPARE(targets.at(4).alias, QStringLiteral("POSTMP"));
                QCOMPARE(targets.at(4).connection, db + QStringLiteral("ZorvTmp.FDB"));
                // Every one of the five rows must report OK, with the ODS version of the databases
                // that createDatabase made.
                for (int i = 0; i < 5; ++i)
                    QVERIFY2(dialog->resultText(i).startsWith(QLatin1String("OK: ODS 12.0")),
                             qPrintable(dialog->resultText(i)));
                // Clicking the dialog's own button closes it, which returns control from the modal
                // loop to button->click() below.
                dialog->findChild<QPushButton*>(QStringLiteral("button"))->click();
            },
            60000);
        button->click();
        // A failed check inside the callback only records the failure, so the rest of this
        // function is skipped here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(driver.seen());
        QVERIFY(!driver.forced());
        QVERIFY(!dialog || !dialog->isVisible());
        // The settings file is byte-for-byte as it was before the click, and no alias file was
        // written: testing the aliases writes to neither file.
        QCOMPARE(iniBytes(), stored);
        QVERIFY(!QFileInfo::exists(cfgPath()));
        window->close();
    }

    // The strings tested are the strings the database stage registers, for every mode and set.
    void shouldFormTheStringsTheDatabaseStageRegisters_data()
    {
        QTest::addColumn<bool>("standalone");
        QTest::addColumn<bool>("production");
        QTest::newRow("standalone, production") << true << true;
        QTest::newRow("standalone, training") << true << false;
        QTest::newRow("client, production") << false << true;
        QTest::newRow("client, training") << false << false;
    }
    // cbServer index 0 is standalone and 1 is client; rgDatabase item 0 is production and 1 is
    // training.
    void shouldFormTheStringsTheDatabaseStageRegisters()
    {
        QFETCH(bool, standalone);
        QFETCH(bool, production);
        const QDir dir(folder());
        DatabasePage page(m_fake->services());
        page.cbServer->setCurrentIndex(standalone ? 0 : 1);
        page.rgDatabase->setItemIndex(production ? 0 : 1);
        page.edtServerName->setText(QStringLiteral("DBHOST/3051"));
        // Every field gets a file f0 to f15 created in the folder, because n counts all sixteen.
        // The fields whose name ends in R get ":/srv/pos/" and their own name instead, which is
        // the text a client connection is built from.
        QLineEdit* const fields[] = {
            page.edtPosApp,    page.edtPosHis,    page.edtPosStk,    page.edtPosSys,
            page.edtTrainApp,  page.edtTrainHis,  page.edtTrainStk,  page.edtTrainSys,
            page.edtPosAppR,   page.edtPosHisR,   page.edtPosStkR,   page.edtPosSysR,
            page.edtTrainAppR, page.edtTrainHisR, page.edtTrainStkR, page.edtTrainSysR};
        int n = 0;
        for (QLineEdit* field : fields) {
            const QString file = dir.filePath(QStringLiteral("f%1.FDB").arg(n++));
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
            field->setText(field->objectName().endsWith(QLatin1Char('R'))
                               ? QStringLiteral(":/srv/pos/") + field->objectName()
                               : file);
        }
        // POSTMP shares f0.FDB with edtPosApp, so the temporary alias points at an existing file.
        page.edtPosTmp->setText(dir.filePath(QStringLiteral("f0.FDB")));

        // The list is read before the stage runs, so it is what the dialog would test from the
        // same page state.
        const QList<AliasConnection> tested = page.aliasConnections();
        auto settings = SettingsFile::open(iniPath());
        {
            FileAliasEngine engine(cfgPath());
            page.bbtnDatabaseClick(*settings, engine);
        }
        settings.reset();

        QCOMPARE(tested.size(), 5);
        const QStringList order{"POSSYS", "POSHIS", "POSAPP", "POSSTK", "POSTMP"};
        // Splitting on an optional CR followed by LF reads the file whether its lines end in CRLF
        // or LF.
        const QStringList lines = QString::fromLatin1(readAll(cfgPath()))
                                      .split(QRegularExpression(QStringLiteral("\\r?\\n")));
        // For example, the lines "[POSSYS]", "SERVER NAME=x" and "[POSHIS]" give {"SERVER NAME=x"}
        // for POSSYS. Any header line switches inside off unless it is exactly this alias's
        // header.
        auto parametersOf = [&](const QString& alias) {
            QStringList found;
            bool inside = false;
            for (const QString& line : lines) {
                if (line.startsWith(QLatin1Char('[')))
                    inside = line == QLatin1Char('[') + alias + QLatin1Char(']');
                else if (inside)
                    found.append(line);
            }
            return found;
        };
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(tested.at(i).alias, order.at(i));
            QVERIFY(!tested.at(i).connection.isEmpty());
            const QStringList registered = parametersOf(order.at(i));
            QVERIFY2(registered.contains(QStringLiteral("SERVER NAME=") + tested.at(i).connection),
                     qPrintable(registered.join(QLatin1Char('|')) + QStringLiteral(" vs ") +
                                tested.at(i).connection));
        }
        // In client mode the system connection joins the server name DBHOST/3051 to the R field's
        // text, which is ":/srv/pos/edtPosSysR".
        if (!standalone)
            QVERIFY(tested.at(0).connection.startsWith(QLatin1String("DBHOST/3051:/srv/pos/")));
    }

    void shouldBeDisabledWhileApplyRuns()
    {
        // The shop folder gets the Purge folder and Tmp.FDB named in the settings below.
        QVERIFY(layOutShop({"Purge/", "Tmp.FDB"}));
        const QString d = folder();
        const QByteArray ini =
            QStringLiteral(
                "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\nDEFAULT_SERVER=C\r\n"
                "POSAPP_FILE=%1/Db/POSAPP.FDB\r\nPOSHIS_FILE=%1/Db/POSHIS.FDB\r\n"
                "POSSTK_FILE=%1/Db/POSSTK.FDB\r\nPOSSYS_FILE=%1/Db/POSSYS.FDB\r\n"
                "POS_PURGE_PATH=%1/Purge\r\nPOSTMP_FILE=%1/Tmp.FDB\r\nSTOCK_PHOTO_PATH=\r\n"
                "[REPORT]\r\nANALYSIS=%1/Report/Analysis\r\nFORM=%1/Report/Form\r\n"
                "JOURNAL=%1/Report/Journal\r\nLISTING=%1/Report/Listing\r\n"
                "MISC=%1/Report/Misc\r\n")
                .arg(d)
                .toLatin1();
        QVERIFY(open(ini));
        auto* button = m_window->findChild<QPushButton*>(QStringLiteral("btnTestGDB"));
        // Whether the button could be pressed at each of Apply's pauses.
        QList<bool> enabled;
        // Each pause Apply makes records whether the button could be pressed at that moment.
        m_fake->pause.onPause = [&](int) { enabled.append(button->isEnabled()); };
        QVERIFY(button->isEnabled());
        // Four pauses, all with the button disabled, are expected, then exactly one completion
        // box, and then the button enabled again.
        m_window->bbtnApplyClick();
        QCOMPARE(m_fake->boxes.shown.size(), 1);
        QCOMPARE(m_fake->boxes.shown.first().text, QStringLiteral("Calvex Update Completed."));
        QCOMPARE(enabled, (QList<bool>{false, false, false, false}));
        QVERIFY(button->isEnabled());
    }

private:
    // This client configuration is brought into use once in initTestCase and serves every test in
    // the class.
    PrivateClient m_client;
};

QTEST_MAIN(TestDatabaseTestWindow)
#include "tst_databasetest_window.moc"
