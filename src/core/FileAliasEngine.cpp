#include "FileAliasEngine.h"
#include "Literals.h"

#include "AtomicFile.h"
#include "Errors.h"
#include "NameRule.h"
#include "SharedFileIo.h"

#include <QFile>
#include <QSysInfo>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString TypeName = QStringLiteral("TYPE");

QString trimBlanks(const QString& text)
{
    return NameRule::trimmed(QStringView(text)).toString();
}

QString paramName(const QString& line)
{
    return trimBlanks(line.section(QLatin1Char('='), 0, 0));
}

bool sameName(const QString& a, const QString& b)
{
    return NameRule::same(QStringView(a), QStringView(b));
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

qsizetype indexOfParam(const QStringList& params, const QString& name)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (sameName(paramName(params[i]), name))
            return i;
    }
    return -1;
}

QStringList driverDefaults(const QString& driver)
{
    if (driver.compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) == 0) {
        return {QStringLiteral("SERVER NAME="),
                QStringLiteral("USER NAME=") + QLatin1String(SystemUser),
                QStringLiteral("OPEN MODE=READ/WRITE"),
                QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
                QStringLiteral("LANGDRIVER="),
                QStringLiteral("SQLQRYMODE=")};
    }
    return {};
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

bool waitForLock(int fd, std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= until) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The lock beside the configuration, "<file>.lock": an exclusive flock on it, as Qt's lock
// files take too, so the operating system releases it when its holder dies and no stale lock
// is ever guessed at or removed. It is opened in the folder's descriptor without following a
// link and without blocking, so a link or FIFO planted under its name is an error at once.
class LockFile
{
public:
    enum Outcome { Locked, NoFolderAccess, Busy, Failed };
    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile()
    {
        if (!m_locked)
            return; // a file that stood under the name without our lock is never removed
        // Removed only while it is still the file this lock holds, then released by closing.
        struct stat held = {}, named = {};
        if (::fstat(m_fd.get(), &held) == 0 &&
            ::fstatat(m_folder.get(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlinkat(m_folder.get(), m_name.constData(), 0);
    }

    Outcome lock(const QString& path, std::chrono::milliseconds wait, QString* reason)
    {
        const QByteArray native = QFile::encodeName(path);
        const qsizetype slash = native.lastIndexOf('/');
        const QByteArray folder = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? "/"
                                               : native.left(slash);
        m_name = native.mid(slash + 1);
        m_folder.reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_folder.valid())
            return failed(reason);
        const auto until = std::chrono::steady_clock::now() + wait;
        // The holder before us removes the file as it lets go: a lock taken on a file that no
        // longer has the name is no lock at all, and is taken again on the file that has it.
        for (;;) {
            m_fd.reset(::openat(m_folder.get(), m_name.constData(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                0644));
            if (!m_fd.valid() && (errno == EACCES || errno == EPERM || errno == EROFS))
                return NoFolderAccess;
            if (!m_fd.valid() && errno != ELOOP && errno != ENXIO)
                return failed(reason);
            struct stat status = {};
            if (!m_fd.valid() || ::fstat(m_fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
                *reason = QStringLiteral("the lock file %1 is not a regular file").arg(path);
                return Failed;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (!waitForLock(m_fd.get(), std::max(left, std::chrono::milliseconds(0)))) {
                if (errno != EWOULDBLOCK)
                    return failed(reason);
                *reason = holder();
                return Busy;
            }
            struct stat named = {};
            if (::fstatat(m_folder.get(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == status.st_dev && named.st_ino == status.st_ino)
                break;
        }
        m_locked = true;
        // Who holds it, in the form Qt's lock files use: process, program, host.
        const QByteArray info = QByteArray::number(qint64(::getpid())) + "\nCalvex\n" +
                                QSysInfo::machineHostName().toUtf8() + '\n';
        if (::ftruncate(m_fd.get(), 0) == 0)
            (void)::pwrite(m_fd.get(), info.constData(), size_t(info.size()), 0);
        return Locked;
    }

private:
    Outcome failed(QString* reason)
    {
        *reason = fileio::reasonOf(errno);
        return Failed;
    }

    QString holder() const
    {
        char buffer[512];
        const ssize_t n = ::pread(m_fd.get(), buffer, sizeof buffer, 0);
        const QList<QByteArray> lines = QByteArray(buffer, n > 0 ? n : 0).split('\n');
        bool isNumber = false;
        const qint64 pid = lines.value(0).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || lines.size() < 3)
            return QString();
        return QStringLiteral(" (process %1 on %2)").arg(pid).arg(QString::fromUtf8(lines.at(2)));
    }

    fileio::Fd m_folder;
    fileio::Fd m_fd;
    QByteArray m_name;
    bool m_locked = false; // the file under m_name is ours to remove
};

// An exclusive advisory lock on the configuration file itself, held until destruction.
class FileLock
{
public:
    enum Outcome { Locked, NoFile, Busy, Failed };
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }

    Outcome lock(const QString& path, std::chrono::milliseconds wait)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return errno == ENOENT ? NoFile : Failed;
        if (waitForLock(m_fd, wait))
            return Locked;
        return errno == EWOULDBLOCK ? Busy : Failed;
    }

private:
    int m_fd = -1;
};

} // namespace

FileAliasEngine::FileAliasEngine(QString path, std::chrono::milliseconds lockWait)
    : m_path(std::move(path)), m_lockWait(lockWait)
{
}

FileAliasEngine::~FileAliasEngine()
{
    if (m_changes.empty())
        return;
    // An added alias must not be lost because the caller never saved. A destructor cannot
    // report a failure (throwing here would terminate the program), so it is only logged.
    try {
        SaveConfigFile();
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

IniDocument& FileAliasEngine::current(bool reread)
{
    const FileStamp stamp = stampOf(m_path);
    if (m_read && !reread && stamp == m_stamp)
        return m_document;
    // A file that still holds the document's bytes is neither copied nor parsed again.
    const QByteArray known = m_read ? m_document.toBytes() : QByteArray();
    QByteArray bytes;
    QString reason;
    if (rereadSharedFile(m_path, known, &bytes, &reason) == ReadOutcome::Failed) {
        throw EngineError(
            QStringLiteral("Cannot read the alias configuration %1: %2").arg(m_path, reason));
    }
    // A missing file is an empty configuration; an unchanged one is not parsed again.
    if (!m_read || bytes.constData() != known.constData()) {
        m_document = IniDocument::fromBytes(bytes);
        m_document.setNewLineEnd("\n"); // a new configuration is written with LF
    }
    m_stamp = stamp;
    m_read = true;
    return m_document;
}

QByteArray FileAliasEngine::encoded(const IniDocument& document, const QString& text) const
{
    QStringList unheld;
    const auto bytes = document.encode(text, &unheld);
    if (!bytes) {
        throw EngineError(QStringLiteral("The text \"%1\" cannot be stored in the alias "
                                         "configuration %2: its encoding has no %3")
                              .arg(text, m_path, unheld.join(QStringLiteral(", "))));
    }
    return *bytes;
}

bool FileAliasEngine::inFile(const QString& name)
{
    // The lines before the first section belong to no alias, though the document holds them
    // as a section without a name.
    const QString trimmed = trimBlanks(name);
    if (trimmed.isEmpty())
        return false;
    const IniDocument& document = current();
    const auto bytes = document.encode(trimmed);
    return bytes && document.hasSection(*bytes);
}

bool FileAliasEngine::IsAlias(const QString& name)
{
    if (inFile(name))
        return true;
    return std::any_of(m_changes.begin(), m_changes.end(), [&](const Change& change) {
        return change.kind == Change::Add && sameName(change.name, name);
    });
}

void FileAliasEngine::AddAlias(const QString& name, const QString& driver,
                               const QStringList& params)
{
    checkName(name);
    if (driver.trimmed().isEmpty() || hasLineBreak(driver)) {
        throw EngineError(
            QStringLiteral("The driver type \"%1\" cannot be stored in the alias configuration %2")
                .arg(driver, m_path));
    }
    checkParams(params);
    if (IsAlias(name)) {
        throw EngineError(
            QStringLiteral("The alias %1 already exists in the alias configuration %2")
                .arg(name, m_path));
    }

    // The driver argument alone sets TYPE; a listed name takes the place of its default.
    QStringList listed;
    QStringList lines = driverDefaults(driver);
    for (const QString& param : params) {
        const QString key = paramName(param);
        if (sameName(key, TypeName))
            continue;
        listed.append(param);
        const qsizetype index = indexOfParam(lines, key);
        if (index >= 0)
            lines[index] = param;
        else
            lines.append(param);
    }
    m_changes.push_back({Change::Add, name, driver, listed, lines});
}

void FileAliasEngine::ModifyAlias(const QString& name, const QStringList& params)
{
    checkParams(params);
    if (trimBlanks(name).isEmpty() || hasLineBreak(name) || name.contains(QLatin1Char(']'))) {
        throw EngineError(
            QStringLiteral("The alias %1 does not exist in the alias configuration %2")
                .arg(name, m_path));
    }
    if (!IsAlias(name)) {
        throw EngineError(
            QStringLiteral("The alias %1 does not exist in the alias configuration %2")
                .arg(name, m_path));
    }
    QStringList listed;
    for (const QString& param : params)
        if (!sameName(paramName(param), TypeName))
            listed.append(param);
    m_changes.push_back({Change::Modify, name, QString(), listed, {}});
}

void FileAliasEngine::SaveConfigFile()
{
    if (m_changes.empty())
        return;
    // A failed save is final: its operations are dropped, never retried behind the user's back.
    std::vector<Change> changes;
    changes.swap(m_changes);
    auto cannotSave = [this](const QString& reason) {
        return EngineError(
            QStringLiteral("Cannot save the alias configuration %1: %2").arg(m_path, reason));
    };

    const QString lockPath = m_path + QLatin1String(".lock");
    LockFile lock;
    QString lockReason;
    // In a folder that allows no lock file beside it, the file itself is locked: it is then
    // rewritten in place, like Register.ini in that folder.
    FileLock ownLock;
    switch (lock.lock(lockPath, m_lockWait, &lockReason)) {
    case LockFile::Locked:
        break;
    case LockFile::Busy:
        throw EngineError(
            QStringLiteral("The alias configuration %1 is locked by another program%2")
                .arg(m_path, lockReason));
    case LockFile::Failed:
        throw cannotSave(lockReason);
    case LockFile::NoFolderAccess:
        switch (ownLock.lock(m_path, m_lockWait)) {
        case FileLock::Locked:
        case FileLock::NoFile: // nothing to lock; the write reports what stops it
            break;
        case FileLock::Busy:
            throw EngineError(
                QStringLiteral("The alias configuration %1 is locked by another program")
                    .arg(m_path));
        case FileLock::Failed:
            throw cannotSave(QStringLiteral("cannot create the lock file %1").arg(lockPath));
        }
    }

    // Edited in place, under the lock, as the file is now: a copy of a large configuration
    // would double its memory. Until the edits are written, the document is not the file's.
    IniDocument& document = current(true);
    const bool wasEmpty = document.toBytes().isEmpty();
    m_read = false;
    bool changed = false;
    for (const Change& change : changes)
        changed = apply(document, change) || changed;
    if (!changed && stampOf(m_path).exists) {
        m_read = true;
        return; // nothing changes: the file is left untouched
    }
    QString reason;
    // The run's first save keeps the file as it was, so that it can be restored by hand; a
    // folder that takes no copy does not stop the save.
    if (!m_backedUp && !wasEmpty && !backUpFile(m_path, &reason))
        qWarning("No backup of %s: %s", qPrintable(m_path), qPrintable(reason));
    m_backedUp = true;
    if (!writeFileAtomically(m_path, document.toBytes(), &reason))
        throw cannotSave(reason);
    m_stamp = stampOf(m_path);
    m_read = true;
}

bool FileAliasEngine::apply(IniDocument& document, const Change& change) const
{
    const QByteArray section = encoded(document, change.name);
    if (!document.hasSection(section)) {
        if (change.kind == Change::Modify) {
            throw EngineError(
                QStringLiteral(
                    "The alias %1 was removed from the alias configuration %2 by another program")
                    .arg(change.name, m_path));
        }
        QList<QByteArray> lines{encoded(document, TypeName + QLatin1Char('=') + change.driver)};
        for (const QString& line : change.lines)
            lines.append(encoded(document, line));
        document.appendSection(section, lines, true);
        return true;
    }
    // An existing alias (also one another program added under the same name meanwhile): only
    // the listed parameters that it has take the new values.
    bool changed = false;
    for (const QString& param : change.listed) {
        const QByteArray key = encoded(document, paramName(param));
        const QByteArray value = encoded(document, param.mid(param.indexOf(QLatin1Char('=')) + 1));
        if (document.value(section, key))
            changed = document.setValue(section, key, value) || changed;
    }
    return changed;
}

void FileAliasEngine::checkName(const QString& name) const
{
    if (name.isEmpty() || name != name.trimmed() || hasLineBreak(name) ||
        name.contains(QLatin1Char(']'))) {
        throw EngineError(
            QStringLiteral("The alias name \"%1\" cannot be stored in the alias configuration %2")
                .arg(name, m_path));
    }
}

// A parameter must read back as the same parameter: a name, '=', and no line break.
void FileAliasEngine::checkParams(const QStringList& params) const
{
    for (const QString& param : params) {
        const QString name = paramName(param);
        if (!param.contains(QLatin1Char('=')) || name.isEmpty() || isComment(name) ||
            name.startsWith(QLatin1Char('[')) || hasLineBreak(param)) {
            throw EngineError(
                QStringLiteral(
                    "The alias parameter \"%1\" cannot be stored in the alias configuration %2")
                    .arg(param, m_path));
        }
    }
}
