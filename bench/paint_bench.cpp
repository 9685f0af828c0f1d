// Painting in one window and context, side by side: the game's start scene
// through orv::paint, the same OpenGL calls replayed flat, and the floor, a
// frame that only clears and swaps.
#include "flatpaint.h"
#include "orv.h"
#include "pixels.h"
#include "records.h"
#include "scenes.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

FlatScene flat;

void BM_paint_start_scene(benchmark::State &state)
{
    for (auto _ : state)
        orv::paint();
}

void BM_paint_flat_calls(benchmark::State &state)
{
    for (auto _ : state)
        flatpaint(flat);
}

void BM_clear_and_swap(benchmark::State &state)
{
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(win);
    }
}

// The flat replay must show exactly the frame orv::paint shows, and that
// frame must differ from a cleared one, or the comparison proves nothing.
bool samepicture()
{
    orv::paint();
    Frame painted = grabwindow();
    flatpaint(flat);
    Frame replayed = grabwindow();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
    Frame cleared = grabwindow();
    return !painted.pixels.empty() && painted.pixels == replayed.pixels &&
           painted.pixels != cleared.pixels;
}

} // namespace

// The iterations are timed on the wall clock: the software renderer draws on
// worker threads, whose time the calling thread's CPU clock does not see.
BENCHMARK(BM_clear_and_swap)->UseRealTime();
BENCHMARK(BM_paint_start_scene)->UseRealTime();
BENCHMARK(BM_paint_flat_calls)->UseRealTime();

int main(int argc, char *argv[])
{
    if (orv::init() != 0)
        return 1;
    std::printf(
        "gl_renderer=%s gl_version=%s\n",
        RecordReporter::nospaces(reinterpret_cast<const char *>(glGetString(GL_RENDERER))).c_str(),
        RecordReporter::nospaces(reinterpret_cast<const char *>(glGetString(GL_VERSION))).c_str());
    // The start scene as its second frame shows it: the camera 5 ahead of the ship.
    gamescene(true);
    orv::getbyid("camera")->y = orv::getbyid("ship")->y + 5;
    flat = flatten(orv::scene, orv::cameraid);
    if (!samepicture()) {
        std::fprintf(stderr, "the flat replay does not draw the frame orv::paint draws\n");
        return 1;
    }
    int result = runrecorded(&argc, argv);
    orv::quit();
    return result;
}
