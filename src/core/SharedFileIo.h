#pragma once

#include "AtomicFile.h"

#include <QString>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// What the reading and the writing of shared files share: descriptors, reasons, and reading
// a file through one open.
namespace fileio {

// An open descriptor, closed when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and reports what close said (a deferred write error shows here).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

inline QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

inline bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

inline QString kindReason(mode_t mode)
{
    return S_ISDIR(mode) ? QStringLiteral("it is a folder")
                         : QStringLiteral("it is not a regular file");
}

// Reads what `fd` holds, up to limit + 1 bytes so that a larger file shows as one. The bytes go
// straight into one buffer of the file's size, not through a growing one.
bool readAll(int fd, qint64 limit, QByteArray* content, int* error);
// Opens a shared file for reading through one resolution of its path, and tells what it is.
// Without `followLinks` a link under the name is "not a regular file".
ReadOutcome openForReading(const QString& path, Fd* fd, struct stat* status, QString* error,
                           qint64 limit, bool followLinks = true);
// Reads an opened file whole; Failed when it cannot be read or is larger than `limit`.
ReadOutcome readOpened(int fd, qint64 limit, QByteArray* content, QString* error);

} // namespace fileio
