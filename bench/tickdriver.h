// Runs the game loop on a simulated clock that makes exactly one tick due at
// each wait, so a tick costs two clock reads, one drain and the rules.
#pragma once

#include "asteroids.h"

struct TickDriver {
    Uint32 now = 0;
    bool entered = false;
    bool draining = false;
    long ticks = 0;
    long paints = 0;
    long quitat = 1;

    Uint32 read();
    int poll(SDL_Event *event);
    LoopIO io();
    // Runs `n` ticks with a painter that draws nothing; true if all n ran.
    bool run(const LoopIO &io, long n);
};
