/*
 * Each test function gets a fresh temporary root from init, with an install folder inside it, and
 * cleanup tears it down. The tests read through readText and write through writeText, either
 * directly or through writeOutcome. They then check the disk independently of SettingsFile: stat
 * for inode, times, mode and owner; contentOf for bytes; snapshot for the whole tree. Where the
 * kernel must apply permission bits, the write runs through asUnprivileged, so a root run drops to
 * the nobody account in a child process. Data-driven tests fill rows in a _data function, and the
 * matching slot fetches them with QFETCH.
 */
#include "Errors.h"
#include "FaultInjection.h"
#include "FileContent.h"
#include "SettingsFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Register.ini on disk through SettingsFile: a write that changes nothing leaves it untouched,
// another program's change shows at once, a refused write leaves everything as it was, and a
// write keeps the file's mode, owner, group and link.

namespace {

constexpr uid_t Nobody = NobodyId;

// The account that permission checks apply to: root ignores permission bits, so as root
// such checks run as "nobody" (see asUnprivileged).
uid_t unprivilegedId()
{
    // As root the result is Nobody, otherwise the current effective id, so a chown to this id
    // hands the file to whichever account will perform the write.
    return ::geteuid() == 0 ? Nobody : ::geteuid();
}

// Runs `action` under unprivilegedId() and returns its text: as root, in a child process that
// has dropped its privileges, so the kernel applies the permission bits to it.
QString asUnprivileged(const std::function<QString()>& action)
{
    // The text crosses the child boundary as UTF-8 bytes and is decoded back, so error messages
    // with non-ASCII characters survive the trip.
    return QString::fromUtf8(inUnprivilegedChild([&] { return action().toUtf8(); }));
}

// The error text a write produced, or "(written)".
QString writeOutcome(const QString& path)
{
    // A new SettingsFile is opened for each call, so the outcome depends only on what is on disk
    // when the write happens.
    auto settings = SettingsFile::open(path);
    QString outcome = QStringLiteral("(written)");
    try {
        settings->writeText(QStringLiteral("Database"), QStringLiteral("Server"),
                            QStringLiteral("Remote"));
    } catch (const CalvexError& e) {
        // Any error thrown by writeText replaces the default outcome with its message, which
        // callers compare with the expected refusal text.
        outcome = e.message();
    }
    // Released before returning, so the object is gone by the time the caller inspects the file or
    // the folder.
    settings.reset();
    return outcome;
}

// Every entry below `root` with its content ("(folder)" for folders), stray files included.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    // Hidden and system entries and subfolders are all included, so a leftover temporary or lock
    // file anywhere under root makes two snapshots differ.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a fixed marker instead of content, so a folder that appears or disappears
        // still changes the map.
        entries.insert(path, it.fileInfo().isDir() ? QByteArray("(folder)") : contentOf(path));
    }
    return entries;
}

// Original and Written differ only in the Server value, so writing Database/Server=Remote must
// turn one into the other byte for byte, keeping the comment line and the CRLF endings.
const QByteArray Original = "; shared by the suite\r\n[Database]\r\nServer=Local\r\n";
const QByteArray Written = "; shared by the suite\r\n[Database]\r\nServer=Remote\r\n";

// Three setups in which a write to the target must fail; each row of
// shouldRefuseWriteAndLeaveFileUntouched builds one of them.
enum class Fault { ReadOnlyFile, ParentIsAFile, TargetIsAFolder };

// How another program changes the file.
enum class Change { InPlace, InPlaceTimesKept, RenamedTimesKept };

} // namespace

// Registers both enums with the meta-type system so QTest columns can hold them.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Change)

class tst_SettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldSeeAnotherProgramsChangeAtOnce_data();
    void shouldSeeAnotherProgramsChangeAtOnce();
    void shouldLeaveFileUntouchedWhenWriteChangesNothing_data();
    void shouldLeaveFileUntouchedWhenWriteChangesNothing();
    void shouldSeeAnotherProgramsChangeRightAfterOwnWrite();
    void shouldTrustStampsOnlyOnceTheClockHasMovedOn_data();
    void shouldTrustStampsOnlyOnceTheClockHasMovedOn();
    void shouldRefuseWriteAndLeaveFileUntouched_data();
    void shouldRefuseWriteAndLeaveFileUntouched();
    void shouldKeepModeOwnerAndGroup();
    void shouldFollowSymbolicLink();
    void shouldWriteInPlaceInReadOnlyFolder_data();
    void shouldWriteInPlaceInReadOnlyFolder();

private:
    // Recreated in init and released in cleanup, so every test function starts with an empty
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder; // the installation folder, reachable by the unprivileged account
    QString m_path;   // Register.ini in it
};

void tst_SettingsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The root gets traverse-only rights for group and others, so the unprivileged account can
    // reach install inside it but cannot list or change the root itself.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeGroup |
                                                     QFile::ExeOther));
    m_folder = m_dir->filePath(QStringLiteral("install"));
    QVERIFY(QDir().mkdir(m_folder));
    m_path = m_folder + QStringLiteral("/Register.ini");
}

void tst_SettingsFile::cleanup()
{
    // A folder left read-only would stop the temporary folder from being removed.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Destroying the QTemporaryDir removes the tree, so this must come after the permissions are
    // restored.
    m_dir.reset();
}

void tst_SettingsFile::shouldSeeAnotherProgramsChangeAtOnce_data()
{
    QTest::addColumn<QByteArray>("changed"); // null: the file is deleted
    QTest::addColumn<Change>("how");
    QTest::addColumn<QString>("expected");

    QTest::newRow("value changed, same size")
        << QByteArray("[Database]\r\nServer=Other\r\n") << Change::InPlace << "Other";
    QTest::newRow("value changed, longer")
        << QByteArray("[Database]\r\nServer=Much longer\r\n") << Change::InPlace << "Much longer";
    // The removed key and the deleted file both give the default passed to readText.
    QTest::newRow("key removed") << QByteArray("[Database]\r\n") << Change::InPlace << "fallback";
    QTest::newRow("file deleted") << QByteArray() << Change::InPlace << "fallback";
    // Each stamp alone must give the change away.
    QTest::newRow("same size, modification time put back")
        << QByteArray("[Database]\r\nServer=Other\r\n") << Change::InPlaceTimesKept << "Other";
    // The sibling file has the same size and times as the old one, so only its inode can reveal
    // the change.
    QTest::newRow("replaced by another file, same size and times")
        << QByteArray("[Database]\r\nServer=Other\r\n") << Change::RenamedTimesKept << "Other";
}

void tst_SettingsFile::shouldSeeAnotherProgramsChangeAtOnce()
{
    QFETCH(QByteArray, changed);
    QFETCH(Change, how);
    QFETCH(QString, expected);

    // Written directly, not through SettingsFile, so the first read must load the file from disk.
    QVERIFY(writeAll(m_path, "[Database]\r\nServer=Local\r\n"));
    struct stat before = {};
    // The times are saved before opening so the later rows can put them back after the change.
    QVERIFY(::stat(QFile::encodeName(m_path).constData(), &before) == 0);
    auto settings = SettingsFile::open(m_path);
    const auto server = [&settings] {
        return settings->readText(QStringLiteral("Database"), QStringLiteral("Server"),
                                  QStringLiteral("fallback"));
    };
    // Two reads before the change, so the object has already seen an unchanged file at least once
    // when the change happens.
    QCOMPARE(server(), QStringLiteral("Local"));
    QCOMPARE(server(), QStringLiteral("Local"));

    // For RenamedTimesKept the new bytes go to a sibling first, so the final path ends up with a
    // new inode.
    const QString target =
        how == Change::RenamedTimesKept ? m_path + QStringLiteral(".new") : m_path;
    // A null changed deletes the file; that row uses InPlace, so no times are set on a missing
    // file.
    QVERIFY(changed.isNull() ? QFile::remove(m_path) : writeAll(target, changed));
    if (how != Change::InPlace) {
        // times[0] is the access time and times[1] the modification time, as utimensat expects;
        // the change time cannot be set this way and still moves forward.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0) == 0);
    }
    // rename replaces the path atomically with the sibling's inode.
    if (how == Change::RenamedTimesKept)
        QVERIFY(::rename(QFile::encodeName(target).constData(),
                         QFile::encodeName(m_path).constData()) == 0);
    // Read twice after the change, so a stale answer on the second read also fails the test.
    QCOMPARE(server(), expected);
    QCOMPARE(server(), expected);
    settings.reset();
}

void tst_SettingsFile::shouldLeaveFileUntouchedWhenWriteChangesNothing_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written"); // null: the file is not written at all

    // Rows with a null written expect writeText to find the value already stored and leave the
    // file untouched.
    QTest::newRow("same value") << QByteArray("[Database]\r\nServer=Local\r\n") << "Local"
                                << QByteArray();
    QTest::newRow("same value, spacing around it")
        << QByteArray("[Database]\r\nServer =  Local \t\r\n") << "Local" << QByteArray();
    QTest::newRow("same quoted value")
        << QByteArray("[Database]\r\nServer=\"a b\"\r\n") << "\"a b\"" << QByteArray();
    // The stored byte \xe9 and the QString both stand for é in Windows-1252, so they name the same
    // text.
    QTest::newRow("same Windows-1252 text") << QByteArray("[Database]\r\nServer=caf\xe9\r\n")
                                            << QStringLiteral("caf\u00e9") << QByteArray();
    // Only the first Server line is compared; the later duplicate is ignored.
    QTest::newRow("only the first key counts")
        << QByteArray("[Database]\r\nServer=Local\r\nServer=Remote\r\n") << "Local" << QByteArray();
    QTest::newRow("other letter case is a change")
        << QByteArray("[Database]\r\nServer=Local\r\n") << "LOCAL"
        << QByteArray("[Database]\r\nServer=LOCAL\r\n");
    // A bare Server line has no value, so writing an empty value still counts as a change and adds
    // the '='.
    QTest::newRow("a key without = is a change")
        << QByteArray("[Database]\r\nServer\r\n") << "" << QByteArray("[Database]\r\nServer=\r\n");
}

void tst_SettingsFile::shouldLeaveFileUntouchedWhenWriteChangesNothing()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, value);
    QFETCH(QByteArray, written);

    QVERIFY(writeAll(m_path, original));
    // An old modification time shows any rewrite, however quick.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), old, 0) == 0);
    struct stat before = {};
    QVERIFY(::stat(QFile::encodeName(m_path).constData(), &before) == 0);

    auto settings = SettingsFile::open(m_path);
    settings->writeText(QStringLiteral("Database"), QStringLiteral("Server"), value);
    settings.reset();

    struct stat after = {};
    QVERIFY(::stat(QFile::encodeName(m_path).constData(), &after) == 0);
    QCOMPARE(contentOf(m_path), written.isNull() ? original : written);
    // The kernel updates the change time on every write or attribute change, so comparing it to
    // the nanosecond, together with the inode, is the strict part. The whole condition must hold
    // exactly when no write was expected.
    QCOMPARE(after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                 after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                 after.st_ctim.tv_nsec == before.st_ctim.tv_nsec,
             written.isNull());
}

void tst_SettingsFile::shouldSeeAnotherProgramsChangeRightAfterOwnWrite()
{
    QVERIFY(writeAll(m_path, "[Database]\r\nServer=Local\r\n"));
    auto settings = SettingsFile::open(m_path);
    settings->writeText(QStringLiteral("Database"), QStringLiteral("Server"),
                        QStringLiteral("Remote"));
    // Right after its own write, the object returns the value it wrote.
    QCOMPARE(settings->readText(QStringLiteral("Database"), QStringLiteral("Server")),
             QStringLiteral("Remote"));

    // At once, in place, the same size: where the clock is coarse, only the bytes tell.
    QVERIFY(writeAll(m_path, "[Database]\r\nServer=Other!\r\n"));
    QCOMPARE(settings->readText(QStringLiteral("Database"), QStringLiteral("Server")),
             QStringLiteral("Other!"));
    // This write must build on Other!, not on the state the object wrote itself, so the result
    // keeps Server=Other! and appends Path.
    settings->writeText(QStringLiteral("Database"), QStringLiteral("Path"), QStringLiteral("/p"));
    QCOMPARE(contentOf(m_path), QByteArray("[Database]\r\nServer=Other!\r\nPath=/p\r\n"));
    settings.reset();
}

void tst_SettingsFile::shouldTrustStampsOnlyOnceTheClockHasMovedOn_data()
{
    QTest::addColumn<qint64>("changedNs"); // the file's change time
    QTest::addColumn<qint64>("nowNs");
    QTest::addColumn<bool>("settled");

    // All values are nanoseconds; base lies half a second into a second, so its sub-second part is
    // non-zero.
    const qint64 second = 1'000'000'000LL;
    const qint64 base = 1000 * second + 500'000'000LL;
    QTest::newRow("in the same tick") << base << base << false;
    // 8 ms after the change is still unsettled, while 50 ms later is settled.
    QTest::newRow("a few ticks later") << base << base + 8'000'000LL << false;
    QTest::newRow("well after") << base << base + 50'000'000LL << true;
    // A change time ahead of now is never settled.
    QTest::newRow("in the future") << base + second << base << false;
    // With whole-second stamps on both sides, one second apart is not enough, while three seconds
    // apart is.
    QTest::newRow("whole seconds, one second later") << 1000 * second << 1001 * second << false;
    QTest::newRow("whole seconds, three seconds later") << 1000 * second << 1003 * second << true;
}

void tst_SettingsFile::shouldTrustStampsOnlyOnceTheClockHasMovedOn()
{
    QFETCH(qint64, changedNs);
    QFETCH(qint64, nowNs);
    QFETCH(bool, settled);

    const auto at = [](qint64 ns) {
        // Splits nanoseconds into seconds and the remainder; every value here is positive, so the
        // remainder is too.
        return timespec{time_t(ns / 1'000'000'000LL), long(ns % 1'000'000'000LL)};
    };
    QCOMPARE(changeStampIsSettled(at(changedNs), at(nowNs)), settled);
}

void tst_SettingsFile::shouldRefuseWriteAndLeaveFileUntouched_data()
{
    QTest::addColumn<Fault>("fault");

    // The folder would allow the rename; only the file's own protection refuses the write.
    QTest::newRow("read-only file") << Fault::ReadOnlyFile;
    // These two bind root as well.
    QTest::newRow("parent is a regular file") << Fault::ParentIsAFile;
    QTest::newRow("target is a folder") << Fault::TargetIsAFolder;
}

void tst_SettingsFile::shouldRefuseWriteAndLeaveFileUntouched()
{
    QFETCH(Fault, fault);

    // Only ParentIsAFile changes the path that is written to.
    QString path = m_path;
    switch (fault) {
    case Fault::ReadOnlyFile:
        QVERIFY(writeAll(m_path, Original));
        QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0444) == 0);
        // Owning both the file and the folder, the writer is refused only by the file's 0444 mode;
        // a group of -1 leaves the group unchanged.
        QVERIFY(::chown(QFile::encodeName(m_path).constData(), unprivilegedId(), -1) == 0);
        QVERIFY(::chown(QFile::encodeName(m_folder).constData(), unprivilegedId(), -1) == 0);
        break;
    case Fault::ParentIsAFile:
        // pos is a regular file, so pos/Register.ini puts a file where a folder is needed.
        QVERIFY(writeAll(m_folder + QStringLiteral("/pos"), Original));
        path = m_folder + QStringLiteral("/pos/Register.ini");
        break;
    case Fault::TargetIsAFolder:
        // A folder stands where Register.ini should be.
        QVERIFY(QDir().mkdir(m_path));
        break;
    }
    // Taken from the temporary root, so it also covers anything created beside the installation
    // folder.
    const auto before = snapshot(m_dir->path());

    // Only the read-only row depends on permission bits, so only it runs unprivileged; the other
    // two fail even for root.
    const QString outcome = fault == Fault::ReadOnlyFile
                                ? asUnprivileged([path] { return writeOutcome(path); })
                                : writeOutcome(path);

    // The message names the path given to open, which is pos/Register.ini in the ParentIsAFile
    // row.
    QCOMPARE(outcome, QStringLiteral("Unable to write to ") + path);
    // The whole tree must match byte for byte: no partial write and no leftover temporary file.
    QCOMPARE(snapshot(m_dir->path()), before);
}

void tst_SettingsFile::shouldKeepModeOwnerAndGroup()
{
    QVERIFY(writeAll(m_path, Original));
    QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0640) == 0);
    // As root, the file belongs to another account, which must still own it afterwards.
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(m_path).constData(), Nobody, Nobody) == 0);
    struct stat before = {};
    QVERIFY(::stat(QFile::encodeName(m_path).constData(), &before) == 0);

    QCOMPARE(writeOutcome(m_path), QStringLiteral("(written)"));

    struct stat after = {};
    QVERIFY(::stat(QFile::encodeName(m_path).constData(), &after) == 0);
    QCOMPARE(contentOf(m_path), Written);
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    // As root, the owner and group are Nobody before the write and must still be Nobody after it.
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

void tst_SettingsFile::shouldFollowSymbolicLink()
{
    // shared is a sibling of install, so the relative link target ../shared/Register.ini resolves
    // from the install folder.
    const QString shared = m_dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(writeAll(shared + QStringLiteral("/Register.ini"), Original));
    QVERIFY(::symlink("../shared/Register.ini", QFile::encodeName(m_path).constData()) == 0);

    QCOMPARE(writeOutcome(m_path), QStringLiteral("(written)"));

    // The path is still a link to the same target, and the target's content changed, so the write
    // went through the link instead of replacing it. symLinkTarget reports the absolute path.
    QVERIFY(QFileInfo(m_path).isSymLink());
    QCOMPARE(QFile::symLinkTarget(m_path), shared + QStringLiteral("/Register.ini"));
    QCOMPARE(contentOf(shared + QStringLiteral("/Register.ini")), Written);
}

void tst_SettingsFile::shouldWriteInPlaceInReadOnlyFolder_data()
{
    QTest::addColumn<bool>("throughGroup");

    QTest::newRow("file owned by the writer") << false;
    // Another account owns the file; the writer may write it but not change its attributes.
    QTest::newRow("file writable through its group") << true;
}

void tst_SettingsFile::shouldWriteInPlaceInReadOnlyFolder()
{
    QFETCH(bool, throughGroup);

    QVERIFY(writeAll(m_path, Original));
    const QByteArray file = QFile::encodeName(m_path);
    if (throughGroup) {
        if (::geteuid() != 0)
            QSKIP("needs root to give the file to another account");
        // Root owns the file, Nobody is its group and 0664 lets the group write, so the
        // unprivileged writer can change the bytes but cannot chmod or chown the file.
        QVERIFY(::chown(file.constData(), 0, Nobody) == 0);
        QVERIFY(::chmod(file.constData(), 0664) == 0);
    } else {
        // In this row the writer owns the file.
        QVERIFY(::chown(file.constData(), unprivilegedId(), -1) == 0);
    }
    // 0555 forbids creating, removing or renaming entries, so the write can only go into the
    // existing file.
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0555) == 0);

    QCOMPARE(asUnprivileged([this] { return writeOutcome(m_path); }), QStringLiteral("(written)"));
    QCOMPARE(contentOf(m_path), Written);
    // The folder must still hold only Register.ini, with no temporary file left behind.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Register.ini")});
}

QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_settingsfile.moc"
