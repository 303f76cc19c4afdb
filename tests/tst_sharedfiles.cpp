/*
 * These tests cover the file helpers behind the settings and alias files: writeFileAtomically,
 * readSharedFile, rereadSharedFile and swapWithBackup, along with SettingsFile and FileAliasEngine
 * built on top of them. init creates a fresh shop folder inside a temporary root. setShopWritable
 * and makeShopReadOnly then decide whether an unprivileged writer may create entries beside the
 * target, which separates replacing a file from writing it in place. Writes that must meet
 * permission bits run in inUnprivilegedChild, and the tests check bytes with readAll and leftovers
 * with entriesOf.
 */
#include "AtomicFile.h"
#include "Errors.h"
#include "FaultInjection.h"
#include "FileAliasEngine.h"
#include "ProfileFile.h"
#include "SettingsFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

// FullDisk fills a small mounted file system; SizeLimit sets a file size limit inside the writer.
enum class Fault { FullDisk, SizeLimit };

// A realistic settings file of about 20 KB.
QByteArray settingsText(int keys, const QByteArray& extra = {})
{
    // Each key line holds its number twice and ends in CRLF, so every line differs and the text
    // grows with the key count.
    QByteArray text = "; shared by the suite\r\n[DATABASE]\r\n";
    for (int i = 0; i < keys; ++i)
        text += "KEY_" + QByteArray::number(i) + "=/opt/ZorvanPOS/Db/some/folder/" +
                QByteArray::number(i) + "\r\n";
    // extra goes after the keys, so a text built with extra starts with exactly the bytes of the
    // same text built without it.
    return text + extra;
}

// Lists the names in the folder, hidden and system entries included, so a leftover temporary or
// lock file shows up.
QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end()); // byte order, whatever the locale
    return names;
}

// Returns the message of an EngineError thrown by action, or "(no error)"; other exceptions pass
// through.
QString engineError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EngineError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Special)

class tst_SharedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldKeepFileWhenWriteFails_data();
    void shouldKeepFileWhenWriteFails();
    void shouldRefuseSpecialFilesWithoutBlocking_data();
    void shouldRefuseSpecialFilesWithoutBlocking();
    void shouldCreateTargetOfDanglingLink_data();
    void shouldCreateTargetOfDanglingLink();
    void shouldNeverShowReaderAnEmptyOrCutFile_data();
    void shouldNeverShowReaderAnEmptyOrCutFile();
    void shouldSaveAliasesInFolderThatAllowsNoLockFile();
    void shouldReadUpTo64MiBAndRefuseMore_data();
    void shouldReadUpTo64MiBAndRefuseMore();
    void shouldCopyAFileReadAgainOnlyWhenItChanged_data();
    void shouldCopyAFileReadAgainOnlyWhenItChanged();
    void shouldLeaveAFileAsItWasWhenItsBackupCannotTakeItsPlace();

private:
    // The shop folder: reachable by the unprivileged account, writable by the owner only.
    QString shop() const { return m_dir->filePath(QStringLiteral("shop")); }
    // The writer runs unprivileged: the folder lets it make a temporary file, or not.
    void setShopWritable(bool byWriter) const
    {
        // Owner and others get full rights, so the writer can create and rename entries whichever
        // of those classes applies to it.
        if (byWriter)
            QVERIFY(QFile::setPermissions(shop(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::WriteOther | QFile::ExeOther));
        else
            makeShopReadOnly();
    }
    void makeShopReadOnly() const
    {
        // With no write bit, no entry can be added, so writes must go into the existing file.
        QVERIFY(QFile::setPermissions(shop(), QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SharedFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Others may only traverse the root, so the unprivileged writer can reach shop but cannot list
    // the root.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther));
    QVERIFY(QDir().mkdir(shop()));
}

void tst_SharedFiles::cleanup()
{
    QFile::setPermissions(shop(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void tst_SharedFiles::shouldKeepFileWhenWriteFails_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("inPlace");  // the folder allows no temporary file
    QTest::addColumn<bool>("reserved"); // the file system reserves the space before the write

    QTest::newRow("full file system") << Fault::FullDisk << false << true;
    QTest::newRow("full file system, written in place") << Fault::FullDisk << true << true;
    // Without a reservation the write itself fails halfway, and the old content is put back.
    QTest::newRow("full file system, written in place, no space reserved")
        << Fault::FullDisk << true << false;
    QTest::newRow("file size limit") << Fault::SizeLimit << false << true;
    QTest::newRow("file size limit, written in place") << Fault::SizeLimit << true << true;
    QTest::newRow("file size limit, written in place, no space reserved")
        << Fault::SizeLimit << true << false;
}

void tst_SharedFiles::shouldKeepFileWhenWriteFails()
{
    QFETCH(Fault, fault);
    QFETCH(bool, inPlace);
    QFETCH(bool, reserved);
    SmallDisk disk(shop(), 64);
    if (fault == Fault::FullDisk && !disk.mounted())
        QSKIP("mounting a small file system needs root; the file size limit rows cover this");

    const QString path = shop() + QStringLiteral("/Register.ini");
    // 400 keys must give more than 16000 bytes; the check guards that assumption.
    const QByteArray before = settingsText(400);
    QVERIFY(before.size() > 16000);
    QVERIFY(writeAll(path, before));
    // Others may read and write the file, so the unprivileged writer can rewrite it in place.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                            QFile::WriteOther));
    // Longer by more than a page, so that even a rewrite in place needs space the disk lacks;
    // different from the first byte, so that a rewrite cut at the old size and not put back
    // cannot pass for the old file.
    const QByteArray after =
        "[NEW]\r\n" + settingsText(400, "NEW_KEY=" + QByteArray(6000, 'v') + "\r\n");
    // The inPlace rows deny the writer new entries in shop, which forces the write into
    // Register.ini itself.
    setShopWritable(!inPlace);
    if (fault == Fault::FullDisk)
        QVERIFY(disk.fill());

    const QByteArray outcome = inUnprivilegedChild([&]() -> QByteArray {
        // Rows without a reservation need withoutSpaceReservation to take effect in the child;
        // when it cannot, the marker result makes the parent skip the row.
        if (!reserved && !withoutSpaceReservation())
            return "(no system call filter)";
        std::unique_ptr<FileSizeLimit> limit;
        // The limit equals the old size, so the old file fits and the longer new content does not.
        if (fault == Fault::SizeLimit)
            limit = std::make_unique<FileSizeLimit>(rlim_t(before.size()));
        QString error;
        const bool written = writeFileAtomically(path, after, &error);
        return written ? QByteArray("(written)") : error.toUtf8();
    });

    if (outcome == "(no system call filter)")
        QSKIP("this system allows no system call filter; the other rows cover the rest");
    // The error is the system's text for ENOSPC or EFBIG, as strerror gives it.
    QCOMPARE(outcome, QByteArray(std::strerror(fault == Fault::FullDisk ? ENOSPC : EFBIG)));
    // Whichever way the write went, the old bytes must be there afterwards.
    QCOMPARE(readAll(path, "(unreadable)"), before);
    QStringList expected{QStringLiteral("Register.ini")};
    // The full disk leaves the filler file beside Register.ini; .filler sorts first because '.'
    // comes before letters in byte order.
    if (fault == Fault::FullDisk)
        expected.prepend(QStringLiteral(".filler"));
    QCOMPARE(entriesOf(shop()), expected);
}

void tst_SharedFiles::shouldRefuseSpecialFilesWithoutBlocking_data()
{
    QTest::addColumn<Special>("special");
    QTest::addColumn<QString>("reason");

    QTest::newRow("FIFO") << Special::Fifo << "it is not a regular file";
    QTest::newRow("socket") << Special::Socket << "it is not a regular file";
    // A folder gets its own reason; the FIFO, the socket and the link to /dev/zero share one.
    QTest::newRow("folder") << Special::Folder << "it is a folder";
    QTest::newRow("link to /dev/zero") << Special::DevZeroLink << "it is not a regular file";
}

void tst_SharedFiles::shouldRefuseSpecialFilesWithoutBlocking()
{
    QFETCH(Special, special);
    QFETCH(QString, reason);
    const QString settingsPath = shop() + QStringLiteral("/Register.ini");
    const QString aliasesPath = shop() + QStringLiteral("/DbAliases.cfg");
    // The server must live until the end of the test, because it holds the socket file there.
    QLocalServer socketServer;
    socketServer.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(makeSpecialFile(special, settingsPath, socketServer));
    // The alias configuration as a second name of the same thing (a socket has one server).
    QVERIFY(special == Special::Socket ? QFile::link(settingsPath, aliasesPath)
                                       : makeSpecialFile(special, aliasesPath, socketServer));

    QByteArray bytes;
    QString error;
    // The call must return instead of waiting on a FIFO with no writer or reading /dev/zero
    // without end, and bytes must stay empty.
    QCOMPARE(readSharedFile(settingsPath, &bytes, &error), ReadOutcome::Failed);
    QCOMPARE(error, reason);
    QVERIFY(bytes.isEmpty());
    // writeFileAtomically refuses with the same reason.
    QVERIFY(!writeFileAtomically(settingsPath, "[DATABASE]\r\n", &error));
    QCOMPARE(error, reason);

    auto settings = SettingsFile::open(settingsPath);
    // readText gives the default for the unreadable file instead of throwing.
    QCOMPARE(settings->readText(QStringLiteral("DATABASE"), QStringLiteral("POS_PATH"),
                                QStringLiteral("(default)")),
             QStringLiteral("(default)"));
    QString written = QStringLiteral("(written)");
    try {
        settings->writeText(QStringLiteral("DATABASE"), QStringLiteral("POS_PATH"),
                            QStringLiteral("/opt"));
    } catch (const CalvexError& e) {
        written = e.message();
    }
    settings.reset();
    QCOMPARE(written, QStringLiteral("Unable to write to ") + settingsPath);

    FileAliasEngine engine(aliasesPath);
    // The alias engine wraps the same reason in its own message, which names the alias path.
    QCOMPARE(engineError([&] { engine.IsAlias(QStringLiteral("POSSYS")); }),
             QStringLiteral("Cannot read the alias configuration %1: %2").arg(aliasesPath, reason));
    QFileInfo settingsInfo(settingsPath);
    // Register.ini must not have been replaced by a regular file.
    QVERIFY(!settingsInfo.isFile() || settingsInfo.isSymLink());
}

void tst_SharedFiles::shouldCreateTargetOfDanglingLink_data()
{
    QTest::addColumn<QString>("linkTarget");  // what Register.ini points at
    QTest::addColumn<QString>("secondLink");  // a link on the way ("" for none)
    QTest::addColumn<QString>("createdFile"); // relative to the shop folder

    QTest::newRow("relative link") << "data/Register.ini"
                                   << ""
                                   << "data/Register.ini";
    // @SHOP@ is replaced with the shop path at run time.
    QTest::newRow("absolute link") << "@SHOP@/data/Shared.ini"
                                   << ""
                                   << "data/Shared.ini";
    // Register.ini points to hop.ini, which is itself a link to data/End.ini, so two links are
    // followed.
    QTest::newRow("chain of links") << "hop.ini"
                                    << "data/End.ini"
                                    << "data/End.ini";
}

void tst_SharedFiles::shouldCreateTargetOfDanglingLink()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, secondLink);
    QFETCH(QString, createdFile);
    QVERIFY(QDir(shop()).mkdir(QStringLiteral("data")));
    const QString path = shop() + QStringLiteral("/Register.ini");
    QVERIFY(::symlink(QFile::encodeName(linkTarget.replace("@SHOP@", shop())).constData(),
                      QFile::encodeName(path).constData()) == 0);
    if (!secondLink.isEmpty())
        QVERIFY(::symlink(QFile::encodeName(secondLink).constData(),
                          QFile::encodeName(shop() + "/hop.ini").constData()) == 0);

    auto settings = SettingsFile::open(path);
    // While the target is missing, reading gives the default.
    QCOMPARE(settings->readText(QStringLiteral("DATABASE"), QStringLiteral("DEFAULT"),
                                QStringLiteral("C")),
             QStringLiteral("C"));
    QString outcome = QStringLiteral("(written)");
    try {
        settings->writeText(QStringLiteral("DATABASE"), QStringLiteral("DEFAULT"),
                            QStringLiteral("T"));
    } catch (const CalvexError& e) {
        outcome = e.message();
    }
    QCOMPARE(outcome, QStringLiteral("(written)"));
    QCOMPARE(settings->readText(QStringLiteral("DATABASE"), QStringLiteral("DEFAULT")),
             QStringLiteral("T"));
    settings.reset();
    // Register.ini stays a link, and the file at the end of the chain is created holding just the
    // one key.
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(readAll(shop() + '/' + createdFile), QByteArray("[DATABASE]\r\nDEFAULT=T\r\n"));
}

void tst_SharedFiles::shouldNeverShowReaderAnEmptyOrCutFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

// A reader in a tight loop while another process writes 1,000 times, the file growing and
// shrinking: replaced, it sees one whole version every time; rewritten in place (where a
// temporary file cannot be made), never an empty or cut one.
void tst_SharedFiles::shouldNeverShowReaderAnEmptyOrCutFile()
{
    QFETCH(bool, inPlace);
    const QString path = shop() + QStringLiteral("/Register.ini");
    const QByteArray shorter = settingsText(40);
    // longer starts with shorter, so a read that starts with shorter but is neither version counts
    // as mixed, and one that does not start with shorter counts as cut.
    const QByteArray longer = settingsText(40, "LOG_EXT=000\r\nLANGUAGE=0\r\n");
    QVERIFY(writeAll(path, shorter));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                            QFile::WriteOther));
    setShopWritable(!inPlace);

    // Set by the main thread once the writer is done; it is atomic because the reader thread polls
    // it.
    std::atomic<bool> done{false};
    int reads = 0, empty = 0, cut = 0, mixed = 0;
    std::thread reader([&] {
        while (!done) {
            QFile file(path);
            // A failed open is not counted, and the loop simply tries again.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray seen = file.readAll();
            ++reads;
            if (seen.isEmpty())
                ++empty;
            else if (!seen.startsWith(shorter))
                ++cut;
            else if (seen != shorter && seen != longer)
                ++mixed;
        }
    });
    const QByteArray outcome = inUnprivilegedChild([&]() -> QByteArray {
        for (int i = 0; i < 1000; ++i)
            if (!writeFileAtomically(path, i % 2 ? shorter : longer))
                return "write " + QByteArray::number(i) + " failed";
        return "(written)";
    });
    done = true;
    reader.join();

    QCOMPARE(outcome, QByteArray("(written)"));
    QVERIFY(reads > 0);
    QCOMPARE(empty, 0);
    QCOMPARE(cut, 0);
    // In place, a read may meet old and new bytes mixed; only replacing the file promises one
    // whole version.
    if (!inPlace)
        QCOMPARE(mixed, 0);
    QCOMPARE(readAll(path), shorter);
    // No temporary file may be left in shop.
    QCOMPARE(entriesOf(shop()), QStringList{QStringLiteral("Register.ini")});
}

// Register.ini is rewritten in place in a folder that allows no temporary file; the alias
// configuration beside it must be saved too, although no lock file can be made there.
void tst_SharedFiles::shouldSaveAliasesInFolderThatAllowsNoLockFile()
{
    const QString aliases = shop() + QStringLiteral("/DbAliases.cfg");
    const QString settings = shop() + QStringLiteral("/Register.ini");
    // The alias file uses LF line ends and the settings file CRLF, and both must keep them.
    QVERIFY(writeAll(aliases, "[OTHER]\nTYPE=MSSQL\nDATABASE NAME=keep\n"));
    QVERIFY(writeAll(settings, "[DATABASE]\r\nDEFAULT=C\r\n"));
    for (const QString& path : {aliases, settings})
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther | QFile::WriteOther));
    // From here on, neither file can gain a neighbour such as a lock or temporary file.
    makeShopReadOnly();

    const QByteArray outcome = inUnprivilegedChild([&]() -> QByteArray {
        try {
            auto file = SettingsFile::open(settings);
            file->writeText(QStringLiteral("DATABASE"), QStringLiteral("DEFAULT"),
                            QStringLiteral("T"));
            file.reset();
            FileAliasEngine engine(aliases, std::chrono::milliseconds(0));
            engine.AddAlias(QStringLiteral("POSSYS"), QStringLiteral("INTRBASE"),
                            {QStringLiteral("SERVER NAME=/opt/Db/POSSYS.FDB")});
            engine.SaveConfigFile();
        } catch (const CalvexError& e) {
            return e.message().toUtf8();
        }
        return "(saved)";
    });

    QCOMPARE(outcome, QByteArray("(saved)"));
    QCOMPARE(readAll(settings), QByteArray("[DATABASE]\r\nDEFAULT=T\r\n"));
    const QByteArray saved = readAll(aliases);
    // The old OTHER section must survive beside the new POSSYS one; QVERIFY2 prints the saved
    // bytes if it does not.
    QVERIFY2(saved.contains("[OTHER]\nTYPE=MSSQL\nDATABASE NAME=keep\n"), saved.constData());
    QVERIFY2(saved.contains("[POSSYS]\nTYPE=INTRBASE\nSERVER NAME=/opt/Db/POSSYS.FDB\n"),
             saved.constData());
    // Only the two files remain: no lock or temporary file was left in the read-only folder.
    QCOMPARE(entriesOf(shop()), QStringList({"DbAliases.cfg", "Register.ini"}));
}

void tst_SharedFiles::shouldReadUpTo64MiBAndRefuseMore_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason"); // empty: read

    // 64 × 1024 × 1024 = 67108864 bytes is the largest size that is still read.
    const qint64 limit = qint64(64) * 1024 * 1024;
    QTest::newRow("exactly 64 MiB") << limit << QString();
    QTest::newRow("64 MiB and one byte")
        << limit + 1 << QStringLiteral("it is larger than 67108864 bytes");
}

// Sparse files of the size, so that the test needs no disk space.
void tst_SharedFiles::shouldReadUpTo64MiBAndRefuseMore()
{
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    const QString path = shop() + QStringLiteral("/DbAliases.cfg");
    {
        QFile file(path);
        // Resizing a new, empty file extends it without writing data, which makes it sparse on
        // file systems that support that.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    }

    QByteArray bytes;
    QString error;
    const ReadOutcome outcome = readSharedFile(path, &bytes, &error);
    QCOMPARE(outcome, reason.isEmpty() ? ReadOutcome::Read : ReadOutcome::Failed);
    QCOMPARE(error, reason);
    // A refused read leaves bytes empty.
    QCOMPARE(bytes.size(), reason.isEmpty() ? size : 0);
    // Frees the 64 MiB copy before the engine reads the file again.
    bytes.clear();

    FileAliasEngine engine(path);
    QCOMPARE(engineError([&] { engine.IsAlias(QStringLiteral("POSSYS")); }),
             reason.isEmpty()
                 ? QStringLiteral("(no error)")
                 : QStringLiteral("Cannot read the alias configuration %1: %2").arg(path, reason));
    // The file keeps its size, so neither reader truncated it.
    QCOMPARE(QFileInfo(path).size(), size);
}

void tst_SharedFiles::shouldCopyAFileReadAgainOnlyWhenItChanged_data()
{
    QTest::addColumn<QByteArray>("now"); // null: no file
    QTest::addColumn<bool>("same");

    const QByteArray known = settingsText(3000); // larger than one piece of the comparison
    QByteArray lastByte = known;
    lastByte.back() = 'x';
    QByteArray firstByte = known;
    firstByte.front() = 'x';
    QTest::newRow("unchanged") << known << true;
    QTest::newRow("same size, last byte changed") << lastByte << false;
    QTest::newRow("same size, first byte changed") << firstByte << false;
    QTest::newRow("one byte longer") << known + "x" << false;
    QTest::newRow("one byte shorter") << known.chopped(1) << false;
    // An empty file is read as empty bytes, while a missing one reports Missing.
    QTest::newRow("emptied") << QByteArray("") << false;
    QTest::newRow("removed") << QByteArray() << false;
}

// A file seen before is compared with what was seen, and only a changed one is read into a
// second copy; a change of the same size must still be read.
void tst_SharedFiles::shouldCopyAFileReadAgainOnlyWhenItChanged()
{
    QFETCH(QByteArray, now);
    QFETCH(bool, same);
    const QByteArray known = settingsText(3000);
    const QString path = shop() + QStringLiteral("/Register.ini");
    // In the removed row nothing is written, so the path does not exist.
    if (!now.isNull())
        QVERIFY(writeAll(path, now));

    QByteArray bytes;
    QString error;
    // known plays the part of what was seen before, and rereadSharedFile compares the file on disk
    // against it.
    QCOMPARE(rereadSharedFile(path, known, &bytes, &error),
             now.isNull() ? ReadOutcome::Missing : ReadOutcome::Read);
    QCOMPARE(error, QString());
    QCOMPARE(bytes, now.isNull() ? QByteArray() : now);
    // When the file is unchanged, bytes shares known's buffer (the same constData) instead of
    // holding a fresh copy; any change gives a separate buffer.
    QCOMPARE(bytes.constData() == known.constData(), same);
}

// Swapping a file with its backup writes the file, then the backup: when the backup cannot be
// written, the file must not be left holding the backup's bytes with its own lost.
void tst_SharedFiles::shouldLeaveAFileAsItWasWhenItsBackupCannotTakeItsPlace()
{
    const QString path = shop() + QStringLiteral("/Register.ini");
    const QString backup = path + QStringLiteral(".bak");
    QVERIFY(writeAll(path, "[DATABASE]\r\nPOS_PATH=/new\r\n"));
    QVERIFY(writeAll(backup, "[DATABASE]\r\nPOS_PATH=/old\r\n"));
    const auto anyone = QFile::ReadOwner | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, anyone | QFile::WriteOwner | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(backup, anyone)); // the backup's own protection refuses
    // shop is writable, so only the backup's own mode can stop the swap.
    setShopWritable(true);

    const QByteArray outcome = inUnprivilegedChild([&]() -> QByteArray {
        QString error;
        return swapWithBackup(path, &error) ? QByteArray("(swapped)") : error.toUtf8();
    });

    QCOMPARE(outcome, QByteArray("Permission denied"));
    // Neither file may end up with the other's content: each keeps its own bytes.
    QCOMPARE(readAll(path), QByteArray("[DATABASE]\r\nPOS_PATH=/new\r\n"));
    QCOMPARE(readAll(backup), QByteArray("[DATABASE]\r\nPOS_PATH=/old\r\n"));
}

QTEST_GUILESS_MAIN(tst_SharedFiles)
#include "tst_sharedfiles.moc"
