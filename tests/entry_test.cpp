// The game and the camera test scene run on the real SDL event queue, in a
// real window, the way the program's entry starts them.
#include "asteroids.h"
#include "orv.h"
#include "pixels.h"
#include "scenes.h"
#include "simloop.h"

#include <GL/gl.h>
#include <SDL.h>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

// After GoogleTest, whose names Xlib's macros would clash with.
#include <X11/Xlib.h>

int testscene();

namespace {

const Rgb GREEN = {0, 255, 0};
const Rgb BLACK = {0, 0, 0};
const Rgb BLUE = {0, 0, 255};

// Waits no longer than this for the window to show what it should: a busy
// machine is slow to paint, and the cross build's suite under its emulator
// slower still.
const double LIMIT = 300;

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// The id of the game's window, once it is open.
Uint32 gamewindow = 0;

// A key press as SDL delivers one: for the game's window, with the key's
// scancode. SDL stamps the time.
void pushkey(SDL_Keycode sym)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = gamewindow;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.sym = sym;
    push(e);
}

void pushquit()
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    push(e);
}

class Entry : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(orv::init(), 0);
        gamewindow = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    }
    static void TearDownTestSuite() { orv::quit(); }
    void SetUp() override
    {
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "these tests need an X server";
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

// ---- The game ----

// A tick a period late paints nothing, and on a busy machine the one tick
// may be. The window is cleared to blue first, and the game run again until
// a run paints over it, for up to LIMIT seconds.
TEST_F(Entry, StartAsteroidsAnnouncesItselfBuildsTheGameAndRunsUntilQuit)
{
    auto begin = std::chrono::steady_clock::now();
    double waited = 0;
    int runs = 0;
    Frame f;
    do {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
        glClearColor(0, 0, 0, 1);
        ASSERT_TRUE(near(grabwindow().at(256, 256), BLUE)) << "the window was not cleared to blue";

        pushquit();
        testing::internal::CaptureStdout();
        EXPECT_EQ(start_asteroids(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "asteroids demo. press R to restart.\n");
        runs++;
        f = grabwindow();
        ASSERT_EQ(f.w, 512);
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    } while (near(f.at(256, 256), BLUE) && waited < LIMIT);
    ASSERT_FALSE(near(f.at(256, 256), BLUE))
        << "in " << runs << " runs over " << waited
        << " s, none painted a frame: the window kept the blue it was cleared to";

    // One tick ran: the field, the ship one step ahead, the camera following.
    ASSERT_EQ(orv::scene.children.size(), 12u);
    const orv::Obj &eye = orv::scene.children.front();
    const orv::Obj &ship = *std::next(orv::scene.children.begin());
    EXPECT_EQ(eye.id, "camera");
    EXPECT_EQ(ship.id, "ship");
    EXPECT_EQ(ship.g, 1);
    EXPECT_EQ(ship.r, 0);
    EXPECT_EQ(ship.y, 0.033333335f);
    EXPECT_EQ(eye.y, ship.y + 5);
    EXPECT_EQ(eye.x, 0);
    EXPECT_EQ(eye.z, 10);
    EXPECT_EQ(orv::cameraid, "camera");

    // Its one frame was painted before the update: the ship in the middle.
    EXPECT_TRUE(near(f.at(256, 256), GREEN));
    EXPECT_TRUE(near(f.at(256, 100), BLACK));
}

TEST_F(Entry, MainloopOnSdlsClockRunsTicksUntilQuit)
{
    gamescene(false);

    // Quit arrives from another thread after a while, as from the window.
    std::thread closer([] {
        SDL_Delay(200);
        pushquit();
    });
    Uint32 start = SDL_GetTicks();
    EXPECT_EQ(mainloop(), 0);
    Uint32 took = SDL_GetTicks() - start;
    closer.join();
    // The ship's flight measures the ticks that ran: one step of 1/30 each.
    long ticks = std::lround(orv::getbyid("ship")->y / 0.033333335);
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, long(took * 60 / 1000) + 1);
}

// ---- The camera test scene ----

TEST_F(Entry, TestsceneBuildsACubeAndTwoCameras)
{
    orv::cameraid = "camera2";
    pushquit();
    EXPECT_EQ(testscene(), 0);

    ASSERT_EQ(orv::scene.children.size(), 3u);
    auto it = orv::scene.children.begin();
    const orv::Obj &cube = *it++, &first = *it++, &second = *it;
    EXPECT_EQ(cube.id, "cube");
    EXPECT_EQ(cube.g, 1);
    EXPECT_EQ(cube.r, 0);
    EXPECT_EQ(cube.b, 0);
    EXPECT_EQ(cube.z, -3);
    EXPECT_EQ(first.id, "camera");
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 1);
    EXPECT_EQ(first.z, 0);
    EXPECT_EQ(second.id, "camera2");
    EXPECT_EQ(second.x, 1);
    EXPECT_EQ(second.y, 1);
    EXPECT_EQ(second.z, -6);
    EXPECT_EQ(second.a, 0.7f);
    EXPECT_EQ(second.quads.size(), 5u);

    // After the close request one pass ran: one frame, one set of changes.
    EXPECT_EQ(cube.rotx, float(0.0f + 0.01));
    EXPECT_EQ(first.roty, 5);
    EXPECT_EQ(second.roty, 180);
    EXPECT_EQ(second.rotz, float(0.0f + 0.01));
    EXPECT_EQ(orv::cameraid, "camera");
}

TEST_F(Entry, TestscenesFirstFrameLooksThroughTheUnturnedCamera)
{
    pushquit();
    ASSERT_EQ(testscene(), 0);
    Frame f = grabwindow();
    ASSERT_EQ(f.w, 512);
    // From (1, 1, 0) the cube at (0, 0, -3) lies down and to the left; the
    // translucent "camera2" model sits straight ahead.
    Pixel cube = project(-1, -1, -3);
    EXPECT_TRUE(near(f.at(cube.x, cube.y), GREEN));
    Rgb ahead = f.at(256, 256);
    EXPECT_GT(ahead.r, 100);
    EXPECT_EQ(ahead.r, ahead.b);
    EXPECT_TRUE(near(f.at(450, 60), BLACK));
}

TEST_F(Entry, TheLastNumberKeyOfADrainPicksTheCamera)
{
    struct Case {
        std::vector<SDL_Keycode> keys;
        std::string camera;
        bool identityview; // the cube straight ahead in the middle
    } cases[] = {
        {{SDLK_3}, "camera3", true},
        {{SDLK_1, SDLK_3}, "camera3", true},
        {{SDLK_3, SDLK_1}, "camera", false},
        {{SDLK_3, SDLK_2}, "camera2", false},
        {{SDLK_3, SDLK_4, SDLK_KP_1}, "camera3", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.camera);
        for (SDL_Keycode key : c.keys)
            pushkey(key);
        pushquit();
        ASSERT_EQ(testscene(), 0);
        EXPECT_EQ(orv::cameraid, c.camera);
        Frame f = grabwindow();
        ASSERT_EQ(f.w, 512);
        EXPECT_EQ(near(f.at(256, 256), GREEN), c.identityview);
    }
}

// Keys 3 and 2 come in passes of their own: each once the window shows the
// view before it, looked at from another thread through a connection of its
// own, as a person would look before pressing the next.
TEST_F(Entry, AfterKeyThreeKeyTwoBringsACameraBack)
{
    orv::cameraid = "camera";
    const Window window = sdlwindow();
    ASSERT_NE(window, 0u);
    // Where the cube shows from "camera", from "camera2", and with no camera.
    const Pixel at[3] = {project(-1, -1, -3), project(1, -1, -3), {256, 256}};
    std::string failed;
    std::thread keys([&] {
        Display *display = XOpenDisplay(nullptr);
        // Waits for the cube green at `at[view]` and not at the other two.
        auto shows = [&](int view, const char *what) {
            auto begin = std::chrono::steady_clock::now();
            std::ostringstream saw;
            while (display) {
                Frame f = grab(display, window);
                saw.str("");
                bool wanted = f.w == 512 && f.h == 512;
                for (int i = 0; i < 3 && f.w == 512 && f.h == 512; i++) {
                    Rgb c = f.at(at[i].x, at[i].y);
                    wanted &= near(c, GREEN) == (i == view);
                    saw << (i ? ", " : "") << "(" << at[i].x << ", " << at[i].y << ") " << c.r
                        << "," << c.g << "," << c.b;
                }
                if (wanted)
                    return true;
                if (f.w != 512 || f.h != 512)
                    saw << "a window of " << f.w << " by " << f.h;
                double waited =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                if (waited > LIMIT) {
                    std::ostringstream message;
                    message << "waited " << waited << " s for " << what
                            << "; the last frame showed " << saw.str();
                    failed = message.str();
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            failed = "no X display";
            return false;
        };
        if (shows(0, "the first camera's view: the cube green down and to the left")) {
            pushkey(SDLK_3);
            if (shows(2, "the identity view after key 3: the cube green in the middle")) {
                pushkey(SDLK_2);
                shows(1, "camera2's view after key 2: the cube green down and to the right");
            }
        }
        pushquit();
        if (display)
            XCloseDisplay(display);
    });
    ASSERT_EQ(testscene(), 0);
    keys.join();
    EXPECT_EQ(failed, "");
    const orv::Obj &cube = orv::scene.children.front();
    const orv::Obj &camera2 = orv::scene.children.back();
    EXPECT_EQ(orv::cameraid, "camera2");
    EXPECT_GT(cube.rotx, 0.015f); // several passes ran
    EXPECT_EQ(camera2.rotz, cube.rotx);

    // The last frame looks from "camera2", turned to face +z: the cube, 3
    // ahead, shows on the right and low, mirrored from the first camera.
    Frame f = grabwindow();
    ASSERT_EQ(f.w, 512);
    EXPECT_TRUE(near(f.at(at[1].x, at[1].y), GREEN));
    EXPECT_FALSE(near(f.at(256, 256), GREEN));
}

} // namespace
