// Days of play on a simulated clock with seeded random input, the invariants
// of the game checked after every tick (see fuzz/rig.cpp).
#include "fuzz/rig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <random>

#ifndef SOAK_HOURS
#define SOAK_HOURS 72
#endif

namespace {

const Uint32 HOUR = 60 * 60 * 1000;

// Bytes held through operator new, which is all the game allocates (the
// tree's lists and strings), counted by the replacements at the end.
size_t heapinuse = 0;

// Seeded random play: arrows and space pressed and released, R now and then,
// other keys, mouse, window and other events, and now and then a slow frame.
struct Player {
    std::mt19937 rng{6};
    bool restarts = true;
    Uint32 quietfrom = 0; // no slow frames from this much elapsed time on

    Uint32 pick(Uint32 n) { return rng() % n; }

    // The last kind of window event the SDL built against has.
#if SDL_VERSION_ATLEAST(2, 0, 18)
    static const Uint8 lastwindowevent = SDL_WINDOWEVENT_DISPLAY_CHANGED;
#else
    static const Uint8 lastwindowevent = SDL_WINDOWEVENT_HIT_TEST;
#endif

    SDL_Event other()
    {
        static const SDL_Keycode keys[] = {SDLK_UP,     SDLK_DOWN, SDLK_a,      SDLK_ESCAPE, SDLK_1,
                                           SDLK_LSHIFT, SDLK_F4,   SDLK_RETURN, SDLK_q};
        switch (pick(8)) {
        case 0: return event(pick(2) ? SDL_KEYDOWN : SDL_KEYUP, keys[pick(9)]);
        case 1: return event(pick(2) ? SDL_KEYDOWN : SDL_KEYUP, SDL_Keycode(rng()));
        case 2: return event(SDL_MOUSEMOTION);
        case 3: return event(pick(2) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
        case 4: return event(SDL_MOUSEWHEEL);
        case 5: {
            SDL_Event e = event(SDL_WINDOWEVENT);
            e.window.event = Uint8(pick(lastwindowevent + 1));
            return e;
        }
        default: {
            // Any other kind, with random contents.
            SDL_Event e;
            for (size_t i = 0; i < sizeof e; i++)
                reinterpret_cast<unsigned char *>(&e)[i] = Uint8(rng());
            do
                e.type = SDL_FIRSTEVENT + 1 + pick(SDL_LASTEVENT - 1);
            while (e.type == SDL_QUIT || e.type == SDL_KEYDOWN || e.type == SDL_KEYUP);
            return e;
        }
        }
    }

    SDL_Event one()
    {
        static const SDL_Keycode held[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE};
        Uint32 r = pick(100);
        if (r < 60)
            return event(pick(2) ? SDL_KEYDOWN : SDL_KEYUP, held[pick(3)]);
        if (r < 62)
            return event(SDL_KEYUP, SDLK_r);
        return other();
    }

    void tick(Rig &rig)
    {
        if (pick(16) == 0)
            for (Uint32 n = 1 + pick(3); n > 0; n--)
                rig.sim.batch.push_back(one());
        // R about once in ten simulated minutes.
        if (restarts && pick(36000) == 0)
            rig.sim.batch.push_back(event(SDL_KEYDOWN, SDLK_r));
        if (pick(200000) == 0 && Uint32(rig.sim.due - rig.sim.start) < quietfrom)
            rig.sim.paintcost = 20 + pick(300);
    }
};

// The heap after ticks that leave the same number of objects in the tree must
// not have grown. The watch itself allocates nothing.
struct HeapWatch {
    std::array<size_t, 64> first{}; // objects in the tree -> heap bytes, 0 if unseen
    size_t sizes = 0;               // tree sizes seen
    size_t worst = 0;               // the largest growth seen

    void sample()
    {
        size_t objects = std::min(orv::scene.children.size(), first.size() - 1);
        size_t bytes = heapinuse;
        if (first[objects] == 0) {
            first[objects] = bytes;
            sizes++;
        } else if (bytes > first[objects]) {
            worst = std::max(worst, bytes - first[objects]);
        }
    }
};

TEST(Soak, DaysOfRandomPlayAcrossTheClocksWrapKeepEveryInvariant)
{
    const Uint32 ms = SOAK_HOURS * HOUR;
    Player player;
    player.quietfrom = ms - 60 * 1000;
    HeapWatch heap;
    bool wrapped = false;
    long restarts = 0;
    Rig rig;
    rig.ontick = [&](Rig &r) {
        wrapped |= r.sim.due < r.sim.start;
        if (r.sim.ticks % 600 == 0)
            heap.sample();
        if (Uint32(r.sim.due - r.sim.start) >= ms) {
            r.sim.quit = true;
            return;
        }
        player.tick(r);
        for (const SDL_Event &e : r.sim.batch)
            restarts += e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_r;
    };
    // Half a day before SDL's counter wraps.
    ASSERT_EQ(drive(rig, 0xFFFFFFFFu - 12 * HOUR), 0);
    EXPECT_EQ(rig.fault, "");
    EXPECT_EQ(rig.sim.ticks, dueticks(ms));
    EXPECT_TRUE(wrapped);
    EXPECT_GT(restarts, 0);
    EXPECT_EQ(rig.mostbullets, 8) << "the bound on bullets was never reached";
    EXPECT_EQ(heap.worst, 0u) << "the heap grew";
    EXPECT_GT(heap.sizes, 10u);
    RecordProperty("simulated_hours", SOAK_HOURS);
    RecordProperty("ticks", std::to_string(rig.sim.ticks));
    RecordProperty("paints", std::to_string(rig.sim.paints));
    RecordProperty("restarts", std::to_string(restarts));
    std::printf("soak: %d simulated hours, %ld ticks checked, %ld painted, %ld restarts, "
                "heap sampled at %zu tree sizes\n",
                SOAK_HOURS, rig.sim.ticks, rig.sim.paints, restarts, heap.sizes);
}

// Without a restart the ship's y grows 2 a second until the float's spacing
// at its y exceeds twice the step 2/60: at 2^20 the step rounds to nothing.
TEST(Soak, AFlightWithoutRestartStallsWhereTheStepRoundsAway)
{
#ifdef SOAK_SHORT
    GTEST_SKIP() << "five simulated days: the plain build runs this";
#endif
    const float stall = std::ldexp(1.0f, 20);
    Player player;
    player.restarts = false;
    player.quietfrom = 0;
    Rig rig;
    float lasty = 0;
    long stalledat = 0, backwards = 0;
    int binade = 10;
    std::printf("flight: from y     hour    ship step  bullet step  most bullets before\n");
    rig.ontick = [&](Rig &r) {
        float y = r.ship->y;
        backwards += y < lasty;
        if (y >= std::ldexp(1.0f, binade) && binade <= 20) {
            float b = y + 0.5f;
            std::printf("flight: 2^%-7d %7.2f  %.9g  %.9g  %d\n", binade,
                        (r.sim.due - r.sim.start) / double(HOUR), (y + 2.0f / 60) - y,
                        (b + 8.0f / 60) - b, r.mostbullets);
            binade++;
        }
        if (y == lasty && r.sim.ticks > 2 && !stalledat)
            stalledat = r.sim.ticks;
        lasty = y;
        // An hour past the stall.
        if (stalledat && r.sim.ticks - stalledat > dueticks(HOUR))
            r.sim.quit = true;
        else
            player.tick(r);
    };
    ASSERT_EQ(drive(rig, 0), 0);
    EXPECT_EQ(rig.fault, "");
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(rig.ship->y, stall);
    ASSERT_GT(stalledat, 0);
    EXPECT_EQ(rig.mostbullets, 12);
    double hours = stalledat / 60.0 / 3600;
    RecordProperty("stalled_after_hours", std::to_string(hours));
    RecordProperty("ticks", std::to_string(rig.sim.ticks));
    std::printf("flight: stalled at y %.9g after %.2f simulated hours; %ld ticks checked\n",
                rig.ship->y, hours, rig.sim.ticks);
}

void *counted_malloc(size_t n)
{
    void *p = std::malloc(n ? n : 1);
    if (p)
        heapinuse += malloc_usable_size(p);
    return p;
}

} // namespace

void *operator new(size_t n)
{
    void *p = counted_malloc(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// GoogleTest allocates some of its own with new (std::nothrow). Under
// AddressSanitizer, which has an operator new of each kind, that block would
// otherwise come from the sanitizer's own and reach std::free below.
void *operator new(size_t n, const std::nothrow_t &) noexcept { return counted_malloc(n); }

void operator delete(void *p) noexcept
{
    if (p)
        heapinuse -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { operator delete(p); }
