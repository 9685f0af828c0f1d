/*
 * Drives runloop on a simulated clock that steps to the next due time after the first read and at
 * the start of each drain, giving 0, 17, 34, 50. The last tick's drain delivers SDL_QUIT, which
 * ends the loop.
 */
#include "tickdriver.h"

namespace {

// Tick n (from 1) is due at the first whole millisecond at or after n * 50/3.
Uint32 due(long n) { return Uint32((n * 50 + 2) / 3); }

} // namespace

Uint32 TickDriver::read()
{
    Uint32 t = now;
    if (!entered) {
        entered = true;
        now = due(1);
    }
    return t;
}

int TickDriver::poll(SDL_Event *event)
{
    // The call after the quit event must return 0, or the drain would not end.
    if (draining) {
        draining = false;
        return 0;
    }
    ticks++;
    now = due(ticks + 1);
    if (ticks != quitat)
        return 0;
    *event = {};
    event->type = SDL_QUIT;
    draining = true;
    return 1;
}

LoopIO TickDriver::io()
{
    return {[this] { return read(); }, [this](SDL_Event *e) { return poll(e); },
            [this] {
                paints++;
                return 0;
            }};
}

bool TickDriver::run(const LoopIO &io, long n)
{
    now = 0;
    entered = draining = false;
    ticks = paints = 0;
    quitat = n;
    return runloop(io) == 0 && ticks == n && paints == n;
}
