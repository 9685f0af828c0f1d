// The browser's port. A page runs only while the game's code does not, so the
// loop's wait hands control back to it, and Asyncify (cmake/web.cmake) lets
// the functions on the stack resume afterwards: the loop waits for the page's
// next animation frame and runs there the ticks due by the frame's time
// (framepace.h), however late the frame's callback runs. The
// start runs in one go, as any program's does, to the loop's first tick,
// which runs at once, up to a period before its time, so that the first
// picture is painted in the start's own task. The browser may also take the
// canvas's WebGL context away and give it back.
#include "platform.h"

#include "framepace.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

// Resumes in the page's next animation frame with its frame time.
EM_ASYNC_JS(double, nextframe, (), {
    return await new Promise((resolve) => requestAnimationFrame(resolve));
});

bool started = false; // the loop's first tick has run
FramePace pace;
bool framebegun = false; // a frame has come since its ticks were counted
double frametime = 0;
int torun = 0;

// A browser may take the page's WebGL context away (its GPU process
// restarting, a phone reclaiming memory) and later give it back empty, with
// none of what was made in it. While it is lost nothing is painted; once the
// browser has given it back, SDL makes the game's context again on the same
// canvas, which has the GL emulation set itself up in it anew, and the game's
// state is set again. Lost again meanwhile, it waits for the next return.
bool contextback = false;

EM_BOOL givenback(int, const void *, void *)
{
    contextback = true;
    return EM_FALSE;
}

} // namespace

// The port's function that waits is exported so that the optimiser keeps it
// whole under the name the Asyncify list in cmake/web.cmake gives.
namespace port {

// The frame's ticks are counted at the loop's first reading of the clock in
// it; while none is left to run, the loop waits for the next frame.
EMSCRIPTEN_KEEPALIVE bool tickdue(const TickRef &last, Uint32 now)
{
    if (!started) {
        started = true;
        return true;
    }
    if (framebegun) {
        framebegun = false;
        // The page's clock, read with SDL's, says how late the frame's callback runs.
        torun = frameticks(pace, last, now, frametime, emscripten_get_now() - frametime);
    }
    if (torun > 0) {
        torun--;
        return true;
    }
    frametime = nextframe();
    framebegun = true;
    return false;
}

// A tick here may run up to a frame before its time, and is judged late by
// its frame's time, not by how late the frame's callback runs. The first,
// run at once before any frame, is painted.
bool paintdue(const TickRef &last, Uint32) { return !pace.started || framepaints(pace, last); }

bool canpaint(void (*remake)())
{
    if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()))
        return false;
    if (contextback) {
        contextback = false;
        remake();
    }
    return true;
}

void watchcontext()
{
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, givenback);
}

} // namespace port
