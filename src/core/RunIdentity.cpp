/*
 * Decides, for a process started as root, whether it stays root, refuses to run, or becomes the
 * account that owns the program's folder, and carries out that switch. decideIdentity() inspects
 * the folder that executableFolder() reports, and switchIdentity() acts on the decision. Before it
 * gives up root, it copies the current display's X authority entries into a private folder owned
 * by the new account. It then drops root for good and points the environment at that account. The
 * copy's paths stay in globals so that dropDisplayAuthority() can remove them later.
 */
#include "RunIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The private copy of the display authority: its folder and file, owned by the new account.
QByteArray g_authorityFolder;
QByteArray g_authorityFile;

// The display number of DISPLAY (":0", "host:10.0" -> "0", "10"), empty without a display.
QByteArray displayNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return QByteArray();
    // Example: "host:10.0" gives "10.0" after the last colon, cut at the dot to "10"; a DISPLAY
    // without a colon gives an empty number.
    QByteArray number = display.mid(colon + 1);
    const qsizetype dot = number.indexOf('.');
    return dot < 0 ? number : number.left(dot);
}

QByteArray readSmallFile(const QByteArray& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO; anything but a regular file under 1 MiB
    // reads as empty, like a missing file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QByteArray();
    struct stat status = {};
    QByteArray content;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size < (1 << 20)) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            content.append(buffer, n);
    }
    ::close(fd);
    return content;
}

// Keeps the entries of an X authority file for one display number: the new account gets the
// key to this display, not every key root holds.
QByteArray entriesForDisplay(const QByteArray& file, const QByteArray& number)
{
    QByteArray kept;
    qsizetype at = 0;
    auto field = [&](QByteArray* out) {
        if (at + 2 > file.size())
            return false;
        // Each field is a two-byte big-endian length followed by that many bytes: the bytes 00 01
        // '0' give "0" and move at on by 3.
        const int length = (uchar(file[at]) << 8) | uchar(file[at + 1]);
        if (at + 2 + length > file.size())
            return false;
        *out = file.mid(at + 2, length);
        at += 2 + length;
        return true;
    };
    while (at + 2 <= file.size()) {
        const qsizetype start = at;
        at += 2; // the address family
        QByteArray address, entryNumber, name, data;
        // A truncated entry ends the walk; the entries kept before it remain.
        if (!field(&address) || !field(&entryNumber) || !field(&name) || !field(&data))
            break;
        if (entryNumber == number)
            kept += file.mid(start, at - start);
    }
    return kept;
}

bool handOverDisplayAuthority(const IdentityDecision& decision, QString* error)
{
    const QByteArray number = displayNumber();
    if (number.isEmpty())
        return true;
    QByteArray source = qgetenv("XAUTHORITY");
    if (source.isEmpty())
        source = qgetenv("HOME") + "/.Xauthority";
    const QByteArray entries = entriesForDisplay(readSmallFile(source), number);
    // Unset whatever follows, so the new account never inherits the path of root's authority file.
    qunsetenv("XAUTHORITY");
    if (entries.isEmpty())
        return true; // a display without authority (or none readable): nothing to hand over

    // mkdtemp fills in the Xs in place and creates the folder for its creator alone. The file is
    // then opened through the folder's descriptor with O_EXCL and O_NOFOLLOW, so it must be newly
    // made there.
    QByteArray folder("/tmp/calvex-display-XXXXXX");
    if (!::mkdtemp(folder.data())) {
        *error =
            QStringLiteral("cannot make a folder for the display's authority: ") + reasonOf(errno);
        return false;
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int fd = dir < 0 ? -1
                           : ::openat(dir, "Xauthority",
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool done = fd >= 0 &&
                ::write(fd, entries.constData(), size_t(entries.size())) == entries.size() &&
                ::fchown(fd, decision.uid, decision.gid) == 0 &&
                ::fchown(dir, decision.uid, decision.gid) == 0;
    // Saved before close() can overwrite errno.
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    if (dir >= 0)
        ::close(dir);
    // Set before the check so that dropDisplayAuthority() can remove whatever was made on a
    // failure.
    g_authorityFolder = folder;
    g_authorityFile = folder + "/Xauthority";
    if (!done) {
        dropDisplayAuthority();
        *error = QStringLiteral("cannot hand over the display's authority: ") + reasonOf(code);
        return false;
    }
    qputenv("XAUTHORITY", g_authorityFile);
    return true;
}

} // namespace

QByteArray executableFolder()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return QByteArray(".");
    const QByteArray exe(path, length);
    const qsizetype slash = exe.lastIndexOf('/');
    // readlink adds no terminating NUL, so length bounds the copy. "/opt/x/calvex" gives "/opt/x",
    // "/calvex" (slash at 0) gives "/", and a failed readlink gives ".".
    return slash <= 0 ? QByteArray("/") : exe.left(slash);
}

IdentityDecision decideIdentity(const QByteArray& folder, uid_t euid)
{
    IdentityDecision decision;
    struct stat status = {};
    // If the process is not root or the folder cannot be examined, the decision is returned as
    // constructed.
    if (euid != 0 || ::stat(folder.constData(), &status) != 0)
        return decision;
    // A root-owned folder keeps the process as root, unless every account can write it or a group
    // other than root's can.
    if (status.st_uid == 0) {
        const bool othersWrite = status.st_mode & S_IWOTH;
        const bool groupWrites = (status.st_mode & S_IWGRP) && status.st_gid != 0;
        if (othersWrite || groupWrites) {
            decision.kind = IdentityDecision::Refuse;
            decision.message =
                QStringLiteral("Calvex will not run with root's rights in %1: %2 may change the "
                               "files in this folder.\r\nLet only root write the folder "
                               "(chmod go-w), or give it to the suite's account (chown) and "
                               "start Calvex as that account.")
                    .arg(QString::fromLocal8Bit(folder),
                         othersWrite ? QStringLiteral("every account")
                                     : QStringLiteral("the group of the folder"));
        }
        return decision;
    }
    decision.kind = IdentityDecision::Switch;
    decision.uid = status.st_uid;
    decision.gid = status.st_gid;
    decision.home = "/";
    if (const passwd* account = ::getpwuid(status.st_uid)) {
        // The account's primary group and home replace the folder's group and "/"; without a
        // passwd entry those stay.
        decision.gid = account->pw_gid;
        decision.account = account->pw_name;
        decision.home = account->pw_dir;
    }
    return decision;
}

bool switchIdentity(const IdentityDecision& decision, QString* error)
{
    if (decision.kind != IdentityDecision::Switch)
        return true;
    // Done first: the chown calls of the copy need root's rights.
    if (!handOverDisplayAuthority(decision, error))
        return false;
    // Without an account name, the only supplementary group becomes the chosen gid.
    const bool grouped = decision.account.isEmpty()
                             ? ::setgroups(1, &decision.gid) == 0
                             : ::initgroups(decision.account.constData(), decision.gid) == 0;
    // Groups, then the group id, then the user id: once the user id is no longer root, the group
    // calls are refused.
    if (!grouped || ::setresgid(decision.gid, decision.gid, decision.gid) != 0 ||
        ::setresuid(decision.uid, decision.uid, decision.uid) != 0) {
        *error = QStringLiteral("cannot become the folder's owner: ") + reasonOf(errno);
        return false;
    }
    // Root's rights must be gone for good, not only set aside.
    if (::setuid(0) == 0 || ::geteuid() != decision.uid || ::getegid() != decision.gid) {
        *error = QStringLiteral("root's rights could not be given up");
        // Also reached when setuid(0) succeeds, which means root could still be regained.
        return false;
    }
    qputenv("HOME", decision.home);
    const QByteArray name =
        decision.account.isEmpty() ? QByteArray::number(decision.uid) : decision.account;
    qputenv("USER", name);
    qputenv("LOGNAME", name);
    // Root's session folders and buses are not the account's: its own defaults apply.
    for (const char* variable :
         {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
          "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "MAIL"})
        qunsetenv(variable);
    return true;
}

void dropDisplayAuthority()
{
    // With nothing recorded there is nothing to remove, so a second call does nothing.
    if (g_authorityFolder.isEmpty())
        return;
    ::unlink(g_authorityFile.constData());
    ::rmdir(g_authorityFolder.constData());
    g_authorityFolder.clear();
    g_authorityFile.clear();
}
