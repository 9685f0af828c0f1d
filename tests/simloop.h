// Runs the game loop on a simulated clock and scripted events: the one
// driver of the loop for the tests, the fuzz target and the benchmarks.
#pragma once

#include "asteroids.h"
#include "orv.h"

#include <SDL.h>
#include <functional>
#include <map>
#include <vector>

namespace orv {
inline bool operator==(const gvec3 &a, const gvec3 &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace orv

SDL_Event keydown(SDL_Keycode sym);
SDL_Event keyup(SDL_Keycode sym);
SDL_Event quitevent();
SDL_Event ofkind(Uint32 type);

struct Sim {
    // The clock. Each reading takes `step` milliseconds, so with the default
    // of one the busy wait sees every whole millisecond and a tick starts at
    // the first one it is due. With `jump` the clock stands still and moves to
    // the next tick's time as the loop starts and as each drain begins, so
    // every wait finds exactly one tick due at its first reading.
    Uint32 now = 0;
    Uint32 step = 1;
    bool jump = false;
    Uint32 paintcost = 0; // milliseconds the next paint takes

    // Events for the drain of tick n (from 1); the loop gets SDL_QUIT at the
    // end of the drain of tick `quitat` (none if it is never reached).
    std::map<long, std::vector<SDL_Event>> script;
    long quitat = 1;
    // At the start of each tick's drain, after `batch` was emptied: it may add
    // events to `batch`, set `quit` and change the clock.
    std::function<void(Sim &)> ontick;
    std::function<void(Sim &)> onpaint; // on each paint
    std::vector<SDL_Event> batch;       // this drain's events
    bool quit = false;                  // SDL_QUIT at the end of this drain

    // What the loop did.
    Uint32 start = 0; // the reading the loop took on entry
    bool started = false;
    long ticks = 0; // drains begun, one per tick
    long paints = 0;
    long reads = 0;
    Uint32 due = 0;          // the reading at which the current tick became due
    Uint32 readings[3] = {}; // the latest three, the latest first
    int sincedrain = 0;      // readings since the last drain ended
    bool painted = false;    // painted since the last drain ended
    bool draining = false;
    size_t next = 0;

    Uint32 read();
    int poll(SDL_Event *event);
    int paint();
    LoopIO io();
    // Back to before the loop's entry, the clock at `at`; the script, the
    // hooks and the settings stay.
    void rewind(Uint32 at);
};

// Runs the loop for `ticks` ticks with `script`; returns its result.
int play(Sim &sim, long ticks);
