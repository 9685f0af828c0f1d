// The start scene's frame through orv::paint against the floor, a frame that
// only clears and swaps, timed on the wall clock in one window and context:
// paint_bench's figures without Google Benchmark, so that they can be taken
// where it is not built (the Windows build under Wine).
// Prints one line of NAME=VALUE figures, the OpenGL renderer among them.
#include "orv.h"
#include "scenes.h"

#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int REPETITIONS = 15;
const double REPETITION_S = 0.3;

void clearandswap()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
}

// Milliseconds a frame, over as many frames as fit in one repetition.
template <typename Frame>
double frame_ms(Frame frame)
{
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    long frames = 0;
    double elapsed = 0;
    do {
        frame();
        frames++;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < REPETITION_S);
    return elapsed * 1e3 / double(frames);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int, char *[])
{
    SDL_SetMainReady();
    if (orv::init() != 0)
        return 1;
    // The start scene as its second frame shows it: the camera 5 ahead of the ship.
    gamescene(true);
    orv::getbyid("camera")->y = orv::getbyid("ship")->y + 5;

    std::vector<double> scene, floor;
    for (int i = 0; i < REPETITIONS; i++) {
        scene.push_back(frame_ms(orv::paint));
        floor.push_back(frame_ms(clearandswap));
    }
    std::string renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    std::replace(renderer.begin(), renderer.end(), ' ', '_');
    std::printf("start_scene_ms=%.4f start_scene_min_ms=%.4f floor_ms=%.4f floor_min_ms=%.4f "
                "repetitions=%d gl_renderer=%s\n",
                median(scene), *std::min_element(scene.begin(), scene.end()), median(floor),
                *std::min_element(floor.begin(), floor.end()), REPETITIONS, renderer.c_str());
    orv::quit();
    return 0;
}
