// The real program under a real X server, driven as a person would drive it.
// GoogleTest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "program.h"

#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

namespace {

const Rgb GREEN = {0, 255, 0};
const Rgb RED = {255, 0, 0};
const Rgb YELLOW = {255, 255, 0};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = opendisplay();
        ASSERT_NE(display, nullptr) << "these tests need an X server (DISPLAY)";
    }
    void TearDown() override
    {
        if (program.pid > 0)
            finish(program, 0);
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
        ASSERT_GT(program.pid, 0);
        window = findwindow(display, program);
        ASSERT_NE(window, 0u) << "no window titled \"Orvane 3D\"";
        frames = watchframes(display, window);
        ASSERT_TRUE(waitframes(frames)) << "the game presented no frames";
        const double followed = project(0, -5, -10).y;
        auto following = [&] { return std::abs(findcolour(grab(display, window), GREEN).y - followed) < 5; };
        for (int tries = 0; tries < 600 && !following(); tries++)
            waitframes(frames, 1, 0.1);
        ASSERT_TRUE(following()) << "the frames do not follow the ship";
    }

    // Presses a key and waits until the frames show what it did.
    void press(const char *key)
    {
        ASSERT_TRUE(xdotool(window, std::string("key ") + key));
        ASSERT_TRUE(waitframes(frames));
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
        return finish(program);
    }

    Display *display = nullptr;
    Program program;
    Window window = 0;
    Frames frames;
};

TEST_F(Game, ShowsTheShipBelowTheMiddleAndTheFieldAhead)
{
    start();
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
    Blob field = findcolour(f, RED, 0, 256);
    EXPECT_GT(field.count, 1000);
    EXPECT_EQ(findcolour(f, YELLOW).count, 0);

    Exit e = close();
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, printed(BANNER));
}

TEST_F(Game, HoldingAnArrowSteersTheShip)
{
    start();
    Blob before = findcolour(frame(), GREEN);
    ASSERT_TRUE(xdotool(window, "keydown Right"));
    pause(500);
    ASSERT_TRUE(xdotool(window, "keyup Right"));
    ASSERT_TRUE(waitframes(frames));
    Blob right = findcolour(frame(), GREEN);
    ASSERT_TRUE(xdotool(window, "keydown Left"));
    pause(500);
    ASSERT_TRUE(xdotool(window, "keyup Left"));
    ASSERT_TRUE(waitframes(frames));
    Blob back = findcolour(frame(), GREEN);
    // 2.8 units a second at about 36 pixels a unit: some 50 pixels in half a second.
    EXPECT_GT(right.x - before.x, 25);
    EXPECT_LT(back.x - right.x, -25);
    EXPECT_NEAR(right.y, before.y, 2);
    EXPECT_EQ(close().status, 0);
}

TEST_F(Game, SpaceFiresYellowBullets)
{
    start();
    ASSERT_TRUE(xdotool(window, "keydown space"));
    pause(400);
    Blob shots = findcolour(frame(), YELLOW);
    ASSERT_TRUE(xdotool(window, "keyup space"));
    EXPECT_GT(shots.count, 20);
    EXPECT_LT(shots.y, project(0, -5, -10).y); // ahead of the ship
    EXPECT_EQ(close().status, 0);
}

TEST_F(Game, RBringsTheFieldBack)
{
    start();
    // A field laid out afresh, however far the ship flew while the first
    // frames were painted.
    press("r");
    Blob fresh = findcolour(frame(), RED);
    pause(2000); // the field slides down the window as the ship flies on
    Blob later = findcolour(frame(), RED);
    EXPECT_GT(later.y - fresh.y, 60);
    press("r");
    Blob again = findcolour(frame(), RED);
    EXPECT_NEAR(again.y, fresh.y, 20);
    EXPECT_EQ(close().status, 0);
}

TEST_F(Game, ArgumentsChangeNothing)
{
    start({"--help", "-x", "level=9", ""});
    EXPECT_GT(findcolour(frame(), GREEN).count, 500);
    Exit e = close();
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, printed(BANNER));
}

TEST_F(Game, SigtermEndsItLikeAClose)
{
    if (windowsgame())
        GTEST_SKIP() << "Windows has no SIGTERM: a Windows program ends by its close request";
    start();
    kill(program.pid, SIGTERM);
    Exit e = finish(program);
    EXPECT_EQ(e.status, 0);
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
        Exit e = finish(program);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.out, printed(GREETING));
        EXPECT_EQ(e.err, printed(c.err));
    }
}

} // namespace
