// The game loop on SDL's real clock, real event queue and orv::paint for ten
// seconds of the start scene: how many ticks and paints ran, how evenly the
// ticks came, and what the wait between them costs in CPU time.
// Prints one line of key=value figures.
#include "asteroids.h"
#include "orv.h"
#include "scenes.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const Uint32 RUN_MS = 10000;

double seconds(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Watch {
    Uint32 start = 0;
    bool entered = false;
    bool draining = false;
    bool inwork = false;
    long reads = 0, paints = 0;
    std::vector<double> tickat; // wall seconds at each drain's start
    double workwall = 0, workcpu = 0;

    // A tick's work runs from its paint, or its drain if it is not painted,
    // to the first clock reading of the next wait (or the loop's end).
    void beginwork()
    {
        if (!inwork) {
            inwork = true;
            workwall -= seconds(CLOCK_MONOTONIC);
            workcpu -= seconds(CLOCK_THREAD_CPUTIME_ID);
        }
    }

    void endwork()
    {
        if (inwork && !draining) {
            inwork = false;
            workwall += seconds(CLOCK_MONOTONIC);
            workcpu += seconds(CLOCK_THREAD_CPUTIME_ID);
        }
    }

    Uint32 read()
    {
        reads++;
        endwork();
        Uint32 now = SDL_GetTicks();
        if (!entered) {
            entered = true;
            start = now;
        }
        return now;
    }

    int poll(SDL_Event *event)
    {
        if (!draining) {
            draining = true;
            beginwork();
            tickat.push_back(seconds(CLOCK_MONOTONIC));
            if (SDL_GetTicks() - start >= RUN_MS) {
                SDL_Event quit = {};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        }
        int got = SDL_PollEvent(event);
        if (!got)
            draining = false;
        return got;
    }

    int paint()
    {
        beginwork();
        paints++;
        return orv::paint();
    }
};

} // namespace

int main(int, char *[])
{
    SDL_SetMainReady();
    if (orv::init() != 0)
        return 1;
    gamescene(true);

    Watch w;
    double wall0 = seconds(CLOCK_MONOTONIC);
    double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    double thread0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    int result = runloop({[&] { return w.read(); }, [&](SDL_Event *e) { return w.poll(e); },
                          [&] { return w.paint(); }});
    w.endwork();
    double wall = seconds(CLOCK_MONOTONIC) - wall0;
    double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    double thread = seconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    orv::quit();

    std::vector<double> gaps;
    for (size_t i = 1; i < w.tickat.size(); i++)
        gaps.push_back((w.tickat[i] - w.tickat[i - 1]) * 1e3);
    std::sort(gaps.begin(), gaps.end());
    double mean = 0, var = 0;
    for (double g : gaps)
        mean += g / double(gaps.size());
    for (double g : gaps)
        var += (g - mean) * (g - mean) / double(gaps.size());
    auto at = [&](double q) { return gaps[size_t(q * double(gaps.size() - 1))]; };

    std::printf("result=%d ticks=%zu paints=%ld wall_s=%.3f process_cpu_s=%.3f "
                "loop_thread_cpu_s=%.3f work_wall_s=%.3f work_cpu_s=%.3f "
                "wait_cpu_s=%.3f clock_reads=%ld gap_mean_ms=%.4f gap_sd_ms=%.4f "
                "gap_min_ms=%.3f gap_p01_ms=%.3f gap_p50_ms=%.3f gap_p99_ms=%.3f gap_max_ms=%.3f\n",
                result, w.tickat.size(), w.paints, wall, cpu, thread, w.workwall, w.workcpu,
                thread - w.workcpu, w.reads, mean, std::sqrt(var), gaps.front(), at(0.01),
                at(0.5), at(0.99), gaps.back());
    return result;
}
