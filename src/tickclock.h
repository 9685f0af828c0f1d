// The game's clock: 60 ticks a second on SDL's millisecond counter.
//
// A tick lasts 1000/60 ms, exactly 50 thirds of a millisecond. The reference
// `last` is kept as a whole millisecond count on SDL's 32-bit counter plus a
// remainder in thirds, so every tick moves it by exactly the same period and
// the counter's wrap after 2^32 ms falls out of the unsigned arithmetic.
#pragma once

#include <SDL.h>

const Sint64 PERIOD_THIRDS = 50;

struct TickRef {
    Uint32 ms;
    Sint64 thirds; // 0, 1 or 2
};

inline Sint64 thirdssince(const TickRef &last, Uint32 now)
{
    return Sint64(Uint32(now - last.ms)) * 3 - last.thirds;
}

// The same where `last` may be ahead of `now`, as a tick run before its time
// leaves it (in a browser): negative then, for up to 2^31 ms.
inline Sint64 signedthirdssince(const TickRef &last, Uint32 now)
{
    return Sint64(Sint32(now - last.ms)) * 3 - last.thirds;
}

inline void advance(TickRef &last)
{
    Sint64 thirds = last.thirds + PERIOD_THIRDS;
    last.ms += Uint32(thirds / 3);
    last.thirds = thirds % 3;
}
