"""Renders docs/performance.md from the benchmarks' records.

Usage: python3 bench/report.py RESULTS_DIR PAGE
Every benchmark leaves a file of records in RESULTS_DIR: a line each of
NAME=VALUE fields, headed by, or carrying, bench/stamp's date, commit, machine
and load. A benchmark whose file is missing shows as not measured.
"""
import math
import statistics
import sys
from pathlib import Path

results, page = Path(sys.argv[1]), Path(sys.argv[2])
PERIOD_MS = 1000 / 60


def records(name):
    path = results / name
    if not path.exists():
        return None
    return [dict(f.split("=", 1) for f in line.split()) for line in path.read_text().splitlines() if "=" in line]


def stamp_of(recs):
    return next(r for r in recs if "date" in r)


def machine(s):
    os = s["os"].replace("_", " ").replace("GNU/Linux ", "")
    return f"{os} {s['arch']}, {s['cores']} of {s['machine_cores']} cores, load {float(s['load1']):.0f}"


def verdict(ok):
    return "met" if ok else "**missed**"


goals = []  # goal, figure, ratio, verdict, stamp


def goal(text, recs, measure):
    """A row of the goals' table: measure(recs) gives its figure, ratio and whether it is met."""
    if recs is None:
        goals.append((text, "not measured", "", "", None))
    else:
        figure, ratio, ok = measure(recs)
        goals.append((text, figure, ratio, verdict(ok), stamp_of(recs)))


def gbench(recs):
    """Google Benchmark's medians (ns) and spreads (cv), by benchmark name."""
    median, cv = {}, {}
    for r in recs:
        name = r.get("name", "").removesuffix("/real_time")
        if r.get("stat") == "median":
            median[name] = float(r["real_ns"])
        elif r.get("stat") == "cv":
            cv[name] = float(r["real"])
    return median, cv


def us(ns):
    return f"{ns / 1e3:,.2f} µs"


def ms(ns):
    return f"{ns / 1e6:.3f} ms"


def ticks_goal(loop):
    figures = next(r for r in loop if "ticks" in r)
    ticks = int(figures["ticks"])
    return f"{ticks} ticks, {figures['paints']} paints", "", abs(ticks - 600) <= 1


def excess_goal(runs):
    excess = [int(r["excess"]) for r in runs]
    return (f"excess {', '.join(map(str, excess))} in {len(runs)} loads", "", max(excess) <= 1)


rules, paint, startup, loop = (records(n) for n in ("rules.txt", "paint.txt", "startup.txt", "loop.txt"))
wine_loop, wine_frame = records("wine-loop.txt"), records("wine-frame.txt")
web_loop, sizes, phone = records("web-loop.txt"), records("websizes.txt"), records("phone.txt")
playing, lighthouse = records("playing.txt"), records("lighthouse.txt")
pacing, memory = records("pacing.txt"), records("memory.txt")

# ---- Desktop ----
if rules:
    tick_ns, _ = gbench(rules)
    field = lambda a, b: tick_ns[f"BM_tick_field/A:{a}/B:{b}"]
    SIZES = (10, 100, 1000)
    grow_b = {a: math.log10(field(a, 1000) / field(a, 100)) for a in SIZES}
    grow_a = {b: math.log10(field(1000, b) / field(100, b)) for b in SIZES}
if paint:
    paint_ns, paint_cv = gbench(paint)
    scene, flat, floor = (paint_ns[k] for k in ("BM_paint_start_scene", "BM_paint_flat_calls", "BM_clear_and_swap"))
if startup:
    def start(program, key):
        return statistics.median(float(r[key]) for r in startup if r.get("program") == program)

goal("`orv::paint` within 1.10x of the same OpenGL calls replayed flat", paint,
     lambda _: (f"{ms(scene)} vs {ms(flat)}", f"{scene / flat:.3f}x", scene / flat <= 1.10))
goal("the start scene's frame within 1.5x of the clear-and-swap floor", paint,
     lambda _: (f"{ms(scene)} vs {ms(floor)}", f"{scene / floor:.3f}x", scene / floor <= 1.5))
goal("start-up to the first frame within 1.10x of the one-quad baseline's, plus the period before "
     "the game's first tick", startup,
     lambda _: (f"{start('game', 'first_frame_ms'):.1f} vs {start('baseline_quad', 'first_frame_ms'):.1f} + "
                f"{PERIOD_MS:.1f} ms",
                f"{start('game', 'first_frame_ms') / (start('baseline_quad', 'first_frame_ms') + PERIOD_MS):.3f}x",
                start("game", "first_frame_ms") / (start("baseline_quad", "first_frame_ms") + PERIOD_MS) <= 1.10))
goal("peak memory within 1.10x of the one-quad baseline's", startup,
     lambda _: (f"{start('game', 'maxrss_kib') / 1024:.1f} vs {start('baseline_quad', 'maxrss_kib') / 1024:.1f} MiB",
                f"{start('game', 'maxrss_kib') / start('baseline_quad', 'maxrss_kib'):.3f}x",
                start("game", "maxrss_kib") / start("baseline_quad", "maxrss_kib") <= 1.10))
goal("a tick of the start scene under 1% of the 16.7 ms period", rules,
     lambda _: (us(tick_ns["BM_tick_start_scene"]), f"{tick_ns['BM_tick_start_scene'] / 1e6 / PERIOD_MS:.4%}",
                tick_ns["BM_tick_start_scene"] / 1e6 < PERIOD_MS / 100))
goal("a tick's cost grows as asteroids x bullets and no faster (exponent below 1.3)", rules,
     lambda _: (f"tenfold bullets at 10 asteroids: {10 ** grow_b[10]:.1f}x", f"up to {max(grow_b.values()):.2f}",
                max(grow_b.values()) < 1.3))
goal("600 ticks, give or take one, in 10 s on SDL's real clock", loop, ticks_goal)
goal("the same under Wine, the Windows build", wine_loop, ticks_goal)

# ---- Web ----
goal("600 ticks, give or take one, in 10 s in headless Chromium", web_loop, ticks_goal)
if phone:
    p = phone[0]
goal("on the phone, the first frame within 1.10x of the one-quad floor page's", phone,
     lambda _: (f"{p['first_ship_ms']} vs {p['quad_ms']} ms", f"{float(p['to_quad']):.3f}x", float(p["to_quad"]) <= 1.10))
goal("on the phone, no main-thread task of the page's own over 200 ms at the start", phone,
     lambda _: (f"{p['longest_own_ms']} ms (the floor's {p['floor_longest_own_ms']} ms)", "",
                float(p["longest_own_ms"]) <= 200))
if playing:
    plays = [r for r in playing if r.get("run") == "untraced"]
    tasks = next(r for r in playing if r.get("run") == "traced_tasks")
goal("on the phone, no task of the page's own over 50 ms while it plays", playing,
     lambda _: (f"{float(tasks['own']):.0f} ms traced; {sum(int(r['longTasks']) for r in plays)} long tasks untraced",
                "", float(tasks["own"]) <= 50 and all(int(r["longTasks"]) == 0 for r in plays)))
goal("on the phone, repeated and lost pictures in 10 s of play at most what the rates force, plus one",
     playing, lambda _: excess_goal(plays))
CONDITIONS = (("chromium", "desktop", "Chromium"), ("chromium", "software", "Chromium, software compositing"),
              ("chromium", "phone", "Chromium, phone profile"), ("firefox", "desktop", "Firefox ESR"))
for engine, condition, label in CONDITIONS:
    runs = [r for r in pacing or [] if r["engine"] == engine and r["condition"] == condition]
    goal(f"the same, load after load: {label}", runs or None, lambda _: excess_goal(runs))
if lighthouse:
    lh = lighthouse[0]
goal("Lighthouse mobile performance at least 0.95", lighthouse,
     lambda _: (f"{lh['performance']} (runs {lh['performance_runs'].replace(',', ', ')})", "",
                float(lh["performance"]) >= 0.95))
goal("Lighthouse accessibility, best practices and SEO at 1", lighthouse,
     lambda _: (f"{lh['accessibility']}, {lh['best_practices']}, {lh['seo']}", "",
                all(float(lh[k]) == 1 for k in ("accessibility", "best_practices", "seo"))))
if memory:
    first, last = memory[0], memory[-1]
    KINDS = ("Buffer", "Texture", "Program", "Shader", "Framebuffer", "Renderbuffer")
    held = lambda s: [s[k].split("/")[0] for k in KINDS]
goal("a long play ends with the WebAssembly memory and the WebGL objects held as at its start", memory,
     lambda _: (f"{last['minute']} minutes: {int(last['wasm_memory_bytes']) / 1048576:.0f} MiB, "
                f"{sum(map(int, held(last)))} objects held", "",
                last["wasm_memory_bytes"] == first["wasm_memory_bytes"] and held(last) == held(first)))

# ---- The page ----
table = "\n".join(
    f"| {text} | {figure} | {ratio} | {ok} | " +
    (f"{s['date']} | {s['commit']} | {machine(s)} |" if s else "| | |")
    for text, figure, ratio, ok, s in goals)
out = [f"""# Performance

Every goal of the game's speed and memory, desktop and web, with its last
figure: when, on which commit and on what machine (the cores the benchmark
had, and the load average over a minute as it was taken). Most figures are
ratios to a floor timed in the same run, or counts, which load moves little;
the phone's task times and Lighthouse's scores move with it. No GPU: OpenGL is
Mesa's llvmpipe, WebGL Chromium's SwiftShader.

`scripts/bench` runs every benchmark but `bench/windows` (run after it); each
leaves its records in `build-bench-release/results`, and `bench/report.py`
renders this page from them. A benchmark's own output says more. The test
command's own time is in [testing.md](testing.md).

| goal | figure | ratio | | date | commit | machine |
|---|---|---|---|---|---|---|
{table}
"""]


def section(title, text, command, rows=""):
    out.append(f"\n## {title}\n\n{text.strip()}\n\n    {command}\n" + (f"\n{rows.strip()}\n" if rows else ""))


# Each row: a figure and its value; a section's rows are left out when its figures are missing.
def rows(pairs):
    return "| figure | value |\n|---|---|\n" + "\n".join(f"| {a} | {b} |" for a, b in pairs)


section("Rules and tree", """
`bench/rules_bench.cpp`: one tick through `runloop` on a simulated clock that
makes one tick due at each wait, with a painter that draws nothing, on the
start scene and on A asteroids and B bullets that never meet; `orv::getbyid`
of the last of n objects. The floor is the 16.7 ms period a tick must fit in.
Medians of 5 repetitions.""",
        "build-bench-release/bench/rules_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true",
        rules and rows([
            ("a tick: camera and ship only (the loop's own cost)", us(tick_ns["BM_tick_loop_only"])),
            ("a tick: the start scene, and with 8 bullets",
             f"{us(tick_ns['BM_tick_start_scene'])}, {us(tick_ns['BM_tick_start_scene_8_bullets'])}"),
            ("a tick: A, B = 10, 10; 1000, 10; 10, 1000; 1000, 1000",
             ", ".join(us(field(a, b)) for a, b in ((10, 10), (1000, 10), (10, 1000), (1000, 1000)))),
            ("growth for tenfold A at B = 10, 100, 1000; tenfold B at A = 10, 100, 1000",
             ", ".join(f"{grow_a[b]:.2f}" for b in SIZES) + "; " + ", ".join(f"{grow_b[a]:.2f}" for a in SIZES)),
            ("`orv::getbyid`, per object, of 10 and of 100,000",
             f"{tick_ns['BM_getbyid_last/10'] / 10:.1f} ns, {tick_ns['BM_getbyid_last/100000'] / 1e5:.1f} ns"),
            ("appending a cube; `mkbullet`", f"{us(tick_ns['BM_append_cube'])}; {us(tick_ns['BM_mkbullet'])}")]))

section("Painting", """
`bench/paint_bench.cpp`: frames of 512 by 512 on the wall clock (the software
renderer draws on worker threads): the start scene through `orv::paint`; the
same OpenGL calls replayed flat (`bench/flatpaint.cpp`), first checked to draw
the same pixels; and the floor, a frame that only clears and swaps. Medians of
15 interleaved repetitions of 0.3 s.""",
        "environments/with-xvfb build-bench-release/bench/paint_bench --benchmark_min_time=0.3 "
        "--benchmark_repetitions=15 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true",
        paint and rows([(f"{label}: median, spread (cv)", f"{ms(paint_ns[k])}, {paint_cv[k]:.0%}") for k, label in (
            ("BM_clear_and_swap", "the floor, clear and swap"), ("BM_paint_start_scene", "the start scene"),
            ("BM_paint_flat_calls", "the flat replay"))]))

section("Start-up and memory", """
`bench/startup.cpp` times a program from `fork` to the first frame the X
server receives for its window (its first DAMAGE event), asks the window to
close and reads the peak resident memory from `wait4`. The floors are
`bench/baseline.cpp`, a window and context cleared once, and the same drawing
one quad, which brings in the renderer's compiler as the game's first draw
does. 20 start-ups of each in turn; medians.""",
        "environments/with-xvfb build-bench-release/bench/startup build-bench-release/orvane3d",
        startup and rows([(label, f"{start(p, 'first_frame_ms'):.1f} ms, {start(p, 'maxrss_kib') / 1024:.1f} MiB")
                          for p, label in (("baseline", "the baseline: first frame, peak memory"),
                                           ("baseline_quad", "the baseline with one quad"),
                                           ("game", "the game"))]))

if loop:
    lf = next(r for r in loop if "ticks" in r)
section("The loop on SDL's real clock", """
`bench/loopfidelity.cpp`: the start scene with `SDL_GetTicks`, SDL's event
queue and `orv::paint` for ten seconds. The loop's own schedule is the floor:
600 ticks, three in every 50 ms, 17, 17 and 16 ms apart. The wait polls the
clock, so it keeps a core busy for the time the ticks' work leaves.""",
        "environments/with-xvfb build-bench-release/bench/loopfidelity",
        loop and rows([
            ("interval between ticks: mean, standard deviation, min, max",
             f"{float(lf['gap_mean_ms']):.2f}, {float(lf['gap_sd_ms']):.2f}, {float(lf['gap_min_ms']):.2f}, "
             f"{float(lf['gap_max_ms']):.2f} ms"),
            ("the ticks' work (paint, drain, rules), wall time", f"{float(lf['work_wall_s']):.3f} s of "
                                                                 f"{float(lf['wall_s']):.3f} s"),
            ("CPU time: the whole process, the loop's wait", f"{float(lf['process_cpu_s']):.3f} s, "
                                                             f"{float(lf['wait_cpu_s']):.3f} s")]))

if wine_frame:
    frame = {r["build"]: r for r in wine_frame if "build" in r}
section("The Windows build under Wine", """
`bench/windows` cross-builds `bench/loopfidelity.cpp` and `bench/frametime.cpp`
(the painting benchmark's frames without Google Benchmark) as the Windows
zip's program is built, and runs them under Wine on a private Xvfb, where Wine
hands OpenGL to the same Mesa; the floor is the native `frametime` run right
after, in the same X server.""",
        "bench/windows",
        wine_frame and rows([(f"a frame, {label}: native, under Wine",
                              f"{float(frame['native'][k]):.3f} ms, {float(frame['wine'][k]):.3f} ms "
                              f"({float(frame['wine'][k]) / float(frame['native'][k]):.2f}x)")
                             for k, label in (("start_scene_ms", "the start scene"), ("floor_ms", "the floor"))]))

out.append("""
## In the browser

The web release (`scripts/release web`: Emscripten, SDL2's port, the legacy GL
emulation over WebGL) in Debian's headless Chromium; the loop runs the ticks
due in each of the page's animation frames (src/framepace.cpp). The commands
below need the release built and `npm ci` run in bench/, as `scripts/bench`
does.
""")

if web_loop:
    wl = next(r for r in web_loop if "ticks" in r)
section("The loop in the page", """
The loop benchmark built for the browser, ten seconds of the start scene on
the release's page, run by the browser tests (`tests/web/loop.test.mjs`,
which checks the 600 ticks and leaves the figures). The browser's clock comes
from `performance.now()`; CPU times are not available to a page.""",
        "ORVANE_WEB_RESULTS=$PWD/build-bench-release/results tests/stages/web",
        web_loop and rows([
            ("interval between ticks: mean, standard deviation, min, max",
             f"{float(wl['gap_mean_ms']):.2f}, {float(wl['gap_sd_ms']):.2f}, {float(wl['gap_min_ms']):.2f}, "
             f"{float(wl['gap_max_ms']):.2f} ms"),
            ("a tick's work in the page, mean", f"{float(wl['work_wall_s']) / int(wl['ticks']) * 1e3:.3f} ms")]))

if sizes:
    size = {(r["opt"], r["file"]): r for r in sizes if "opt" in r}
    kib = lambda opt, key: sum(int(size[(opt, f)][key]) for f in ("orvane3d.js", "orvane3d.wasm")) / 1024
section("The download", """
`bench/web-sizes`: `orvane3d.js` and `orvane3d.wasm` of the shipped `-Os`
release and of the same build at `-O2`, both minified by Closure Compiler, raw
and compressed with `gzip -9` as a web server sends them. No floor: the
figure is the bytes.""",
        "bench/web-sizes build-bench-release/results",
        sizes and rows([(f"`{opt}`: raw, gzip", f"{kib(opt, 'bytes'):,.0f} KiB, {kib(opt, 'gzip'):,.0f} KiB")
                        for opt in ("Os", "O2")]))

section("On a phone", """
`bench/phone.mjs` loads the release from `scripts/serve-web` under
Lighthouse's mobile profile (`bench/phone-profile.mjs`: the CPU 4 times
slower, 1.6 Mbit/s, 150 ms a round trip, an empty cache). The floor is the
release's page with `bench/baseline.cpp`, built with the same flags, in place
of the game (`bench/web-floor`), and the same drawing one quad;
`bench/download.html` fetches the game's files alone. Five rounds of the four,
medians; one traced load each of the game and the floor for the longest task
less its waits for the GPU (`bench/phone-trace.mjs`). Then ten seconds of keys
(`bench/playing.mjs`), three times untraced and once traced: a frame showing
no new picture is repeated, one showing two loses one, and the excess is what
is over what the frames' and ticks' rates force. Then five Lighthouse runs.""",
        "node bench/phone.mjs dist/orvane3d-$(packaging/version)-web \"$(bench/web-floor dist/orvane3d-$(packaging/version)-web)\" "
        "build-bench-release/results",
        phone and rows([
            ("first frame: the game, the floor with a quad, the floor, the download alone",
             f"{p['first_ship_ms']}, {p['quad_ms']}, {p['floor_ms']}, {p['download_ms']} ms"),
            ("the game against the floor with a quad, by round", p["to_quad"] + " (" + ", ".join(
                f"{int(g) / int(q):.3f}" for g, q in zip(p["first_ship_runs_ms"].split(","),
                                                          p["quad_runs_ms"].split(","))) + ")"),
            ("the longest task at the start, with its waits for the GPU", f"{p['longest_task_ms']} ms"),
        ] + ([("Lighthouse: total blocking time, first contentful paint, interactive",
               f"{lh['tbt_ms']} ms, {float(lh['fcp_ms']) / 1000:.1f} s, {float(lh['tti_ms']) / 1000:.1f} s")]
             if lighthouse else [])))

section("Frames met, page load after page load", """
`bench/pacing.mjs` plays the page for ten seconds once a page load, since
each load meets the browser's frames at a phase of its own: five loads each in
Chromium, Chromium compositing in software, Chromium under the phone's
profile, and Firefox ESR in a window on Xvfb, against the phone's goal.""",
        "node bench/pacing.mjs dist/orvane3d-$(packaging/version)-web OUT_FILE LABEL 5 chromium; "
        "environments/with-xvfb node bench/pacing.mjs dist/orvane3d-$(packaging/version)-web OUT_FILE LABEL 5 firefox",
        pacing and rows([(f"{label}: frames in 10 s", ", ".join(r["frames"] for r in runs))
                         for engine, condition, label in CONDITIONS
                         for runs in [[r for r in pacing if r["engine"] == engine and r["condition"] == condition]]
                         if runs]))

section("A long time of play", """
`bench/memory.mjs` plays in headless Chromium for MINUTES of real time (an
hour unless told; `bench/playing.mjs`'s steps) and once a minute, after a full garbage
collection, reads the JavaScript heap, the WebAssembly memory and the WebGL
objects the page holds. The floor is the start's figures.""",
        "node bench/memory.mjs build-bench-release/results [MINUTES]",
        memory and rows([
            ("minutes played, keys pressed or let go", f"{last['minute']}, {int(last['presses']):,}"),
            ("JavaScript heap: at the start, lowest and highest after the first minute",
             f"{int(first['js_heap_bytes']) / 1024:,.0f} KiB, "
             f"{min(int(s['js_heap_bytes']) for s in memory[1:]) / 1024:,.0f} to "
             f"{max(int(s['js_heap_bytes']) for s in memory[1:]) / 1024:,.0f} KiB"),
            ("WebGL objects held at the end: buffers, textures, programs, shaders, framebuffers, renderbuffers",
             ", ".join(held(last)))]))

text = "".join(out)
# The browser's benchmarks are parts of its section.
head, _, tail = text.partition("\n## In the browser\n")
page.write_text(head + "\n## In the browser\n" + tail.replace("\n## ", "\n### "))
