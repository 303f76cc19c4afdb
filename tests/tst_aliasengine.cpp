/*
 * Tests FileAliasEngine, which edits an alias configuration made of bracketed alias sections
 * holding NAME=value lines, against byte-exact expectations. init gives each test a fresh
 * temporary folder and a configuration path inside it. Each test writes a starting file, drives
 * the engine through AddAlias, ModifyAlias, IsAlias and SaveConfigFile, then compares the bytes on
 * disk with a golden file or with the starting bytes after one edit. The executable also serves as
 * its own helper program: main checks for --add-alias and --lock-and-die before any test runs, so
 * the concurrency tests can start copies of it that save, or hold the lock, from another process.
 */
#include "Errors.h"
#include "FileAliasEngine.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// Two aliases with LF line ends: POSSYS with driver INTRBASE and two parameters, and REPORTS with
// MSACCESS and one. Many tests write it first and expect it back with at most one line replaced.
const QByteArray Fixture = "[POSSYS]\n"
                           "TYPE=INTRBASE\n"
                           "SERVER NAME=/old/POSSYS.FDB\n"
                           "USER NAME=SYSDBA\n"
                           "\n"
                           "[REPORTS]\n"
                           "TYPE=MSACCESS\n"
                           "DATABASE NAME=/old/Reports.mdb\n";

// The message of the EngineError the call raises, or a null string when it raises none.
template <typename Call> QString engineError(Call call)
{
    // Only EngineError is caught; any other exception reaches Qt Test and fails the running test.
    try {
        call();
    } catch (const EngineError& error) {
        return error.message();
    }
    return QString();
}

// The second program of the concurrency tests: adds one alias and saves, as another
// installation's tool would.
int addAliasAndSave(const QString& path, const QString& name)
{
    // Exit code 0 means the alias was saved, and the parent test checks that. On an error the
    // message goes to stderr, which the parent forwards.
    try {
        FileAliasEngine engine(path);
        // The alias gets one parameter derived from its name; for OTHER1 that is SERVER
        // NAME=/db/OTHER1.
        engine.AddAlias(name, QStringLiteral("INTRBASE"),
                        {QStringLiteral("SERVER NAME=/db/") + name});
        engine.SaveConfigFile();
        return 0;
    } catch (const EngineError& error) {
        qCritical("%s", error.what());
        return 1;
    }
}

// A program that dies while holding the configuration's lock.
int lockAndDie(const QString& lockPath)
{
    QLockFile lock(lockPath);
    // tryLock gives up at once when the lock is held; the parent then sees exit code 1 and fails.
    if (!lock.tryLock())
        return 1;
    // Exit code 0 tells the parent that the lock really was taken before the process ended.
    std::_Exit(0); // no destructor: the lock file stays behind
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, and init runs before each test and before each of its rows.
class TestAliasEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void shouldEditParamList_data();
    void shouldEditParamList();
    void shouldWriteAddedAlias_data();
    void shouldWriteAddedAlias();
    void shouldModifyOnlyExistingParams_data();
    void shouldModifyOnlyExistingParams();
    void shouldKeepValuesVerbatim();
    void shouldRefuse_data();
    void shouldRefuse();
    void shouldMatchNamesAsTheFileDoes_data();
    void shouldMatchNamesAsTheFileDoes();
    void shouldTakeParameterNamesAsTheFileDoes();
    void shouldAcceptWhatOtherProgramsWrite_data();
    void shouldAcceptWhatOtherProgramsWrite();
    void shouldReportUnusablePath_data();
    void shouldReportUnusablePath();
    void shouldApplyOperationsToFileAsItIsNow_data();
    void shouldApplyOperationsToFileAsItIsNow();
    void shouldDropFailedSaveForGood();
    void shouldKeepOtherAliasesBytes_data();
    void shouldKeepOtherAliasesBytes();
    void shouldMergeSavesOfTwoEngines();
    void shouldMergeSavesOfOtherProcesses();
    void shouldReportLockHeldByAnotherProgram();
    void shouldTakeOverLockOfDeadProgram();
    void shouldSaveOnDestruction();
    void shouldNotWriteWithoutChanges();
    void shouldKeepSymlink();

private:
    // Held by pointer so init can replace it; destroying the old QTemporaryDir removes that folder
    // with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // init never creates this file, so tests that write nothing start the engine on a missing
    // configuration.
    QString m_path;
};

void TestAliasEngine::init()
{
    // Replacing the pointer deletes the previous test's folder before the new one exists.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("DbAliases.cfg"));
}

void TestAliasEngine::shouldEditParamList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("after");

    const QStringList two{"SERVER NAME=/a.fdb", "USER NAME=SYSDBA"};
    QTest::newRow("replaces in place")
        << two << "SERVER NAME"
        << "/b.fdb" << QStringList{"SERVER NAME=/b.fdb", "USER NAME=SYSDBA"};
    QTest::newRow("replaces ignoring case")
        << two << "user name"
        << "POS" << QStringList{"SERVER NAME=/a.fdb", "user name=POS"};
    QTest::newRow("appends a new name")
        << two << "PASSWORD"
        << "x=y" << QStringList{"SERVER NAME=/a.fdb", "USER NAME=SYSDBA", "PASSWORD=x=y"};
    // "Server Name" matches "SERVER NAME" because A-Z fold, and an empty value deletes the line
    // instead of storing an empty one.
    QTest::newRow("empty value removes") << two << "Server Name"
                                         << "" << QStringList{"USER NAME=SYSDBA"};
    // Removing a name that is not there leaves the list unchanged.
    QTest::newRow("empty value adds none") << two << "PASSWORD"
                                           << "" << two;
    // As the configuration file matches names: only A-Z fold, other letters match exactly.
    QTest::newRow("other letters are not folded")
        << QStringList{"SERVER NAME=/a.fdb", QStringLiteral("\u00c4RA=1")}
        << QStringLiteral("\u00e4RA") << "2"
        << QStringList{"SERVER NAME=/a.fdb", QStringLiteral("\u00c4RA=1"),
                       QStringLiteral("\u00e4RA=2")};
}

void TestAliasEngine::shouldEditParamList()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, after);

    AliasParams params;
    // section splits at the first '=' only, so "PASSWORD=x=y" becomes the name PASSWORD and the
    // value x=y.
    for (const QString& line : before)
        params.setValue(line.section('=', 0, 0), line.section('=', 1));
    // Setting names one by one in order must rebuild exactly the starting lines, so later
    // differences come from the edit alone.
    QCOMPARE(params.lines(), before);

    params.setValue(name, value);
    QCOMPARE(params.lines(), after);
    // The lookup lowercases A-Z in the name. For the last row, "äRA" becomes "ära", which still
    // finds the appended "äRA=2" and not "ÄRA=1". For the removal rows, the lookup must give an
    // empty value.
    QCOMPARE(params.value(name.toLower()), value);
}

void TestAliasEngine::shouldWriteAddedAlias_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    // Parameters whose names match a driver default take that default's place; the other given
    // lines are added after them.
    QTest::newRow("INTRBASE defaults, listed names in their place")
        << QByteArray() << "POSSYS"
        << "INTRBASE"
        << QStringList{"SERVER NAME=/opt/pos/Db/POSSYS.FDB", "ENABLE BCD=TRUE", "user name=POS"}
        << "add_intrbase.cfg";
    // The TYPE line comes from the driver argument. A TYPE among the parameters does not override
    // it.
    QTest::newRow("other driver without defaults, TYPE only from the driver")
        << QByteArray() << "REPORTS"
        << "MSACCESS" << QStringList{"TYPE=INTRBASE", "DATABASE NAME=/opt/pos/Reports.mdb"}
        << "add_other_driver.cfg";
    // The new alias goes after the existing content, and the comment lines and CRLF ends stay as
    // they are.
    QTest::newRow("after existing aliases, comments and CRLF kept")
        << QByteArray("; written by the suite\r\n\r\n[POSSYS]\r\nTYPE=INTRBASE\r\n"
                      "  # the main database\r\nSERVER NAME=/opt/pos/Db/POSSYS.FDB\r\n")
        << "ARCHIVE"
        << "INTRBASE" << QStringList{"SERVER NAME=/opt/pos/Db/2023/POSSYS.FDB"}
        << "add_to_existing.cfg";
    // The value's quotes, '=', ';' and '#' are written unchanged. The expected file uses a
    // one-byte code page for the non-ASCII letters.
    QTest::newRow("values verbatim, Windows-1252")
        << QByteArray() << "CAFÉ"
        << "MSACCESS" << QStringList{"DATABASE NAME= \"/opt/my pos/a=b;#1\" é.mdb"}
        << "add_verbatim.cfg";
}

void TestAliasEngine::shouldWriteAddedAlias()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, alias);
    QFETCH(QString, driver);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);

    // A null row value means no file is written, and the engine starts on a missing configuration.
    if (!existing.isNull())
        QVERIFY(writeAll(m_path, existing));
    {
        FileAliasEngine engine(m_path);
        engine.AddAlias(alias, driver, params);
        QVERIFY(engine.IsAlias(alias));
        // Before SaveConfigFile the bytes on disk still equal the starting ones, even though
        // IsAlias already reports the new alias.
        QCOMPARE(readAll(m_path), existing); // held in memory until saved
        engine.SaveConfigFile();
    }
    // The engine has already been destroyed at the end of the block, so this also shows that
    // destruction after an explicit save adds no further write.
    QCOMPARE(readAll(m_path), golden(QStringLiteral("aliasengine"), expected));

    // Another program reads back exactly what was written.
    FileAliasEngine reader(m_path);
    // A fresh engine parses the written file and saves it again after an empty modify. Unchanged
    // bytes show that the output reads back into the same content.
    reader.ModifyAlias(alias, {});
    reader.SaveConfigFile();
    QCOMPARE(readAll(m_path), golden(QStringLiteral("aliasengine"), expected));
}

void TestAliasEngine::shouldModifyOnlyExistingParams_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QByteArray>("oldLine");
    QTest::addColumn<QByteArray>("newLine");

    QTest::newRow("replaces a value")
        << "POSSYS" << QStringList{"SERVER NAME=/new/POSSYS.FDB"}
        << QByteArray("SERVER NAME=/old/POSSYS.FDB") << QByteArray("SERVER NAME=/new/POSSYS.FDB");
    QTest::newRow("names ignore case, the file's spelling stays")
        << "possys" << QStringList{"server name=/new/POSSYS.FDB"}
        << QByteArray("SERVER NAME=/old/POSSYS.FDB") << QByteArray("SERVER NAME=/new/POSSYS.FDB");
    // Empty old and new lines mean the file must come back unchanged; modify never appends a
    // parameter.
    QTest::newRow("adds no parameter")
        << "POSSYS" << QStringList{"PASSWORD=masterkey"} << QByteArray() << QByteArray();
    // A TYPE given to ModifyAlias is ignored, so the driver cannot be switched this way.
    QTest::newRow("keeps the type")
        << "POSSYS" << QStringList{"TYPE=MSACCESS"} << QByteArray() << QByteArray();
    // Of the three parameters, only DATABASE NAME exists in REPORTS, so only that line changes.
    // TYPE and the absent SERVER NAME are left alone.
    QTest::newRow("other driver keeps its type")
        << "REPORTS"
        << QStringList{"TYPE=INTRBASE", "SERVER NAME=/x.fdb", "DATABASE NAME=/new/Reports.mdb"}
        << QByteArray("DATABASE NAME=/old/Reports.mdb")
        << QByteArray("DATABASE NAME=/new/Reports.mdb");
}

void TestAliasEngine::shouldModifyOnlyExistingParams()
{
    QFETCH(QString, alias);
    QFETCH(QStringList, params);
    QFETCH(QByteArray, oldLine);
    QFETCH(QByteArray, newLine);

    QVERIFY(writeAll(m_path, Fixture));
    FileAliasEngine engine(m_path);
    engine.ModifyAlias(alias, params);
    engine.SaveConfigFile();
    // The expected file is the fixture with the single edited line swapped. In the case-ignoring
    // row, the file's upper-case spelling of the name survives.
    QCOMPARE(readAll(m_path), QByteArray(Fixture).replace(oldLine, newLine));
}

void TestAliasEngine::shouldKeepValuesVerbatim()
{
    // Blanks around values and CRLF ends are part of the file's bytes.
    QVERIFY(writeAll(
        m_path, "[A]\r\nTYPE= INTRBASE \r\nSERVER NAME= '/my pos/x.fdb' \r\nUSER NAME=SYSDBA\r\n"));
    FileAliasEngine engine(m_path);
    // The new value keeps its leading space and trailing TAB on disk, as do the untouched lines.
    engine.ModifyAlias(QStringLiteral("A"), {QStringLiteral("USER NAME= POS\t")});
    engine.SaveConfigFile();
    QCOMPARE(
        readAll(m_path),
        QByteArray(
            "[A]\r\nTYPE= INTRBASE \r\nSERVER NAME= '/my pos/x.fdb' \r\nUSER NAME= POS\t\r\n"));
}

void TestAliasEngine::shouldRefuse_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("reason");

    // reason is a word the error message must contain.
    QTest::newRow("modify of a missing alias")
        << false << "ARCHIVE" << QStringList{"USER NAME=POS"} << "does not exist";
    // "Reports" matches the existing REPORTS because A-Z fold, so the add is refused.
    QTest::newRow("add of an existing alias")
        << true << "Reports" << QStringList() << "already exists";
    // A name containing a line break would write a second section header of its own.
    QTest::newRow("alias name with a line break")
        << true << "NEW\n[POSSYS]" << QStringList() << "name";
    // The CRLF inside the value would otherwise write an extra TYPE line into the section.
    QTest::newRow("value with a line break")
        << true << "NEW" << QStringList{"SERVER NAME=/a\r\nTYPE=X"} << "parameter";
    QTest::newRow("parameter without '='")
        << false << "POSSYS" << QStringList{"SERVER NAME"} << "parameter";
    // A line starting with ';' would read back as a comment, so the parameter would be lost.
    QTest::newRow("parameter read as a comment")
        << true << "NEW" << QStringList{";NOTE=x"} << "parameter";
}

void TestAliasEngine::shouldRefuse()
{
    QFETCH(bool, add);
    QFETCH(QString, alias);
    QFETCH(QStringList, params);
    QFETCH(QString, reason);

    QVERIFY(writeAll(m_path, Fixture));
    {
        FileAliasEngine engine(m_path);
        const QString message = engineError([&] {
            if (add)
                engine.AddAlias(alias, QStringLiteral("INTRBASE"), params);
            else
                engine.ModifyAlias(alias, params);
        });
        // The message must name the configuration path as well as the reason.
        QVERIFY2(message.contains(reason) && message.contains(m_path), qPrintable(message));
    }
    // Read after the engine is gone: a refused operation leaves nothing for the destructor to
    // save.
    QCOMPARE(readAll(m_path), Fixture);
}

// The engine answers with the file's own rules (blanks trimmed, A-Z folded, nothing else), so it
// never takes an operation that its save then finds no alias for.
void TestAliasEngine::shouldMatchNamesAsTheFileDoes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("added"); // added, not yet saved
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");

    QTest::newRow("other letter case") << Fixture << ""
                                       << "possys" << true;
    // Blanks around the asked name are trimmed before matching.
    QTest::newRow("blanks around the name") << Fixture << ""
                                            << " POSSYS\t" << true;
    QTest::newRow("absent") << Fixture << ""
                            << "ARCHIVE" << false;
    QTest::newRow("added, other letter case") << Fixture << "Archive"
                                              << "ARCHIVE" << true;
    // A line break is not trimmed, so this name matches no alias.
    QTest::newRow("line break before the name") << Fixture << ""
                                                << "\nPOSSYS" << false;
    // A no-break space is not one of the trimmed blanks.
    QTest::newRow("no-break space after the name") << Fixture << ""
                                                   << "POSSYS\u00a0" << false;
    // The added ÉTÉ and the asked été differ only in letters beyond A-Z, which do not fold.
    QTest::newRow("added, other case of a letter beyond A-Z") << Fixture << "\u00c9T\u00c9"
                                                              << "\u00e9t\u00e9" << false;
    // The "E=/" line before the first header belongs to no alias, so the empty name finds nothing.
    QTest::newRow("lines before the first alias are no alias")
        << QByteArray("E=/\n[POSSYS]\nTYPE=INTRBASE\n") << ""
        << "" << false;
    // A single space trims to the empty name, which is no alias either.
    QTest::newRow("a blank name is no alias either")
        << QByteArray("E=/\n[POSSYS]\nTYPE=INTRBASE\n") << ""
        << " " << false;
}

void TestAliasEngine::shouldMatchNamesAsTheFileDoes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, added);
    QFETCH(QString, asked);
    QFETCH(bool, found);

    QVERIFY(writeAll(m_path, content));
    FileAliasEngine engine(m_path);
    // An empty added value means this row adds nothing before asking.
    if (!added.isEmpty())
        engine.AddAlias(added, QStringLiteral("INTRBASE"), {});
    QCOMPARE(engine.IsAlias(asked), found);
    // A change the engine takes is one its save can carry out; one it refuses changes nothing.
    const QString refused =
        engineError([&] { engine.ModifyAlias(asked, {QStringLiteral("USER NAME=POS")}); });
    // The modify is refused exactly when IsAlias said no.
    QCOMPARE(refused.isEmpty(), found);
    const QString failed = engineError([&] { engine.SaveConfigFile(); });
    // The save succeeds in every row: an accepted modify finds its alias in the file, and a
    // refused one left nothing pending.
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // With nothing added and nothing found, the save must not touch the file's bytes.
    if (added.isEmpty() && !found)
        QCOMPARE(readAll(m_path), content);
}

// A blank other than space, TAB, VT or FF belongs to the parameter's name, as in the file: it
// names another parameter and never takes the place of a default.
void TestAliasEngine::shouldTakeParameterNamesAsTheFileDoes()
{
    {
        // No file exists yet, so the save creates it.
        FileAliasEngine engine(m_path);
        engine.AddAlias(QStringLiteral("A"), QStringLiteral("INTRBASE"),
                        {QStringLiteral("SERVER NAME\u00a0=/db/A.FDB")});
        engine.SaveConfigFile();
    }
    const QByteArray file = readAll(m_path);
    // The INTRBASE default SERVER NAME is still written, with an empty value, because the given
    // name is a different one.
    QVERIFY2(file.contains("\nSERVER NAME=\n"), file.constData());
    // The given parameter is written as a line of its own, with the no-break space kept in its
    // name.
    QVERIFY2(file.contains("\nSERVER NAME\xa0=/db/A.FDB\n"), file.constData());
}

void TestAliasEngine::shouldAcceptWhatOtherProgramsWrite_data()
{
    QTest::addColumn<QByteArray>("content");

    // This TYPE line comes before any header, so it belongs to no alias.
    QTest::newRow("line outside any alias")
        << QByteArray("; note\nTYPE=INTRBASE\n[A]\nTYPE=X\nUSER NAME=U\n");
    QTest::newRow("line without '='") << QByteArray("[A]\nTYPE=X\nSERVER NAME\nUSER NAME=U\n");
    QTest::newRow("TYPE not first") << QByteArray("[A]\nUSER NAME=U\nTYPE=X\n");
    QTest::newRow("alias without TYPE") << QByteArray("[B]\n\n[A]\nUSER NAME=U\n[C]\nTYPE=X\n");
    // [a] folds to the same name as [A], and only the first section is edited. indexOf finds that
    // first USER NAME=U, so the expected edit falls in [A].
    QTest::newRow("duplicate alias, the first counts")
        << QByteArray("[A]\nTYPE=X\nUSER NAME=U\n[B]\nTYPE=X\n[a]\nTYPE=X\nUSER NAME=U\n");
    QTest::newRow("comments, blank lines and CR line ends")
        << QByteArray("; keep me\r\n\r\n[A]\r\n  # and me\r\nTYPE=X\r\n\r\nUSER NAME=U\r\n");
    // Lines end in CR alone, with no LF anywhere.
    QTest::newRow("lone CR line ends") << QByteArray("; keep me\r\r[A]\rTYPE=X\rUSER NAME=U\r");
}

// Another program's file is never refused: its alias is found and changed, every other byte kept.
void TestAliasEngine::shouldAcceptWhatOtherProgramsWrite()
{
    QFETCH(QByteArray, content);

    QVERIFY(writeAll(m_path, content));
    FileAliasEngine engine(m_path);
    QVERIFY(engine.IsAlias(QStringLiteral("A")));
    engine.ModifyAlias(QStringLiteral("A"), {QStringLiteral("USER NAME=POS")});
    engine.SaveConfigFile();
    // 11 is the length of "USER NAME=U"; the replacement leaves the line end after it, whatever
    // its form.
    const qsizetype at = content.indexOf("USER NAME=U");
    QCOMPARE(readAll(m_path), QByteArray(content).replace(at, 11, "USER NAME=POS"));
}

void TestAliasEngine::shouldReportUnusablePath_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("start");

    // Root ignores permission bits; these faults bind every user.
    QTest::newRow("configuration is a folder") << "folder"
                                               << "Cannot read the alias configuration";
    // The parent folder does not exist: there is nothing to read, and the save cannot create the
    // file.
    QTest::newRow("installation folder missing") << "missing"
                                                 << "Cannot save the alias configuration";
    // The link points into the same missing folder.
    QTest::newRow("link into a missing folder") << "dangling"
                                                << "Cannot save the alias configuration";
}

void TestAliasEngine::shouldReportUnusablePath()
{
    QFETCH(QString, setup);
    QFETCH(QString, start);

    QString path = m_path;
    if (setup == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (setup == QLatin1String("missing"))
        path = m_dir->filePath(QStringLiteral("gone/DbAliases.cfg"));
    else
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone/real.cfg")), path));

    // Held by pointer so the engine can be destroyed at a chosen moment below.
    auto engine = std::make_unique<FileAliasEngine>(path);
    // The first of the two calls to throw ends the lambda, so the message belongs to whichever
    // step failed.
    const QString message = engineError([&] {
        engine->AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"), {});
        engine->SaveConfigFile();
    });
    // For example, "Cannot save the alias configuration " followed by the path. For the link row,
    // the path is the link's own path.
    QVERIFY2(message.startsWith(start + QLatin1Char(' ') + path), qPrintable(message));
    engine.reset(); // the failed save is not tried again: nothing is logged, nothing written
    // Neither the failed save nor the destructor creates the missing folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("gone"))));
}

enum class Step { Nothing, Delete, Recreate, Comment };

void TestAliasEngine::shouldApplyOperationsToFileAsItIsNow_data()
{
    QTest::addColumn<bool>("add");                      // this run adds ARCHIVE, or modifies POSSYS
    QTest::addColumn<QByteArray>("otherProgramWrites"); // between the operation and the save
    QTest::addColumn<QByteArray>("expected");           // null: the save fails
    QTest::addColumn<QString>("error");

    // The comment goes before the first alias, so every byte offset in the file changes.
    const QByteArray withComment = "; do not touch POSSYS\n" + Fixture;
    QTest::newRow("modify after another program added comments")
        << false << withComment
        << QByteArray(withComment).replace("/old/POSSYS.FDB", "/new/POSSYS.FDB") << QString();
    // POSSYS is gone when the save runs, so the pending modify fails. A null expected value means
    // the file must keep what the other program wrote.
    QTest::newRow("modify of an alias another program removed")
        << false << QByteArray("[REPORTS]\nTYPE=MSACCESS\n") << QByteArray()
        << "The alias POSSYS was removed from the alias configuration @PATH@ by another program";
    // The other program created ARCHIVE with a different driver and parameters of its own.
    const QByteArray other =
        Fixture + "\n[ARCHIVE]\nTYPE=MSSQL\nSERVER NAME=old\nDATABASE NAME=keep\n";
    // The pending add is applied like a modify: only SERVER NAME changes. TYPE=MSSQL and DATABASE
    // NAME stay, and USER NAME=KLYDBA is not added.
    QTest::newRow("add of an alias another program created meanwhile")
        << true << other
        << QByteArray(other).replace("SERVER NAME=old", "SERVER NAME=/new/2025.FDB") << QString();
}

// Each save applies this run's operations to the file as another program left it.
void TestAliasEngine::shouldApplyOperationsToFileAsItIsNow()
{
    QFETCH(bool, add);
    QFETCH(QByteArray, otherProgramWrites);
    QFETCH(QByteArray, expected);
    QFETCH(QString, error);

    QVERIFY(writeAll(m_path, Fixture));
    FileAliasEngine engine(m_path);
    // A first save of the run, as Apply makes one per alias.
    engine.ModifyAlias(QStringLiteral("REPORTS"),
                       {QStringLiteral("DATABASE NAME=/old/Reports.mdb")});
    // After this save the engine has read and written the file once, as happens before a later
    // alias is handled.
    engine.SaveConfigFile();
    if (add) {
        QVERIFY(!engine.IsAlias(QStringLiteral("ARCHIVE")));
        engine.AddAlias(
            QStringLiteral("ARCHIVE"), QStringLiteral("INTRBASE"),
            {QStringLiteral("SERVER NAME=/new/2025.FDB"), QStringLiteral("USER NAME=KLYDBA")});
    } else {
        engine.ModifyAlias(QStringLiteral("POSSYS"),
                           {QStringLiteral("SERVER NAME=/new/POSSYS.FDB")});
    }
    // Overwritten between the operation and its save, as another program would.
    QVERIFY(writeAll(m_path, otherProgramWrites));
    QCOMPARE(engineError([&] { engine.SaveConfigFile(); }),
             error.isEmpty() ? QString() : QString(error).replace("@PATH@", m_path));
    // After a failed save, the file keeps the other program's bytes.
    QCOMPARE(readAll(m_path), expected.isNull() ? otherProgramWrites : expected);
    // The engine's view after the save is the file as it found it, so POSSYS counts only if that
    // content still has it.
    QCOMPARE(engine.IsAlias(QStringLiteral("POSSYS")), otherProgramWrites.contains("[POSSYS]"));
}

// A save that failed is reported once and never tried again, also not when the engine goes.
void TestAliasEngine::shouldDropFailedSaveForGood()
{
    QVERIFY(writeAll(m_path, Fixture));
    // In these tests the duration bounds how long a save waits for the lock; 200 ms keeps the
    // refused save short.
    auto engine = std::make_unique<FileAliasEngine>(m_path, std::chrono::milliseconds(200));
    engine->ModifyAlias(QStringLiteral("POSSYS"), {QStringLiteral("SERVER NAME=/new/POSSYS.FDB")});
    // The lock sits at the configuration path plus ".lock", the same lock the engine needs.
    QLockFile other(m_path + QStringLiteral(".lock"));
    QVERIFY(other.tryLock());
    QVERIFY(engineError([&] { engine->SaveConfigFile(); }).contains(QLatin1String("locked")));
    // Once the lock is free, a retried save would succeed and change the file; the checks below
    // show no retry happens.
    other.unlock();

    QElapsedTimer clock;
    clock.start();
    engine.reset();
    // Destruction returns well within a second, so it neither waits for the lock nor retries.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(readAll(m_path), Fixture);
}

void TestAliasEngine::shouldKeepOtherAliasesBytes_data()
{
    QTest::addColumn<QByteArray>("content"); // with @VALUE@ where POSSYS's server name goes
    QTest::addColumn<QByteArray>("written"); // @VALUE@ after the modify, in the file's encoding

    // OTHER's value holds high bytes, some with no character in that code page. They must be
    // written back byte for byte.
    const QByteArray ansi = "[OTHER]\nSERVER NAME=/srv/caf\xe9\x81\x8d\x8f\x90\x9d\xff.fdb\n"
                            "[POSSYS]\nTYPE=INTRBASE\nSERVER NAME=@VALUE@\n";
    QTest::newRow("Windows-1252, undefined bytes too") << ansi << QByteArray("/pos/caf\xe9.fdb");
    QTest::newRow("UTF-8 with its mark")
        << QByteArray(
               "\xEF\xBB\xBF[OTHER]\nSERVER NAME=/srv/caf\xc3\xa9.fdb\n[POSSYS]\nTYPE=INTRBASE\n"
               "SERVER NAME=@VALUE@\n")
        << QByteArray("/pos/caf\xc3\xa9.fdb");
    // The UTF-16 bytes are taken straight from the QString buffer in the machine's byte order and
    // prefixed with an FF FE mark.
    QString utf16 = QStringLiteral("[OTHER]\r\nSERVER NAME=/srv/caf\u00e9.fdb\r\n[POSSYS]\r\n"
                                   "TYPE=INTRBASE\r\nSERVER NAME=@VALUE@\r\n");
    QTest::newRow("UTF-16LE with its mark")
        << "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)
        << QByteArray("/\0p\0o\0s\0/\0c\0a\0f\0\xe9\0.\0f\0d\0b\0", 26);
}

void TestAliasEngine::shouldKeepOtherAliasesBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, written);
    // The FF FE mark tells this row's bytes are UTF-16LE.
    const bool wide = content.startsWith("\xFF\xFE");
    // The seven characters of @VALUE@ take 14 bytes in UTF-16LE.
    const QByteArray marker =
        wide ? QByteArray("@\0V\0A\0L\0U\0E\0@\0", 14) : QByteArray("@VALUE@");
    // The marker becomes "old" in the file's own encoding, so the starting file is complete.
    QVERIFY(writeAll(
        m_path, QByteArray(content).replace(marker, wide ? QByteArray("o\0l\0d\0", 6) : "old")));

    FileAliasEngine engine(m_path);
    engine.ModifyAlias(QStringLiteral("possys"),
                       {QStringLiteral("SERVER NAME=/pos/caf\u00e9.fdb")});
    engine.SaveConfigFile();
    // Only the marker's place differs from the starting content; every byte of OTHER and of the
    // mark stays.
    QCOMPARE(readAll(m_path), QByteArray(content).replace(marker, written));
}

void TestAliasEngine::shouldMergeSavesOfTwoEngines()
{
    QVERIFY(writeAll(m_path, Fixture));
    FileAliasEngine first(m_path);
    FileAliasEngine second(m_path);
    first.AddAlias(QStringLiteral("ARCHIVE"), QStringLiteral("INTRBASE"), {});
    second.ModifyAlias(QStringLiteral("REPORTS"), {QStringLiteral("DATABASE NAME=/second.mdb")});
    first.SaveConfigFile();
    // The second save rereads the file, so ARCHIVE from the first engine survives alongside the
    // REPORTS change.
    second.SaveConfigFile();
    QVERIFY(second.IsAlias(QStringLiteral("ARCHIVE"))); // its view is what it wrote

    // The second engine still remembers the old POSSYS; its save must not bring that back.
    first.ModifyAlias(QStringLiteral("POSSYS"), {QStringLiteral("SERVER NAME=/first.fdb")});
    first.SaveConfigFile();
    // This save must keep first's POSSYS change and not write back the POSSYS the second engine
    // read earlier.
    second.ModifyAlias(QStringLiteral("ARCHIVE"), {QStringLiteral("USER NAME=POS")});
    second.SaveConfigFile();

    const QByteArray content = readAll(m_path);
    // The default USER NAME line is replaced in place, and SERVER NAME keeps its empty default
    // value.
    QVERIFY(content.contains("[ARCHIVE]\nTYPE=INTRBASE\nSERVER NAME=\nUSER NAME=POS\n"));
    QVERIFY(content.contains("DATABASE NAME=/second.mdb\n"));
    QVERIFY(content.contains("SERVER NAME=/first.fdb\n"));
}

void TestAliasEngine::shouldMergeSavesOfOtherProcesses()
{
    // This engine reads the file, then other programs save while its own addition is pending.
    FileAliasEngine engine(m_path);
    // No file exists yet; this addition stays pending while the children below save.
    engine.AddAlias(QStringLiteral("LOCAL"), QStringLiteral("INTRBASE"), {});

    const QStringList others{"OTHER1", "OTHER2", "OTHER3"};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString& name : others) {
        processes.push_back(std::make_unique<QProcess>());
        // Child output goes straight to this test's console, so a child's qCritical message shows.
        processes.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        // The three children run at the same time and compete for the configuration's lock.
        processes.back()->start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--add-alias"), m_path, name});
    }
    for (const auto& process : processes) {
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    // This save comes after all three children and must keep their aliases while adding LOCAL.
    engine.SaveConfigFile();

    const QByteArray content = readAll(m_path);
    for (const QString& name : others + QStringList{"LOCAL"})
        QVERIFY2(content.contains('[' + name.toUtf8() + "]\n"), qPrintable(name));
}

void TestAliasEngine::shouldReportLockHeldByAnotherProgram()
{
    // With no wait, a held lock fails the save at once.
    FileAliasEngine engine(m_path, std::chrono::milliseconds(0));
    engine.AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"), {});
    {
        // This process holds the lock itself, so the expected message names this process's id and
        // host.
        QLockFile other(m_path + QStringLiteral(".lock"));
        QVERIFY(other.tryLock());
        QCOMPARE(engineError([&] { engine.SaveConfigFile(); }),
                 QStringLiteral("The alias configuration %1 is locked by another program "
                                "(process %2 on %3)")
                     .arg(m_path)
                     .arg(QCoreApplication::applicationPid())
                     .arg(QSysInfo::machineHostName()));
        // The refused save left no file behind.
        QVERIFY(!QFile::exists(m_path));
    }
    // The lock is released here, yet the file is still not written, because the pending changes
    // were dropped with the failure.
    engine.SaveConfigFile(); // the failed save is final: nothing is left to write
    QVERIFY(!QFile::exists(m_path));
}

void TestAliasEngine::shouldTakeOverLockOfDeadProgram()
{
    const QString lockPath = m_path + QStringLiteral(".lock");
    // The child runs to completion and leaves a lock file whose owner process no longer exists.
    QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--lock-and-die"), lockPath}),
             0);
    QVERIFY(QFile::exists(lockPath));

    // Even with no wait, the save must take over the dead process's lock.
    FileAliasEngine engine(m_path, std::chrono::milliseconds(0));
    engine.AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"), {});
    engine.SaveConfigFile();
    // The file starts directly with the new header, with nothing written before it.
    QVERIFY(readAll(m_path).startsWith("[POSSYS]\n"));
}

void TestAliasEngine::shouldSaveOnDestruction()
{
    {
        FileAliasEngine engine(m_path);
        engine.AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"), {});
    }
    // A fresh engine reading the file shows that the destructor saved the pending add.
    QVERIFY(FileAliasEngine(m_path).IsAlias(QStringLiteral("POSSYS")));
}

void TestAliasEngine::shouldNotWriteWithoutChanges()
{
    {
        FileAliasEngine engine(m_path);
        QVERIFY(!engine.IsAlias(QStringLiteral("POSSYS")));
        // An explicit save with no change creates no file, and neither does destruction.
        engine.SaveConfigFile();
    }
    QVERIFY(!QFile::exists(m_path));
}

void TestAliasEngine::shouldKeepSymlink()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("shared")));
    const QString target = m_dir->filePath(QStringLiteral("shared/DbAliases.cfg"));
    QVERIFY(writeAll(target, Fixture));
    QVERIFY(QFile::link(target, m_path));

    FileAliasEngine engine(m_path);
    engine.AddAlias(QStringLiteral("ARCHIVE"), QStringLiteral("INTRBASE"), {});
    // The save must write through the link rather than replace it with a regular file.
    engine.SaveConfigFile();

    QVERIFY(QFileInfo(m_path).isSymLink());
    // The new alias is appended after the existing bytes, separated by one empty line.
    QVERIFY(readAll(target).startsWith(Fixture + "\n[ARCHIVE]\n"));
}

int main(int argc, char** argv)
{
    // argc 4 means the program, the flag, a path and an alias name. The helper branches return
    // before QCoreApplication exists, so the child runs no test.
    if (argc == 4 && qstrcmp(argv[1], "--add-alias") == 0)
        return addAliasAndSave(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--lock-and-die") == 0)
        return lockAndDie(QString::fromLocal8Bit(argv[2]));

    // The application object must exist for applicationFilePath and applicationPid, which the
    // tests use.
    QCoreApplication app(argc, argv);
    TestAliasEngine test;
    // Records this source file's folder, which Qt Test uses to locate test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aliasengine.moc"
