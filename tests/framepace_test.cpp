// The browser's schedule of ticks in animation frames, on simulated screens:
// frames at a screen's rate, each frame's time and SDL's clock read in it
// wavering by up to a millisecond, from many starting phases, as page loads
// start at any moment; and the frames' callbacks on time or late, as a busy
// page runs them, by up to 10 ms, changing from frame to frame.
#include "framepace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <ostream>
#include <tuple>
#include <vector>

namespace {

const double PERIOD_MS = 1000.0 / 60;

struct Screen {
    const char *name;
    double hz;
    double gapat = 0;      // ms into the run when no frame comes ...
    double gapms = 0;      // ... for this long (a stalled page, a hidden tab)
    double startms = 5000; // SDL's clock at the loop's start
    // The share of the screen's frames a busy browser leaves out, up to 3 in
    // a row; on screens up to 60 Hz, where every step between the frames
    // left is at least a tick's, so that the rates alone still say what
    // must be repeated or lost.
    double leftout = 0;
};

// How late each frame's callback runs after the frame's time: from `least` to
// `most` ms, drawn afresh for each frame; with `burst`, so only in every
// other second, and on time in the rest.
struct Lateness {
    const char *name;
    double least, most;
    bool burst = false;
};

// Listed by their names, not their bytes.
void PrintTo(const Screen &screen, std::ostream *out) { *out << screen.name; }
void PrintTo(const Lateness &lateness, std::ostream *out) { *out << lateness.name; }

struct Played {
    long ticks = 0; // in ten seconds of frames, and the gap
    // Pictures from the ten seconds' first frame on, but for the frame after a gap:
    long frames = 0, pictureticks = 0, repeated = 0, lost = 0;
    double worstearly = 0, worstlate = 0; // ms, but for the catch-up after a gap
    double longeststep = 0;               // between frames, but for the gap
    long fewest = 1000, most = 0;         // ticks in any second of frames
    bool caughtup = true;                 // the frame after a gap ran every overdue tick ...
    long catchuppaints = 0;               // ... and painted this many of them

    long forced() const { return std::abs(pictureticks - frames); }
    long excess() const { return repeated + lost - forced(); }
};

// The ticks a frame runs, from SDL's clock read in its callback, the frame's
// time and how late its callback runs (on the page's clock); whether each is
// painted is then asked of framepaints, as the browser's port asks.
using Rule = std::function<int(FramePace &, const TickRef &, Uint32, double, double)>;

// Ten seconds of frames from the loop's third (and the gap, if any), the
// loop having started `phase` ms before its first: the first runs the ticks
// due, the second measures the frames' interval and sets their clock. Where
// the browser leaves frames out, the frames' length shows only once two
// come one frame apart, so the ten seconds begin a second after the first
// frame, as the browser's measurement (bench/pacing.mjs) plays them.
Played simulate(const Screen &screen, const Lateness &lateness, double phase, unsigned seed, const Rule &rule)
{
    std::mt19937 random(seed), callbacks(seed + 1000), leaving(seed + 2000);
    std::uniform_real_distribution<double> waver(-1, 1), late(lateness.least, lateness.most), share(0, 1);
    const double interval = 1000 / screen.hz;
    const double start = screen.startms;
    TickRef last = {Uint32(Uint64(std::llround(start))), 0};
    FramePace pace;
    Played run;
    long ticksrun = 0;
    std::vector<std::pair<double, long>> ran; // each frame's time and ticks
    bool wasgapped = false;
    double from = 0, to = 0, before = 0;
    long screenframe = 0, first = -1; // the first frame of the ten seconds
    for (long k = 0;; k++, screenframe++) {
        for (int out = 0; out < 3 && share(leaving) < screen.leftout; out++)
            screenframe++;
        double t = start + phase + double(screenframe) * interval;
        bool gapped = screen.gapms > 0 && t - start >= screen.gapat;
        if (gapped)
            t += std::ceil(screen.gapms / interval) * interval;
        if (first < 0 && k >= 2 && (screen.leftout == 0 || t - start - phase >= 1000)) {
            first = k;
            from = t;
            to = t + 10000 + (screen.gapms > 0 ? std::ceil(screen.gapms / interval) * interval : 0);
        }
        if (first >= 0 && k > first && t >= to - 1e-6)
            break;
        bool catchup = gapped && !wasgapped;
        wasgapped = gapped;
        if (k > 0 && !catchup)
            run.longeststep = std::max(run.longeststep, t - before);
        before = t;
        bool calm = lateness.burst && long((t - start) / 1000) % 2 == 0;
        // SDL's clock and the page's, read together in the callback.
        double callback = t + (calm ? 0 : late(callbacks)) + waver(random);
        Uint32 now = Uint32(Uint64(std::floor(callback)));
        double frametime = t - start + waver(random); // the page's clock starts at 0
        int n = rule(pace, last, now, frametime, callback - start - frametime);
        int shown = 0, painted = 0;
        for (int i = 0; i < n; i++) {
            advance(last);
            ticksrun++;
            double due = start + double(ticksrun) * PERIOD_MS;
            if (framepaints(pace, last)) {
                shown = 1;
                painted++;
            }
            if (!catchup) {
                run.worstearly = std::max(run.worstearly, due - t);
                run.worstlate = std::max(run.worstlate, t - due);
            }
        }
        // The next tick is not yet due by the frame's time, up to its 2 ms of wavering.
        if (catchup) {
            run.caughtup = start + double(ticksrun + 1) * PERIOD_MS > t - 2;
            run.catchuppaints = painted;
        }
        ran.push_back({t, n});
        // The loop has only begun, or the ticks overdue after the gap are the gap's.
        if (first < 0)
            continue;
        run.ticks += n;
        if (catchup)
            continue;
        run.frames++;
        run.pictureticks += n;
        run.repeated += shown == 0;
        run.lost += n - shown;
    }
    // Every second of frames that has no gap in it.
    for (size_t j = size_t(first); j < ran.size(); j++) {
        if (ran[j].first - from < 1000 - 1e-6)
            continue;
        long ticks = 0;
        bool hasgap = false;
        for (size_t i = j; i >= size_t(first) && ran[j].first - ran[i].first < 1000 - 1e-6; i--) {
            ticks += ran[i].second;
            hasgap = hasgap || ran[i].first - ran[i - 1].first > 4 * interval;
        }
        if (!hasgap) {
            run.fewest = std::min(run.fewest, ticks);
            run.most = std::max(run.most, ticks);
        }
    }
    return run;
}

const Screen SCREENS[] = {
    {"60 Hz", 60},
    {"59.94 Hz", 59.94},
    {"58.8 Hz", 58.8},
    {"50 Hz", 50},
    {"75 Hz", 75},
    {"90 Hz", 90},
    {"120 Hz", 120},
    {"144 Hz", 144},
    {"60 Hz, stalled 2 s", 60, 3000, 2000},
    {"50 Hz, stalled 2 s", 50, 3000, 2000},
    {"144 Hz, stalled 2 s", 144, 3000, 2000},
    {"59.94 Hz, hidden 60 s", 59.94, 4000, 60000},
    {"120 Hz, hidden 60 s", 120, 4000, 60000},
    {"60 Hz, across the counter's wrap", 60, 0, 0, 4294967296.0 - 5000},
    {"60 Hz, a third of its frames left out", 60, 0, 0, 5000, 1.0 / 3},
    {"60 Hz, half of its frames left out", 60, 0, 0, 5000, 0.5},
    {"50 Hz, a third of its frames left out", 50, 0, 0, 5000, 1.0 / 3},
    {"60 Hz, half of its frames left out, stalled 2 s", 60, 3000, 2000, 5000, 0.5},
};

const Lateness LATENESS[] = {
    {"on time", 0, 0},
    {"0 to 10 ms late", 0, 10},
    {"4 to 8 ms late", 4, 8},
    {"10 ms late", 10, 10},
    {"0 to 10 ms late in every other second", 0, 10, true},
};

// The loads of one screen with one lateness that break a rule of the
// schedule, each with what broke: the ticks' count and rate, the pictures
// repeated and lost over what the rates force, how early or late a tick runs
// against its frame's time, the catch-up after a gap.
std::vector<std::string> faults(const Screen &screen, const Lateness &lateness, const Rule &rule, unsigned loads)
{
    const double interval = 1000 / screen.hz;
    const long expected = std::lround((10000 + std::ceil(screen.gapms / interval) * interval) / PERIOD_MS);
    std::vector<std::string> found;
    for (unsigned load = 0; load < loads; load++) {
        Played run = simulate(screen, lateness, interval * load / loads, load, rule);
        std::string fault;
        auto check = [&](bool ok, const std::string &what) {
            if (!ok)
                fault += " " + what + ";";
        };
        // The ticks of ten seconds, and of any second, of frames, which
        // begin and end with a frame: one more or fewer, or as many as the
        // longest step between frames holds.
        const long spread = std::max(1L, long(std::floor(run.longeststep / PERIOD_MS + 1e-9)));
        check(std::abs(run.ticks - expected) <= spread, std::to_string(run.ticks) + " ticks");
        // Where the browser leaves frames out, the frames' clock, gone on
        // from the fit that began on a step of several frames, may be set
        // afresh once, and one picture more repeated or lost.
        check(run.excess() <= 1,
              std::to_string(run.repeated) + " repeated and " + std::to_string(run.lost) + " lost in " +
                  std::to_string(run.frames) + " frames of " + std::to_string(run.pictureticks) + " ticks");
        // A frame's time on SDL's clock is up to 2 ms off its time; a tick
        // waits for a frame to come, and runs up to the frame fitted ahead.
        check(run.worstearly <= run.longeststep + 2, "a tick " + std::to_string(run.worstearly) + " ms early");
        check(run.worstlate <= run.longeststep + 2, "a tick " + std::to_string(run.worstlate) + " ms late");
        check(run.fewest >= 60 - spread && run.most <= 60 + spread,
              std::to_string(run.fewest) + " to " + std::to_string(run.most) + " ticks a second");
        check(run.caughtup, "ticks overdue after the gap left to later frames");
        check(run.catchuppaints <= 2, std::to_string(run.catchuppaints) + " ticks painted in the catch-up");
        if (!fault.empty())
            found.push_back("page load " + std::to_string(load) + ":" + fault);
    }
    return found;
}

std::string named(const char *text)
{
    std::string name;
    for (const char *c = text; *c; c++)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

class Pace : public ::testing::TestWithParam<std::tuple<Screen, Lateness>> {};

TEST_P(Pace, TicksKeepTheirRateAndMeetTheFrames)
{
    const auto [screen, lateness] = GetParam();
    std::vector<std::string> found = faults(screen, lateness, frameticks, 96);
    std::string all;
    for (const std::string &fault : found)
        all += "\n  " + fault;
    EXPECT_TRUE(found.empty()) << found.size() << " of 96 page loads broke a rule:" << all;
}

INSTANTIATE_TEST_SUITE_P(Screens, Pace, ::testing::Combine(::testing::ValuesIn(SCREENS), ::testing::ValuesIn(LATENESS)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, Lateness>> &info) {
                             return named(std::get<0>(info.param).name) + "_" + named(std::get<1>(info.param).name);
                         });

// The check can fail: ticks run as they come due on SDL's clock alone, as
// the desktop runs them, meet a 60 Hz screen's frames at a phase that SDL's
// wavering millisecond moves, and repeat and lose pictures.
TEST(PaceControl, TicksRunAsTheyComeDueStutterOnA60HzScreen)
{
    // Painted as the desktop paints, by SDL's clock.
    Rule asdue = [](FramePace &pace, const TickRef &last, Uint32 now, double, double) {
        pace.now = now;
        return int(std::max<Sint64>(0, signedthirdssince(last, now) / PERIOD_THIRDS));
    };
    long worst = 0;
    for (unsigned load = 0; load < 24; load++)
        worst = std::max(worst, simulate({"60 Hz", 60}, LATENESS[0], 1000.0 / 60 * load / 24, load, asdue).excess());
    EXPECT_GT(worst, 1);
}

// The checks can fail on late callbacks: the schedule that takes SDL's clock
// read in the callback for the frame's time, as the browser's port did,
// breaks them on a 60 Hz screen whose callbacks come 0 to 10 ms late, as it
// keeps them on time.
TEST(PaceControl, TheClockReadInTheCallbackTakenForTheFramesTimeFailsLateCallbacks)
{
    Rule byclock = [](FramePace &pace, const TickRef &last, Uint32 now, double frametime, double) {
        return frameticks(pace, last, now, frametime, 0);
    };
    const Screen screen = {"60 Hz", 60};
    EXPECT_TRUE(faults(screen, LATENESS[0], byclock, 24).empty());
    EXPECT_FALSE(faults(screen, LATENESS[1], byclock, 24).empty());
}

} // namespace
