// Runs a program and times it from exec to its first presented frame, as the
// X server sees it: the first damage to a window the program created. Then it
// asks the window to close, as a window manager would, and reports the
// program's peak resident memory.
// Usage: startup PROGRAM
// Prints: first_frame_ms=... maxrss_kib=... status=...
#include "closerequest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double nowms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A window may be gone by the time its damage is asked for or its close is
// sent: SDL makes and destroys a window of its own while it looks up OpenGL's
// extensions. The X server's error for that window is no fault of the run.
int ignoreerror(Display *, XErrorEvent *) { return 0; }

// Waits up to `ms` for the next X event; false on timeout.
bool nextevent(Display *d, XEvent *event, int ms)
{
    while (!XPending(d)) {
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        if (poll(&fd, 1, ms) <= 0)
            return false;
    }
    XNextEvent(d, event);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup PROGRAM\n");
        return 2;
    }
    XSetErrorHandler(ignoreerror);
    Display *d = XOpenDisplay(nullptr);
    int damagebase, damageerror;
    if (!d || !XDamageQueryExtension(d, &damagebase, &damageerror)) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 2;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    double start = nowms();
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        execl(argv[1], argv[1], static_cast<char *>(nullptr));
        _exit(127);
    }

    double firstframe = -1;
    Window framed = 0;
    XEvent event;
    while (firstframe < 0 && nextevent(d, &event, 10000)) {
        if (event.type == CreateNotify)
            XDamageCreate(d, event.xcreatewindow.window, XDamageReportNonEmpty);
        else if (event.type == damagebase + XDamageNotify) {
            firstframe = nowms() - start;
            framed = reinterpret_cast<XDamageNotifyEvent &>(event).drawable;
        }
    }
    if (framed)
        requestclose(d, framed);
    else
        kill(pid, SIGKILL);

    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    std::printf("first_frame_ms=%.3f maxrss_kib=%ld status=%d\n", firstframe, usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return framed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
