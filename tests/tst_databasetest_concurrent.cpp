// "Test GDB" attaches to every alias at once: each row shows its own answer as it arrives and
// the rows keep alias order; cancel ends every attach; the password questions come one at a
// time, while the other attaches go on, and what a server refused while its question was open
// is tried again with the password typed for it. A probe double holds each attach until the test
// lets it go.
#include "DatabaseTestHelpers.h"
#include "ModalDriver.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <utility>

namespace {

bool allThreadsEnded()
{
    return QTest::qWaitFor([] { return DatabaseTestRun::workerThreads() == 0; });
}

} // namespace

class TestDatabaseTestConcurrent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QTRY_COMPARE(DatabaseTestRun::workerThreads(), 0);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void shouldKeepAliasOrderWhenAnswersArriveOutOfOrder()
    {
        const QList<AliasConnection> aliases = fiveAliases();
        AttachLog log;
        for (const AliasConnection& alias : aliases)
            log.hold(alias.connection); // every server lets SYSDBA in without a password
        auto dialog = std::make_unique<DatabaseTestDialog>(
            aliases, [&log] { return std::make_unique<RecordingProbe>(&log); });
        // Should a check fail, every attach returns and is done with the log before it goes.
        const auto release = qScopeGuard([&] {
            log.letAllGo();
            dialog.reset();
            allThreadsEnded(); // cleanup() checks that they did
        });
        dialog->show();
        // Every attach is under way at once.
        QTRY_COMPARE(log.attaches().size(), 5);
        QCOMPARE(DatabaseTestRun::workerThreads(), 5);

        auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("progress"));
        QList<int> answered;
        for (const int row : {3, 0, 4, 2, 1}) {
            log.letGo(aliases.at(row).connection);
            answered.append(row);
            QTRY_COMPARE(progress->value(), answered.size());
            // Each answer is shown in its own alias's row as it arrives, the others still wait.
            for (int other = 0; other < aliases.size(); ++other) {
                QCOMPARE(dialog->resultText(other),
                         answered.contains(other)
                             ? QStringLiteral("OK: server ") + aliases.at(other).connection
                             : QStringLiteral("testing ..."));
            }
        }
        QVERIFY(dialog->isFinished());
    }

    void shouldEndEveryAttachOnCancel()
    {
        const QList<AliasConnection> aliases = fiveAliases();
        AttachLog log;
        log.passwords = {{HisB, QStringLiteral("bravo")}, {StkB, QStringLiteral("bravo")}};
        for (const AliasConnection& alias : aliases)
            log.hold(alias.connection);
        PasswordAnswerer answerer(QStringLiteral("bravo"));
        auto dialog = std::make_unique<DatabaseTestDialog>(
            aliases, [&log] { return std::make_unique<RecordingProbe>(&log); });
        const auto release = qScopeGuard([&] {
            log.letAllGo();
            closeEveryModal();
            dialog.reset();
            allThreadsEnded(); // cleanup() checks that they did
        });
        dialog->show();
        QTRY_COMPARE(log.attaches().size(), 5);
        QCOMPARE(DatabaseTestRun::workerThreads(), 5);

        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("button"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(dialog->isFinished());
        QCOMPARE(button->text(), QStringLiteral("Close"));
        for (int row = 0; row < aliases.size(); ++row)
            QCOMPARE(dialog->resultText(row), QStringLiteral("cancelled"));

        // Two abandoned attaches return, one of them refused: no answer is shown, no alias is
        // tried again and no server is asked for a password.
        log.letGo(HisB);
        log.letGo(AppA);
        QTRY_COMPARE(DatabaseTestRun::workerThreads(), 3);
        QCoreApplication::processEvents(); // the answers sent before their threads ended
        for (int row = 0; row < aliases.size(); ++row)
            QCOMPARE(dialog->resultText(row), QStringLiteral("cancelled"));
        QCOMPARE(dialog->findChild<QProgressBar*>(QStringLiteral("progress"))->value(), 0);
        QCOMPARE(log.attaches().size(), 5);
        QCOMPARE(answerer.asked, 0);

        // Closing the window does not wait for the three attaches still under way.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        dialog.reset();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(DatabaseTestRun::workerThreads(), 3);
        log.letAllGo();
        QTRY_COMPARE(DatabaseTestRun::workerThreads(), 0);
    }

    void shouldAskOneServerAtATimeAndRetryWhatItRefusedMeanwhile_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QStringList>("attaches");
        QTest::addColumn<QList<bool>>("ok");

        auto attach = [](const QString& connection, const QString& password) {
            return connection + QStringLiteral("|SYSDBA|") + password;
        };
        QTest::newRow("password typed")
            << true
            << QStringList{attach(SysA, ""),      attach(SysA, "alpha"), attach(HisB, ""),
                           attach(HisB, "bravo"), attach(AppA, ""),      attach(AppA, "alpha"),
                           attach(StkB, ""),      attach(StkB, "bravo"), attach(TmpLocal, "")}
            << QList<bool>{true, true, true, true, true};
        QTest::newRow("question declined")
            << false << QStringList{attach(SysA, ""),    attach(HisB, ""), attach(HisB, "bravo"),
                                    attach(AppA, ""),    attach(StkB, ""), attach(StkB, "bravo"),
                                    attach(TmpLocal, "")}
            << QList<bool>{false, true, false, true, true};
    }
    void shouldAskOneServerAtATimeAndRetryWhatItRefusedMeanwhile()
    {
        QFETCH(bool, typed);
        QFETCH(QStringList, attaches);
        QFETCH(QList<bool>, ok);

        AttachLog log;
        log.passwords = {{SysA, "alpha"}, {AppA, "alpha"}, {HisB, "bravo"}, {StkB, "bravo"}};
        // The second alias on the first server is refused first; the first tries of the rest
        // wait.
        for (const QString& connection : {SysA, HisB, StkB, TmpLocal})
            log.hold(connection, QString());
        std::unique_ptr<DatabaseTestDialog> dialog;
        bool firstQuestion = true;
        bool othersAnsweredMeanwhile = false;
        PasswordAnswerer answerer([&](const QString& text) -> std::optional<QString> {
            if (std::exchange(firstQuestion, false)) {
                // While the first question is open, the other attaches go on: the file on this
                // machine is answered, the first alias of this server and both of the other
                // server are refused.
                for (const QString& connection : {SysA, HisB, StkB, TmpLocal})
                    log.letGo(connection);
                othersAnsweredMeanwhile = QTest::qWaitFor([&] {
                    return DatabaseTestRun::workerThreads() == 0 &&
                           dialog->resultText(4).startsWith(QLatin1String("OK"));
                });
                QCoreApplication::processEvents(); // the refusals sent before their threads ended
            }
            if (text == passwordQuestion(QStringLiteral("10.0.0.5/3051")))
                return QStringLiteral("bravo");
            if (text == passwordQuestion(QStringLiteral("dbserver")) && typed)
                return QStringLiteral("alpha");
            return std::nullopt;
        });
        dialog = std::make_unique<DatabaseTestDialog>(
            fiveAliases(), [&log] { return std::make_unique<RecordingProbe>(&log); });
        const auto release = qScopeGuard([&] {
            log.letAllGo();
            closeEveryModal();
            dialog.reset();
            allThreadsEnded(); // cleanup() checks that they did
        });
        dialog->show();
        QTRY_VERIFY(dialog->isFinished());

        QVERIFY(othersAnsweredMeanwhile);
        QCOMPARE(answerer.mostOpen, 1);
        // Each server is asked once, named as its first alias writes it.
        QCOMPARE(answerer.questions,
                 (QStringList{passwordQuestion(QStringLiteral("dbserver")),
                              passwordQuestion(QStringLiteral("10.0.0.5/3051"))}));
        QCOMPARE(log.attachesByConnection({SysA, HisB, AppA, StkB, TmpLocal}), attaches);
        for (int row = 0; row < ok.size(); ++row)
            QVERIFY2(dialog->resultText(row).startsWith(QLatin1String("OK")) == ok.at(row),
                     qPrintable(dialog->resultText(row)));
    }
};

QTEST_MAIN(TestDatabaseTestConcurrent)
#include "tst_databasetest_concurrent.moc"
