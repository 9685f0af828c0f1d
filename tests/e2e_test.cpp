// The real program under a real X server, driven as a person would drive it.
// GoogleTest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "gamelines.h"
#include "program.h"

#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <sstream>

namespace {

const Rgb GREEN = {0, 255, 0};
const Rgb RED = {255, 0, 0};
const Rgb YELLOW = {255, 255, 0};
// The upper half of the window, where the field lies ahead of the ship.
const Area AHEAD = {0, 0, 512, 256};

std::ostream &operator<<(std::ostream &out, const Blob &blob)
{
    out << blob.count << " pixels around (" << blob.x << ", " << blob.y << ")";
    if (blob.count)
        out << " in " << blob.left << ".." << blob.right << " across, " << blob.top << ".."
            << blob.bottom << " down";
    return out;
}

// Waits no longer than this for what a key or the start does to show: the
// game's clock keeps time whatever the load, but frames and keys can come
// late on a busy machine, and later still under Wine or an emulator.
const double LIMIT = 300;

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = opendisplay();
        ASSERT_NE(display, nullptr) << "these tests need an X server (DISPLAY)";
    }
    void TearDown() override
    {
        if (program.pid > 0) {
            Exit e = finish(program, 0);
            if (HasFailure())
                std::cerr << "the game after the failure: " << e.how << "\n";
        }
        if (display)
            XCloseDisplay(display);
    }

    // Starts the game and waits until its frames follow the ship: the first
    // shows the camera where the start put it, over the ship; the ones after
    // it, 5 ahead. However long the first frames take (seconds under an
    // emulator), the game's clock runs on at 60 ticks a second. The frames
    // are looked at, not only counted: under Wine, two reports of new pixels
    // came while the window still showed the first frame.
    void start(const std::vector<std::string> &args = {})
    {
        program = launch(args);
        launched = std::chrono::steady_clock::now();
        ASSERT_GT(program.pid, 0) << "could not start the game";
        window = findwindow(display, program, LIMIT);
        ASSERT_NE(window, 0u) << "waited " << LIMIT
                              << " s for a viewable window titled \"Orvane 3D\" "
                              << "of the game's process " << program.pid
                              << "; the top-level windows: " << toplevels(display);
        frames = watchframes(display, window);
        ASSERT_NE(frames.display, nullptr) << "the X server has no DAMAGE extension";
        ASSERT_EQ(waitframes(frames, 2, LIMIT), 2)
            << "frames the game presented in " << LIMIT << " s";
        const double followed = project(0, -5, -10).y;
        ASSERT_TRUE(
            until("the frames to follow the ship: the ship at y " + std::to_string(followed),
                  [&](const Frame &f, std::ostream &saw) {
                      Blob ship = findcolour(f, GREEN);
                      saw << "the ship: " << ship;
                      return ship.count > 0 && std::abs(ship.y - followed) < 5;
                  }));
    }

    // Looks at the window's frames, each as it is presented, until `shows`
    // holds on one, for up to `limit` seconds; it writes what it saw of the
    // frame to `saw`.
    template <class Shows>
    ::testing::AssertionResult until(const std::string &what, Shows shows, double limit = LIMIT)
    {
        auto begin = std::chrono::steady_clock::now();
        for (;;) {
            std::ostringstream saw;
            if (shows(grab(display, window), saw))
                return ::testing::AssertionSuccess();
            double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (waited > limit)
                return ::testing::AssertionFailure() << "waited " << waited << " s for " << what
                                                     << "; the last frame showed " << saw.str();
            waitframes(frames, 1, 0.1);
        }
    }

    // Presses R, again every 5 s, until a frame shows what `shows` looks for.
    // R only lays the field out afresh, so one press more changes nothing;
    // under Wine on a loaded machine a press was seen lost.
    template <class Shows>
    ::testing::AssertionResult restartuntil(const std::string &what, Shows shows)
    {
        auto begin = std::chrono::steady_clock::now();
        for (int presses = 1;; presses++) {
            if (!xdotool(window, "key r"))
                return ::testing::AssertionFailure() << "xdotool could not press R";
            ::testing::AssertionResult seen = until(what, shows, 5);
            double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (seen || waited > LIMIT)
                return seen << " (R pressed " << presses << " times)";
        }
    }

    // Looks until the ship, as the frames show it, is where `there` says.
    template <class There>
    ::testing::AssertionResult untilship(const std::string &what, There there)
    {
        return until(what, [&](const Frame &f, std::ostream &saw) {
            Blob ship = findcolour(f, GREEN);
            saw << "the ship: " << ship;
            return there(ship);
        });
    }

    Frame frame()
    {
        Frame f = grab(display, window);
        EXPECT_EQ(f.w, 512);
        return f;
    }

    Exit close()
    {
        requestclose(display, window);
        return finish(program, LIMIT);
    }

    Display *display = nullptr;
    Program program;
    Window window = 0;
    Frames frames;
    std::chrono::steady_clock::time_point launched;
};

TEST_F(Game, ShowsTheShipBelowTheMiddleAndTheFieldAhead)
{
    ASSERT_NO_FATAL_FAILURE(start());
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, 512);
    EXPECT_EQ(attributes.height, 512);
    // Not resizable: the size hints pin the window to its one size.
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, 512);
    EXPECT_EQ(hints.min_height, 512);
    EXPECT_EQ(hints.max_width, 512);
    EXPECT_EQ(hints.max_height, 512);

    Frame f = frame();
    // The camera is 5 ahead of the ship at height 10: the ship shows 5 units
    // below the middle, its top face and the side facing the middle.
    Pixel shipat = project(0, -5, -10);
    Blob ship = findcolour(f, GREEN);
    EXPECT_GT(ship.count, 500);
    EXPECT_NEAR(ship.x, shipat.x, 3);
    EXPECT_NEAR(ship.y, shipat.y, 5);
    Blob field = findcolour(f, RED, AHEAD);
    // The field is ahead, in the upper half, for the first 8 s or so of the
    // game. Where the first frames came later than 6 s after the start (under
    // an emulator on a loaded machine), the game's clock may have run on past
    // that: R lays the field out afresh, as at the start.
    double shown =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
    if (field.count <= 1000 && shown > 6) {
        std::cerr << "no field " << shown
                  << " s after the start, where it may be past: R pressed\n";
        EXPECT_TRUE(restartuntil("more than 1000 red pixels in the upper half",
                                 [&](const Frame &g, std::ostream &saw) {
                                     field = findcolour(g, RED, AHEAD);
                                     saw << "red: " << field;
                                     return field.count > 1000;
                                 }));
    }
    EXPECT_GT(field.count, 1000);
    EXPECT_EQ(findcolour(f, YELLOW).count, 0);

    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
    EXPECT_EQ(e.out, printed(BANNER));
}

// Each arrow is held until the frames show the ship moved 25 pixels, some
// 0.25 units: at 2.8 units a second, a tenth of a second of holding it.
TEST_F(Game, HoldingAnArrowSteersTheShip)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const Blob before = findcolour(frame(), GREEN);
    ASSERT_TRUE(xdotool(window, "keydown Right"));
    EXPECT_TRUE(untilship("the ship 25 pixels right of x " + std::to_string(before.x),
                          [&](const Blob &ship) { return ship.x > before.x + 25; }))
        << "Right held";
    ASSERT_TRUE(xdotool(window, "keyup Right"));
    const Blob right = findcolour(frame(), GREEN);
    ASSERT_TRUE(xdotool(window, "keydown Left"));
    EXPECT_TRUE(untilship("the ship 25 pixels left of x " + std::to_string(right.x),
                          [&](const Blob &ship) { return ship.x < right.x - 25; }))
        << "Left held";
    ASSERT_TRUE(xdotool(window, "keyup Left"));
    // The camera follows the ship up the window, not across it: the ship stays
    // at its height. Whole, as it started: on a slow machine the field may
    // have reached it by now, and an asteroid in front moves what shows of it.
    EXPECT_TRUE(untilship("the whole ship, " + std::to_string(before.count) + " pixels, at y " +
                              std::to_string(before.y),
                          [&](const Blob &ship) {
                              return ship.count >= before.count * 0.95 &&
                                     std::abs(ship.y - before.y) <= 2;
                          }));
    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
}

TEST_F(Game, SpaceFiresYellowBullets)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const double shipy = project(0, -5, -10).y;
    ASSERT_TRUE(xdotool(window, "keydown space"));
    EXPECT_TRUE(until("more than 20 yellow pixels, ahead of the ship (above y " +
                          std::to_string(shipy) + ")",
                      [&](const Frame &f, std::ostream &saw) {
                          Blob shots = findcolour(f, YELLOW);
                          saw << "yellow: " << shots;
                          return shots.count > 20 && shots.y < shipy;
                      }))
        << "Space held";
    ASSERT_TRUE(xdotool(window, "keyup space"));
    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
}

// The ship flies past the whole field, its last asteroid 23.5 ahead, in some
// 13 seconds, off to the right where it was steered. R lays the field out
// afresh ahead of it and brings it back to the middle.
TEST_F(Game, RBringsTheFieldBack)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const Pixel middle = project(0, -5, -10);
    ASSERT_TRUE(xdotool(window, "keydown Right"));
    EXPECT_TRUE(untilship("the ship 25 pixels right of the middle, x " + std::to_string(middle.x),
                          [&](const Blob &ship) { return ship.x > middle.x + 25; }))
        << "Right held";
    ASSERT_TRUE(xdotool(window, "keyup Right"));
    ASSERT_TRUE(until("the field to be passed: no red in the window",
                      [&](const Frame &f, std::ostream &saw) {
                          Blob field = findcolour(f, RED);
                          saw << "red: " << field;
                          return field.count == 0;
                      }));
    EXPECT_GT(findcolour(frame(), GREEN).x, middle.x + 25)
        << "the ship stayed where it was steered";

    EXPECT_TRUE(restartuntil("the ship back at x " + std::to_string(middle.x) +
                                 " and more than 1000 red pixels",
                             [&](const Frame &f, std::ostream &saw) {
                                 Blob ship = findcolour(f, GREEN), field = findcolour(f, RED);
                                 saw << "the ship: " << ship << "; red: " << field;
                                 return std::abs(ship.x - middle.x) < 3 && field.count > 1000;
                             }));
    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
}

TEST_F(Game, ArgumentsChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(start({"--help", "-x", "level=9", ""}));
    EXPECT_GT(findcolour(frame(), GREEN).count, 500);
    Exit e = close();
    EXPECT_EQ(e.status, 0) << e.how;
    EXPECT_EQ(e.out, printed(BANNER));
}

TEST_F(Game, SigtermEndsItLikeAClose)
{
    if (windowsgame())
        GTEST_SKIP() << "Windows has no SIGTERM: a Windows program ends by its close request";
    ASSERT_NO_FATAL_FAILURE(start());
    kill(program.pid, SIGTERM);
    Exit e = finish(program, LIMIT);
    EXPECT_EQ(e.status, 0) << e.how;
    EXPECT_EQ(e.out, printed(BANNER));
}

TEST(StartFailure, ReportsWhatCouldNotBeSetUp)
{
    struct Case {
        const char *what;
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {"x11 without an X server",
         {"SDL_VIDEODRIVER=x11", "DISPLAY=:65000"},
         "Failed to init SDL2\n"},
        {"a driver that does not exist",
         {"SDL_VIDEODRIVER=no-such-driver"},
         "Failed to init SDL2\n"},
        {"a driver without OpenGL", {"SDL_VIDEODRIVER=dummy"}, "Failed to open SDL2 window\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Program program = launch({}, c.env);
        ASSERT_GT(program.pid, 0);
        Exit e = finish(program, LIMIT);
        EXPECT_EQ(e.status, 1) << e.how;
        EXPECT_EQ(e.out, printed(GREETING));
        EXPECT_EQ(gamelines(e.err), printed(c.err)) << e.how;
    }
}

} // namespace
