"""The browser's section of docs/performance.md, from the figures that
tests/stages/web (web.txt), bench/web-sizes (websizes.txt), bench/phone.mjs
(phone.txt, phone-trace.txt, phone-floor-trace.txt, playing.txt,
playing-trace.txt, lighthouse.txt) and bench/memory.mjs (memory.txt) left
beside the native ones; empty when the first two are missing, without the
phone's part or the memory's when their figures are."""
from pathlib import Path


def keyvalues(line):
    """The fields NAME=VALUE of a line of figures, as the measuring scripts write them."""
    return dict(field.split("=", 1) for field in line.split())


def section(results: Path, native_loop: dict, native_paint_ns: float) -> str:
    if not (results / "web.txt").exists() or not (results / "websizes.txt").exists():
        return ""
    web = keyvalues((results / "web.txt").read_text())
    sizes = [keyvalues(l) for l in (results / "websizes.txt").read_text().splitlines()]
    size = {(s["opt"], s["file"]): s for s in sizes}
    ticks = int(web["ticks"])
    work_ms = float(web["work_wall_s"]) / ticks * 1e3
    native_work_ms = float(native_loop["work_wall_s"]) / int(native_loop["ticks"]) * 1e3
    gaps = lambda l: ", ".join(f"{float(l[k]):.2f}" for k in
                               ("gap_min_ms", "gap_p01_ms", "gap_p50_ms", "gap_p99_ms", "gap_max_ms"))

    # web.txt from before the run recorded its machine's load has none to show.
    load = (f"The run had {web['cores']} of the machine's {web['machine_cores']} cores, at a load average of "
            f"{web['load1']} {web['load5']} {web['load15']} at its end.\n" if "load1" in web else "")

    def kib(s):
        return f"{int(s['bytes']) / 1024:,.0f} KiB ({int(s['gzip']) / 1024:,.0f} KiB gzip)"

    phone_part = phone(results) + pacing(results)
    total = lambda opt: sum(int(size[(opt, f)]["gzip"]) for f in ("orvane3d.js", "orvane3d.wasm"))
    rows = "\n".join(f"| {opt} | {kib(size[(opt, 'orvane3d.wasm')])} | {kib(size[(opt, 'orvane3d.js')])} | "
                     f"{total(opt) / 1024:,.0f} KiB |" for opt in ("Os", "O2"))
    return f"""
## In the browser

The web build (`scripts/release web`: Emscripten 3.1.6, SDL2's Emscripten
port, the legacy GL emulation over WebGL) in headless {web['browser'].replace('_', ' ')}
with SwiftShader's software WebGL, measured by `tests/stages/web`: the same
loop measurement as above, built for the browser, for ten seconds of the
start scene. The loop waits for the page's next animation frame and runs there
the ticks due in it (src/framepace.cpp), and the browser runs in the wait. A
tick may run up to a frame before or after its time, so the intervals between
ticks follow the frames'. The browser's clock, SDL_GetTicks
included, comes from `performance.now()`, which headless Chromium rounds to
0.1 ms. CPU times are not available to the page. A tick's work in the page is
the emulation turning the frame into WebGL calls; Chromium draws them in its
GPU process, outside that time, where the desktop figure includes Mesa's drawing.
{load}The paints and the intervals depend on the machine and its load; `tests/stages/web`
checks only the 600 ticks.

| figure | browser | desktop (above) |
|---|---|---|
| ticks, paints in 10 s | {ticks}, {web['paints']} | {native_loop['ticks']}, {native_loop['paints']} |
| interval between ticks: mean, standard deviation | {float(web['gap_mean_ms']):.3f} ms, {float(web['gap_sd_ms']):.3f} ms | {float(native_loop['gap_mean_ms']):.3f} ms, {float(native_loop['gap_sd_ms']):.3f} ms |
| interval: min, 1st percentile, median, 99th percentile, max | {gaps(web)} ms | {gaps(native_loop)} ms |
| a tick's work (paint, drain, rules) on the start scene, mean | {work_ms:.3f} ms | {native_work_ms:.3f} ms (paint alone {native_paint_ns / 1e6:.3f} ms) |
| clock reads, a tick | {int(web['clock_reads']) / ticks:,.0f} | {int(native_loop['clock_reads']) / int(native_loop['ticks']):,.0f} |

What a player downloads besides the 4 KiB page (gzip). `-Os` is shipped; the
`.js` (SDL's and the GL emulation's JavaScript, minified by Closure Compiler)
is nearly the same at both.

| build | orvane3d.wasm | orvane3d.js | together, gzip |
|---|---|---|---|
{rows}
{phone_part}{memory(results)}"""


PHONE_FILES = ("phone.txt", "phone-split.txt", "phone-trace.txt", "phone-floor-trace.txt", "playing.txt", "playing-trace.txt",
               "lighthouse.txt", "lighthouse-tasks.txt")


def load_of(kv):
    return f"{kv['cores']} of the machine's {kv['machine_cores']} cores, load average {kv['load1']} {kv['load5']} {kv['load15']}"


# The start's marks (bench/phone-profile.mjs) in the order a page passes them.
STEPS = (("script", "the page's script arrived"), ("wasm", "its WebAssembly arrived"),
         ("instantiated", "the WebAssembly compiled and instantiated"), ("main", "the runtime ready, main begins"),
         ("context", "SDL asks the canvas for its WebGL context"), ("clear", "the first glClear"),
         ("draw", "the first draw call"), ("green", "the first green frame read back"))


def split(results: Path) -> str:
    pages = {kv["page"]: kv for kv in map(keyvalues, (results / "phone-split.txt").read_text().splitlines())}
    order = ("floor", "quad", "game")
    shown = lambda v: "" if int(v) < 0 else v
    rows = "\n".join(f"| {label} | " + " | ".join(shown(pages[p][key]) for p in order) + " |" for key, label in STEPS)
    def step(p, a, b):
        return "" if min(int(pages[p][a]), int(pages[p][b])) < 0 else str(int(pages[p][b]) - int(pages[p][a]))
    spans = (("wasm", "instantiated", "compiling and instantiating the WebAssembly after its last byte"),
             ("main", "context", "main to the WebGL context: SDL's start and its window"),
             ("context", "clear", "the context to the first glClear: the GL state, and the game's scene and first tick"),
             ("clear", "green", "the first glClear to the frame read back: its draws, their programs, the GPU drawing them"))
    span_rows = "\n".join(f"| {label} | " + " | ".join(step(p, a, b) for p in order) + " |" for a, b, label in spans)
    counts = "\n".join(f"| {label} | " + " | ".join(pages[p][key] for p in order) + " |" for key, label in
                       (("programs", "shader programs linked before the frame"),
                        ("frames", "animation frames asked for before it"), ("timers", "timers set before it")))
    return f"""| step, ms after navigation (median of the rounds) | floor | floor with a quad | game |
|---|---|---|---|
{rows}
{span_rows}
{counts}"""


def indented(path: Path) -> str:
    return "\n".join(f"    {line}" for line in path.read_text().splitlines())


def phone(results: Path) -> str:
    if not all((results / f).exists() for f in PHONE_FILES):
        return ""
    p = keyvalues((results / "phone.txt").read_text())
    lh = keyvalues((results / "lighthouse.txt").read_text())
    play_lines = (results / "playing.txt").read_text().splitlines()
    plays = [keyvalues(l) for l in play_lines if l.startswith("run=")]
    tasks = keyvalues(play_lines[-1].removeprefix("tasks "))
    runs = lambda key: p[key].replace(",", ", ")
    to_quad_runs = ", ".join(f"{int(g) / int(q):.3f}" for g, q in
                             zip(p["first_ship_runs_ms"].split(","), p["quad_runs_ms"].split(",")))
    met = lambda ok: "met" if ok else "**missed**"
    first, floor, quad, download = (float(p[k]) for k in ("first_ship_ms", "floor_ms", "quad_ms", "download_ms"))
    own, play_own = float(p["longest_own_ms"]), float(tasks["own"])
    untraced = [r for r in plays if r["run"] == "untraced"]
    excess = [int(r["excess"]) for r in untraced]
    long_tasks = sum(int(r["longTasks"]) for r in untraced)
    perf = float(lh["performance"])
    others = [float(lh[k]) for k in ("accessibility", "best_practices", "seo")]
    seconds = float(plays[-1]["seconds"])
    ticks = seconds * 60
    busy, waits = float(tasks["busy"]), float(tasks["waits"])
    pace_rows = "\n".join(
        f"| {r['run']} | {r['frames']} ({float(r['frameRate']):.1f} a second) | {r['paints']} | {r['repeated']} | "
        f"{r['lost']} | {r['forcedRepeated']}, {r['forcedLost']} | {r['excess']} | "
        f"{float(r['offsetP10']):.1f}, {float(r['offsetP50']):.1f}, {float(r['offsetP90']):.1f} ms |" for r in plays)
    play_trace = indented(results / "playing-trace.txt").strip() and indented(results / "playing-trace.txt")
    return f"""
### On a phone

`bench/phone.mjs` loads the release from `scripts/serve-web` (gzip, as web
hosts send it) in headless {p['browser'].replace('_', ' ')} under Lighthouse's mobile profile,
emulated with the DevTools protocol: the CPU 4 times slower, 1.6 Mbit/s down,
150 ms a round trip, a 412 by 823 touch screen at 1.75 pixels a point, an
empty cache each time. A first frame is when, once a frame's drawing task is
over, reading it back (which waits for the GPU process to have drawn it)
returns a frame with green in it: the game's ship, the floor's whole canvas;
the clock is read as the reading returns, before its pixels are searched. The
browser composites in software (`--disable-gpu-compositing`): with its GPU
compositing, headless Chromium draws each of its own frames with the software
GPU and reads it back, some 70 readbacks and over a second of the GPU
process's time before the first frame, which a phone's screen does not do and
which the page's GL calls wait behind.

A time in milliseconds under a CPU slowed 4 times from whatever the host is
moves with the host, so the start is measured against the page's floor in the
same run: the release's page with, in place of the game, `bench/baseline.cpp`,
built by the same CMake with the same Emscripten flags, SDL port and GL
emulation, which opens the same window and context and clears it green on its
first frame, nothing else (`bench/web-floor` puts it on a site beside the
release's files); the same floor drawing one red quad in immediate mode, as
the desktop's baseline does; and the game's two files alone, fetched to their
ends by `bench/download.html`. Five rounds, each loading the four in turn,
untraced (tracing slows the page down), medians; then one traced load of the
game and one of the floor. A task's own work is its time less what its calls
waited for the GPU process (SwiftShader, on the CPU, slowed down by nothing
but the machine's load). The start's figures had {load_of(p)} at their end.

| goal | measured | ratio | |
|---|---|---|---|
| the game's first frame within 1.10x of the floor's that draws one quad | {first:.0f} ms vs {quad:.0f} ms; per round {to_quad_runs} | {float(p['to_quad']):.3f}x | {met(float(p['to_quad']) <= 1.10)} |
| no main-thread task of the page's own over 200 ms at the start | {own:.0f} ms (the traced load); with the waits for the GPU {float(p['longest_task_ms']):.0f} ms; the floor's {float(p['floor_longest_own_ms']):.0f} ms and {float(p['floor_longest_task_ms']):.0f} ms | | {met(own <= 200)} |
| no task of the page's own over 50 ms while it plays | {play_own:.0f} ms (traced); the browser reported {long_tasks} tasks of 50 ms or more in the {len(untraced)} untraced runs | | {met(play_own <= 50 and long_tasks == 0)} |
| no more repeated or lost pictures in 10 s than the two clocks' rates force, plus one | {', '.join(map(str, excess))} over that in the {len(untraced)} untraced runs | | {met(max(excess) <= 1)} |
| Lighthouse mobile performance at least 0.95 | {perf:.2f} ({lh['performance_runs'].replace(',', ', ')}); total blocking time {float(lh['tbt_ms']):.0f} ms ({lh['tbt_runs_ms'].replace(',', ', ')} ms), first contentful paint {float(lh['fcp_ms']) / 1000:.1f} s, interactive {float(lh['tti_ms']) / 1000:.1f} s | | {met(perf >= 0.95)} |
| accessibility, best practices and SEO at 1 | {', '.join(f'{v:g}' for v in others)} | | {met(all(v == 1 for v in others))} |

| to the first frame | median | the rounds | the game against it |
|---|---|---|---|
| the game's two files downloaded, nothing run | {download:.0f} ms | {runs('download_runs_ms')} ms | {float(p['to_download']):.3f}x |
| the floor page: window, context, one green frame | {floor:.0f} ms | {runs('floor_runs_ms')} ms | {float(p['to_floor']):.3f}x |
| the floor drawing one quad in immediate mode | {quad:.0f} ms | {runs('quad_runs_ms')} ms | {float(p['to_quad']):.3f}x |
| the game, to its first frame with the ship | {first:.0f} ms | {runs('first_ship_runs_ms')} ms | 1.000x |

Where each page's start went, by marks all three pages pass, set by the
benchmark's script before the page's own (`bench/phone-profile.mjs`): the
WebAssembly instantiated, the runtime ready (main about to run), the canvas
asked for its WebGL context, the first glClear, the first draw call, and the
first frame read back with green in it; with, from the browser's resource
timing, when the page's script and its WebAssembly had arrived. The last
rows are the spans between marks:

{split(results)}

The game's two files alone take {download:.0f} ms to arrive, {download / floor * 100:.0f}% of the floor's
time (the floor's own files, the SDL port's and the emulation's code without
the game's, are a little smaller): the floor is mostly the download, and what
it adds to it, {floor - download:.0f} ms, is compiling the WebAssembly, the emulation's and
SDL's start and the WebGL context. The first immediate-mode draw adds
{quad - floor:.0f} ms, and the game's own start (its larger download, its scene, its first
tick, run as soon as the loop starts, and that frame's draws through the
emulation) {first - quad:.0f} ms, {(first - quad) / first * 100:.0f}% of its first frame (the traced loads' tasks below show
where: a FunctionCall is script run, the game's WebAssembly and the
emulation's JavaScript it calls, both for the first time). Of the floor, what the project could choose differently is its
bytes, the SDL port's and the legacy GL emulation's: drawing through WebGL
itself would leave most of the emulation's JavaScript out of the download
and its first draw's set-up out of the start.

While playing: ten seconds of keys after the first frame (a step every 400 ms:
Right held, Space held, Right let go, Left held, Space let go, Left let go, R),
{len(untraced)} times untraced and once traced, the phone's CPU still slowed 4 times. The
browser's frames are its `requestAnimationFrame` callbacks; the paints, the
game's `glClear`s. A frame with no paint since the one before shows the same
picture again (repeated); one with two or more shows the last, and the rest
were never seen (lost). With P paints over F frames the rates alone force
P - F lost or F - P repeated; the excess is what is over that. The offset is a
paint's time after the frame time of the frame it came in (P10, median, P90).
Measured with {load_of(tasks)} at the end.

| run | browser frames | paints | repeated | lost | forced (repeated, lost) | excess | paint's offset |
|---|---|---|---|---|---|---|---|
{pace_rows}

The traced run's main thread: {int(tasks['tasks'])} tasks in {seconds:.1f} s, busy {busy:.0f} ms
({busy / (seconds * 1000) * 100:.0f}% of the time, {busy / ticks:.1f} ms a tick of 16.7 ms), of which {waits:.0f} ms
waiting for the GPU process; the longest task {float(tasks['longest']):.0f} ms, {play_own:.0f} ms of it the page's own.
{f"The tasks of 50 ms or more:{chr(10)}{chr(10)}{play_trace}" if play_trace else "No task took 50 ms or more."}

Lighthouse's total blocking time comes from the tasks it counts as long on
its simulated phone (from its first contentful paint to its interactive), by
run:

{indented(results / 'lighthouse-tasks.txt')}

Where the time to the traced loads' first frames went (files with the time
asked for, first byte and done, tasks of 30 ms or more by their events' own
time, in ms). The game:

{indented(results / 'phone-trace.txt')}

The floor page:

{indented(results / 'phone-floor-trace.txt')}
"""


def pacing(results: Path) -> str:
    if not (results / "pacing.txt").exists():
        return ""
    runs = [keyvalues(l) for l in (results / "pacing.txt").read_text().splitlines() if l.startswith("label=")]
    groups, order, labels = {}, [], []
    for r in runs:
        groups.setdefault((r["engine"], r["condition"], r["label"]), []).append(r)
        order += [] if (r["engine"], r["condition"]) in order else [(r["engine"], r["condition"])]
        labels += [] if r["label"] in labels else [r["label"]]
    names = {"chromium": "Chromium", "firefox": "Firefox ESR"}
    conditions = {"desktop": "desktop", "software": "desktop, software compositing", "phone": "phone profile"}
    show = lambda rs, key: ", ".join(r[key] for r in rs)
    offsets = lambda rs: ", ".join(f"{float(r['offsetP50']):.1f}" for r in rs)
    forced = lambda rs: ", ".join(f"{r['forcedRepeated']}/{r['forcedLost']}" for r in rs)
    # Lines from before the callbacks' lateness was recorded have none to show.
    late = lambda rs: ", ".join(f"{float(r['lateP90']):.1f}" if "lateP90" in r else "-" for r in rs)
    rows = "\n".join(
        f"| {names[e]}, {conditions[c]} | {label} | {len(rs)} | {show(rs, 'frames')} | {show(rs, 'repeated')} | "
        f"{show(rs, 'lost')} | {forced(rs)} | {show(rs, 'excess')} | "
        f"{offsets(rs)} ms | {late(rs)} ms | {show(rs, 'load1')} |"
        for (e, c, label), rs in sorted(groups.items(), key=lambda g: (order.index(g[0][:2]), labels.index(g[0][2]))))
    first = runs[0]
    return f"""
### Frames met, page load after page load

`bench/pacing.mjs` plays the page for ten seconds, a second after its first
frame, as `bench/playing.mjs` does above, once a page load, since each load
meets the browser's frames at a phase of its own: in headless Chromium as the
tests run it (desktop), the same with its compositing in software as on the
phone (desktop, software compositing), in Chromium on the emulated phone above (phone
profile), and in Firefox ESR in a window on Xvfb (desktop). The loads of the
labels given alternate, so that the machine's load weighs on them alike; the
machine had {first['cores']} of its {first['machine_cores']} cores for it. The excess is
the repeated and lost pictures over what the two clocks' rates force (forced:
repeated/lost); the offset is the median paint's time after its frame's time;
a callback's lateness, how long after its frame's time the frame's callbacks
ran (the 90th percentile of the frames).

| engine, condition | build | loads | frames in 10 s | repeated | lost | forced | excess | paint's offset | callbacks late, P90 | load average (1 min) |
|---|---|---|---|---|---|---|---|---|---|---|
{rows}

How they meet when the frames' callbacks come late, on a loaded machine
and on two busy cores, is measured by hand below ("Frames met when the
callbacks come late").
"""


def memory(results: Path) -> str:
    if not (results / "memory.txt").exists():
        return ""
    samples = [keyvalues(l) for l in (results / "memory.txt").read_text().splitlines()]
    kinds = ("Buffer", "Texture", "Program", "Shader", "Framebuffer", "Renderbuffer")
    shown = [s for s in samples if int(s["minute"]) % 10 == 0 or s is samples[-1]]
    heaps = [int(s["js_heap_bytes"]) for s in samples]
    wasm = [int(s["wasm_memory_bytes"]) for s in samples]
    held = [tuple(s[k].split("/")[0] for k in kinds) for s in samples]
    rows = "\n".join(
        f"| {s['minute']} | {int(s['presses']):,} | {int(s['js_heap_bytes']) / 1024:,.0f} KiB | "
        f"{int(s['wasm_memory_bytes']) / 1048576:.0f} MiB | " + ", ".join(f"{s[k]}" for k in kinds) + " |" for s in shown)
    return f"""
### A long time of play

`bench/memory.mjs` plays the game in headless Chromium (not the phone's
profile) for {samples[-1]['minute']} minutes of real time: the play's steps above, a step every
400 ms, so R every 2.8 s and shots whenever Space is held. Once a minute, after
a full garbage collection: the page's JavaScript heap, the game's WebAssembly
memory, and the WebGL objects the page holds (made less deleted, of made; by
kind: buffers, textures, programs, shaders, framebuffers, renderbuffers). The
hour is not run on a simulated page clock: on Chromium's virtual time
(`Emulation.setVirtualTimePolicy`) the game's page stopped answering, a
budget of 60 s not spent after 30 s of real time (likely because the game's
wait then polled the clock for its last milliseconds, and a virtual clock does
not move while a script runs; the wait now hands back to the page until its
next animation frame, and the virtual clock has not been tried since). At the end, {load_of(samples[-1])}.

| minute | keys pressed or let go | JavaScript heap | WebAssembly memory | WebGL objects held/made |
|---|---|---|---|---|
{rows}

From the first minute's end to the last the JavaScript heap stayed between
{min(heaps[1:]) / 1024:,.0f} KiB and {max(heaps[1:]) / 1024:,.0f} KiB ({heaps[0] / 1024:,.0f} KiB at the start), the WebAssembly
memory {"at its start's size" if len(set(wasm)) == 1 else "between " + f"{min(wasm) / 1048576:.0f} and {max(wasm) / 1048576:.0f} MiB"}, and the WebGL objects held {"as at the start" if len(set(held)) == 1 else "changed: see the table"}.
"""
