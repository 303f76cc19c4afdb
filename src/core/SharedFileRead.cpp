/*
 * Reads the shared files whole through a single open descriptor. openForReading opens without
 * blocking, optionally refusing links, and checks on the descriptor itself that it is a regular
 * file within the size limit. readOpened then reads it with readAll and checks the limit again,
 * since the file may grow in between. rereadSharedFile first compares a file of unchanged size
 * with the bytes the caller already holds, hands those back when they match, and rewinds to read
 * afresh when they do not. stampOf records identity, size and nanosecond times so that callers can
 * tell a changed file.
 */
#include "AtomicFile.h"
#include "SharedFileIo.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

// Reading the shared files: whole, through one open, never blocking on what is not a regular
// file, and without a second copy of a file that did not change.

namespace fileio {

bool readAll(int fd, qint64 limit, QByteArray* content, int* error)
{
    content->clear();
    struct stat status = {};
    const qint64 expected = ::fstat(fd, &status) == 0 ? qint64(status.st_size) : 0;
    // The first buffer holds one byte more than fstat reports, so the end of file shows without a
    // regrow: a 100000-byte file gets 100001 bytes, the read fills 100000 and the next returns 0.
    // Small files still get 64 KiB. The cap of limit + 1 makes an oversized file stop one byte
    // past the limit.
    content->resize(std::min(limit + 1, std::max<qint64>(expected + 1, 65536)));
    qint64 size = 0;
    for (;;) {
        if (size == content->size()) {
            // Only reached with size at limit + 1; the caller sees the excess and fails the read.
            if (size > limit)
                break;
            content->resize(std::min(limit + 1, size * 2)); // it grew while being read
        }
        const ssize_t n = ::read(fd, content->data() + size, size_t(content->size() - size));
        // A read interrupted by a signal is repeated; any other error drops what was read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            content->clear();
            return false;
        }
        if (n == 0)
            break;
        size += n;
    }
    content->resize(size);
    return true;
}

ReadOutcome openForReading(const QString& path, Fd* fd, struct stat* status, QString* error,
                           qint64 limit, bool followLinks)
{
    // Non-blocking: a FIFO must not stall the program until a writer appears.
    fd->reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC |
                                                              O_NOCTTY |
                                                              (followLinks ? 0 : O_NOFOLLOW)));
    if (!fd->valid()) {
        if (errno == ENOENT)
            return ReadOutcome::Missing; // also behind a dangling link
        const bool special = errno == ENXIO || (!followLinks && errno == ELOOP);
        fail(error, special ? QStringLiteral("it is not a regular file") : reasonOf(errno));
        return ReadOutcome::Failed;
    }
    // Checked on the open descriptor, not the path, so the verdict is about the very file that is
    // read next.
    if (::fstat(fd->get(), status) != 0)
        fail(error, reasonOf(errno));
    else if (!S_ISREG(status->st_mode))
        fail(error, kindReason(status->st_mode));
    else if (status->st_size > limit)
        fail(error, QStringLiteral("it is larger than %1 bytes").arg(limit));
    else
        return ReadOutcome::Read;
    return ReadOutcome::Failed;
}

ReadOutcome readOpened(int fd, qint64 limit, QByteArray* content, QString* error)
{
    int code = 0;
    if (!readAll(fd, limit, content, &code)) {
        content->clear();
        fail(error, reasonOf(code));
        return ReadOutcome::Failed;
    }
    if (content->size() > limit) {
        content->clear();
        fail(error, QStringLiteral("it is larger than %1 bytes").arg(limit));
        return ReadOutcome::Failed;
    }
    return ReadOutcome::Read;
}

} // namespace fileio

using namespace fileio;

namespace {

// Whether `fd`, at its start, holds exactly `known`: compared piece by piece, so that an
// unchanged file of many megabytes costs no second copy of it.
bool holdsExactly(int fd, const QByteArray& known)
{
    char buffer[65536];
    qint64 at = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return at == known.size();
        // A piece that runs past the length of known means the file grew. A read error also
        // answers false, which leaves the full read to report it.
        if (n > known.size() - at || std::memcmp(buffer, known.constData() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
}

} // namespace

bool FileStamp::operator==(const FileStamp& o) const
{
    // The change time is compared as well, so a rewrite that restores the modification time still
    // counts as a change.
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified == o.modified && changed == o.changed;
}

FileStamp stampOf(const QString& path)
{
    return stampOf(QFile::encodeName(path));
}

FileStamp stampOf(const QByteArray& nativePath)
{
    struct stat status = {};
    FileStamp stamp;
    if (::stat(nativePath.constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    // Nanoseconds in one number: 5 s and 20 ns give 5000000020.
    stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return stamp;
}

ReadOutcome readSharedFile(const QString& path, QByteArray* content, QString* error, qint64 limit)
{
    return rereadSharedFile(path, QByteArray(), content, error, limit);
}

ReadOutcome rereadSharedFile(const QString& path, const QByteArray& known, QByteArray* content,
                             QString* error, qint64 limit)
{
    content->clear();
    Fd fd;
    struct stat status = {};
    const ReadOutcome outcome = openForReading(path, &fd, &status, error, limit);
    if (outcome != ReadOutcome::Read)
        return outcome;
    // Only a file of exactly the known size can match. On a match the caller's own bytes are
    // returned, and no second copy is read.
    if (!known.isEmpty() && status.st_size == known.size()) {
        if (holdsExactly(fd.get(), known)) {
            *content = known;
            return ReadOutcome::Read;
        }
        // holdsExactly has consumed part of the file, so it is rewound before the full read.
        if (::lseek(fd.get(), 0, SEEK_SET) != 0) {
            fail(error, reasonOf(errno));
            return ReadOutcome::Failed;
        }
    }
    return readOpened(fd.get(), limit, content, error);
}

ReadOutcome readBackup(const QString& path, QByteArray* content, QString* error)
{
    content->clear();
    Fd fd;
    struct stat status = {};
    // Links are not followed, so a link under the .bak name is refused as not a regular file.
    const ReadOutcome outcome = openForReading(path + QStringLiteral(".bak"), &fd, &status, error,
                                               MaxSharedFileSize, false);
    if (outcome != ReadOutcome::Read)
        return outcome;
    return readOpened(fd.get(), MaxSharedFileSize, content, error);
}
