// What differs between the ports, one source file each, the one the build
// picks: platform_desktop.cpp (Linux, Windows) and platform_web.cpp (the
// browser, where the page runs only while the game's code does not).
#pragma once

#include "tickclock.h"

namespace port {

// The loop's wait, asked again and again with a fresh reading of the clock:
// is the next tick after `last` to run now?
bool tickdue(const TickRef &last, Uint32 now);
// Whether the tick whose time `last` now holds is painted: not when it is a
// whole period late, so that an overdue loop catches up.
bool paintdue(const TickRef &last, Uint32 now);

// Whether the frame can be painted: not while the browser has taken the
// canvas's WebGL context away. `remake` makes the context again and sets its
// state, on the first paint after the browser has given it back.
bool canpaint(void (*remake)());
// Called once the context is made, so that its loss and return are heard.
void watchcontext();

} // namespace port
