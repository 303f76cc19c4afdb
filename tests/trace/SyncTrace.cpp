// Preloaded into a test's child process (LD_PRELOAD): records, in the order they happen, each
// rename and each sync the process completes, with the paths its descriptors stand for, into
// the file that CALVEX_SYNC_TRACE names. One line per call:
//   rename<TAB>FROM<TAB>TO
//   sync<TAB>PATH
// It sees the calls themselves, so it tells what reached the system, whatever code made them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void record(const std::string& line)
{
    static const int trace = [] {
        const char* path = std::getenv("CALVEX_SYNC_TRACE");
        return path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }();
    if (trace < 0)
        return;
    const std::string text = line + '\n';
    // One write per line: lines of different threads never mix.
    if (::write(trace, text.data(), text.size()) < 0)
        return;
}

std::string pathOf(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length < 0 ? "(fd " + std::to_string(fd) + ")" : std::string(target, size_t(length));
}

std::string placeOf(int folder, const char* name)
{
    if (name[0] == '/')
        return name;
    if (folder != AT_FDCWD)
        return pathOf(folder) + '/' + name;
    char cwd[4096];
    return std::string(::getcwd(cwd, sizeof cwd) ? cwd : "(cwd)") + '/' + name;
}

// Records after the call and leaves errno as the call set it: the caller checks it.
int synced(int fd, int result)
{
    const int saved = errno;
    if (result == 0)
        record("sync\t" + pathOf(fd));
    errno = saved;
    return result;
}

int renamed(const std::string& from, const std::string& to, int result)
{
    const int saved = errno;
    if (result == 0)
        record("rename\t" + from + '\t' + to);
    errno = saved;
    return result;
}

} // namespace

extern "C" {

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    return synced(fd, real(fd));
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    return synced(fd, real(fd));
}

int rename(const char* from, const char* to) noexcept
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    const std::string fromPath = placeOf(AT_FDCWD, from), toPath = placeOf(AT_FDCWD, to);
    return renamed(fromPath, toPath, real(from, to));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    const std::string fromPath = placeOf(fromFolder, from), toPath = placeOf(toFolder, to);
    return renamed(fromPath, toPath, real(fromFolder, from, toFolder, to));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned int flags) noexcept
{
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const std::string fromPath = placeOf(fromFolder, from), toPath = placeOf(toFolder, to);
    return renamed(fromPath, toPath, real(fromFolder, from, toFolder, to, flags));
}
}
