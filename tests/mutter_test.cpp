// The real program on GNOME's compositor, a private headless mutter
// (environments/with-mutter), on one native Wayland path a GNOME player meets: the
// game and the SDL that tests/stages/mutter names (Debian's SDL 2 with its
// Wayland driver, or sdl2-compat over SDL 3). GNOME draws no title bar for a
// Wayland window: SDL asks libdecor for one, and libdecor draws it with a
// plugin. The game is played with the plugin the package brings (the screen
// shows the title bar over the game's picture, a drag on it moves the window,
// and its close button ends the game) and with none, as on a system installed
// without it (libdecor says so, the screen shows the game's picture with no
// title bar, the window cannot be dragged, and Alt+F4, GNOME's close key,
// still ends the game). Each run ends with exit status 0 and exactly the
// game's two lines. Input and frames go through mutter's remote desktop and
// screen cast (tests/remotedesktop.cpp); where the window is on the monitor,
// and how a frame is read, is tests/mutterframes.h's.
// GoogleTest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "mutterframes.h"
#include "program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const NODECORATIONS = "No plugins found, falling back on no decorations";

// Every wait here is for a condition, and gives up only after this many
// seconds: a loaded machine is slow, not wrong.
const double PATIENCE = 120;

// Where the frames are taken, and kept when a check fails.
std::string folder()
{
    static std::string made = [] {
        char name[] = "/tmp/orvane3d-mutter-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return made;
}

// The folder goes at the end when no frame was kept in it.
class Frames : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::remove((folder() + "/frame.png").c_str());
        rmdir((folder() + "/noplugins").c_str());
        rmdir(folder().c_str());
    }
};
::testing::Environment *const frames = ::testing::AddGlobalTestEnvironment(new Frames);

// One step of remotedesktop's, or several: true if all were taken.
bool remotedesktop(const std::string &steps)
{
    return std::system((std::string(ORVANE_REMOTEDESKTOP) + " " + steps).c_str()) == 0;
}

// The monitor's next frame; an empty one if none came.
Frame shoot()
{
    const std::string file = folder() + "/frame.png";
    if (!remotedesktop("shoot " + file))
        return {};
    std::ifstream in(file, std::ios::binary);
    return readimage({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// Keeps the last frame taken, for a failure message.
std::string keep(const std::string &what)
{
    static int kept = 0;
    std::string name = folder() + "/" + what + "-" + std::to_string(++kept) + ".png";
    std::rename((folder() + "/frame.png").c_str(), name.c_str());
    return name;
}

// The game as it runs: what it has printed so far, and how it ended.
struct Playing {
    Program program;
    std::string out, err;
    bool ended = false;
    int status = 0; // waitpid's
};

void take(int fd, std::string &into)
{
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        into.append(buffer, size_t(n));
}

// Is the game still running? Takes what it has printed so far.
bool running(Playing &run)
{
    if (!run.ended && waitpid(run.program.pid, &run.status, WNOHANG) == run.program.pid)
        run.ended = true;
    take(run.program.out, run.out);
    take(run.program.err, run.err);
    return !run.ended;
}

// Waits up to `seconds` for the game to end; true if it did.
bool ends(Playing &run, double seconds)
{
    auto begin = std::chrono::steady_clock::now();
    while (running(run) && since(begin) < seconds)
        pause(100);
    return !running(run);
}

// The files the game's process has mapped: the libraries it loaded.
std::string maps(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The wait that remotedesktop's click and drag make, in ms: a quarter second
// to begin with, and whatever the last drag that moved the window needed, so
// that the drag on the bare window waits as long as the one that moved the
// decorated window.
int held = 250;

struct Plugins {
    const char *name;
    bool installed;
};

void PrintTo(const Plugins &plugins, std::ostream *out) { *out << plugins.name; }

// Installed first: its drag sets the wait for the run with none.
const Plugins PLUGINS[] = {{"Installed", true}, {"None", false}};

class Mutter : public ::testing::TestWithParam<Plugins> {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVANE_MUTTER_SDL"))
            GTEST_SKIP() << "these tests need mutter and the SDL the game must load "
                            "(ORVANE_MUTTER_SDL): run them with scripts/test -L mutter";
        std::vector<std::string> env;
        if (!GetParam().installed) {
            // A plugin folder with nothing in it.
            const std::string none = folder() + "/noplugins";
            mkdir(none.c_str(), 0700);
            env.push_back("LIBDECOR_PLUGIN_DIR=" + none);
        }
        run.program = launch({}, env);
        ASSERT_GT(run.program.pid, 0) << "could not start the game";
        // Its second line is printed once its window is made.
        auto begin = std::chrono::steady_clock::now();
        while (running(run) && std::count(run.out.begin(), run.out.end(), '\n') < 2 &&
               since(begin) < PATIENCE)
            pause(100);
        ASSERT_GE(std::count(run.out.begin(), run.out.end(), '\n'), 2)
            << "waited " << since(begin) << " s for the game's second line, printed once its window is "
            << "made; it " << (run.ended ? "ended" : "runs on") << ", and printed '" << run.out
            << "', '" << run.err << "'";
    }
    void TearDown() override
    {
        if (run.program.pid <= 0)
            return;
        if (running(run)) {
            kill(run.program.pid, SIGKILL);
            waitpid(run.program.pid, nullptr, 0);
        }
        close(run.program.out);
        close(run.program.err);
    }

    // Takes frames of the monitor, for as long as patience allows, until one
    // shows what `shows` looks for (the first may come before the game has
    // drawn, or while mutter fades its window in or moves it).
    template <class Shows>
    ::testing::AssertionResult seen(const std::string &what, Shows shows)
    {
        auto begin = std::chrono::steady_clock::now();
        Frame last;
        do {
            if (shows(last = shoot()))
                return ::testing::AssertionSuccess();
            pause(100);
        } while (since(begin) < PATIENCE);
        if (last.pixels.empty())
            return ::testing::AssertionFailure() << "waited " << since(begin) << " s for a frame of "
                                                 << what << "; no frame came, for the reason above";
        return ::testing::AssertionFailure()
               << "waited " << since(begin) << " s for a frame of " << what << "; the last shows the "
               << "window's top at row " << windowtop(last) << " and is " << keep("seen");
    }

    // Whether one of the next few frames shows what `shows` looks for: mutter
    // may still be moving the window as a drag ends.
    template <class Shows>
    bool glance(Shows shows, Frame &last)
    {
        for (int i = 0; i < 3; i++)
            if (shows(last = shoot()))
                return true;
        return false;
    }

    // Drags the window by its title bar from where its top is to a row, until
    // a frame shows it there: each try from where the last frame shows the
    // window, holding twice as long as the one before, for as long as
    // patience allows. Sets `held` to the wait that did it.
    ::testing::AssertionResult dragto(int to)
    {
        int from = 116, ms = 250, tries = 0;
        auto begin = std::chrono::steady_clock::now();
        auto there = [&](const Frame &f) { return decorated(f, to); };
        for (;;) {
            tries++;
            if (!remotedesktop("drag 400 " + std::to_string(from + 12) + " 400 " +
                               std::to_string(to + 12) + " " + std::to_string(ms)))
                return ::testing::AssertionFailure() << "no drag, for the reason above";
            Frame last;
            if (glance(there, last)) {
                held = ms;
                return ::testing::AssertionSuccess();
            }
            from = windowtop(last);
            if (from < 0 || since(begin) >= PATIENCE)
                break;
            ms *= 2;
        }
        return ::testing::AssertionFailure()
               << "waited " << since(begin) << " s, over " << tries << " drags of the title bar to row "
               << to << " (the last holding the button " << ms << " ms), for a frame that shows the "
               << "title bar there; the last shows the window's top at row " << from << ", and is "
               << keep("drag");
    }

    // Clicks at a place until the game ends: each try waiting twice as long
    // as the one before, at first as long as the last drag needed, and
    // watching ten times that for the game to end, for as long as patience
    // allows.
    ::testing::AssertionResult closeat(int x, int y)
    {
        int ms = held, tries = 0;
        auto begin = std::chrono::steady_clock::now();
        for (;;) {
            tries++;
            if (!remotedesktop("click " + std::to_string(x) + " " + std::to_string(y) + " " +
                               std::to_string(ms)))
                return ::testing::AssertionFailure() << "no click, for the reason above";
            if (ends(run, ms * 10 / 1000.0))
                return ::testing::AssertionSuccess();
            if (since(begin) >= PATIENCE)
                break;
            ms *= 2;
        }
        return ::testing::AssertionFailure() << "waited " << since(begin) << " s, over " << tries
                                             << " clicks at " << x << "," << y << " (the last waiting "
                                             << ms << " ms before its press), for the game to end; "
                                             << "it runs on";
    }

    Playing run;
};

TEST_P(Mutter, ShowsTheWindowAndClosesAsGnomeDoes)
{
    const bool installed = GetParam().installed;
    if (installed)
        ASSERT_TRUE(seen("the title bar over the game's picture",
                         [](const Frame &f) { return decorated(f, 116); }));
    else
        ASSERT_TRUE(seen("the game's picture alone", [](const Frame &f) { return bare(f); }));

    // What SDL and libdecor loaded for the window on the screen.
    const std::string loaded = maps(run.program.pid);
    EXPECT_TRUE(has(loaded, std::getenv("ORVANE_MUTTER_SDL")))
        << "the game did not load " << std::getenv("ORVANE_MUTTER_SDL");
    EXPECT_TRUE(has(loaded, "/libdecor-0.so")) << "SDL did not load libdecor";
    running(run);
    if (installed) {
        EXPECT_TRUE(has(loaded, "/libdecor-cairo.so")) << "libdecor did not load its cairo plugin";
        EXPECT_FALSE(has(run.err, NODECORATIONS)) << "libdecor found no plugin";
        EXPECT_TRUE(dragto(216)) << "dragging the title bar did not move the window";
        EXPECT_TRUE(closeat(752, 228)) << "the title bar's close button did not end the game";
    } else {
        EXPECT_FALSE(has(loaded, "/libdecor-cairo.so")) << "libdecor loaded a plugin from an empty folder";
        EXPECT_TRUE(has(run.err, NODECORATIONS)) << "libdecor did not say it has no plugin";
        // No title bar: a drag from where it would be, waiting as long as the
        // one that moved the decorated window, leaves the window in its
        // place...
        EXPECT_TRUE(remotedesktop("drag 400 128 400 228 " + std::to_string(held))) << "no drag";
        for (int i = 0; i < 3; i++) {
            Frame f = shoot();
            ASSERT_FALSE(f.pixels.empty()) << "no frame of the monitor after the drag on the game's "
                                              "picture, for the reason above";
            ASSERT_EQ(windowtop(f), 128) << "a drag on the game's picture, waiting " << held
                                         << " ms as the one that moved the decorated window did, "
                                         << "moved the window's top; the frame is " << keep("drag");
        }
        // ...and a click where the close button would be, which also gives
        // the window the keyboard, leaves the game running. Nothing shows
        // that the click has come through: the game draws nothing for a click
        // or for the keyboard, and mutter draws nothing around a window with
        // no title bar. So the game is given four times the wait the drag
        // needed, and at least a second: a close coming later still would go
        // unseen, a running game is never failed.
        EXPECT_TRUE(remotedesktop("click 752 128 " + std::to_string(held))) << "no click";
        EXPECT_FALSE(ends(run, std::max(held * 4, 1000) / 1000.0))
            << "a click where no close button is ended the game";
        EXPECT_TRUE(remotedesktop("press 56 press 62 release 62 release 56")) << "no Alt+F4";
        EXPECT_TRUE(ends(run, PATIENCE))
            << "waited " << PATIENCE << " s after Alt+F4 for the game to end; it runs on";
    }
    if (!run.ended)
        return;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << (WIFEXITED(run.status) ? "exit status " + std::to_string(WEXITSTATUS(run.status))
                                  : "ended by signal " + std::to_string(WTERMSIG(run.status)));
    EXPECT_EQ(run.out, BANNER);
}

INSTANTIATE_TEST_SUITE_P(Libdecor, Mutter, ::testing::ValuesIn(PLUGINS),
                         [](const ::testing::TestParamInfo<Plugins> &info) { return info.param.name; });

} // namespace
