// The asteroids game: a green ship flies up through a field of red cubes and
// shoots yellow ones at them.
#pragma once

#include <SDL.h>
#include <functional>

void resetscene();
int mkbullet(float x, float y);
// Empties the tree and lays out the game's start: the camera at height 10,
// the green ship, then the field.
void newgame();
int start_asteroids();
int mainloop();

// What the loop takes from the outside world. mainloop() runs it on SDL's
// millisecond clock, SDL's event queue and orv::paint; tests run it on a
// simulated clock and scripted events.
struct LoopIO {
    std::function<Uint32()> ticks;
    std::function<int(SDL_Event *)> poll;
    std::function<int()> paint;
};

int runloop(const LoopIO &io);
