"""The browser's section of docs/performance.md, from the figures that
scripts/test-web (web.txt), bench/web-sizes (websizes.txt) and bench/phone.mjs
(phone.txt, phone-trace.txt, lighthouse.txt) left beside the native ones;
empty when the first two are missing, without the phone's part when its
figures are."""
from pathlib import Path


def keyvalues(line):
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

    phone_part = phone(results)
    total = lambda opt: sum(int(size[(opt, f)]["gzip"]) for f in ("orvane3d.js", "orvane3d.wasm"))
    rows = "\n".join(f"| {opt} | {kib(size[(opt, 'orvane3d.wasm')])} | {kib(size[(opt, 'orvane3d.js')])} | "
                     f"{total(opt) / 1024:,.0f} KiB |" for opt in ("Os", "O2"))
    return f"""
## In the browser

The web build (`scripts/release web`: Emscripten 3.1.6, SDL2's Emscripten
port, the legacy GL emulation over WebGL) in headless {web['browser'].replace('_', ' ')}
with SwiftShader's software WebGL, measured by `scripts/test-web`: the same
loop measurement as above, built for the browser, for ten seconds of the
start scene. The wait sleeps through all but the last millisecond before each
tick, and the browser runs in the sleep. The browser's clock, SDL_GetTicks
included, comes from `performance.now()`, which headless Chromium rounds to
0.1 ms. CPU times are not available to the page. A tick's work in the page is
the emulation turning the frame into WebGL calls; Chromium draws them in its
GPU process, outside that time, where the desktop figure includes Mesa's drawing.
{load}The paints and the intervals depend on the machine and its load; `scripts/test-web`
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
{phone_part}"""


def phone(results: Path) -> str:
    if not all((results / f).exists() for f in ("phone.txt", "phone-trace.txt", "lighthouse.txt")):
        return ""
    p = keyvalues((results / "phone.txt").read_text())
    lh = keyvalues((results / "lighthouse.txt").read_text())
    trace = "\n".join(f"    {line}" for line in (results / "phone-trace.txt").read_text().splitlines())
    runs = lambda key: p[key].replace(",", ", ")
    met = lambda ok: "met" if ok else "**missed**"
    first, own = float(p["first_ship_ms"]), float(p["longest_own_ms"])
    perf = float(lh["performance"])
    others = [float(lh[k]) for k in ("accessibility", "best_practices", "seo")]
    return f"""
### On a phone

`bench/phone.mjs` loads the release from `scripts/serve-web` (gzip, as web
hosts send it) in headless {p['browser'].replace('_', ' ')} under Lighthouse's mobile profile,
emulated with the DevTools protocol: the CPU 4 times slower, 1.6 Mbit/s down,
150 ms a round trip, a 412 by 823 touch screen at 1.75 pixels a point, an
empty cache each time. The first frame with the ship is when, once a frame's
drawing task is over, reading it back (which waits for the GPU process to
have drawn it) returns a frame with the green ship: the clock is read as the
reading returns, before its pixels are searched. The browser composites in software
(`--disable-gpu-compositing`): with its GPU compositing, headless Chromium
draws each of its own frames with the software GPU and reads it back, some 70
readbacks and over a second of the GPU process's time before the first frame,
which a phone's screen does not do and which the page's GL calls wait behind.
Five loads untraced (tracing slows the page down) give the first frame; one
more, traced, gives the tasks and where the time went. A task's own work is its
time less what its calls waited for the GPU process (SwiftShader, on the CPU,
slowed down by nothing but the machine's load). Then Lighthouse 12.2.3 with its
mobile defaults (its own simulated throttling) gives its four scores. Five
Lighthouse runs, medians; {p['cores']} of the machine's {p['machine_cores']} cores, at a load average of
{p['load1']} {p['load5']} {p['load15']} at the end.

| goal | measured | |
|---|---|---|
| the first frame with the ship at most 1.2 s after navigation | {first / 1000:.2f} s ({runs('first_ship_runs_ms')} ms) | {met(first <= 1200)} |
| no main-thread task of the page's own over 200 ms | {own:.0f} ms (the traced load); with the waits for the GPU {float(p['longest_task_ms']):.0f} ms | {met(own <= 200)} |
| Lighthouse mobile performance at least 0.95 | {perf:.2f} ({lh['performance_runs'].replace(',', ', ')}); total blocking time {float(lh['tbt_ms']):.0f} ms, first contentful paint {float(lh['fcp_ms']) / 1000:.1f} s, interactive {float(lh['tti_ms']) / 1000:.1f} s | {met(perf >= 0.95)} |
| accessibility, best practices and SEO at 1 | {', '.join(f'{v:g}' for v in others)} | {met(all(v == 1 for v in others))} |

Where the time to the traced load's first frame went (files with
the time asked for, first byte and done, tasks of 30 ms or more by their
events' own time, in ms):

{trace}
"""
