#include "AtomicFile.h"
#include "SharedFileIo.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fileio;

namespace {

const QString ChangedMeanwhile = QStringLiteral("the file changed while it was written");

// The file a chain of symbolic links ends at, whether or not it exists.
QByteArray resolveLinks(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        char target[4096];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        if (length < 0)
            return path; // not a link (or nothing there)
        QByteArray next(target, length);
        if (!next.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            next.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = next;
    }
    return path;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The folder that holds a file, opened once: every later step names the file relative to it,
// so a folder swapped for a link meanwhile cannot send a step elsewhere.
struct Place
{
    Fd folder;
    QByteArray folderPath;
    QByteArray name;
};

bool openPlace(const QByteArray& path, Place* place, int* error)
{
    place->folderPath = folderOf(path);
    place->name = nameOf(path);
    place->folder.reset(::open(place->folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place->folder.valid()) {
        *error = errno;
        return false;
    }
    if (place->name.isEmpty() || place->name == "." || place->name == "..") {
        *error = EISDIR;
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray& content, off_t offset, int* error)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(left), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC; // a write that makes no progress is a full disk
            return false;
        }
        data += n;
        left -= n;
        offset += n;
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A temporary file beside the target, made here and nowhere else: exclusive creation never
// opens what another account put under that name, a link included.
int createTemporary(const Place& place, QByteArray* name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray suffix(TemporaryMarkerLength, '\0');
        for (char& c : suffix)
            c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        *name = temporaryNameFor(place.name, suffix);
        const int fd = ::openat(place.folder.get(), name->constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The folder allows no temporary file: the file itself, already open, is rewritten. Space for
// the new content is reserved before any byte changes, and the old content is put back if the
// write fails.
bool writeInPlace(int fd, bool canRestore, const struct stat& opened, const QByteArray& content,
                  QString* error)
{
    QByteArray old;
    int code = 0;
    if (canRestore && !readAll(fd, MaxSharedFileSize, &old, &code))
        return fail(error, reasonOf(code));
    if (content.size() > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(content.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
        return fail(error, reasonOf(errno)); // ENOSPC, EDQUOT, EFBIG: nothing has changed yet
    }
    bool written = writeAll(fd, content, 0, &code);
    if (written && content.size() < opened.st_size && ::ftruncate(fd, off_t(content.size())) != 0) {
        code = errno;
        written = false;
    }
    if (!written) {
        int ignored = 0;
        if (canRestore && writeAll(fd, old, 0, &ignored))
            (void)::ftruncate(fd, off_t(old.size()));
        return fail(error, reasonOf(code));
    }
    if (::fsync(fd) != 0)
        return fail(error, reasonOf(errno));
    return true;
}

// Gives the new file the owner, group and mode it must have, on its descriptor.
bool setAttributes(int fd, const struct stat* like, int* error)
{
    if (!like) {
        if (::fchmod(fd, newFileMode()) == 0)
            return true;
        *error = errno;
        return false;
    }
    // The suite's own account must still be able to write a file replaced by root.
    bool kept = ::fchown(fd, like->st_uid, like->st_gid) == 0;
    // Only root may give a file away; another writer keeps at least the group if it can.
    if (!kept && errno == EPERM)
        kept = ::fchown(fd, uid_t(-1), like->st_gid) == 0 || errno == EPERM;
    if (!kept || ::fchmod(fd, like->st_mode & 07777) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

enum class Links { Follow, Replace };

// Replaces the file named `place.name` in `place.folder`. With Links::Follow the caller has
// resolved the path, and an entry that is a link now was swapped in meanwhile: the write stops.
// With Links::Replace whatever stands under the name (a link, a FIFO) is replaced, never opened.
// `like` gives owner, group and mode; without it an existing file keeps its own.
bool replaceIn(const Place& place, const QByteArray& content, Links links, const struct stat* like,
               QString* error)
{
    const int dir = place.folder.get();
    const char* name = place.name.constData();
    struct stat before = {};
    bool exists = ::fstatat(dir, name, &before, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return fail(error, reasonOf(errno));
    if (exists && S_ISLNK(before.st_mode) && links == Links::Follow)
        return fail(error, ChangedMeanwhile);
    if (exists && S_ISDIR(before.st_mode))
        return fail(error, kindReason(before.st_mode));

    // The file's own protection must hold, although the folder would allow a rename; the open
    // descriptor is also the file rewritten in place where no temporary file can be made.
    Fd existing;
    bool canRestore = false;
    struct stat opened = {};
    const bool regular = exists && S_ISREG(before.st_mode);
    if (exists && !regular && links == Links::Follow)
        return fail(error, kindReason(before.st_mode));
    if (regular) {
        const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
        existing.reset(::openat(dir, name, O_RDWR | flags));
        canRestore = existing.valid();
        if (!existing.valid() && errno == EACCES)
            existing.reset(::openat(dir, name, O_WRONLY | flags));
        if (!existing.valid())
            return fail(error, errno == ELOOP ? ChangedMeanwhile : reasonOf(errno));
        if (::fstat(existing.get(), &opened) != 0)
            return fail(error, reasonOf(errno));
        if (!S_ISREG(opened.st_mode) || !sameFile(opened, before))
            return fail(error, ChangedMeanwhile);
        if (!like)
            like = &opened;
    }

    QByteArray temporary;
    Fd fd(createTemporary(place, &temporary));
    if (!fd.valid()) {
        if (regular && (errno == EACCES || errno == EPERM))
            return writeInPlace(existing.get(), canRestore, opened, content, error);
        return fail(error, reasonOf(errno));
    }
    auto abandon = [&](int code) {
        fd.reset();
        ::unlinkat(dir, temporary.constData(), 0);
        return fail(error, reasonOf(code));
    };

    int code = 0;
    if (!setAttributes(fd.get(), like, &code))
        return abandon(code);
    if (!writeAll(fd.get(), content, 0, &code))
        return abandon(code);
    if (::fsync(fd.get()) != 0)
        return abandon(errno);
    if (fd.close() != 0)
        return abandon(errno);

    // What is replaced must still be what was checked: never a link or file put there since.
    struct stat now = {};
    const bool stillThere = ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (links == Links::Follow && (stillThere != exists || (exists && !sameFile(now, before)))) {
        ::unlinkat(dir, temporary.constData(), 0);
        return fail(error, ChangedMeanwhile);
    }
    if (::renameat(dir, temporary.constData(), dir, name) != 0)
        return abandon(errno);
    // The rename survives a power cut only once the folder is synced. A file system that
    // cannot sync folders (EINVAL) orders renames itself.
    if (::fsync(dir) != 0 && errno != EINVAL)
        return fail(error, reasonOf(errno));
    return true;
}

} // namespace

QByteArray temporaryNameFor(const QByteArray& name, const QByteArray& marker)
{
    return '.' + name + ".calvex-" + marker;
}

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    // The path is resolved once; every step after that works on the folder's descriptor.
    Place place;
    int code = 0;
    if (!openPlace(resolveLinks(QFile::encodeName(path)), &place, &code))
        return fail(error, reasonOf(code));
    return replaceIn(place, content, Links::Follow, nullptr, error);
}

bool backUpFile(const QString& path, QString* error)
{
    // The copy's content, owner and mode all come from one open of the file.
    Fd fd;
    struct stat original = {};
    QByteArray content;
    switch (openForReading(path, &fd, &original, error, MaxSharedFileSize)) {
    case ReadOutcome::Missing:
        return true;
    case ReadOutcome::Failed:
        return false;
    case ReadOutcome::Read:
        break;
    }
    if (readOpened(fd.get(), MaxSharedFileSize, &content, error) != ReadOutcome::Read)
        return false;
    // Beside the name the technician knows, whatever that name links to; and whatever stands
    // under the backup's name is replaced, never written through.
    Place place;
    int code = 0;
    if (!openPlace(QFile::encodeName(path) + ".bak", &place, &code))
        return fail(error, reasonOf(code));
    return replaceIn(place, content, Links::Replace, &original, error);
}

bool swapWithBackup(const QString& path, QString* error)
{
    QByteArray previous;
    switch (readBackup(path, &previous, error)) {
    case ReadOutcome::Missing:
        return fail(error, QStringLiteral("there is no backup"));
    case ReadOutcome::Failed:
        return false;
    case ReadOutcome::Read:
        break;
    }
    Fd fd;
    struct stat present = {};
    QByteArray current;
    const ReadOutcome now = openForReading(path, &fd, &present, error, MaxSharedFileSize);
    if (now == ReadOutcome::Failed ||
        (now == ReadOutcome::Read &&
         readOpened(fd.get(), MaxSharedFileSize, &current, error) != ReadOutcome::Read))
        return false;
    if (!writeFileAtomically(path, previous, error))
        return false;
    // The file as it was becomes the backup; without a file there is nothing to keep.
    if (now == ReadOutcome::Missing)
        return true;
    Place place;
    int code = 0;
    bool kept = openPlace(QFile::encodeName(path) + ".bak", &place, &code);
    if (!kept)
        fail(error, reasonOf(code));
    kept = kept && replaceIn(place, current, Links::Replace, &present, error);
    // A backup that cannot take the file's bytes would lose them: the file gets them back.
    if (!kept)
        writeFileAtomically(path, current);
    return kept;
}

void removeStaleTemporaries(const QString& path)
{
    Place place;
    int code = 0;
    if (!openPlace(QFile::encodeName(path), &place, &code))
        return;
    const QByteArray prefix = temporaryNameFor(place.name, QByteArray());
    const int scan = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = scan >= 0 ? ::fdopendir(scan) : nullptr;
    if (!dir) {
        if (scan >= 0)
            ::close(scan);
        return;
    }
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + TemporaryMarkerLength || !name.startsWith(prefix))
            continue;
        bool pattern = true;
        for (char c : name.mid(prefix.size()))
            pattern = pattern &&
                      ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        // Only what this account left: a file of that name that someone else made is theirs.
        struct stat status = {};
        if (pattern &&
            ::fstatat(place.folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == self)
            ::unlinkat(place.folder.get(), name.constData(), 0);
    }
    ::closedir(dir);
}
