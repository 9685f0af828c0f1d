// Runs the game loop on the simulated clock (simloop.h) with events that a
// driver chooses tick by tick, and checks after every tick what must hold
// however the game is played: the soak and the fuzz target share it.
#pragma once

#include "simloop.h"

#include <functional>
#include <string>

struct Rig {
    // The clock and the events. `ontick` is called at the start of each
    // tick's event drain, after the invariants of the tick before have been
    // checked: it fills sim.batch with the events of this drain and may set
    // sim.step, sim.paintcost, sim.now and sim.quit.
    Sim sim;
    std::function<void(Rig &)> ontick;

    // The bullets allowed in flight at once (see rig.cpp), and the most seen.
    int bulletbound = 8;
    int mostbullets = 0;

    // The first broken invariant, empty if none. The loop is then told to quit.
    std::string fault;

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
