// "Test GDB" and the passwords servers ask for: each is asked once per server, the question
// names the server it goes to, it reaches no other server, and it is forgotten when the test
// ends. A probe double records every attach (connection, user, password).
#include "DatabaseTestHelpers.h"
#include "ModalDriver.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

class TestDatabaseTestPasswords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QTRY_COMPARE(DatabaseTestRun::workerThreads(), 0);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void shouldSendEachPasswordOnlyToTheServerItWasTypedFor_data()
    {
        QTest::addColumn<QString>("answerA"); // null: the question is declined
        QTest::addColumn<QStringList>("attaches");
        QTest::addColumn<QList<bool>>("ok");

        auto attach = [](const QString& connection, const QString& password) {
            return connection + QStringLiteral("|SYSDBA|") + password;
        };
        // The first alias of each server is tried without a password; the others of a server
        // that refused it go with the password typed for that server, or not at all.
        QTest::newRow("each server its own password")
            << QStringLiteral("alpha")
            << QStringList{attach(SysA, ""),      attach(SysA, "alpha"), attach(HisB, ""),
                           attach(HisB, "bravo"), attach(AppA, "alpha"), attach(StkB, "bravo"),
                           attach(TmpLocal, "")}
            << QList<bool>{true, true, true, true, true};
        QTest::newRow("a wrong password is not asked again")
            << QStringLiteral("wrong")
            << QStringList{attach(SysA, ""),      attach(SysA, "wrong"), attach(HisB, ""),
                           attach(HisB, "bravo"), attach(AppA, "wrong"), attach(StkB, "bravo"),
                           attach(TmpLocal, "")}
            << QList<bool>{false, true, false, true, true};
        QTest::newRow("a declined question is not asked again")
            << QString()
            << QStringList{attach(SysA, ""), attach(HisB, ""), attach(HisB, "bravo"),
                           attach(StkB, "bravo"), attach(TmpLocal, "")}
            << QList<bool>{false, true, false, true, true};
    }
    void shouldSendEachPasswordOnlyToTheServerItWasTypedFor()
    {
        QFETCH(QString, answerA);
        QFETCH(QStringList, attaches);
        QFETCH(QList<bool>, ok);

        // Two servers, each written two ways, and a file on this machine that needs none.
        AttachLog log;
        log.passwords = {{SysA, "alpha"}, {AppA, "alpha"}, {HisB, "bravo"}, {StkB, "bravo"}};
        PasswordAnswerer answerer([&](const QString& text) -> std::optional<QString> {
            if (text == passwordQuestion(QStringLiteral("10.0.0.5/3051")))
                return QStringLiteral("bravo");
            if (text == passwordQuestion(QStringLiteral("dbserver")) && !answerA.isNull())
                return answerA;
            return std::nullopt;
        });
        DatabaseTestDialog dialog(fiveAliases(),
                                  [&log] { return std::make_unique<RecordingProbe>(&log); });
        dialog.show();
        QTRY_VERIFY(dialog.isFinished());
        QCOMPARE(log.attachesByConnection({SysA, HisB, AppA, StkB, TmpLocal}), attaches);
        // Asked in the order the servers refused, which the attaches made at once do not fix.
        QStringList questions = answerer.questions;
        questions.sort();
        QCOMPARE(questions, (QStringList{passwordQuestion(QStringLiteral("10.0.0.5/3051")),
                                         passwordQuestion(QStringLiteral("dbserver"))}));
        QCOMPARE(answerer.mostOpen, 1);
        for (int row = 0; row < ok.size(); ++row)
            QVERIFY2(dialog.resultText(row).startsWith(QLatin1String("OK")) == ok.at(row),
                     qPrintable(dialog.resultText(row)));
    }

    void shouldNameTheServerThePasswordGoesTo_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("server");

        QTest::newRow("server name") << "DBSERVER:D:\\Db\\POSSYS.FDB"
                                     << "DBSERVER";
        QTest::newRow("address and port") << "10.0.0.5/3051:/db/POSSYS.FDB"
                                          << "10.0.0.5/3051";
        QTest::newRow("the default port") << "dbserver/3050:/db/POSSYS.FDB"
                                          << "dbserver";
        QTest::newRow("the default service") << "dbserver/gds_db:/db/POSSYS.FDB"
                                             << "dbserver";
        QTest::newRow("IPv6 address") << "[fe80::1]/3051:/db/POSSYS.FDB"
                                      << "[fe80::1]/3051";
        QTest::newRow("URL form") << "inet://dbserver:3051//db/POSSYS.FDB"
                                  << "dbserver/3051";
        QTest::newRow("a local file") << "/opt/pos/Db/POSSYS.FDB"
                                      << "this machine";
        QTest::newRow("local host by name") << "LocalHost:/opt/pos/Db/POSSYS.FDB"
                                            << "this machine";
        QTest::newRow("loopback on another port") << "127.0.0.1/3051:/opt/pos/Db/POSSYS.FDB"
                                                  << "this machine (port 3051)";
        QTest::newRow("markup in the name") << "<b>db</b>:/db/POSSYS.FDB"
                                            << "<b>db</b>";
    }
    void shouldNameTheServerThePasswordGoesTo()
    {
        QFETCH(QString, connection);
        QFETCH(QString, server);

        AttachLog log;
        log.passwords = {{connection, "secret"}};
        PasswordAnswerer answerer(std::nullopt);
        DatabaseTestDialog dialog({{QStringLiteral("POSSYS"), connection}},
                                  [&log] { return std::make_unique<RecordingProbe>(&log); });
        dialog.show();
        QTRY_VERIFY(dialog.isFinished());
        QCOMPARE(answerer.questions, QStringList{passwordQuestion(server)});
        QCOMPARE(answerer.formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    // One server however it is written; another server whatever it shares with the first.
    void shouldTellServersApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("defaultPort");
        QTest::addColumn<bool>("same");

        const QString standard = QStringLiteral("3050");
        QTest::newRow("letter case") << "DBSERVER:/a"
                                     << "dbserver:/b" << standard << true;
        QTest::newRow("default port written") << "dbserver:/a"
                                              << "dbserver/3050:/b" << standard << true;
        QTest::newRow("leading zeros") << "db/3051:/a"
                                       << "db/03051:/b" << standard << true;
        QTest::newRow("URL form") << "inet://db:3051//a"
                                  << "db/3051:/b" << standard << true;
        QTest::newRow("another port") << "dbserver:/a"
                                      << "dbserver/3051:/b" << standard << false;
        QTest::newRow("another name") << "dbserver:/a"
                                      << "dbserver.shop.lan:/b" << standard << false;
        QTest::newRow("a local file and local host") << "/db/a.fdb"
                                                     << "localhost:/b" << standard << true;
        QTest::newRow("a local file and IPv6 loopback") << "/db/a.fdb"
                                                        << "[::1]:/b" << standard << true;
        QTest::newRow("a local file and a configured port") << "/db/a.fdb"
                                                            << "127.0.0.1/13050:/b"
                                                            << "13050" << true;
        QTest::newRow("a local file and another local port")
            << "/db/a.fdb"
            << "127.0.0.1/3051:/b" << standard << false;
        QTest::newRow("a Windows drive is no server") << "C:\\Db\\a.fdb"
                                                      << "/db/b.fdb" << standard << true;
        QTest::newRow("a drive written with a slash") << "C:\\Db\\a.fdb"
                                                      << "c:/b" << standard << true;
        QTest::newRow("a server called like a drive letter") << "C:\\Db\\a.fdb"
                                                             << "CC:/b" << standard << false;
    }
    void shouldTellServersApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, defaultPort);
        QFETCH(bool, same);
        const DatabaseServer a = databaseServer(first, defaultPort);
        const DatabaseServer b = databaseServer(second, defaultPort);
        QVERIFY2((a.key == b.key) == same, qPrintable(a.key + QStringLiteral(" vs ") + b.key));
    }

    void shouldForgetPasswordsWhenTheTestEnds_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("test completed") << false;
        QTest::newRow("test cancelled") << true;
    }
    void shouldForgetPasswordsWhenTheTestEnds()
    {
        QFETCH(bool, cancel);

        // Built at run time, unlike a literal, so the question holds it where it can be
        // overwritten; the servers compare with a copy of their own.
        QString typed = QString::number(0x5ec2e7, 16);
        const QString original(typed.constData(), typed.size());
        AttachLog log;
        log.passwords = {{SysA, original}, {AppA, original}};
        const QString appWithPassword = AppA + QStringLiteral("|SYSDBA|") + original;
        log.hold(AppA, original);
        PasswordAnswerer answerer([&](const QString&) { return typed; });
        auto dialog = std::make_unique<DatabaseTestDialog>(
            QList<AliasConnection>{{QStringLiteral("POSSYS"), SysA},
                                   {QStringLiteral("POSAPP"), AppA}},
            [&log] { return std::make_unique<RecordingProbe>(&log); });
        // Should a check fail, the held attach returns and the window closes at once, and the
        // attach's thread is done with the log before the log goes: the test reports in seconds.
        const auto release = qScopeGuard([&] {
            log.letAllGo();
            closeEveryModal();
            dialog.reset();
            const bool ended =
                QTest::qWaitFor([] { return DatabaseTestRun::workerThreads() == 0; });
            Q_UNUSED(ended) // cleanup() checks it
        });
        dialog->show();
        // The second alias, on the same server, goes with the password typed for the first, and
        // is held there.
        QTRY_VERIFY(log.attaches().contains(appWithPassword));
        QVERIFY(dialog->run().holdsPasswords());
        if (cancel)
            dialog->findChild<QPushButton*>(QStringLiteral("button"))->click();
        log.letGo(AppA);
        QTRY_VERIFY(dialog->isFinished());
        QVERIFY(!dialog->run().holdsPasswords());
        // What the question was given is overwritten too.
        QCOMPARE(typed, QString(original.size(), QChar(0)));
        QCOMPARE(dialog->resultText(1).startsWith(QLatin1String("OK")), !cancel);
        dialog->close();
        QVERIFY(!dialog->run().holdsPasswords());
        // A cancelled attach may still run on its abandoned thread, with the log of this test.
        dialog.reset();
        QTRY_COMPARE(DatabaseTestRun::workerThreads(), 0);
    }
};

QTEST_MAIN(TestDatabaseTestPasswords)
#include "tst_databasetest_passwords.moc"
