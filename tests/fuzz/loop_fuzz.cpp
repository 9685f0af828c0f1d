// Fuzz target: the bytes become the clock's start, batches of events and the
// clock's steps, late ticks included; every tick is checked as in the soak.
//
// Input: 4 bytes of the clock's first reading (little-endian), then one
// control byte per tick:
//   bits 0-2  events in this tick's batch, one or more bytes each
//   bit 3     the paint takes 4 x (next byte) ms
//   bit 4     from now on each clock reading takes 1 + (next byte) % 40 ms
//   bit 5     the clock jumps by the next two bytes' worth of ms
//   bits 6-7  0, 7, 31 or 127 ticks without events follow, so that short
//             inputs reach the far asteroids and the end of a bullet's range
// The run ends with SDL_QUIT when the bytes do.
#include "rig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Bytes {
    const uint8_t *data;
    size_t size, at = 0;
    bool empty() const { return at >= size; }
    uint32_t take(int n = 1)
    {
        uint32_t v = 0;
        for (int i = 0; i < n && at < size; i++)
            v |= uint32_t(data[at++]) << (8 * i);
        return v;
    }
};

SDL_Event decode(Bytes &in)
{
    uint32_t kind = in.take();
    bool down = kind % 2 == 0;
    Uint32 keytype = down ? SDL_KEYDOWN : SDL_KEYUP;
    switch (kind / 2 % 9) {
    case 0: return event(keytype, SDLK_LEFT);
    case 1: return event(keytype, SDLK_RIGHT);
    case 2: return event(keytype, SDLK_SPACE);
    case 3: return event(keytype, SDLK_r);
    case 4: return event(keytype, SDL_Keycode(in.take(4)));
    case 5: return event(down ? SDL_MOUSEMOTION : SDL_MOUSEWHEEL);
    case 6: return event(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    case 7: {
        SDL_Event e = event(SDL_WINDOWEVENT);
        e.window.event = Uint8(in.take());
        return e;
    }
    default: {
        // Any kind at all, SDL_QUIT included, with a key code behind it.
        SDL_Event e = event(in.take(2));
        e.key.keysym.sym = SDL_Keycode(in.take(4));
        return e;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    Rig rig;
    uint32_t quiet = 0;
    rig.ontick = [&in, &quiet](Rig &r) {
        if (quiet > 0) {
            quiet--;
            return;
        }
        if (in.empty()) {
            r.sim.quit = true;
            return;
        }
        uint32_t control = in.take();
        for (uint32_t n = control & 7; n > 0; n--)
            r.sim.batch.push_back(decode(in));
        if (control & 8)
            r.sim.paintcost = 4 * in.take();
        if (control & 16)
            r.sim.step = 1 + in.take() % 40;
        if (control & 32)
            r.sim.now += in.take(2);
        const uint32_t quiets[] = {0, 7, 31, 127};
        quiet = quiets[control >> 6];
    };
    Uint32 start = in.take(4);
    int result = drive(rig, start);
    if (result != 0 || !rig.fault.empty()) {
        std::fprintf(stderr, "loop returned %d; %s\n", result, rig.fault.c_str());
        std::abort();
    }
    return 0;
}
