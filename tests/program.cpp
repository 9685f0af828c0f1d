/*
 * Starts the game as a child process, collects what it prints, finds its window on the X display
 * and counts the frames it presents. A launched program is a process id and two non-blocking pipe
 * ends: the window search matches the id against the window's owner, and finish empties the pipes,
 * reaps the process and closes both ends, so it comes last. Window lookups expect a display opened
 * here, because that installs the error handler that lets a window vanish between two requests.
 * Frame counting needs the damage object made by watchframes first. Waits are bounded by polling a
 * steady clock.
 */
#include "program.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

// Takes only what is waiting now. launch makes the pipes non-blocking, so an empty one gives -1
// and ends the loop where a blocking read would stall finish; end of file gives 0.
void drain(int fd, std::string &into)
{
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        into.append(buffer, size_t(n));
}

// A window property as bytes; empty if the window has none or is gone.
std::string property(Display *display, Window window, const char *name, Atom type)
{
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string value;
    // The length 256 is in 32-bit units, so at most 1024 bytes are read. A property of another
    // type than the one asked for comes back with no items, which leaves the value empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 256, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        value.assign(reinterpret_cast<char *>(data), count * (format == 32 ? sizeof(long) : 1));
        XFree(data);
    }
    return value;
}

// One 32-bit item arrives as a long, so the size is checked before the bytes are read as one: a
// window without the property gives an empty string and counts as not owned.
bool ownedby(Display *display, Window window, pid_t pid)
{
    std::string owner = property(display, window, "_NET_WM_PID", XA_CARDINAL);
    return owner.size() == sizeof(long) && *reinterpret_cast<const long *>(owner.data()) == pid;
}

// A window may be destroyed between being listed and being asked about. With this handler the
// request merely reports failure, and the search goes on to the next window.
int ignoreerror(Display *, XErrorEvent *) { return 0; }

} // namespace

std::vector<std::string> gamecommand()
{
    // Splits at white space only, with no quoting, so a path containing a space becomes two words.
    // A null command gives no words.
    auto split = [](const char *command) {
        std::vector<std::string> words;
        std::istringstream in(command ? command : "");
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    };
    std::vector<std::string> words = split(std::getenv("ORVANE_PROGRAM"));
    // A variable that is set but blank counts as unset.
    return words.empty() ? split(ORVANE3D) : words;
}

bool windowsgame()
{
    // The last word is the program, as a runner such as wine comes before it. The command must
    // have at least one word.
    std::string program = gamecommand().back();
    return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

std::string printed(const std::string &text)
{
    if (!windowsgame())
        return text;
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    return crlf;
}

Program launch(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of this game and of others launched while it runs;
    // the copies made below as 1 and 2 do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // The game waits for its next tick by polling the clock, so it keeps a
    // core busy for as long as it runs. At a lower priority it gives that
    // core to whatever else the machine is doing (the stages beside the
    // tests, a developer's own programs) and still has all it needs of an
    // idle one: its clock keeps time, and the tests' waits allow for late
    // frames. Not under Wine: there each tick's look for events ends in a
    // yield of the core (Wine's PeekMessage finding no message), and at
    // nice 10 a thread that yields beside a busy one got the core back about
    // 40 times a second, too seldom for 60 ticks. The game fell ever further
    // behind, and a late tick paints nothing.
    std::vector<std::string> argstore;
    // nice replaces itself with the command it runs, so the process id stays the game's own, as
    // ownedby needs.
    if (!windowsgame())
        argstore = {"nice", "-n", "10"};
    std::vector<std::string> command = gamecommand();
    argstore.insert(argstore.end(), command.begin(), command.end());
    argstore.insert(argstore.end(), args.begin(), args.end());
    std::vector<std::string> envstore;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string &extra : env) {
            // "FOO=1" and "FOO" both give "FOO=", which matches an inherited "FOO=2" but not
            // "FOOBAR=2".
            std::string name = extra.substr(0, extra.find('=')) + '=';
            replaced |= entry.compare(0, name.size(), name) == 0;
        }
        if (!replaced)
            envstore.push_back(entry);
    }
    for (const std::string &extra : env)
        if (extra.find('=') != std::string::npos)
            envstore.push_back(extra);
    // These pointers lead into the strings of argstore and envstore, so both must be complete by
    // now and stay unchanged until the spawn.
    std::vector<char *> argv, envp;
    for (std::string &a : argstore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string &e : envstore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Program program;
    if (posix_spawnp(&program.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        program.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    program.out = out[0];
    program.err = err[0];
    // Only the read ends change; the game's own ends still block when a pipe is full.
    fcntl(program.out, F_SETFL, O_NONBLOCK);
    fcntl(program.err, F_SETFL, O_NONBLOCK);
    return program;
}

Exit finish(Program &program, double seconds)
{
    Exit result;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool exited = false;
    while (!exited) {
        // Emptied on each pass, because a game blocked on a full pipe would never end.
        drain(program.out, result.out);
        drain(program.err, result.err);
        pid_t done = waitpid(program.pid, &status, WNOHANG);
        if (done == program.pid) {
            exited = true;
        } else if (since(start) > seconds) {
            kill(program.pid, SIGKILL);
            // Reaps the killed process. Leaving with exited false keeps the status at -1 and makes
            // the message say it was killed.
            waitpid(program.pid, &status, 0);
            break;
        } else {
            pause(10);
        }
    }
    // Output written between the last pass and the end is still in the pipes.
    drain(program.out, result.out);
    drain(program.err, result.err);
    close(program.out);
    close(program.err);
    std::ostringstream how;
    if (!exited)
        how << "it was still running after " << seconds << " s, and was killed";
    else if (WIFEXITED(status))
        how << "it ended with status " << (result.status = WEXITSTATUS(status));
    else
        how << "it was ended by signal " << WTERMSIG(status);
    how << "; stdout '" << result.out << "', stderr '" << result.err << "'";
    result.how = how.str();
    program.pid = -1;
    return result;
}

Display *opendisplay()
{
    XSetErrorHandler(ignoreerror);
    return XOpenDisplay(nullptr);
}

Window findwindow(Display *display, const Program &program, double seconds)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    auto start = std::chrono::steady_clock::now();
    while (since(start) < seconds) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // Lists direct children of the root only, so a window nested inside another is not found.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; i++) {
                XWindowAttributes attributes;
                if (property(display, children[i], "_NET_WM_NAME", utf8) == "Orvane 3D" &&
                    ownedby(display, children[i], program.pid) &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
            }
            XFree(children);
        }
        if (found)
            return found;
        pause(20);
    }
    return 0;
}

std::string toplevels(Display *display)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    std::ostringstream list;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; i++) {
            XWindowAttributes attributes;
            std::string owner = property(display, children[i], "_NET_WM_PID", XA_CARDINAL);
            list << (i ? "; " : "") << children[i] << " \""
                 << property(display, children[i], "_NET_WM_NAME", utf8) << "\" pid "
                 << (owner.size() == sizeof(long) ? *reinterpret_cast<const long *>(owner.data())
                                                  : 0)
                 << (XGetWindowAttributes(display, children[i], &attributes) &&
                             attributes.map_state == IsViewable
                         ? " viewable"
                         : " not viewable");
        }
        XFree(children);
    }
    // A failed query leaves count at 0 and reads as "none" too.
    return count ? list.str() : "none";
}

Frames watchframes(Display *display, Window window)
{
    Frames frames;
    int error;
    if (!XDamageQueryExtension(display, &frames.notify, &error))
        return frames;
    // The query gives the extension's first event number, to which the event's offset is added.
    frames.notify += XDamageNotify;
    frames.display = display;
    // Reports once when damage goes from empty to non-empty, then stays silent until waitframes
    // subtracts it.
    frames.damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    return frames;
}

int waitframes(Frames &frames, int count, double seconds)
{
    if (!frames.display)
        return 0;
    // Reported damage is a report of one frame or more; taking the damage
    // away asks for a report of the next.
    auto next = [&] {
        XEvent event;
        // XPending also flushes requests, sending the last subtraction. Events of other kinds are
        // dropped here.
        while (XPending(frames.display)) {
            XNextEvent(frames.display, &event);
            if (event.type == frames.notify) {
                XDamageSubtract(frames.display, frames.damage, None, None);
                return true;
            }
        }
        return false;
    };
    // Frames presented before the call do not count.
    XSync(frames.display, False);
    while (next()) {
    }
    auto start = std::chrono::steady_clock::now();
    int seen = 0;
    while (seen < count && since(start) < seconds) {
        if (next()) {
            seen++;
            continue;
        }
        pollfd fd = {ConnectionNumber(frames.display), POLLIN, 0};
        // Wakes when the server sends something, or after 20 ms to look at the deadline again.
        poll(&fd, 1, 20);
    }
    return seen;
}

bool xdotool(Window window, const std::string &command)
{
    // With --sync the chained command runs only after the focus has moved, so its keys reach this
    // window. The shell splits the line into words.
    std::string line = "xdotool windowfocus --sync " + std::to_string(window) + " " + command;
    return std::system(line.c_str()) == 0;
}
