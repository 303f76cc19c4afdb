#include "AtomicFile.h"
#include "Errors.h"
#include "FaultInjection.h"
#include "FileAliasEngine.h"
#include "RunIdentity.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The installation folder may belong to the suite's own account, which can create, replace and
// link files in it while a technician runs the tool with more rights. What that account plants
// under the names the tool uses must never make the tool write, chown, read or delete anything
// outside the folder, nor anything in it that the tool did not make itself.
namespace {

enum class Planted { LinkToFile, DanglingLink, Fifo, Socket };

struct Status
{
    bool exists = false;
    bool regular = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

Status statusOf(const QString& path)
{
    struct stat st = {};
    Status status;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return status;
    return {true, S_ISREG(st.st_mode), st.st_uid, mode_t(st.st_mode & 07777)};
}

QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Planted)

class tst_PlantedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldNeverWriteBackupThroughWhatIsPlantedUnderItsName_data();
    void shouldNeverWriteBackupThroughWhatIsPlantedUnderItsName();
    void shouldKeepBackupBesideTheNameOfALinkedFile();
    void shouldRemoveOnlyLeftoversOfItsOwnWrites();
    void shouldRefuseALockThatIsNotARegularFileAtOnce_data();
    void shouldRefuseALockThatIsNotARegularFileAtOnce();
    void shouldDecideWhoseRightsTheRunHas_data();
    void shouldDecideWhoseRightsTheRunHas();

private:
    QString shop() const { return m_dir->filePath(QStringLiteral("shop")); }
    QString outside() const { return m_dir->filePath(QStringLiteral("outside")); }
    QString ini() const { return shop() + QStringLiteral("/Register.ini"); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PlantedFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkdir(shop()));
    QVERIFY(QDir().mkdir(outside()));
}

void tst_PlantedFiles::cleanup()
{
    m_dir.reset();
}

void tst_PlantedFiles::shouldNeverWriteBackupThroughWhatIsPlantedUnderItsName_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::newRow("link to a file outside") << Planted::LinkToFile;
    QTest::newRow("link to nothing") << Planted::DanglingLink;
    QTest::newRow("FIFO") << Planted::Fifo;
    QTest::newRow("socket") << Planted::Socket;
}

// With root's rights the old copy used to be written through a link and chowned to the settings
// file's owner: the victim outside the folder then belonged to the suite's account.
void tst_PlantedFiles::shouldNeverWriteBackupThroughWhatIsPlantedUnderItsName()
{
    QFETCH(Planted, planted);
    const QByteArray settings = "[DATABASE]\r\nSERVER_NAME=SHOP\r\n";
    QVERIFY(writeAll(ini(), settings));
    QVERIFY(QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(ini()).constData(), NobodyId, NobodyId), 0);
    const QString victim = outside() + QStringLiteral("/victim");
    if (planted == Planted::LinkToFile) {
        QVERIFY(writeAll(victim, "the victim's own bytes"));
        QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner));
    }
    const Status victimBefore = statusOf(victim);
    const QString backup = ini() + QStringLiteral(".bak");
    QLocalServer server;
    switch (planted) {
    case Planted::LinkToFile:
    case Planted::DanglingLink:
        QVERIFY(QFile::link(victim, backup));
        break;
    case Planted::Fifo:
        QVERIFY(makeSpecialFile(Special::Fifo, backup, server));
        break;
    case Planted::Socket:
        QVERIFY(makeSpecialFile(Special::Socket, backup, server));
        break;
    }

    const QByteArray outcome = inChildWithin(
        [&]() -> QByteArray {
            QString reason;
            return backUpFile(ini(), &reason) ? QByteArray("(kept)") : reason.toUtf8();
        },
        std::chrono::seconds(10));

    QCOMPARE(outcome, QByteArray("(kept)"));
    QCOMPARE(readAll(backup), settings);
    const Status copy = statusOf(backup);
    const Status original = statusOf(ini());
    QVERIFY(copy.regular);
    QCOMPARE(copy.owner, original.owner);
    QCOMPARE(copy.mode, original.mode);
    const Status victimAfter = statusOf(victim);
    QCOMPARE(victimAfter.exists, victimBefore.exists);
    QCOMPARE(victimAfter.owner, victimBefore.owner);
    QCOMPARE(victimAfter.mode, victimBefore.mode);
    if (planted == Planted::LinkToFile)
        QCOMPARE(readAll(victim), QByteArray("the victim's own bytes"));
    QCOMPARE(entriesOf(outside()), victimBefore.exists ? QStringList{"victim"} : QStringList());
}

// The copy is for the technician, who knows the name in the folder, not where it links to;
// and nothing is made beside a target outside the folder.
void tst_PlantedFiles::shouldKeepBackupBesideTheNameOfALinkedFile()
{
    const QString target = outside() + QStringLiteral("/Shared.ini");
    QVERIFY(writeAll(target, "[DATABASE]\r\nDEFAULT=C\r\n"));
    QVERIFY(QFile::link(target, ini()));

    QString reason;
    QVERIFY2(backUpFile(ini(), &reason), qPrintable(reason));

    QCOMPARE(readAll(ini() + QStringLiteral(".bak")), QByteArray("[DATABASE]\r\nDEFAULT=C\r\n"));
    QCOMPARE(entriesOf(outside()), QStringList{"Shared.ini"});
}

// A technician's own copies look like anything; only the pattern of the tool's temporary files,
// a regular file that the running account owns, is removed, and no link is followed.
void tst_PlantedFiles::shouldRemoveOnlyLeftoversOfItsOwnWrites()
{
    const QByteArray leftover = temporaryNameFor("Register.ini", "Ab12Cd");
    const QByteArray backupLeftover = temporaryNameFor("Register.ini.bak", "x1y2z3");
    const QByteArray aliasLeftover = temporaryNameFor("DbAliases.cfg", "Qw3rTy");
    QVERIFY(createEntries(shop(),
                          {"Register.ini", "Register.ini.backup", "Register.ini.240101",
                           "Register.ini.zzzzzz", "Register.ini.bak.before", "DbAliases.cfg.SAVED1",
                           "Register.ini.bak.a1B2c3", QString::fromLatin1(leftover),
                           QString::fromLatin1(backupLeftover), QString::fromLatin1(aliasLeftover),
                           QString::fromLatin1(temporaryNameFor("Register.ini", "Ab12C")),
                           QString::fromLatin1(temporaryNameFor("Register.ini", "Ab-12C")),
                           QString::fromLatin1(temporaryNameFor("Register.ini", "ABCDEF")) + '/',
                           QString::fromLatin1(temporaryNameFor("Other.ini", "abcdef"))}));
    // A link of the pattern and a link that leads the clean-up out of the folder.
    QVERIFY(createEntries(outside(), {"important", "important.backup", "linked"}));
    QVERIFY(QFile::link(outside() + "/linked",
                        shop() + '/' +
                            QString::fromLatin1(temporaryNameFor("Register.ini", "L1nk3d"))));
    QVERIFY(QFile::link(outside() + "/important", shop() + "/Register.ini.bak"));
    // The suite's account may name a file of its own like a leftover: it is not ours to remove.
    const QString foreign =
        shop() + '/' + QString::fromLatin1(temporaryNameFor("DbAliases.cfg", "N0b0dy"));
    if (::geteuid() == 0) {
        QVERIFY(writeAll(foreign, "the account's own"));
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), NobodyId, NobodyId), 0);
    }
    const QStringList before = entriesOf(shop());

    for (const char* name :
         {"/Register.ini", "/Register.ini.bak", "/DbAliases.cfg", "/DbAliases.cfg.bak"})
        removeStaleTemporaries(shop() + QLatin1String(name));

    QStringList expected = before;
    for (const QByteArray& own : {leftover, backupLeftover, aliasLeftover})
        QVERIFY(expected.removeAll(QString::fromLatin1(own)) == 1);
    QCOMPARE(entriesOf(shop()), expected);
    QCOMPARE(entriesOf(outside()), QStringList({"important", "important.backup", "linked"}));
}

void tst_PlantedFiles::shouldRefuseALockThatIsNotARegularFileAtOnce_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::newRow("FIFO") << Planted::Fifo;
    QTest::newRow("socket") << Planted::Socket;
    QTest::newRow("link to a file outside") << Planted::LinkToFile;
    QTest::newRow("link to nothing") << Planted::DanglingLink;
}

// A FIFO under the lock's name used to hang OK for ever inside the lock, with Register.ini
// already half applied.
void tst_PlantedFiles::shouldRefuseALockThatIsNotARegularFileAtOnce()
{
    QFETCH(Planted, planted);
    const QString aliases = shop() + QStringLiteral("/DbAliases.cfg");
    const QString lock = aliases + QStringLiteral(".lock");
    const QString victim = outside() + QStringLiteral("/victim");
    QVERIFY(writeAll(aliases, "[OTHER]\nTYPE=MSSQL\n"));
    QLocalServer server;
    switch (planted) {
    case Planted::Fifo:
        QVERIFY(makeSpecialFile(Special::Fifo, lock, server));
        break;
    case Planted::Socket:
        QVERIFY(makeSpecialFile(Special::Socket, lock, server));
        break;
    case Planted::LinkToFile:
        QVERIFY(writeAll(victim, "the victim's own bytes"));
        Q_FALLTHROUGH();
    case Planted::DanglingLink:
        QVERIFY(QFile::link(victim, lock));
        break;
    }
    const QStringList outsideBefore = entriesOf(outside());
    const QStringList shopBefore = entriesOf(shop());

    const QByteArray outcome = inChildWithin(
        [&]() -> QByteArray {
            try {
                FileAliasEngine engine(aliases, std::chrono::milliseconds(0));
                engine.AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"),
                                {QStringLiteral("SERVER NAME=/opt/Db/POSSYS.FDB")});
                engine.SaveConfigFile();
            } catch (const CalvexError& e) {
                return e.message().toUtf8();
            }
            return "(saved)";
        },
        std::chrono::seconds(10));

    QCOMPARE(QString::fromUtf8(outcome),
             QStringLiteral("Cannot save the alias configuration %1: the lock file %2 is not a "
                            "regular file")
                 .arg(aliases, lock));
    QCOMPARE(readAll(aliases), QByteArray("[OTHER]\nTYPE=MSSQL\n"));
    QCOMPARE(entriesOf(shop()), shopBefore); // what stands under the lock's name is not ours
    QCOMPARE(entriesOf(outside()), outsideBefore);
    if (planted == Planted::LinkToFile)
        QCOMPARE(readAll(victim), QByteArray("the victim's own bytes"));
}

void tst_PlantedFiles::shouldDecideWhoseRightsTheRunHas_data()
{
    QTest::addColumn<uid_t>("runner");      // the effective user of the program
    QTest::addColumn<bool>("othersFolder"); // the folder belongs to an account other than root
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("rootGroup"); // the folder's group is root's
    QTest::addColumn<int>("kind");
    const int keep = IdentityDecision::Keep, change = IdentityDecision::Switch,
              refuse = IdentityDecision::Refuse;
    QTest::newRow("root, the account's folder") << uid_t(0) << true << 0755 << true << change;
    QTest::newRow("root, the account's open folder") << uid_t(0) << true << 0777 << false << change;
    QTest::newRow("root, root's own folder") << uid_t(0) << false << 0755 << true << keep;
    QTest::newRow("root, root's group writes") << uid_t(0) << false << 0775 << true << keep;
    QTest::newRow("root, another group writes") << uid_t(0) << false << 0775 << false << refuse;
    QTest::newRow("root, everyone writes") << uid_t(0) << false << 0757 << true << refuse;
    QTest::newRow("root, everyone writes, sticky") << uid_t(0) << false << 01777 << true << refuse;
    QTest::newRow("not root, an open folder") << uid_t(1000) << false << 0777 << false << keep;
}

void tst_PlantedFiles::shouldDecideWhoseRightsTheRunHas()
{
    QFETCH(uid_t, runner);
    QFETCH(bool, othersFolder);
    QFETCH(int, mode);
    QFETCH(bool, rootGroup);
    QFETCH(int, kind);
    if (::geteuid() != 0)
        QSKIP("the folder's owner and group are set as root");
    const QByteArray folder = QFile::encodeName(shop());
    QCOMPARE(::chown(folder.constData(), othersFolder ? NobodyId : 0, rootGroup ? 0 : NobodyId), 0);
    QCOMPARE(::chmod(folder.constData(), mode_t(mode)), 0);

    const IdentityDecision decision = decideIdentity(folder, runner);

    QCOMPARE(int(decision.kind), kind);
    if (kind == IdentityDecision::Switch) {
        QCOMPARE(decision.uid, NobodyId);
        QCOMPARE(decision.account, QByteArray("nobody"));
        QCOMPARE(decision.gid, gid_t(65534)); // nobody's own group, not the folder's
    }
    if (kind == IdentityDecision::Refuse) {
        QVERIFY2(decision.message.startsWith(
                     QStringLiteral("Calvex will not run with root's rights in %1: ").arg(shop())),
                 qPrintable(decision.message));
        QVERIFY(decision.message.contains(QLatin1String("chmod go-w")));
    }
}

QTEST_GUILESS_MAIN(tst_PlantedFiles)
#include "tst_planted_files.moc"
