// The loop's schedule: 60 ticks a second on SDL's millisecond clock.
#include "scenes.h"
#include "simloop.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Tick k (from 1) is due at the first whole millisecond at or after
// start + k * 1000 / 60.
Uint32 dueat(Uint32 start, long k) { return start + Uint32((50 * Uint64(k) + 2) / 3); }

class Loop : public ::testing::Test {
protected:
    void SetUp() override { gamescene(false); }
};

TEST_F(Loop, TicksComeSeventeenSeventeenSixteenMillisecondsApart)
{
    Sim sim;
    sim.now = 1000;
    std::vector<Uint32> times;
    sim.ontick = [&](Sim &s) { times.push_back(s.due); };
    ASSERT_EQ(play(sim, 7), 0);
    std::vector<Uint32> expected = {1017, 1034, 1050, 1067, 1084, 1100, 1117};
    EXPECT_EQ(times, expected);
    EXPECT_EQ(sim.paints, 7);
}

TEST_F(Loop, ThreeSecondsOfKeepingUpRunAndPaint180Ticks)
{
    Sim sim;
    long late = 0;
    sim.ontick = [&](Sim &s) {
        late += s.due != dueat(s.start, s.ticks);
        if (s.due - s.start >= 3000)
            s.quitat = s.ticks;
    };
    sim.quitat = -1;
    ASSERT_EQ(runloop(sim.io()), 0);
    EXPECT_EQ(sim.ticks, 180);
    EXPECT_EQ(sim.paints, 180);
    EXPECT_EQ(late, 0);
}

TEST_F(Loop, ALateTickIsNotPaintedAndOverdueTicksRunBackToBack)
{
    Sim sim;
    std::vector<Uint32> times;
    std::vector<long> painted;
    sim.ontick = [&](Sim &s) { times.push_back(s.due); };
    // Tick 10's frame takes 100 ms, six periods.
    sim.onpaint = [&](Sim &s) {
        painted.push_back(s.ticks + 1);
        if (s.ticks + 1 == 10)
            s.now += 100;
    };
    ASSERT_EQ(play(sim, 30), 0);
    ASSERT_EQ(times.size(), 30u);

    // Ticks 11 to 15 are a period or more late: none is painted, and each
    // starts two clock readings after the one before.
    for (long k = 11; k <= 15; k++) {
        EXPECT_EQ(std::count(painted.begin(), painted.end(), k), 0) << "tick " << k;
        if (k > 11) {
            EXPECT_EQ(times[k - 1] - times[k - 2], 2u) << "tick " << k;
        }
    }
    // Tick 16 is less than a period late: painted, and the schedule is back.
    EXPECT_EQ(std::count(painted.begin(), painted.end(), 16), 1);
    for (long k = 17; k <= 30; k++)
        EXPECT_EQ(times[k - 1], dueat(sim.start, k)) << "tick " << k;
    EXPECT_EQ(sim.paints, 25);
}

TEST_F(Loop, TheCountersWrapDoesNotDisturbTheSchedule)
{
    Sim sim;
    sim.now = 0xFFFFFFFFu - 1500;
    long offschedule = 0;
    sim.ontick = [&](Sim &s) { offschedule += s.due != dueat(s.start, s.ticks); };
    ASSERT_EQ(play(sim, 180), 0);
    EXPECT_EQ(offschedule, 0);
    EXPECT_EQ(sim.paints, 180);
    EXPECT_LT(sim.due, 1600u); // it did wrap
}

TEST_F(Loop, DaysOfRunningAcrossTheWrapKeepExactlySixtyTicksASecond)
{
    const Uint64 days = 3, ms = days * 24 * 60 * 60 * 1000;
    Sim sim;
    sim.now = 0xFFFFFFFFu - 24 * 60 * 60 * 1000; // a day before the wrap
    long offschedule = 0;
    Uint64 elapsed = 0;
    Uint32 lasttime = 0;
    sim.ontick = [&](Sim &s) {
        offschedule += s.due != dueat(s.start, s.ticks);
        elapsed += Uint32(s.due - (s.ticks == 1 ? s.start : lasttime));
        lasttime = s.due;
        if (elapsed >= ms)
            s.quitat = s.ticks;
    };
    sim.quitat = -1;
    ASSERT_EQ(runloop(sim.io()), 0);
    EXPECT_EQ(sim.ticks, long(ms * 60 / 1000));
    EXPECT_EQ(sim.paints, sim.ticks);
    EXPECT_EQ(offschedule, 0);
    RecordProperty("simulated_ms", std::to_string(ms));
    RecordProperty("ticks", std::to_string(sim.ticks));
}

TEST_F(Loop, TheWaitReadsTheClockWithoutPollingOrPainting)
{
    Sim sim;
    ASSERT_EQ(play(sim, 1), 0);
    // Entry, 17 waiting readings up to the due one, one for the paint test.
    EXPECT_EQ(sim.reads, 1 + 17 + 1);
    EXPECT_EQ(sim.paints, 1);
}

TEST_F(Loop, WithoutACameraOrAShipTheLoopReturnsAtOnce)
{
    for (const char *missing : {"camera", "ship"}) {
        gamescene(true);
        orv::getbyid(missing)->id = "gone";
        Sim sim;
        EXPECT_EQ(runloop(sim.io()), 1) << missing;
        EXPECT_EQ(sim.ticks, 0) << missing;
        EXPECT_EQ(sim.paints, 0) << missing;
    }
}

} // namespace
