"""Writes docs/performance.md and its plot from the figures bench/measure left.

Usage: python3 bench/report.py RESULTS_DIR DOCS_DIR [WINDOWS_RESULTS_DIR]
The third folder, from bench/windows, adds the Windows build's figures.
"""
import json
import math
import statistics
import subprocess
import sys
from pathlib import Path

import report_web
from report_web import keyvalues

results, docs = Path(sys.argv[1]), Path(sys.argv[2])
PERIOD_MS = 1000 / 60


cv = {}


def medians(name):
    """Median real time in ns of every benchmark in a Google Benchmark file."""
    data = json.loads((results / name).read_text())
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "cv":
            cv[b["run_name"].removesuffix("/real_time")] = b["real_time"]
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            out[b["run_name"].removesuffix("/real_time")] = b["real_time"] * scale
    return out, data["context"]


rules, rulesctx = medians("rules.json")
paint, paintctx = medians("paint.json")
loop = keyvalues((results / "loop.txt").read_text())
machine = dict(l.split("=", 1) for l in (results / "machine.txt").read_text().splitlines())
runs = {}
for line in (results / "startup.txt").read_text().splitlines():
    kv = keyvalues(line)
    runs.setdefault(kv["program"], []).append(kv)


def startup(prog, key):
    return statistics.median(float(r[key]) for r in runs[prog])


def us(ns):
    return f"{ns / 1e3:,.2f} µs"


def ms(ns):
    return f"{ns / 1e6:.3f} ms"


def verdict(ok):
    return "met" if ok else "**missed**"


tick = lambda a, b: rules[f"BM_tick_field/A:{a}/B:{b}"]
SIZES = (10, 100, 1000)
# Growth exponents: how the cost scales for a tenfold step in A or in B.
grow_a = {b: math.log10(tick(1000, b) / tick(100, b)) for b in SIZES}
grow_b = {a: math.log10(tick(a, 1000) / tick(a, 100)) for a in SIZES}

paint_flat = paint["BM_paint_start_scene"] / paint["BM_paint_flat_calls"]
paint_floor = paint["BM_paint_start_scene"] / paint["BM_clear_and_swap"]
start_game, start_base = startup("game", "first_frame_ms"), startup("baseline", "first_frame_ms")
start_quad = startup("baseline_quad", "first_frame_ms")
# The baselines present at once; the game paints its first frame on its first
# tick, one period after its loop starts. Like is compared with like.
start_like = start_quad + PERIOD_MS
rss_game, rss_base = startup("game", "maxrss_kib"), startup("baseline", "maxrss_kib")
rss_quad = startup("baseline_quad", "maxrss_kib")
tick_start = rules["BM_tick_start_scene"]
ticks, paints = int(loop["ticks"]), int(loop["paints"])
worst_b = max(grow_b.values())

# ---- The plot ----
dat = results / "tick.dat"
with dat.open("w") as f:
    for b in SIZES:
        f.write(f"# B = {b}\n")
        for a in SIZES:
            f.write(f"{a + b + 2} {tick(a, b) / 1e3} {a} {b}\n")
        f.write("\n\n")
    f.write("# getbyid\n")
    for n in (10, 100, 1000, 10000, 100000):
        f.write(f"{n} {rules[f'BM_getbyid_last/{n}'] / 1e3}\n")
png = docs / "tick-cost.png"
script = f"""
set terminal pngcairo size 900,560 font ',10'
set output '{png}'
set logscale xy
set grid
set key bottom right
set xlabel 'objects in the scene'
set ylabel 'time (µs)'
set title 'One tick of the rules, and one getbyid walk, against the number of objects'
plot '{dat}' index 0 using 1:2 with linespoints title 'tick, 10 bullets, 10/100/1000 asteroids', \\
     '' index 1 using 1:2 with linespoints title 'tick, 100 bullets, 10/100/1000 asteroids', \\
     '' index 2 using 1:2 with linespoints title 'tick, 1000 bullets, 10/100/1000 asteroids', \\
     '' index 3 using 1:2 with linespoints title 'getbyid of the last object', \\
     {PERIOD_MS * 1e3} with lines dashtype 2 title 'one period, 16.7 ms'
"""
subprocess.run(["gnuplot"], input=script, text=True, check=True)

# ---- The document ----
grid = "\n".join(f"| A = {a} | " + " | ".join(us(tick(a, b)) for b in SIZES) + " |" for a in SIZES)
lookups = "\n".join(f"| {n:,} | {us(rules[f'BM_getbyid_last/{n}'])} | "
                    f"{rules[f'BM_getbyid_last/{n}'] / n:.1f} ns |"
                    for n in (10, 100, 1000, 10000, 100000))
start_lines = "\n".join(
    f"| {label} | {startup(p, 'first_frame_ms'):.1f} ms | "
    f"{min(float(r['first_frame_ms']) for r in runs[p]):.1f} ms | "
    f"{startup(p, 'maxrss_kib') / 1024:.1f} MiB |"
    for p, label in (("baseline", "baseline: window, context, one cleared frame"),
                     ("baseline_quad", "baseline with one immediate-mode quad"),
                     ("game", "the game, to its first painted frame")))

doc = f"""# Performance

Every figure here was measured by `scripts/bench` on the machine below; run it
again to measure yours. It builds in Release, runs everything under its own
Xvfb with Mesa's software renderer and rewrites this page and
[tick-cost.png](tick-cost.png).

Machine: {machine['cpu']}, {machine['cores']} cores, {machine['memory_gib']} GiB,
{machine['os']}, kernel {machine['kernel']}; {machine['compiler']}; SDL {machine['sdl']};
OpenGL {paintctx.get('gl_renderer', '?')}, {paintctx.get('gl_version', '?')}; no GPU.
Measured {machine['date']}, load average {machine['load']} at the end.
Times are medians of repeated runs (Google Benchmark repetitions; 20 start-ups
of each program). Debian's Google Benchmark library says it was built as
debug; that touches only its own timing loop, while the code measured is built
in Release.

## Goals

| goal | measured | ratio or share | |
|---|---|---|---|
| `orv::paint` within 1.10x of the same calls replayed flat | {ms(paint['BM_paint_start_scene'])} vs {ms(paint['BM_paint_flat_calls'])} | {paint_flat:.3f}x | {verdict(paint_flat <= 1.10)} |
| start scene within 1.5x of the clear-and-swap floor | {ms(paint['BM_paint_start_scene'])} vs {ms(paint['BM_clear_and_swap'])} | {paint_floor:.3f}x | {verdict(paint_floor <= 1.5)} |
| start-up to the first frame within 1.10x of the baseline that draws one quad, plus the one period the game waits for its first tick | {start_game:.1f} ms vs {start_quad:.1f} + {PERIOD_MS:.1f} ms | {start_game / start_like:.3f}x | {verdict(start_game / start_like <= 1.10)} |
| peak memory within 1.10x of the baseline that draws one quad | {rss_game / 1024:.1f} MiB vs {rss_quad / 1024:.1f} MiB | {rss_game / rss_quad:.3f}x | {verdict(rss_game / rss_quad <= 1.10)} |
| a tick of the start scene under 1% of the 16.7 ms period | {us(tick_start)} | {tick_start / 1e6 / PERIOD_MS * 100:.4f}% | {verdict(tick_start / 1e6 < PERIOD_MS / 100)} |
| tick cost grows with A x B and nothing worse | tenfold B at A = 10 costs {10 ** grow_b[10]:.0f}x | exponent in B up to {worst_b:.2f} | {verdict(worst_b < 1.3)} |
| 600 ticks +-1 in 10 s | {ticks} ticks, {paints} paints | | {verdict(abs(ticks - 600) <= 1)} |

## Rules

One tick through the loop's own entry, `runloop`, on a simulated clock that
makes exactly one tick due at each wait and with a painter that draws nothing.
Each figure therefore includes the loop's fixed cost: entering `runloop`, two
clock reads, one drain. The camera and the ship alone measure that cost. Scenes
are rebuilt every 60 ticks outside the timer; in the bullet scenes no bullet
hits and nothing is culled, so each tick does the same work.

| scene | one tick |
|---|---|
| camera and ship only (the loop's own cost) | {us(rules['BM_tick_loop_only'])} |
| start scene: camera, ship, ten asteroids | {us(tick_start)} |
| start scene and 8 bullets in flight | {us(rules['BM_tick_start_scene_8_bullets'])} |

A asteroids and B bullets (and the camera and ship):

| | B = 10 | B = 100 | B = 1000 |
|---|---|---|---|
{grid}

Growth for a tenfold step (1 is linear): in A at B = 10, 100, 1000:
{', '.join(f'{grow_a[b]:.2f}' for b in SIZES)}; in B at A = 10, 100, 1000:
{', '.join(f'{grow_b[a]:.2f}' for a in SIZES)}.

![tick cost against the number of objects](tick-cost.png)

`orv::getbyid` of the last of n direct children, a walk over the whole tree:

| objects | one lookup | per object |
|---|---|---|
{lookups}

Appending a cube the way the game does (a local `orv::makecube` appended by
copy): {us(rules['BM_append_cube'])}; `mkbullet`, which also sets the bullet's
members: {us(rules['BM_mkbullet'])}.

## Painting

One window and context, 512 by 512, side by side in one process; wall-clock
time per frame, because the software renderer draws on worker threads. Before
timing, the flat replay's frame is checked pixel for pixel against
`orv::paint`'s and against a cleared frame.

| frame | median time | spread over repetitions (cv) | against the floor |
|---|---|---|---|
| floor: `glClear` and swap | {ms(paint['BM_clear_and_swap'])} | {cv['BM_clear_and_swap'] * 100:.0f}% | 1.000x |
| start scene through `orv::paint` | {ms(paint['BM_paint_start_scene'])} | {cv['BM_paint_start_scene'] * 100:.0f}% | {paint_floor:.3f}x |
| the same OpenGL calls replayed flat | {ms(paint['BM_paint_flat_calls'])} | {cv['BM_paint_flat_calls'] * 100:.0f}% | {paint['BM_paint_flat_calls'] / paint['BM_clear_and_swap']:.3f}x |

## Start-up and memory

From `fork` and `exec` to the first frame the X server receives for the
program's window (the first DAMAGE event on it), then the window is asked to
close and the peak resident memory comes from `wait4`.

| program | median first frame | fastest | median peak RSS |
|---|---|---|---|
{start_lines}

## The loop on SDL's real clock

The start scene, `SDL_GetTicks`, SDL's event queue and `orv::paint`, for ten
seconds (the loop is handed a quit at the first tick 10,000 ms after entry).

| figure | value |
|---|---|
| ticks, paints | {ticks}, {paints} |
| interval between ticks: mean, standard deviation | {float(loop['gap_mean_ms']):.3f} ms, {float(loop['gap_sd_ms']):.3f} ms |
| interval: min, 1st percentile, median, 99th percentile, max | {float(loop['gap_min_ms']):.2f}, {float(loop['gap_p01_ms']):.2f}, {float(loop['gap_p50_ms']):.2f}, {float(loop['gap_p99_ms']):.2f}, {float(loop['gap_max_ms']):.2f} ms |
| wall time in the ticks' work (paint, drain, rules) | {float(loop['work_wall_s']):.3f} s of {float(loop['wall_s']):.3f} s |
| CPU time of the loop's thread: all, in the wait | {float(loop['loop_thread_cpu_s']):.3f} s, {float(loop['wait_cpu_s']):.3f} s |
| CPU time of the whole process (with the renderer's threads) | {float(loop['process_cpu_s']):.3f} s |
| clock reads | {int(loop['clock_reads']):,} ({int(loop['clock_reads']) / ticks:,.0f} a tick) |

The wait polls the clock without sleeping, so it keeps one core busy the whole
time that the ticks' work leaves: {float(loop['wait_cpu_s']) / float(loop['wall_s']) * 100:.0f}% of a core here.
Three ticks in every 50 ms come 17, 17 and 16 ms apart, a standard deviation of
0.47 ms by themselves; the rest of the spread is the wait reading a millisecond
clock and the frames that take longer than usual.

## What the figures show
"""
notes = []
notes.append(
    f"- The tree walk costs nothing measurable next to the renderer: `orv::paint` and its flat "
    f"replay differ by {abs(paint['BM_paint_start_scene'] - paint['BM_paint_flat_calls']) / 1e3:.0f} µs "
    f"in frames of about {paint['BM_paint_flat_calls'] / 1e6:.2f} ms, within the run-to-run spread "
    f"of the frame times, while the whole rules tick of the same scene takes {us(tick_start)}. "
    f"Most of a frame is the floor itself, clearing and presenting 512 by 512 pixels through "
    f"Xvfb: {paint['BM_clear_and_swap'] / paint['BM_paint_start_scene'] * 100:.0f}% of the start scene's frame.")
notes.append(
    f"- Start-up: the game paints its first frame on its first tick, one period "
    f"({PERIOD_MS:.1f} ms) after the loop starts, as the loop is meant to; the baseline "
    f"presents at once. The software renderer's first draw also compiles its drawing code: "
    f"the baseline with a single immediate-mode quad takes {start_quad:.1f} ms. "
    f"The goal compares the game with that baseline plus the one period: "
    f"{start_game / start_like:.3f}x ({start_game / start_quad:.3f}x against the baseline alone).")
notes.append(
    f"- Peak memory: drawing anything at all through Mesa's llvmpipe brings in its "
    f"compiler. The baseline that draws one quad peaks at {rss_quad / 1024:.1f} MiB against "
    f"{rss_base / 1024:.1f} MiB for the cleared frame, and the game peaks at "
    f"{rss_game / 1024:.1f} MiB, {rss_game / rss_quad:.3f}x the quad. The step is the "
    f"platform's, paid on the first draw; the game's own tree is a few tens of KiB.")
notes.append(
    f"- Growth: the bullet pass finds the asteroids once per tick and then tests every bullet "
    f"against them, so a tick costs about A x B tests plus one walk of the scene: ten times the "
    f"bullets at ten asteroids costs {10 ** grow_b[10]:.1f}x (exponent {grow_b[10]:.2f}), and ten "
    f"times the asteroids at ten bullets costs {10 ** grow_a[10]:.1f}x (exponent "
    f"{grow_a[10]:.2f}).")
notes.append(
    "- The cost per object of `orv::getbyid` and of the passes rises with the scene's size "
    "because every object is a node of a linked list holding a further list of faces, "
    "scattered through memory: once the scene no longer fits in the caches each object "
    "is a cache miss.")
doc += "\n".join(notes) + "\n"
doc += report_web.section(results, loop, paint["BM_paint_start_scene"])


# ---- The Windows build under Wine ----
def windows_section(wine):
    def frames(name):
        first, renderer = (wine / name).read_text().splitlines()[:2]
        return keyvalues(first), renderer

    wloop = keyvalues((wine / "loop.txt").read_text())
    wframe, wrenderer = frames("frame.txt")
    nframe, _ = frames("native-frame.txt")
    wmachine = dict(l.split("=", 1) for l in (wine / "machine.txt").read_text().splitlines())

    def row(label, key, unit, digits):
        return (f"| {label} | {float(loop[key]):.{digits}f} {unit} | "
                f"{float(wloop[key]):.{digits}f} {unit} |")

    def frame_row(label, key):
        return (f"| {label} | {float(nframe[key]):.3f} ms | {float(wframe[key]):.3f} ms | "
                f"{float(wframe[key]) / float(nframe[key]):.2f}x |")

    def more_or_less(difference):
        return "more" if difference > 0 else "less"

    cost = float(wframe["start_scene_ms"]) - float(nframe["start_scene_ms"])
    floor_cost = float(wframe["floor_ms"]) - float(nframe["floor_ms"])
    return f"""
## The Windows build under Wine

The game cross-built for 64-bit Windows as the Windows zip has it ({wmachine['compiler']};
SDL {wmachine['sdl']} built from its release tarball), run under {wmachine['wine']} on the
same machine and the same kind of private Xvfb: Wine hands OpenGL to the same
Mesa ({wrenderer}). Measured by `bench/windows` on {wmachine['date']}, load
average {wmachine['load']} at the end. The loop is the same ten seconds of the start
scene as above; the frame times come from one harness, `bench/frametime`, built
both ways and run one after the other: 15 repetitions of 0.3 s of frames each,
the median.

| the loop on the real clock, 10 s | native | Windows build under Wine |
|---|---|---|
| ticks, paints | {ticks}, {paints} | {int(wloop['ticks'])}, {int(wloop['paints'])} |
{row("interval between ticks: mean", "gap_mean_ms", "ms", 3)}
{row("interval: standard deviation", "gap_sd_ms", "ms", 3)}
{row("interval: min", "gap_min_ms", "ms", 2)}
{row("interval: max", "gap_max_ms", "ms", 2)}
{row("wall time in the ticks' work", "work_wall_s", "s", 3)}
{row("CPU time of the whole process", "process_cpu_s", "s", 3)}

| frame time | native | Windows build under Wine | Wine against native |
|---|---|---|---|
{frame_row("start scene through `orv::paint`", "start_scene_ms")}
{frame_row("the floor: clear and swap", "floor_ms")}

The port keeps the schedule: {int(wloop['ticks'])} ticks and {int(wloop['paints'])} paints in ten
seconds. A frame of the start scene takes {abs(cost):.3f} ms {more_or_less(cost)} under Wine than
the native build in the same harness, and the floor alone, which any program pays to
present a frame through Wine's window and OpenGL layer, {abs(floor_cost):.3f} ms {more_or_less(floor_cost)}.
"""


if len(sys.argv) > 3:
    doc += windows_section(Path(sys.argv[3]))
# What was measured by hand, from its heading to the page's end, stays.
page = docs / "performance.md"
old = page.read_text() if page.exists() else ""
if "\n## Measured by hand\n" in old:
    doc = doc.rstrip("\n") + "\n\n" + old[old.index("\n## Measured by hand\n") + 1:]
page.write_text(doc)
