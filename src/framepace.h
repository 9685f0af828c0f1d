// How many ticks run in a browser's animation frame. The page can show a
// picture only at its frames, so the ticks are met with them: each frame runs
// the ticks due by a clock of the frames' own, which moves on by whole frames
// and is kept from nothing to one frame ahead of SDL's. A tick then runs in
// the frame just before or just after its time, in the same one of the two
// for tick after tick while the two clocks keep their rates, so that a frame
// repeats a picture, or a picture goes unseen, only where the two rates make
// it so.
#pragma once

#include "tickclock.h"

struct FramePace {
    bool started = false;
    Uint32 now = 0;       // SDL's clock at the latest frame
    double sdl = 0;       // the same, counted on past its counter's wrap
    double frametime = 0; // the latest frame's time, in ms of the page's clock
    double interval = 0;  // one frame, in ms

    // The frames' clock, `ahead` ms ahead of SDL's, moves on by whole frames
    // of the fitted interval, and is drawn to the line fitted to the frames'
    // times, which `shift` moves onto SDL's clock. Unplaced until a frame's
    // length is known.
    bool placed = false;
    double ahead = 0;
    double shift = 0;

    // The line is fitted by least squares through the frames' times since
    // `base`, the older weighing less.
    double base = 0;
    long frame = 0; // the latest frame's number since base
    double n = 0, si = 0, st = 0, sii = 0, sit = 0;
};

// The ticks after `last` to run in the frame with this frame time, SDL's
// clock reading `now` in it.
int frameticks(FramePace &pace, const TickRef &last, Uint32 now, double frametime);
