// The game's rules, one tick at a time, and the scene layer's tree operations.
#include "asteroids.h"
#include "orv.h"
#include "records.h"
#include "scenes.h"
#include "simloop.h"

#include <benchmark/benchmark.h>
#include <functional>

namespace {

// A scene is built afresh every second of simulated ticks, outside the timer,
// so each tick sees a scene like the one it was built as.
const long TICKS_PER_SCENE = 60;

void ticks(benchmark::State &state, const std::function<void()> &build)
{
    // The clock jumps to each tick's time, so a tick costs the loop's two
    // clock reads, one drain and the rules.
    Sim sim;
    sim.jump = true;
    LoopIO io = sim.io();
    long ran = TICKS_PER_SCENE;
    size_t objects = 0;
    for (auto _ : state) {
        if (ran == TICKS_PER_SCENE) {
            state.PauseTiming();
            if (objects && orv::scene.children.size() != objects)
                state.SkipWithError("an object was removed during the ticks");
            build();
            objects = orv::scene.children.size();
            ran = 0;
            state.ResumeTiming();
        }
        sim.rewind(0);
        if (runloop(io) != 0 || sim.ticks != 1 || sim.paints != 1)
            state.SkipWithError("the loop did not run one painted tick");
        ran++;
    }
    state.counters["objects"] = double(objects);
}

// Camera and ship only: the loop's own cost with the rules on two objects.
void BM_tick_loop_only(benchmark::State &state)
{
    ticks(state, [] { fieldscene(0, 0); });
}

void BM_tick_start_scene(benchmark::State &state)
{
    ticks(state, [] { gamescene(true); });
}

void BM_tick_start_scene_8_bullets(benchmark::State &state)
{
    ticks(state, [] {
        gamescene(true);
        addbullets(8);
    });
}

void BM_tick_field(benchmark::State &state)
{
    int asteroids = int(state.range(0)), bullets = int(state.range(1));
    ticks(state, [=] { fieldscene(asteroids, bullets); });
    state.counters["asteroids"] = asteroids;
    state.counters["bullets"] = bullets;
}

// The last of n direct children, so the walk visits them all.
void BM_getbyid_last(benchmark::State &state)
{
    orv::clearscene();
    orv::Obj cube = orv::makecube();
    cube.id = "asteroid";
    for (long i = 1; i < state.range(0); i++)
        orv::scene.children.push_back(cube);
    cube.id = "target";
    orv::scene.children.push_back(cube);
    for (auto _ : state) {
        orv::Obj *found = orv::getbyid("target");
        benchmark::DoNotOptimize(found);
        if (found != &orv::scene.children.back())
            state.SkipWithError("getbyid did not find the last child");
    }
    state.SetComplexityN(state.range(0));
}

// Appending the way the game does: build a local cube and append a copy.
const int APPENDS_PER_SCENE = 10000;

// Appends one object per iteration, emptying the scene outside the timer
// every APPENDS_PER_SCENE appends.
template <typename Append>
void appends(benchmark::State &state, Append append)
{
    orv::clearscene();
    int appended = 0;
    for (auto _ : state) {
        if (appended == APPENDS_PER_SCENE) {
            state.PauseTiming();
            orv::clearscene();
            appended = 0;
            state.ResumeTiming();
        }
        append();
        appended++;
    }
}

void BM_append_cube(benchmark::State &state)
{
    appends(state, [] { orv::scene.children.push_back(orv::makecube()); });
}

void BM_mkbullet(benchmark::State &state)
{
    appends(state, [] { mkbullet(0, 0); });
}

} // namespace

BENCHMARK(BM_tick_loop_only);
BENCHMARK(BM_tick_start_scene);
BENCHMARK(BM_tick_start_scene_8_bullets);
BENCHMARK(BM_tick_field)->ArgsProduct({{10, 100, 1000}, {10, 100, 1000}})->ArgNames({"A", "B"});
BENCHMARK(BM_getbyid_last)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_append_cube);
BENCHMARK(BM_mkbullet);

int main(int argc, char *argv[]) { return runrecorded(&argc, argv); }
