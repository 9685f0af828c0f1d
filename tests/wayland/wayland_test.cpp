// The real program on a Wayland desktop (environments/with-sway): natively through
// SDL's Wayland driver, and through XWayland, where SDL 2 goes by default.
// Window facts and the close request come from the compositor (swaymsg),
// frames from its screen (grim), keys from one virtual keyboard that is there
// before the game starts, as a person's keyboard is.
#include <gtest/gtest.h>

#include "program.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const Rgb GREEN = {0, 255, 0};
const Rgb RED = {255, 0, 0};
const Rgb YELLOW = {255, 255, 0};
// The upper half of the window, where the field lies ahead of the ship.
const Area AHEAD = {0, 0, 512, 256};
// The installed desktop entry is orvane3d.desktop: a dock finds the running
// game by this app id (Wayland) or WM_CLASS class (X).
const char *const DESKTOP_ID = "orvane3d";

// Every wait here is for a condition, and gives up only after a minute: a
// loaded machine, or the game run through an emulator, is slow, not wrong.
const int PATIENCE = 60; // seconds

std::string run(const std::string &command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, n);
    return out;
}

bool sway(const std::string &command)
{
    return std::system(("swaymsg -q '" + command + "'").c_str()) == 0;
}

// The compositor's view of the program's window.
struct View {
    std::string shell, appid, title, wmclass, type, focused;
    int x = 0, y = 0, w = 0, h = 0; // content, in the desktop's units
};

bool sameplace(const View &a, const View &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string describe(const View &view)
{
    std::ostringstream out;
    out << view.shell << " " << view.type << " titled \"" << view.title << "\" at " << view.x << ","
        << view.y << " " << view.w << "x" << view.h << (view.focused == "true" ? ", focused" : "");
    return out.str();
}

bool findview(pid_t pid, View &view)
{
    std::istringstream in(run(
        "swaymsg -t get_tree | jq -r '.. | objects | select(.pid? == " + std::to_string(pid) +
        ") | [.shell, .app_id // \"-\", .name // \"-\", .window_properties.class // \"-\", .type,"
        " .focused, .rect.x + .window_rect.x, .rect.y + .window_rect.y, .window_rect.width,"
        " .window_rect.height] | map(tostring) | join(\"\\t\")'"));
    std::string line, field[10];
    if (!std::getline(in, line))
        return false;
    std::istringstream fields(line);
    for (std::string &f : field)
        if (!std::getline(fields, f, '\t'))
            return false;
    view = {field[0], field[1], field[2], field[3], field[4], field[5],
            std::stoi(field[6]), std::stoi(field[7]), std::stoi(field[8]), std::stoi(field[9])};
    return true;
}

// What the screen shows of the view, `scale` image pixels to a desktop unit.
Frame capture(const View &view, int scale = 1)
{
    return readimage(run("grim -t ppm -s " + std::to_string(scale) + " -g '" + std::to_string(view.x) +
                         "," + std::to_string(view.y) + " " + std::to_string(view.w) + "x" +
                         std::to_string(view.h) + "' -"));
}

// What a frame shows, for a failure message.
std::string describe(const Frame &frame)
{
    std::ostringstream out;
    out << frame.w << "x" << frame.h;
    const std::pair<const char *, Rgb> colours[] = {{"green", GREEN}, {"red", RED}, {"yellow", YELLOW}};
    for (const auto &[name, colour] : colours) {
        Blob blob = findcolour(frame, colour);
        out << ", " << name << " " << blob.count << " pixels at " << std::lround(blob.x) << ","
            << std::lround(blob.y);
        if (blob.count)
            out << " in " << blob.left << ".." << blob.right << " across, " << blob.top << ".."
                << blob.bottom << " down";
    }
    return out.str();
}

// The virtual keyboard (tests/wayland/keyboard.cpp), answering each key.
class Keyboard {
public:
    bool open()
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char *argv[] = {const_cast<char *>(ORVANE_KEYBOARD), nullptr};
        bool spawned = posix_spawn(&pid, ORVANE_KEYBOARD, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to = fdopen(in[1], "w");
        from = fdopen(out[0], "r");
        return spawned && answered();
    }
    bool press(const char *key) { return send("press", key); }
    bool release(const char *key) { return send("release", key); }
    ~Keyboard()
    {
        if (to)
            fclose(to);
        if (from)
            fclose(from);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }

private:
    bool send(const char *action, const char *key)
    {
        return std::fprintf(to, "%s %s\n", action, key) > 0 && std::fflush(to) == 0 && answered();
    }
    bool answered()
    {
        char line[16];
        return std::fgets(line, sizeof line, from) && std::string(line) == "ok\n";
    }
    pid_t pid = -1;
    FILE *to = nullptr, *from = nullptr;
};

Keyboard *keyboard = nullptr;

// How many keyboards the compositor has.
int keyboards()
{
    return std::atoi(run("swaymsg -t get_inputs | jq '[.[] | select(.type == \"keyboard\")] | length'").c_str());
}

bool indesktop() { return std::getenv("SWAYSOCK") && std::getenv("WAYLAND_DISPLAY"); }

// One keyboard for the whole run, made before any game window.
class Desktop : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!indesktop())
            return;
        keyboard = new Keyboard;
        if (!keyboard->open()) {
            delete keyboard;
            keyboard = nullptr;
        }
    }
    void TearDown() override { delete keyboard; }
};
::testing::Environment *const desktop = ::testing::AddGlobalTestEnvironment(new Desktop);

struct Path {
    const char *name;
    std::vector<std::string> env;
    const char *shell;
};

const Path PATHS[] = {
    {"Native", {"SDL_VIDEODRIVER=wayland"}, "xdg_shell"},
    // SDL 2 takes X where there is a DISPLAY; so does SDL 3 on a compositor
    // without the FIFO protocol, as sway 1.7 is.
    {"XWayland", {"SDL_VIDEODRIVER"}, "xwayland"},
};

void PrintTo(const Path &path, std::ostream *out) { *out << path.name; }

class Game : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!indesktop())
            GTEST_SKIP() << "these tests need a Wayland compositor: run them under environments/with-sway";
        ASSERT_NE(keyboard, nullptr) << "no virtual keyboard on the compositor";
    }
    void TearDown() override
    {
        if (program.pid > 0)
            finish(program, 0);
    }

    // Starts the game and waits for its window, titled and drawn: the
    // compositor floats and places a window as its first frame comes.
    void start(const std::vector<std::string> &args = {}, int scale = 1)
    {
        program = launch(args, GetParam().env);
        ASSERT_GT(program.pid, 0);
        ASSERT_TRUE(seen("the game's window titled \"Orvane 3D\" with the ship drawn",
                         [](const Frame &f) { return findcolour(f, GREEN).count > 0; }, scale));
    }

    // The compositor's close request, as the window's close button sends it;
    // `how` in what it gives says what became of the game in the minute it
    // was given to end.
    Exit close()
    {
        EXPECT_TRUE(sway("[pid=" + std::to_string(program.pid) + "] kill"));
        Exit e = finish(program, PATIENCE);
        e.how = "after the compositor's close request, " + e.how;
        return e;
    }

    // Does a frame of the window, as the compositor has it now, show what
    // `shows` looks for? The frame that did is left in `shown`, and the
    // window's place and facts in `view`.
    // sway tells a place for a new window before the window shows, and that
    // place leaves out the title bar the window gets as it shows: a frame
    // taken just after it showed, at the place told just before, is the
    // bar's height off. A frame counts only when the window was in the same
    // place at the look before it and at the next look, after it.
    template <class Shows>
    ::testing::AssertionResult seen(const std::string &what, Shows shows, int scale = 1)
    {
        auto begin = std::chrono::steady_clock::now();
        std::string last = "no window of the game";
        Frame frame;
        bool taken = false; // `frame` was taken at `view` after that look
        for (;;) {
            View now;
            const bool found = findview(program.pid, now);
            if (taken) {
                if (!found) {
                    last += "; it was gone after its frame was taken";
                } else if (!sameplace(view, now)) {
                    last += "; it moved as its frame was taken, to " + describe(now);
                } else {
                    shown = frame;
                    last += "; its frame: " + describe(shown);
                    if (shows(shown))
                        return ::testing::AssertionSuccess();
                }
            }
            if (since(begin) >= PATIENCE)
                break;
            taken = found && now.title == "Orvane 3D";
            if (found) {
                view = now;
                last = describe(view);
            }
            if (taken)
                frame = capture(view, scale);
            pause(50);
        }
        return ::testing::AssertionFailure()
               << "waited " << PATIENCE << " s for " << what << "; last seen: " << last;
    }

    Program program;
    View view;
    Frame shown;
};

TEST_P(Game, FloatsAt512AndShowsTheShipAndTheField)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(view.shell, GetParam().shell);
    EXPECT_EQ(view.type, "floating_con") << "a tiling compositor stretched the window";
    EXPECT_EQ(view.w, 512);
    EXPECT_EQ(view.h, 512);
    EXPECT_EQ(std::string(GetParam().shell) == "xwayland" ? view.wmclass : view.appid, DESKTOP_ID);

    ASSERT_TRUE(seen("the ship and the field", [](const Frame &f) {
        return findcolour(f, GREEN).count > 500 && findcolour(f, RED, AHEAD).count > 1000;
    }));
    EXPECT_EQ(shown.w, 512);
    EXPECT_EQ(shown.h, 512);
    Pixel shipat = project(0, -5, -10);
    Blob ship = findcolour(shown, GREEN);
    EXPECT_NEAR(ship.x, shipat.x, 3);
    EXPECT_NEAR(ship.y, shipat.y, 5);

    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
    EXPECT_EQ(e.out, BANNER);
}

TEST_P(Game, ArrowsSteerSpaceFiresAndRBringsTheFieldBack)
{
    ASSERT_NO_FATAL_FAILURE(start({"--help", "-x", "level=9", ""}));
    const Pixel shipat = project(0, -5, -10);
    auto ship = [](const Frame &f) { return findcolour(f, GREEN); };

    ASSERT_TRUE(keyboard->press("right"));
    EXPECT_TRUE(seen("the ship steered right", [&](const Frame &f) { return ship(f).x > shipat.x + 25; }));
    ASSERT_TRUE(keyboard->release("right"));
    const Blob right = ship(shown);
    ASSERT_TRUE(keyboard->press("left"));
    EXPECT_TRUE(seen("the ship steered left", [&](const Frame &f) { return ship(f).x < right.x - 25; }));
    ASSERT_TRUE(keyboard->release("left"));

    ASSERT_TRUE(keyboard->press("space"));
    EXPECT_TRUE(seen("shots ahead of the ship", [&](const Frame &f) {
        Blob shots = findcolour(f, YELLOW);
        return shots.count > 20 && shots.y < shipat.y;
    }));
    ASSERT_TRUE(keyboard->release("space"));

    // Off to the right, with the whole field flown past, R brings both back:
    // the field only once it is gone, as it is after its asteroids have all
    // gone by, however long a slow machine took to get here.
    ASSERT_TRUE(keyboard->press("right"));
    EXPECT_TRUE(seen("the ship steered right", [&](const Frame &f) { return ship(f).x > shipat.x + 25; }));
    ASSERT_TRUE(keyboard->release("right"));
    EXPECT_TRUE(seen("the field flown past", [](const Frame &f) { return findcolour(f, RED).count == 0; }));
    ASSERT_TRUE(keyboard->press("r"));
    ASSERT_TRUE(keyboard->release("r"));
    EXPECT_TRUE(seen("the ship and the field back", [&](const Frame &f) {
        return std::abs(ship(f).x - shipat.x) < 3 && findcolour(f, RED, AHEAD).count > 1000;
    }));

    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
    EXPECT_EQ(e.out, BANNER);
}

// A HiDPI screen: the window keeps its size in the desktop's units, and the
// whole frame fills it, drawn at 512 by 512 and scaled up by the compositor.
TEST_P(Game, FillsItsWindowOnAScale2Screen)
{
    // The same desktop of 1024 by 768 units, on twice as many pixels, set
    // back for the tests after this one whatever becomes of this one.
    ASSERT_TRUE(sway("output HEADLESS-1 resolution 2048x1536 scale 2"));
    std::unique_ptr<void, void (*)(void *)> scaleback(
        this, [](void *) { sway("output HEADLESS-1 resolution 1024x768 scale 1"); });
    ASSERT_NO_FATAL_FAILURE(start({}, 2));
    EXPECT_EQ(view.type, "floating_con");
    EXPECT_EQ(view.w, 512);
    EXPECT_EQ(view.h, 512);
    ASSERT_TRUE(seen("the ship and the field, twice as many pixels of each", [](const Frame &f) {
        return findcolour(f, GREEN).count > 4 * 500 && findcolour(f, RED, {0, 0, f.w, 512}).count > 4 * 1000;
    }, 2));
    const Frame &f = shown;
    EXPECT_EQ(f.w, 2 * 512);
    EXPECT_EQ(f.h, 2 * 512);
    Pixel shipat = project(0, -5, -10);
    Blob ship = findcolour(f, GREEN);
    EXPECT_NEAR(ship.x, 2 * shipat.x, 6);
    EXPECT_NEAR(ship.y, 2 * shipat.y, 10);
    // Pixels come in 2 by 2 blocks where the compositor scaled the frame up.
    int blocks = 0, uniform = 0;
    for (int y = 0; y + 1 < f.h; y += 2)
        for (int x = 0; x + 1 < f.w; x += 2) {
            Rgb p = f.at(x, y);
            bool same = near(f.at(x + 1, y), p, 0) && near(f.at(x, y + 1), p, 0) &&
                        near(f.at(x + 1, y + 1), p, 0);
            blocks++;
            uniform += same;
        }
    RecordProperty("uniform_2x2_blocks_percent", 100 * uniform / blocks);
    std::printf("2x2 blocks of one colour: %d%%\n", 100 * uniform / blocks);
    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
}

INSTANTIATE_TEST_SUITE_P(Wayland, Game, ::testing::ValuesIn(PATHS),
                         [](const ::testing::TestParamInfo<Path> &info) { return info.param.name; });

// SDL's fault, not the game's: SDL's Wayland driver, in SDL 2 to 2.32 and
// SDL 3.2, crashes (SIGSEGV in keyboard_handle_enter, looking a held key up
// in a keymap it does not have yet) when its window opens while a key is held
// on a virtual keyboard that has just appeared, as an on-screen keyboard makes
// one, or wtype does. SDL 3.4 has it fixed. Each run holds Right on a new
// wtype keyboard from before the game starts until its window has the
// keyboard's focus, or the game has ended.
TEST(SdlFault, WaylandCrashesOnAKeyHeldOnANewKeyboardAsTheWindowOpens)
{
    if (!indesktop())
        GTEST_SKIP() << "this test needs a Wayland compositor: run it under environments/with-sway";
    // Each wtype keyboard is the seat's last used as it goes, and leaves the
    // seat with no keyboard: a window opened after it gets no keymap, and
    // Debian's SDL 2.26 crashes on the modifiers that come with its focus.
    // A key on the desktop's keyboard, with no window focused, makes that
    // the seat's keyboard again for the tests after this one, as a person's
    // next key would.
    std::unique_ptr<void, void (*)(void *)> retake(this, [](void *) {
        if (keyboard && keyboard->press("r"))
            keyboard->release("r");
    });
    const std::string sdl3 = ORVANE_SDL3_EXPECTED;
    const bool fixed = !sdl3.empty() && sdl3.compare(0, 4, "3.2.") != 0;
    const int runs = 3;
    int crashes = 0, closed = 0;
    std::string outcomes; // how each run ended, for a failure message
    const int before = keyboards();
    for (int i = 0; i < runs; i++) {
        pid_t wtype = -1;
        const char *words[] = {"wtype", "-P", "right", "-s", "600000", "-p", "right", nullptr};
        ASSERT_EQ(posix_spawnp(&wtype, "wtype", nullptr, nullptr, const_cast<char **>(words), environ), 0)
            << "no wtype";
        for (auto begin = std::chrono::steady_clock::now(); keyboards() <= before; pause(20))
            ASSERT_LT(since(begin), PATIENCE) << "waited " << PATIENCE << " s for wtype's keyboard; the "
                                              << "compositor has " << keyboards() << ", as before it";
        Program program = launch({}, {"SDL_VIDEODRIVER=wayland"});
        ASSERT_GT(program.pid, 0);
        int status = 0;
        bool ended = false;
        View view;
        auto begin = std::chrono::steady_clock::now();
        while (!(ended = waitpid(program.pid, &status, WNOHANG) == program.pid) &&
               !(findview(program.pid, view) && view.focused == "true")) {
            if (since(begin) > PATIENCE) {
                ADD_FAILURE() << "waited " << PATIENCE << " s for the game's window to have the focus, or "
                              << "for the game to end; the compositor has "
                              << (findview(program.pid, view) ? describe(view) : "no window of the game");
                break;
            }
            pause(50);
        }
        kill(wtype, SIGTERM); // the key goes up as its keyboard goes away
        waitpid(wtype, nullptr, 0);
        for (auto begin = std::chrono::steady_clock::now(); keyboards() > before; pause(20))
            ASSERT_LT(since(begin), PATIENCE) << "waited " << PATIENCE << " s for wtype's keyboard to go; the "
                                              << "compositor has " << keyboards() << ", " << before << " before it";
        // A game that ran on to the focus is closed, and may crash as it
        // takes the focus it already has in the compositor's view.
        const bool closing = !ended;
        const char *when =
            closing ? "after the compositor's close request" : "before its window had the focus";
        if (closing) {
            sway("[pid=" + std::to_string(program.pid) + "] kill");
            for (auto begin = std::chrono::steady_clock::now();
                 !(ended = waitpid(program.pid, &status, WNOHANG) == program.pid); pause(20))
                if (since(begin) > PATIENCE) {
                    kill(program.pid, SIGKILL);
                    waitpid(program.pid, nullptr, 0);
                    break;
                }
        }
        close(program.out);
        close(program.err);
        outcomes += "\n  run " + std::to_string(i + 1) + ": ";
        if (!ended)
            outcomes += "still running " + std::to_string(PATIENCE) + " s " + when + ", and killed";
        else if (WIFSIGNALED(status))
            outcomes += "ended by signal " + std::to_string(WTERMSIG(status)) + " " + when;
        else
            outcomes += "ended with status " + std::to_string(WEXITSTATUS(status)) + " " + when;
        crashes += ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
        closed += closing && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::printf("SDL 3 '%s': %d crashes in %d runs:%s\n", sdl3.c_str(), crashes, runs,
                outcomes.c_str());
    if (fixed)
        EXPECT_EQ(closed, runs)
            << "not every run ran on to its window's focus and ended with status 0 "
            << "when closed:" << outcomes;
    else
        EXPECT_GT(crashes, 0) << "SDL's crash did not show: has this SDL the fix of SDL 3.4?"
                              << outcomes;
}

// A socket file whose compositor is gone.
std::string deadsocket(const std::string &folder)
{
    std::string path = folder + "/wayland-dead";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    close(fd);
    return "wayland-dead";
}

// Where no display can be had the game says so in its one line and ends;
// libwayland may say why first, on its own line.
TEST(StartFailure, ReportsADesktopThatCannotBeHad)
{
    char folder[] = "/tmp/orvane3d-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dead = deadsocket(folder);
    std::string runtime = std::string("XDG_RUNTIME_DIR=") + folder;
    struct Case {
        const char *what;
        std::vector<std::string> env;
    } cases[] = {
        {"Wayland named without a compositor", {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY", runtime}},
        {"a dead WAYLAND_DISPLAY", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY=" + dead, runtime}},
        {"Wayland named, dead WAYLAND_DISPLAY", {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + dead, runtime}},
        {"no XDG_RUNTIME_DIR", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}},
        {"neither a compositor nor an X display", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", runtime}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Program program = launch({}, c.env);
        ASSERT_GT(program.pid, 0);
        Exit e = finish(program, PATIENCE);
        EXPECT_EQ(e.status, 1) << "given " << PATIENCE << " s to end: " << e.how;
        EXPECT_EQ(e.out, GREETING);
        const std::string line = "Failed to init SDL2\n";
        EXPECT_TRUE(e.err.size() >= line.size() &&
                    e.err.compare(e.err.size() - line.size(), line.size(), line) == 0)
            << e.err;
        std::printf("%s: %s", c.what, e.err.c_str());
    }
    unlink((std::string(folder) + "/" + dead).c_str());
    rmdir(folder);
}

// The compositor ends while the game runs: the desktop is gone after it, so
// each runs under a compositor of its own (ctest -R CompositorGone).
// The game must end by itself, not linger unseen.
class CompositorGone : public Game {};

TEST_P(CompositorGone, EndsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(start());
    sway("exit"); // no answer comes: the compositor is gone before it could send one
    Exit e = finish(program, PATIENCE);
    EXPECT_NE(e.status, -1) << "given " << PATIENCE
                            << " s to end once the compositor was gone: " << e.how;
    std::printf("%s: status %d, stdout '%s', stderr '%s'\n", GetParam().name, e.status, e.out.c_str(),
                e.err.c_str());
}

INSTANTIATE_TEST_SUITE_P(Wayland, CompositorGone, ::testing::ValuesIn(PATHS),
                         [](const ::testing::TestParamInfo<Path> &info) { return info.param.name; });

} // namespace
