// The browser's schedule of ticks in animation frames, on simulated screens:
// frames at a screen's rate, each frame's time and SDL's clock read in it
// wavering by up to a millisecond, from many starting phases, as page loads
// start at any moment.
#include "framepace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

const double PERIOD_MS = 1000.0 / 60;

struct Screen {
    const char *name;
    double hz;
    double gapat = 0;      // ms into the run when no frame comes ...
    double gapms = 0;      // ... for this long (a stalled page, a hidden tab)
    double startms = 5000; // SDL's clock at the loop's start
};

struct Played {
    long ticks = 0; // in ten seconds of frames, and the gap
    // Pictures from the third frame on, but for the frame after a gap:
    long frames = 0, pictureticks = 0, repeated = 0, lost = 0;
    double worstearly = 0, worstlate = 0; // ms, but for the catch-up after a gap
    long fewest = 1000, most = 0;         // ticks in any second of frames
    bool caughtup = true;                 // the frame after a gap ran every overdue tick

    long forced() const { return std::abs(pictureticks - frames); }
    long excess() const { return repeated + lost - forced(); }
};

using Rule = std::function<int(FramePace &, const TickRef &, Uint32, double)>;

// Ten seconds of frames from the loop's third (and the gap, if any), the
// loop having started `phase` ms before its first: the first runs the ticks
// due, the second measures the frames' interval and sets their clock.
Played simulate(const Screen &screen, double phase, unsigned seed, const Rule &rule)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> waver(-1, 1);
    const double interval = 1000 / screen.hz;
    const double start = screen.startms;
    TickRef last = {Uint32(Uint64(std::llround(start))), 0};
    FramePace pace;
    Played run;
    long ticksrun = 0;
    std::vector<std::pair<double, long>> ran; // each frame's time and ticks
    bool wasgapped = false;
    double from = 0, to = 0;
    for (long k = 0;; k++) {
        double t = start + phase + double(k) * interval;
        bool gapped = screen.gapms > 0 && t - start >= screen.gapat;
        if (gapped)
            t += std::ceil(screen.gapms / interval) * interval;
        if (k == 2) {
            from = t;
            to = t + 10000 + (screen.gapms > 0 ? std::ceil(screen.gapms / interval) * interval : 0);
        }
        if (k > 2 && t >= to - 1e-6)
            break;
        bool catchup = gapped && !wasgapped;
        wasgapped = gapped;
        Uint32 now = Uint32(Uint64(std::floor(t + waver(random))));
        double frametime = t - start + waver(random); // the page's clock starts at 0
        int n = rule(pace, last, now, frametime);
        int shown = 0;
        for (int i = 0; i < n; i++) {
            advance(last);
            ticksrun++;
            double due = start + double(ticksrun) * PERIOD_MS;
            if (signedthirdssince(last, now) < PERIOD_THIRDS)
                shown = 1;
            if (!catchup) {
                run.worstearly = std::max(run.worstearly, due - t);
                run.worstlate = std::max(run.worstlate, t - due);
            }
        }
        if (catchup)
            run.caughtup = signedthirdssince(last, now) < PERIOD_THIRDS;
        ran.push_back({t, n});
        // The loop has only begun, or the ticks overdue after the gap are the gap's.
        if (k < 2)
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
    for (size_t j = 2; j < ran.size(); j++) {
        if (ran[j].first - from < 1000 - 1e-6)
            continue;
        long ticks = 0;
        bool hasgap = false;
        for (size_t i = j; i > 1 && ran[j].first - ran[i].first < 1000 - 1e-6; i--) {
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
};

class Pace : public ::testing::TestWithParam<Screen> {};

TEST_P(Pace, TicksKeepTheirRateAndMeetTheFrames)
{
    const Screen screen = GetParam();
    const double interval = 1000 / screen.hz;
    const long expected = std::lround((10000 + std::ceil(screen.gapms / interval) * interval) / PERIOD_MS);
    for (unsigned load = 0; load < 96; load++) {
        double phase = interval * load / 96;
        Played run = simulate(screen, phase, load, frameticks);
        SCOPED_TRACE(std::string(screen.name) + ", page load " + std::to_string(load));
        EXPECT_LE(std::abs(run.ticks - expected), 1) << run.ticks << " ticks";
        EXPECT_LE(run.excess(), 1) << run.repeated << " repeated and " << run.lost << " lost in "
                                   << run.frames << " frames of " << run.ticks << " ticks";
        // A frame's clock reading is up to 2 ms off its time.
        EXPECT_LE(run.worstearly, interval + 2);
        EXPECT_LE(run.worstlate, interval + 2);
        EXPECT_GE(run.fewest, 59);
        EXPECT_LE(run.most, 61);
        EXPECT_TRUE(run.caughtup);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Pace, ::testing::ValuesIn(SCREENS),
                         [](const ::testing::TestParamInfo<Screen> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; c++)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The check can fail: ticks run as they come due on SDL's clock alone, as
// the desktop runs them, meet a 60 Hz screen's frames at a phase that SDL's
// wavering millisecond moves, and repeat and lose pictures.
TEST(PaceControl, TicksRunAsTheyComeDueStutterOnA60HzScreen)
{
    Rule asdue = [](FramePace &, const TickRef &last, Uint32 now, double) {
        return int(std::max<Sint64>(0, signedthirdssince(last, now) / PERIOD_THIRDS));
    };
    long worst = 0;
    for (unsigned load = 0; load < 24; load++)
        worst = std::max(worst, simulate({"60 Hz", 60}, 1000.0 / 60 * load / 24, load, asdue).excess());
    EXPECT_GT(worst, 1);
}

} // namespace
