// How many ticks run in a browser's animation frame. The page can show a
// picture only at its frames, so the ticks are met with them: each frame runs
// the ticks due by a clock of the frames' own, which moves on by whole frames
// and is kept from nothing to one frame (or a tick's period, where frames are
// longer) ahead of the frame's time on SDL's clock. A tick then runs in the
// frame just before or just after its time, in the same one of the two for
// tick after tick while the two clocks keep their rates, so that a frame
// repeats a picture, or a picture goes unseen, only where the two rates make
// it so.
//
// The frame's time is the one the browser gives the frame, not the moment its
// callback runs: a busy page runs the callbacks late, by milliseconds that
// change from frame to frame, and the ticks a frame runs and paints do not
// move with them. SDL's clock, read in the callback, is taken back to the
// frame's time by how late the callback runs, measured on the page's clock.
#pragma once

#include "tickclock.h"

struct FramePace {
    bool started = false;
    Uint32 now = 0;       // SDL's clock read in the latest frame ...
    double late = 0;      // ... this many ms after the frame's time
    double sdl = 0;       // the frame's time on SDL's clock, counted on past its counter's wrap
    double frametime = 0; // the latest frame's time, in ms of the page's clock
    double interval = 0;  // one frame, in ms

    // The frames' clock, `ahead` ms ahead of the frame's time on SDL's
    // clock, moves on by whole frames of the fitted interval, and is drawn to
    // the line fitted to the frames' times, which `shift` moves onto SDL's
    // clock. Unplaced until a frame's length is known.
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
// clock reading `now` in it `late` ms after the frame's time.
int frameticks(FramePace &pace, const TickRef &last, Uint32 now, double frametime, double late);

// Whether the tick whose time `last` holds is painted in the latest frame: not
// when it is a whole period late by the frame's time, as the ticks overdue
// after a stall are.
bool framepaints(const FramePace &pace, const TickRef &last);
