// The desktop's port: the wait polls the clock without sleeping, and the
// OpenGL context is never taken away.
#include "platform.h"

namespace port {

bool tickdue(const TickRef &last, Uint32 now) { return thirdssince(last, now) >= PERIOD_THIRDS; }

bool paintdue(const TickRef &last, Uint32 now) { return thirdssince(last, now) < PERIOD_THIRDS; }

bool canpaint(void (*)()) { return true; }

void watchcontext() {}

} // namespace port
