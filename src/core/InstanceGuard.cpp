#include "InstanceGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A plain socket rather than QLocalServer: the network module and the libraries it pulls in
// would cost every start several milliseconds and megabytes for this one name.
InstanceGuard::InstanceGuard(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a leading NUL, then the name, without a terminating NUL.
    const size_t length = std::min(size_t(bytes.size()), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, bytes.constData(), length);
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);

    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
        ::listen(m_socket, 50) == 0) {
        m_acquired = true;
        return;
    }
    // Any failure other than "the name is taken" leaves the program running without a guard.
    m_acquired = errno != EADDRINUSE;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

InstanceGuard::~InstanceGuard()
{
    if (m_socket >= 0)
        ::close(m_socket);
}
