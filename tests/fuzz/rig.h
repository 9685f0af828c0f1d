// Runs the game loop on a clock and event batches that a driver chooses tick
// by tick, and checks after every tick what must hold however the game is
// played: the soak and the fuzz target share it.
#pragma once

#include "asteroids.h"
#include "orv.h"

#include <SDL.h>
#include <functional>
#include <string>
#include <vector>

struct Rig {
    // Called at the start of each tick's event drain, after the invariants of
    // the tick before have been checked. It fills `batch` with the events of
    // this drain and may set `step`, `paintcost`, `now` and `quit`.
    std::function<void(Rig &)> ontick;
    std::vector<SDL_Event> batch;
    Uint32 step = 1;      // milliseconds each clock reading takes, at least 1
    Uint32 paintcost = 0; // milliseconds the next paint takes
    bool quit = false;    // append SDL_QUIT to this batch

    // What the loop did.
    Uint32 now = 0, start = 0;
    long ticks = 0, paints = 0;
    Uint32 due = 0; // the reading at which the current tick became due

    // The bullets allowed in flight at once (see rig.cpp), and the most seen.
    int bulletbound = 8;
    int mostbullets = 0;

    // The first broken invariant, empty if none. The loop is then told to quit.
    std::string fault;

    // Private to the rig.
    Uint32 readings[3] = {};
    int sincedrain = 0; // clock readings since the last drain ended
    bool draining = false, painted = false, started = false;
    size_t next = 0;
    orv::Obj *camera = nullptr, *ship = nullptr;
};

// Builds the game's starting scene (camera, ship, field), runs the loop from
// the clock reading `start` until a batch carries SDL_QUIT, and checks the
// invariants after every tick and once more after the loop has returned.
// Returns the loop's result.
int drive(Rig &rig, Uint32 start);

// How many ticks are due `ms` milliseconds after the loop's first reading.
long dueticks(Uint32 ms);

// An event of a kind, with the key code for key events.
SDL_Event event(Uint32 type, SDL_Keycode sym = 0);
