// orv::init against real failures of SDL and OpenGL. CTest runs each test in
// a process of its own, so every test starts with SDL down.
#include "gamelines.h"
#include "orv.h"

#include <SDL.h>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int result;
    std::string err; // the game's own lines on stderr
};

Outcome runinit()
{
    testing::internal::CaptureStderr();
    int result = orv::init();
    return {result, gamelines(testing::internal::GetCapturedStderr())};
}

void fillscene()
{
    orv::scene.id = "before";
    orv::scene.children.push_back(orv::makecube());
    orv::cameraid = "elsewhere";
}

void expectscenekept()
{
    EXPECT_EQ(orv::scene.id, "before");
    EXPECT_EQ(orv::scene.children.size(), 1u);
    EXPECT_EQ(orv::cameraid, "elsewhere");
}

TEST(Init, SucceedsUnderAnXServerAndEmptiesTheTree)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server";
    fillscene();
    Outcome o = runinit();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(orv::scene.id, "scene");
    EXPECT_TRUE(orv::scene.children.empty());
    EXPECT_EQ(orv::cameraid, "camera");
    EXPECT_EQ(orv::quit(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(Init, ReportsAVideoDriverThatCannotStart)
{
    fillscene();
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Outcome o = runinit();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "Failed to init SDL2\n");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    expectscenekept();
}

TEST(Init, ReportsX11WithoutAnXServer)
{
    fillscene();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", ":65000", 1);
    Outcome o = runinit();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "Failed to init SDL2\n");
    expectscenekept();
}

// Neither a compositor nor an X server: SDL 2.0.10 and later would start their
// offscreen driver unasked, and the game would run with no window to be seen.
TEST(Init, ReportsNoDisplayAtAll)
{
    fillscene();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A session's runtime folder with no compositor in it: without one,
    // libwayland adds a line of its own.
    char runtime[] = "/tmp/orvane3d-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    Outcome o = runinit();
    rmdir(runtime);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "Failed to init SDL2\n");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    expectscenekept();
}

bool hasdriver(const char *name)
{
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++)
        if (SDL_strcmp(SDL_GetVideoDriver(i), name) == 0)
            return true;
    return false;
}

// The offscreen driver named on purpose, alone or in a list (from 2.0.22), is
// the user's choice and starts as any other.
TEST(Init, StartsTheOffscreenDriverWhenNamed)
{
    if (!hasdriver("offscreen"))
        GTEST_SKIP() << "this SDL has no offscreen driver (it came in 2.0.10)";
    SDL_version linked;
    SDL_GetVersion(&linked);
    std::vector<const char *> names = {"offscreen"};
    if (SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(2, 0, 22))
        names.push_back("x11,offscreen");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The offscreen driver's OpenGL is EGL's: kept loaded to the end, as the
    // sanitized run keeps GLX, so that what Mesa's globals still point to
    // after SDL_Quit unloads it does not look lost to LeakSanitizer.
    for (const char *library : {"libEGL.so.1", "libEGL_mesa.so.0"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    for (const char *name : names) {
        SCOPED_TRACE(name);
        setenv("SDL_VIDEODRIVER", name, 1);
        Outcome o = runinit();
        EXPECT_NE(o.err, "Failed to init SDL2\n");
        ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
        SDL_Quit();
    }
}

TEST(Init, ReportsAWindowThatCannotBeOpenedAndLeavesSdlUp)
{
    fillscene();
    // SDL's dummy driver starts, but has no OpenGL to give a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Outcome o = runinit();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "Failed to open SDL2 window\n");
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    expectscenekept();
    SDL_Quit();
}

// Asks SDL, before init, for a context that cannot be had: init's own
// SDL_Init then only counts up and keeps the request.
void requestcontext(int major, int minor, int profile)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    if (profile)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
}

TEST(Init, ReportsAContextThatCannotBeMade)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server";
    fillscene();
    requestcontext(9, 9, 0);
    Outcome o = runinit();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "Failed to create OpenGL context\n");
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    expectscenekept();
    SDL_Quit();
    SDL_Quit();
}

TEST(Init, ReportsTheOpenGLErrorOfTheFixedState)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server";
    fillscene();
    // A core profile has no 2D texturing switch: enabling it is GL_INVALID_ENUM.
    requestcontext(3, 2, SDL_GL_CONTEXT_PROFILE_CORE);
    Outcome o = runinit();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "Error initialising OpenGL! invalid enumerant\n");
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    expectscenekept();
    SDL_Quit();
    SDL_Quit();
}

} // namespace
