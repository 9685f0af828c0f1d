// Runs the game loop on a simulated clock and a scripted event queue.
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
    // Each clock reading takes a millisecond, so the busy wait sees every
    // whole millisecond and a tick starts at the first one it is due.
    Uint32 now = 0;
    Uint32 latest = 0; // the latest reading
    Uint32 prev = 0;   // the reading before it
    Uint32 start = 0;  // the reading the loop took on entry
    bool started = false;
    long ticks = 0; // drains begun, one per tick
    long paints = 0;
    long reads = 0;
    Uint32 ticktime = 0; // when the current tick became due

    // Events for the drain of tick n (from 1); the loop gets SDL_QUIT at the
    // end of the drain of tick `quitat`.
    std::map<long, std::vector<SDL_Event>> script;
    long quitat = 1;
    std::function<void(Sim &)> ontick;  // at the start of each tick's drain
    std::function<void(Sim &)> onpaint; // on each paint

    std::vector<SDL_Event> pending;
    size_t next = 0;
    bool draining = false;

    Uint32 read();
    int poll(SDL_Event *event);
    int paint();
    LoopIO io();
};

// Runs the loop for `ticks` ticks with `script`; returns its result.
int play(Sim &sim, long ticks);

// The game's starting layout, with or without its asteroid field.
void gamescene(bool withfield);
orv::Obj &camera();
orv::Obj &ship();
orv::Obj &add(const orv::Obj &obj);
int count(const std::string &id);
