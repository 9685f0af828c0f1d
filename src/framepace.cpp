#include "framepace.h"

#include <algorithm>
#include <cmath>

namespace {

// Some ten seconds of frames at 60 Hz weigh in the fit.
const double KEPT = 1 - 1.0 / 600;
// How much of the way to the fitted line the frames' clock goes in a frame,
// once the line has as many frames.
const double PULL = 1.0 / 256;

void addframe(FramePace &pace, long frames, double frametime)
{
    pace.frame += frames;
    double i = double(pace.frame), t = frametime - pace.base;
    pace.n = pace.n * KEPT + 1;
    pace.si = pace.si * KEPT + i;
    pace.st = pace.st * KEPT + t;
    pace.sii = pace.sii * KEPT + i * i;
    pace.sit = pace.sit * KEPT + i * t;
}

// The fitted time of the latest frame; the interval, the line's slope, once
// there are two frames.
double fitted(FramePace &pace)
{
    double spread = pace.n * pace.sii - pace.si * pace.si;
    if (spread <= 0)
        return pace.base + pace.st / pace.n;
    pace.interval = (pace.n * pace.sit - pace.si * pace.st) / spread;
    return pace.base + (pace.st - pace.interval * pace.si) / pace.n + pace.interval * double(pace.frame);
}

void startfit(FramePace &pace, double frametime)
{
    pace.base = frametime;
    pace.frame = 0;
    pace.n = pace.si = pace.st = pace.sii = pace.sit = 0;
    addframe(pace, 0, frametime);
}

// How far a time is from the nearest tick's, in ms.
double fromtick(Sint64 thirds)
{
    Sint64 into = ((thirds % PERIOD_THIRDS) + PERIOD_THIRDS) % PERIOD_THIRDS;
    return double(std::min(into, PERIOD_THIRDS - into)) / 3;
}

// How far the frames' clock may be ahead of the frame's time: a frame, or a
// tick's period where frames are longer, so that a tick runs at most a frame
// and at most its period early. The frames' length a fit began with may be
// of several where the browser leaves frames out; the clock kept within a
// period of the frame's time is then still within bounds once the fit has
// the frames' own length.
double reach(const FramePace &pace)
{
    return std::min(pace.interval, double(PERIOD_THIRDS) / 3);
}

// How far the frames' clock is set ahead of the frame's time: as far as it
// can be both from a tick's time, so that the frames' clock wavering does not
// move a tick from one frame to another, and, by 1.5 ms more, from either
// bound, as the frame's time on SDL's clock wavers by up to 3 ms (SDL's
// millisecond, and the frames' times themselves) and should not take the
// frames' clock out of bounds again. Of equals, the nearest to the middle.
// `sincelast` is in thirds of a ms, from the latest tick to the frame's time.
double setahead(const FramePace &pace, double sincelast)
{
    const double middle = reach(pace) / 2;
    auto clear = [&](double ahead) {
        double bounds = std::min(ahead, reach(pace) - ahead) - 1.5;
        return std::min(bounds, fromtick(Sint64(std::floor(sincelast + 3 * ahead))));
    };
    double chosen = middle, best = clear(middle);
    for (double ahead = 0; ahead <= reach(pace); ahead += 0.05) {
        double c = clear(ahead);
        if (c > best + 1e-9 || (c > best - 1e-9 && std::fabs(ahead - middle) < std::fabs(chosen - middle))) {
            best = c;
            chosen = ahead;
        }
    }
    return chosen;
}

// The frames' clock set afresh, and the line fitted to the frames' times moved
// onto it.
void place(FramePace &pace, double page, double sincelast)
{
    pace.ahead = setahead(pace, sincelast);
    pace.shift = pace.sdl + pace.ahead - page;
    pace.placed = true;
}

// The frames' length that a step between two frames shows the fitted one
// to be a multiple of, or 0 when it shows none: a step plainly shorter than
// the fitted frame, or one plainly off a whole number of them by a part of
// a frame that divides the fitted frame. A busy page's browser leaves frames
// out, so the step the fit began with may have been of several; a faster
// screen has shorter ones.
double shorterframe(const FramePace &pace, double step)
{
    if (pace.frame == 0)
        return 0;
    const double margin = std::max(2.5, pace.interval / 4);
    if (step < pace.interval - margin)
        return step;
    double off = std::fabs(step - std::round(step / pace.interval) * pace.interval);
    if (off <= margin)
        return 0;
    double parts = pace.interval / off;
    return std::fabs(parts - std::round(parts)) < 0.1 ? off : 0;
}

// Thirds of a ms from the tick whose time `last` holds to the latest frame's time.
double sinceframe(const FramePace &pace, const TickRef &last)
{
    return double(signedthirdssince(last, pace.now)) - 3 * pace.late;
}

} // namespace

int frameticks(FramePace &pace, const TickRef &last, Uint32 now, double frametime, double late)
{
    bool refitted = false;
    if (!pace.started) {
        pace = FramePace{};
        pace.started = true;
        pace.sdl = double(now) - late;
        startfit(pace, frametime);
    } else {
        double step = frametime - pace.frametime;
        double whole = pace.interval > 0 ? std::round(step / pace.interval) : 1;
        double frame = shorterframe(pace, step);
        if (whole > 8) {
            // A step of many frames (a stall, a hidden tab) starts the fit
            // and the frames' clock afresh, as if the loop had just begun,
            // but for the frames' length.
            startfit(pace, frametime);
            pace.placed = false;
        } else if (frame > 0) {
            // The fit begins again at the frame before, with the frame's new
            // length, and the frames' clock goes on from where it was.
            startfit(pace, pace.frametime);
            addframe(pace, std::lround(step / frame), frametime);
            pace.ahead += step;
            refitted = true;
        } else {
            addframe(pace, long(whole), frametime);
            pace.ahead += whole * pace.interval;
        }
        double sdlstep = double(Uint32(now - pace.now)) - (late - pace.late);
        pace.sdl += sdlstep;
        pace.ahead -= sdlstep;
    }
    pace.now = now;
    pace.late = late;
    pace.frametime = frametime;

    double page = fitted(pace);
    double sincelast = sinceframe(pace, last);
    if (refitted && pace.placed)
        pace.shift = pace.sdl + pace.ahead - page;
    if (pace.placed) {
        // Drawn to the line fast while it is new, slowly once it is steady.
        double pull = std::max(PULL, 1.0 / double(pace.frame + 1));
        pace.ahead += (page + pace.shift - pace.sdl - pace.ahead) * pull;
        if (!(pace.ahead >= 0 && pace.ahead <= reach(pace)))
            place(pace, page, sincelast);
    } else if (pace.frame > 0) {
        place(pace, page, sincelast);
    }
    // Until a frame's length is known, the ticks due run and none before.
    double ahead = pace.placed ? pace.ahead : 0;
    double due = std::floor((sincelast + 3 * ahead) / double(PERIOD_THIRDS));
    return due > 0 ? int(due) : 0;
}

bool framepaints(const FramePace &pace, const TickRef &last)
{
    return sinceframe(pace, last) < double(PERIOD_THIRDS);
}
