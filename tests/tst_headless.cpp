/*
 * Runs a copy of the calvex executable from a fresh temporary folder as an unattended tool. It has
 * no display, starts in that folder and reads its answers from a file or from standard input
 * ("-"). run gathers the exit status, standard output and standard error, and files() takes a
 * snapshot of the folder, so a test can show that a refused, checking or repeated run wrote
 * nothing. The tests cover --apply (with --check, --diff and --json), --undo, --show, --test and
 * the single-instance guard. The statuses expected are 0 for success, 1 when a check fails or the
 * undo cannot be done, 64 for answers OK cannot take, 2 for a settings file that cannot be read,
 * and 3 when another copy is running.
 */
#include "InstanceGuard.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

// The unattended set-up, run as a fleet's configuration engine runs it: the real program in an
// installation folder, no display, answers on a file or standard input, what it prints and its
// exit status read back.
namespace {

// status stays -1 when the process did not start, timed out or crashed; run then returns a Run
// with no output.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The answers of the standalone journey: what a technician keys in there.
const QByteArray StandaloneAnswers = "[DATABASE]\n"
                                     "DATABASE_SERVER=LOCAL\n"
                                     "POS_PATH=@DIR@/Db\n"
                                     "POSAPP_FILE=@DIR@/Db/POSAPP.FDB\n"
                                     "POSHIS_FILE=@DIR@/Db/POSHIS.FDB\n"
                                     "POSSTK_FILE=@DIR@/Db/POSSTK.FDB\n"
                                     "POSSYS_FILE=@DIR@/Db/POSSYS.FDB\n"
                                     "POS_PURGE_PATH=@DIR@/Purge\n"
                                     "POSZERO_PATH=@DIR@/DbZero\n"
                                     "POSTMP_FILE=@DIR@/Tmp.gdb\n";

} // namespace

class tst_Headless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldWriteWhatTheWindowWritesOnTheSameAnswers();
    void shouldChangeNothingOnASecondRun();
    void shouldWriteNothingWhenChecking_data();
    void shouldWriteNothingWhenChecking();
    void shouldRefuseAsOkRefuses_data();
    void shouldRefuseAsOkRefuses();
    void shouldSetAClientOfALinuxServer();
    void shouldUndoTheLastOk_data();
    void shouldUndoTheLastOk();
    void shouldEndWhenAnotherCopyRuns();
    void shouldShowTheSettingsAsTheWindowReadsThem();
    void shouldOpenEachAliasWithoutAWindow_data();
    void shouldOpenEachAliasWithoutAWindow();

private:
    QString dir() const { return m_dir->path(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Puts the folder path, in file-name encoding, in place of every @DIR@. Answers, golden files
    // and expected errors then all name the folder of this run; for example, "POS_PATH=@DIR@/Db"
    // becomes "POS_PATH=<folder>/Db".
    QByteArray expand(QByteArray text) const
    {
        return text.replace("@DIR@", QFile::encodeName(dir()));
    }
    Run run(const QStringList& arguments, const QByteArray& input = {}) const;
    QMap<QString, QByteArray> files() const;

    // Held by pointer so init can make a new folder for each test and cleanup can delete it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Headless::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The program runs from a copy placed in the installation folder.
    QVERIFY(QFile::copy(QStringLiteral(CALVEX_EXECUTABLE), path("calvex")));
    QVERIFY(
        createEntries(dir(), {"Db/POSAPP.FDB", "Db/POSHIS.FDB", "Db/POSSTK.FDB", "Db/POSSYS.FDB",
                              "Purge/", "DbZero/", "Tmp.gdb", "Report/Analysis/", "Report/Form/",
                              "Report/Journal/", "Report/Listing/", "Report/Misc/"}));
}

void tst_Headless::cleanup()
{
    m_dir.reset();
}

Run tst_Headless::run(const QStringList& arguments, const QByteArray& input) const
{
    QProcess process;
    // A machine without a display: nothing of the run may need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir());
    process.start(path("calvex"), arguments);
    if (!process.waitForStarted())
        return {};
    // The input is written in one go and the channel is closed, so a program reading standard
    // input sees its end. With empty input, only the close is sent.
    process.write(input);
    process.closeWriteChannel();
    // After 60 s the process is killed and reaped so it does not outlive the test; the Run keeps
    // status -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash gives -1 whatever the exit code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Every file of the folder but the program itself, with its content.
QMap<QString, QByteArray> tst_Headless::files() const
{
    // answers.ini is left out as well, so a snapshot holds only what the program may write. Hidden
    // files are included, so a temporary left behind shows up in the comparison.
    QMap<QString, QByteArray> found;
    const QStringList names = QDir(dir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name != QLatin1String("calvex") && name != QLatin1String("answers.ini"))
            found.insert(name, readAll(path(name)));
    return found;
}

void tst_Headless::shouldWriteWhatTheWindowWritesOnTheSameAnswers()
{
    QVERIFY(writeAll(path("answers.ini"), expand(StandaloneAnswers)));

    const Run done = run({"--apply", "answers.ini"});

    QCOMPARE(done.status, 0);
    // Only the end of the output is checked; the completion message must be its last line.
    QVERIFY2(done.out.endsWith("Calvex Update Completed.\n"), done.out.constData());
    // The files of the standalone journey, where a person typed the same values into the window.
    const QString golden = QStringLiteral(CALVEX_SOURCE_DIR "/tests/e2e/golden/");
    // The golden files hold @DIR@ too, so both sides are expanded before comparing.
    QCOMPARE(readAll(path("Register.ini")), expand(readAll(golden + "standalone_setup.ini")));
    QCOMPARE(readAll(path("DbAliases.cfg")), expand(readAll(golden + "standalone_setup.cfg")));
}

// A playbook runs again and again: the second run finds nothing to do and touches nothing,
// not even the backups.
void tst_Headless::shouldChangeNothingOnASecondRun()
{
    QVERIFY(writeAll(path("answers.ini"), expand(StandaloneAnswers)));
    QCOMPARE(run({"--apply", "answers.ini"}).status, 0);
    const QMap<QString, QByteArray> before = files();
    // The modification time shows that Register.ini was not rewritten, even with the same bytes.
    const QDateTime written = QFileInfo(path("Register.ini")).lastModified();

    // The second run reads the same answers from standard input and reports in JSON.
    const Run again = run({"--apply", "-", "--json"}, expand(StandaloneAnswers));

    QCOMPARE(again.status, 0);
    const QJsonObject result = QJsonDocument::fromJson(again.out).object();
    // The default of true makes a result with no "changed" field fail.
    QCOMPARE(result.value("changed").toBool(true), false);
    QCOMPARE(result.value("changes").toArray().size(), 0);
    QCOMPARE(files(), before);
    QCOMPARE(QFileInfo(path("Register.ini")).lastModified(), written);
}

void tst_Headless::shouldWriteNothingWhenChecking_data()
{
    QTest::addColumn<QByteArray>("settings"); // Register.ini as it stands
    const QString text = QStringLiteral("[DATABASE]\r\nSERVER_NAME=OLD\r\n");
    QTest::newRow("Windows-1252") << text.toLatin1();
    // A byte order mark followed by the UTF-16 code units of the same text, two bytes each.
    QTest::newRow("UTF-16LE with its mark")
        << QByteArray("\xff\xfe") +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void tst_Headless::shouldWriteNothingWhenChecking()
{
    QFETCH(QByteArray, settings);
    QVERIFY(writeAll(path("Register.ini"), settings));
    QVERIFY(writeAll(path("answers.ini"), expand(StandaloneAnswers)));
    const QMap<QString, QByteArray> before = files();

    // With --check, the changes are reported and the diff is built, but nothing may be written.
    const Run checked = run({"--apply", "answers.ini", "--check", "--diff", "--json"});

    QCOMPARE(checked.status, 0);
    QCOMPARE(files(), before);
    const QJsonObject result = QJsonDocument::fromJson(checked.out).object();
    QCOMPARE(result.value("changed").toBool(), true);
    QCOMPARE(result.value("check").toBool(), true);
    const QJsonArray changes = result.value("changes").toArray();
    // DATABASE_SERVER is absent from either settings file, so its before value is null.
    const QJsonObject mode{{"file", "Register.ini"},
                           {"section", "DATABASE"},
                           {"key", "DATABASE_SERVER"},
                           {"before", QJsonValue::Null},
                           {"after", "LOCAL"}};
    QVERIFY2(changes.contains(mode), checked.out.constData());
    // Checking also reports the alias that OK would add, whose SERVER NAME is the POSSYS file's
    // path in this folder.
    const QJsonObject alias{{"file", "DbAliases.cfg"},
                            {"alias", "POSSYS"},
                            {"parameter", "SERVER NAME"},
                            {"before", QJsonValue::Null},
                            {"after", QString(dir() + "/Db/POSSYS.FDB")}};
    QVERIFY2(changes.contains(alias), checked.out.constData());
    const QString diff = result.value("diff").toString();
    // The diff is unified: file headers, the added key line and the added alias section.
    QVERIFY2(diff.contains("--- a/Register.ini\n+++ b/Register.ini\n") &&
                 diff.contains("\n+DATABASE_SERVER=LOCAL\n") && diff.contains("+[POSSYS]\n"),
             qPrintable(diff));
}

void tst_Headless::shouldRefuseAsOkRefuses_data()
{
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error"); // the start of what it says on standard error

    // A purge folder that does not exist fails the same check as OK, with status 1 and the
    // window's message.
    QTest::newRow("a check of OK fails")
        << QByteArray(StandaloneAnswers).replace("@DIR@/Purge", "@DIR@/NoPurge") << 1
        << QByteArray("Directory Not Found !\nPlease check, directory not able to load.\n\n"
                      "GDB Purge Path :-\n@DIR@/NoPurge\n");
    // Status 64 for any answer the window neither loads nor writes on OK.
    QTest::newRow("a key the window does not know")
        << StandaloneAnswers + "[REPORT]\nCOLOUR=red\n"
        << 64 << QByteArray("calvex: the window neither loads nor OK writes [REPORT] COLOUR\n");
    // OS_SERVER is accepted only under [DATABASE], so under [REPORT] it is refused like an unknown
    // key.
    QTest::newRow("the server's system answered in another section")
        << StandaloneAnswers + "[REPORT]\nOS_SERVER=1\n"
        << 64 << QByteArray("calvex: the window neither loads nor OK writes [REPORT] OS_SERVER\n");
    QTest::newRow("a section the window does not know")
        << QByteArray("[PRINTER]\nPORT=1\n") << 64
        << QByteArray("calvex: the window neither loads nor OK writes [PRINTER] PORT\n");
    // A value OK derives from the other answers must match what OK would store; here it differs,
    // so the run is refused.
    QTest::newRow("a value OK computes from the others")
        << StandaloneAnswers + "POSAPP_SERVER=/elsewhere/POSAPP.FDB\n"
        << 64
        << QByteArray("calvex: OK stores \"@DIR@/Db/POSAPP.FDB\" for [DATABASE] POSAPP_SERVER, "
                      "not \"/elsewhere/POSAPP.FDB\"");
    // Status 2 when Register.ini cannot be read; the test puts a folder under that name.
    QTest::newRow("the settings file cannot be read")
        << StandaloneAnswers << 2 << QByteArray("Cannot read @DIR@/Register.ini: it is a folder\n");
}

void tst_Headless::shouldRefuseAsOkRefuses()
{
    QFETCH(QByteArray, answers);
    QFETCH(int, status);
    QFETCH(QByteArray, error);
    if (status == 2) // a folder under the settings file's name: no account can write it
        QVERIFY(QDir().mkdir(path("Register.ini")));
    QVERIFY(writeAll(path("answers.ini"), expand(answers)));
    // The snapshot holds files only, so the folder standing as Register.ini does not appear in it.
    const QMap<QString, QByteArray> before = files();

    const Run refused = run({"--apply", "answers.ini"});

    QCOMPARE(refused.status, status);
    // Only the start of standard error is compared; the refusal may go on after it.
    QVERIFY2(refused.err.startsWith(expand(error)), refused.err.constData());
    QCOMPARE(files(), before);
}

// The client journey's set-up: a Linux server, named in the case it is given, aliases with
// the server name directly before the remote path.
void tst_Headless::shouldSetAClientOfALinuxServer()
{
    // The remote paths start with ':', and the aliases are expected as the server name followed
    // directly by the path, for example "SHOPSRV:/data/pos/POSAPP.FDB".
    const QByteArray answers =
        "[DATABASE]\nDATABASE_SERVER=REMOTE\nSERVER_NAME=SHOPSRV\nOS_SERVER=1\n"
        "POS_PATH_R=:/data/pos\nPOSAPP_FILE_R=:/data/pos/POSAPP.FDB\n"
        "POSHIS_FILE_R=:/data/pos/POSHIS.FDB\nPOSSTK_FILE_R=:/data/pos/POSSTK.FDB\n"
        "POSSYS_FILE_R=:/data/pos/POSSYS.FDB\nPOSTMP_FILE=@DIR@/Tmp.gdb\n";

    const Run done = run({"--apply", "-"}, expand(answers));

    QCOMPARE(done.status, 0);
    const QByteArray ini = readAll(path("Register.ini"));
    QVERIFY2(ini.contains("\r\nOS_SERVER=1\r\n") && ini.contains("\r\nSERVER_NAME=SHOPSRV\r\n"),
             ini.constData());
    const QByteArray cfg = readAll(path("DbAliases.cfg"));
    // Each of the four databases must have its own INTRBASE alias pointing at the server and its
    // remote file.
    for (const char* db : {"APP", "HIS", "STK", "SYS"})
        QVERIFY2(cfg.contains(QByteArray("[POS") + db +
                              "]\nTYPE=INTRBASE\nSERVER NAME=SHOPSRV:/data/pos/POS" + db +
                              ".FDB\n"),
                 cfg.constData());
    // A second run with the same answers must leave Register.ini byte for byte as it was.
    QCOMPARE(run({"--apply", "-"}, expand(answers)).status, 0);
    QCOMPARE(readAll(path("Register.ini")), ini);
}

void tst_Headless::shouldUndoTheLastOk_data()
{
    QTest::addColumn<QString>(
        "backup"); // what stands as Register.ini.bak: "ok", "none", "link", "fifo"
    QTest::addColumn<int>("status");
    // Only a regular backup left by an OK can be undone; a missing backup, a link or a FIFO gives
    // status 1.
    QTest::newRow("after an OK") << "ok" << 0;
    QTest::newRow("no backup") << "none" << 1;
    QTest::newRow("a link as the backup") << "link" << 1;
    QTest::newRow("a FIFO as the backup") << "fifo" << 1;
}

void tst_Headless::shouldUndoTheLastOk()
{
    QFETCH(QString, backup);
    QFETCH(int, status);
    // An alias of another program, which the undo must bring back byte for byte.
    QVERIFY(writeAll(path("DbAliases.cfg"), "[OTHER]\nTYPE=MSSQL\nDATABASE NAME=keep\n"));
    QCOMPARE(run({"--apply", "-"}, expand(StandaloneAnswers)).status, 0);
    const QByteArray ini = readAll(path("Register.ini"));
    const QByteArray cfg = readAll(path("DbAliases.cfg"));
    // The last OK moves the files of the databases and the purge folder.
    QVERIFY(createEntries(
        dir(), {"Db2/POSAPP.FDB", "Db2/POSHIS.FDB", "Db2/POSSTK.FDB", "Db2/POSSYS.FDB"}));
    // The second OK points the database files at Db2 and the purge path at DbZero, so it changes
    // both files.
    QCOMPARE(
        run({"--apply", "-"},
            expand(
                QByteArray(StandaloneAnswers).replace("/Db", "/Db2").replace("/Purge", "/DbZero")))
            .status,
        0);
    const QByteArray applied = readAll(path("Register.ini"));
    const QByteArray registered = readAll(path("DbAliases.cfg"));
    // Both files must differ from the first run, so the undo has something to put back.
    QVERIFY(applied != ini && registered != cfg);
    // For every row but "ok", the backup left by the second OK is removed; the link or FIFO rows
    // then put their own entry in its place.
    if (backup != QLatin1String("ok"))
        QVERIFY(QFile::remove(path("Register.ini.bak")));
    if (backup == QLatin1String("link"))
        QVERIFY(QFile::link(path("DbAliases.cfg"), path("Register.ini.bak")));
    else if (backup == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path("Register.ini.bak")).constData(), 0644), 0);

    const Run undone = run({"--undo"});

    QCOMPARE(undone.status, status);
    // A refused undo must name its reason and leave both files as the second OK wrote them.
    if (status != 0) {
        QVERIFY2(undone.err.startsWith("There is no OK to undo") ||
                     undone.err.contains("cannot be put back: it is not a regular file"),
                 undone.err.constData());
        QCOMPARE(readAll(path("Register.ini")), applied);
        QCOMPARE(readAll(path("DbAliases.cfg")), registered);
        return;
    }
    // Byte for byte, another program's alias included; and the undo can be undone.
    QCOMPARE(readAll(path("Register.ini")), ini);
    QCOMPARE(readAll(path("DbAliases.cfg")), cfg);
    QCOMPARE(run({"--undo"}).status, 0);
    QCOMPARE(readAll(path("Register.ini")), applied);
    QCOMPARE(readAll(path("DbAliases.cfg")), registered);
}

void tst_Headless::shouldEndWhenAnotherCopyRuns()
{
    // The test holds the instance guard under the same name, so the program's run finds it already
    // taken.
    const InstanceGuard other(QStringLiteral("POS_REGISTRATION"));
    QVERIFY(other.acquired());
    QVERIFY(writeAll(path("answers.ini"), expand(StandaloneAnswers)));

    const Run refused = run({"--apply", "answers.ini"});

    QCOMPARE(refused.status, 3);
    QCOMPARE(refused.err, QByteArray("Program Already Running !\n"));
    // A refused run must not create the settings file.
    QVERIFY(!QFile::exists(path("Register.ini")));
}

// --show gives each key as the window and the suite's programs read it (in the file's code page,
// cut where they cut it), and each alias parameter, and writes nothing.
void tst_Headless::shouldShowTheSettingsAsTheWindowReadsThem()
{
    // The value has the Latin-1 byte for 'é' and is far longer than the cut: 13 characters for
    // "/Report/Café/" plus 3000 'x'.
    const QByteArray listing = "/Report/Caf\xe9/" + QByteArray(3000, 'x');
    QVERIFY(writeAll(path("Register.ini"), "[REPORT]\r\nLISTING=" + listing + "\r\n"));
    QVERIFY(writeAll(path("DbAliases.cfg"), "[POSSYS]\nTYPE=INTRBASE\nSERVER NAME=/db/S.FDB\n"));
    const QMap<QString, QByteArray> before = files();

    const Run shown = run({"--show", "--json"});

    QCOMPARE(shown.status, 0);
    QCOMPARE(files(), before);
    const QJsonObject result = QJsonDocument::fromJson(shown.out).object();
    // Read as Latin-1 and cut to 2047 characters: the 13 leading ones plus 2034 'x'.
    const QString read = QString::fromLatin1(listing).left(2047);
    QCOMPARE(result.value("settings").toObject().value("REPORT").toObject().value("LISTING"),
             QJsonValue(read));
    // Each alias parameter comes back as a field of that alias's object.
    QCOMPARE(result.value("aliases").toObject().value("POSSYS").toObject(),
             (QJsonObject{{"TYPE", "INTRBASE"}, {"SERVER NAME", "/db/S.FDB"}}));
}

void tst_Headless::shouldOpenEachAliasWithoutAWindow_data()
{
    QTest::addColumn<QString>("broken"); // a database made no database ("" for none)
    QTest::addColumn<int>("status");
    QTest::newRow("every database real") << QString() << 0;
    QTest::newRow("the history file cut") << "Db/POSHIS.FDB" << 1;
}

void tst_Headless::shouldOpenEachAliasWithoutAWindow()
{
    QFETCH(QString, broken);
    QFETCH(int, status);
    // The demo's installation: real, empty databases made by the embedded engine.
    for (const char* file : {"Db/POSAPP.FDB", "Db/POSHIS.FDB", "Db/POSSTK.FDB", "Db/POSSYS.FDB"})
        QVERIFY(QFile::remove(path(QLatin1String(file))));
    QCOMPARE(
        QProcess::execute(QStringLiteral("bash"),
                          {QStringLiteral(CALVEX_SOURCE_DIR "/scripts/demo-layout.sh"), dir()}),
        0);
    // Overwriting a database with plain text makes it fail to open.
    if (!broken.isEmpty())
        QVERIFY(writeAll(path(broken), "no database"));
    const QByteArray ini = readAll(path("Register.ini"));

    const Run tested = run({"--test", "--json"});

    QCOMPARE(tested.status, status);
    const QJsonArray aliases =
        QJsonDocument::fromJson(tested.out).object().value("aliases").toArray();
    // Five aliases: the four databases and POSTMP.
    QCOMPARE(aliases.size(), 5);
    QStringList opened;
    for (const QJsonValue& alias : aliases) {
        const QJsonObject a = alias.toObject();
        if (a.value("opened").toBool())
            opened.append(a.value("alias").toString());
        else
            QVERIFY2(a.value("connection").toString() == path(broken) &&
                         !a.value("result").toString().isEmpty(),
                     tested.out.constData());
    }
    // Listed in the order the output gives them.
    QStringList expected{"POSSYS", "POSHIS", "POSAPP", "POSSTK", "POSTMP"};
    // With nothing broken, an empty string is removed, and the list has none, so all five stay.
    expected.removeAll(broken.isEmpty() ? QString() : QStringLiteral("POSHIS"));
    QCOMPARE(opened, expected);
    QCOMPARE(readAll(path("Register.ini")), ini); // the test writes nothing
}

QTEST_GUILESS_MAIN(tst_Headless)
#include "tst_headless.moc"
