// Starts a program and reports how long it took until its window called TITLE was first drawn
// (the first damage event of that window), and the program's peak resident memory by then.
//
//   startup_probe [--limit SECONDS] TITLE PROGRAM [ARGS...]
//
// prints "<microseconds> <peak RSS in KiB>". The program runs in the current folder and is killed
// once measured. Every top-level window is watched from its creation, so a paint that follows the
// map at once is never missed. A window not drawn within the limit (30 s unless given) prints
// "timeout <peak RSS in KiB by then>" and ends with 3, so that a caller tells a slow program from a
// failed one.
#include <X11/extensions/Xdamage.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double secondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

std::string titleOf(Display* display, Window window)
{
    XTextProperty property{};
    std::string title;
    if (XGetWMName(display, window, &property) && property.value) {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

long peakRssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Windows vanish while we look at them (the splash); their errors are expected.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double limit = 30;
    if (argc > 2 && std::strcmp(argv[1], "--limit") == 0) {
        limit = std::strtod(argv[2], nullptr);
        argv += 2;
        argc -= 2;
    }
    if (argc < 3 || limit <= 0) {
        std::fprintf(stderr, "usage: %s [--limit SECONDS] TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execv(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }

    double elapsed = -1;
    long rss = -1;
    const int fd = ConnectionNumber(display);
    while (elapsed < 0 && secondsSince(start) < limit) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
                if (titleOf(display, damage->drawable) == wanted) {
                    elapsed = secondsSince(start);
                    rss = peakRssKiB(child);
                    break;
                }
            }
        }
        if (elapsed >= 0)
            break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before its window was drawn\n");
            return 1;
        }
        fd_set read{};
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 20000};
        select(fd + 1, &read, nullptr, nullptr, &wait);
    }
    if (elapsed < 0)
        rss = peakRssKiB(child);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (elapsed < 0) {
        std::fprintf(stderr, "no window \"%s\" was drawn within %g s\n", wanted.c_str(), limit);
        std::printf("timeout %ld\n", rss);
        return 3;
    }
    std::printf("%.0f %ld\n", elapsed * 1e6, rss);
    return 0;
}
