// The web page's start on a phone, in Debian's Chromium with its software
// WebGL: Lighthouse's mobile profile emulated (the CPU 4 times slower, 1.6
// Mbit/s down, 150 ms a round trip, a 412 by 823 touch screen), an empty cache
// each time, the page served compressed by scripts/serve-web. Five loads
// untraced (tracing slows the page down): when the first frame that shows the
// ship was drawn. One more load, traced: where the time to that frame went,
// the page's longest main-thread task, and that task less its waits for the
// GPU. Then five runs of Lighthouse 12 (its mobile defaults) for its four
// scores.
//
// Usage: node bench/phone.mjs SITE OUT_DIR   (writes OUT_DIR/phone.txt,
// phone-trace.txt and lighthouse.txt)
import { readFileSync, writeFileSync } from 'node:fs';
import { availableParallelism, cpus } from 'node:os';
import { join } from 'node:path';
import lighthouse from 'lighthouse';
import { launch, serve, waitFor } from '../tests/web/browser.mjs';

const [site, out] = process.argv.slice(2);
const RUNS = 5;
const PHONE = { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true };
const NETWORK = { offline: false, latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8) };
const CPU_SLOWDOWN = 4;
const TRACE = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8', 'v8.execute',
               'v8.wasm', 'disabled-by-default-v8.compile', 'blink.user_timing', 'loading', 'gpu',
               'disabled-by-default-gpu.service', 'gpu.angle'];

// The browser composites its frames in software: headless Chromium would
// otherwise draw each of its frames with the software GPU and read it back
// (some 70 readbacks, over a second of the GPU process's time, before the
// first frame), which a phone's own screen never does and which the page's GL
// calls queue behind.
const launchPhone = () => launch(['--disable-gpu-compositing']);

// Runs before the page's scripts: once a frame's drawing task is over (a
// microtask queued at its glClear), reads the drawing buffer back and keeps in
// window.shipFrame the page's clock (milliseconds since navigation) when the
// first frame with the green ship in it had been drawn. Reading it back waits
// for the GPU to have drawn it, as the frame's showing does; the clock is read
// then, before the pixels are looked through for the ship (some 20 ms on the
// slowed CPU, the measuring's own work).
function watchForShip() {
  window.shipFrame = null;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const gl = getContext.apply(this, args);
    if (!gl || Object.hasOwn(gl, 'clear')) return gl;
    const clear = gl.clear;
    let looking = false;
    gl.clear = function (mask) {
      clear.call(this, mask);
      if (window.shipFrame !== null || looking) return;
      looking = true;
      queueMicrotask(() => {
        looking = false;
        const { drawingBufferWidth: w, drawingBufferHeight: h } = gl;
        const pixels = new Uint8Array(w * h * 4);
        gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        const drawn = performance.now();
        let green = 0;
        for (let i = 0; i < pixels.length; i += 4)
          if (pixels[i] < 40 && pixels[i + 1] > 215 && pixels[i + 2] < 40) green++;
        if (green > 500) window.shipFrame = drawn;
      });
    };
    return gl;
  };
}

// One load on the emulated phone; resolves to the first frame's time and,
// when traced, the trace's events.
async function load(url, traced) {
  const browser = await launchPhone();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', NETWORK);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    await page.evaluateOnNewDocument(watchForShip);
    if (traced) await page.tracing.start({ categories: TRACE });
    await page.goto(url, { waitUntil: 'load' });
    const shipFrame = await waitFor('the first frame with the ship', () => page.evaluate(() => window.shipFrame),
                                    (frame) => frame !== null, { timeout: 120000, every: 100 });
    // A second more, for the tasks that follow it.
    await new Promise((r) => setTimeout(r, 1000));
    if (!traced) return { shipFrame };
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
    return { shipFrame, events: trace.traceEvents };
  } finally {
    await browser.close();
  }
}

// The page's main thread in the trace, its navigation's start, its tasks, the
// files fetched and the GPU's work.
function analyse(events, shipFrame) {
  const started = events.find((e) => e.name === 'TracingStartedInBrowser');
  const pid = started.args.data.frames.find((f) => !f.parent).processId;
  const names = new Map(events.filter((e) => e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args.name]));
  const main = events.find((e) => e.pid === pid && names.get(`${e.pid}:${e.tid}`) === 'CrRendererMain').tid;
  const nav = events.find((e) => e.name === 'navigationStart' && e.pid === pid && e.args?.data?.isLoadingMainFrame)
    ?? events.find((e) => e.name === 'navigationStart' && e.pid === pid);
  const t0 = nav.ts;
  const ms = (us) => (us - t0) / 1000;
  const end = t0 + shipFrame * 1000;
  // Some events come twice, under two categories: each counted once.
  const seen = new Set();
  const onMain = events.filter((e) => e.pid === pid && e.tid === main && e.ph === 'X').filter((e) => {
    const key = `${e.name} ${e.ts} ${e.dur}`;
    return !seen.has(key) && seen.add(key);
  });
  const tasks = onMain.filter((e) => e.name === 'RunTask' && e.ts >= t0).sort((a, b) => a.ts - b.ts);

  // What each task up to the frame spent its time on: the events inside it by self time.
  const inside = (task) => onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur);
  function selfTimes(task) {
    const within = inside(task).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const self = new Map();
    const stack = [];
    for (const e of within) {
      while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
      if (stack.length) self.set(stack.at(-1).name, (self.get(stack.at(-1).name) ?? 0) - e.dur);
      self.set(e.name, (self.get(e.name) ?? 0) + e.dur);
      stack.push(e);
    }
    const covered = within.filter((e) => !within.some((o) => o !== e && o.ts <= e.ts && o.ts + o.dur >= e.ts + e.dur
                                                             && o.dur > e.dur));
    self.set('(task itself)', task.dur - covered.reduce((a, e) => a + e.dur, 0));
    return [...self].filter(([, d]) => d >= 5000).sort((a, b) => b[1] - a[1])
      .map(([n, d]) => `${n} ${(d / 1000).toFixed(0)}`).join(', ');
  }
  const outermost = (list) => list.filter((e) => !list.some((o) => o !== e && o.ts <= e.ts
                                                               && o.ts + o.dur >= e.ts + e.dur));
  const waits = (task) => outermost(inside(task).filter((e) => /WaitFor/.test(e.name) && /gpu/.test(e.cat)));
  const gpuWait = (task) => waits(task).reduce((a, e) => a + e.dur, 0) / 1000;
  const taskLines = tasks.filter((t) => t.dur >= 30000 && t.ts <= end + 500000).map((t) =>
    `task at ${ms(t.ts).toFixed(0)} ms, ${(t.dur / 1000).toFixed(0)} ms (waiting on the GPU ${gpuWait(t).toFixed(0)} ms): ` +
    selfTimes(t));

  // The files: asked for, first byte, done; bytes on the wire and decoded.
  const files = new Map();
  for (const e of events.filter((e) => e.pid === pid && e.name.startsWith('Resource') && e.args?.data?.requestId)) {
    const d = e.args.data;
    const f = files.get(d.requestId) ?? {};
    if (e.name === 'ResourceSendRequest') Object.assign(f, { url: d.url.replace(/.*\//, '') || '(page)', sent: e.ts });
    if (e.name === 'ResourceReceiveResponse') f.response = e.ts;
    if (e.name === 'ResourceFinish') Object.assign(f, { done: d.finishTime * 1e6 || e.ts, wire: d.encodedDataLength,
                                                       body: d.decodedBodyLength });
    files.set(d.requestId, f);
  }
  const fileLines = [...files.values()].filter((f) => f.sent && f.done).sort((a, b) => a.sent - b.sent).map((f) =>
    `${f.url}: asked ${ms(f.sent).toFixed(0)} ms, first byte ${ms(f.response).toFixed(0)} ms, done ` +
    `${ms(f.done).toFixed(0)} ms, ${f.wire} bytes on the wire, ${f.body} decoded`);

  // The GPU process's main thread up to the frame: the page's shader
  // compiles and links, and the frames it reads back.
  const gpuPid = events.find((e) => e.name === 'process_name' && e.args.name === 'GPU Process')?.pid;
  const gpuMain = events.find((e) => e.pid === gpuPid && e.name === 'thread_name' && e.args.name === 'CrGpuMain')?.tid;
  const gpu = events.filter((e) => e.pid === gpuPid && e.tid === gpuMain && e.ph === 'X' && e.ts >= t0 && e.ts <= end);
  const sum = (list) => outermost(list).reduce((a, e) => a + e.dur, 0) / 1000;
  const shaders = gpu.filter((e) => /Compile\/Link|LinkProgram|warmUpGraphicsPipelineCache/.test(e.name));
  const readbacks = gpu.filter((e) => e.name === 'ImageHelper::readPixels');
  const gpuLine = `GPU process's main thread up to the frame: busy ${sum(gpu.filter((e) => e.name === 'RunTask'))
    .toFixed(0)} ms; shader compiles and links ${sum(shaders).toFixed(0)} ms; ${readbacks.length} readbacks (the ` +
    `browser's frames and the first frame's detector) ${sum(readbacks).toFixed(0)} ms`;
  const wasm = events.filter((e) => /wasm/i.test(e.cat) && e.ph === 'X' && e.pid === pid && e.ts >= t0)
    .reduce((m, e) => m.set(e.name, (m.get(e.name) ?? 0) + e.dur / 1000), new Map());
  const wasmLine = `WebAssembly events (all threads of the page, ms): ` +
    [...wasm].filter(([, d]) => d >= 1).map(([n, d]) => `${n} ${d.toFixed(0)}`).join(', ');
  // The longest task, and the longest of the page's own work: a task less
  // the time its calls waited for the GPU process to answer.
  const longest = Math.max(...tasks.map((t) => t.dur)) / 1000;
  const own = Math.max(...tasks.map((t) => t.dur / 1000 - gpuWait(t)));
  return { longest, own, lines: [`first frame with the ship at ${shipFrame.toFixed(0)} ms`, ...fileLines,
                                 ...taskLines, gpuLine, wasmLine] };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function lighthouseRun(url) {
  const browser = await launchPhone();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, { port, output: 'json', logLevel: 'error' });
    const { categories, audits } = result.lhr;
    return { scores: Object.fromEntries(Object.entries(categories).map(([k, c]) => [k, c.score])),
             tbt: audits['total-blocking-time'].numericValue, fcp: audits['first-contentful-paint'].numericValue,
             tti: audits.interactive.numericValue, failed: Object.values(audits)
               .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative'
                              && a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
               .map((a) => `${a.id} ${a.score}`) };
  } finally {
    await browser.close();
  }
}

const machine = () => {
  const [l1, l5, l15] = readFileSync('/proc/loadavg', 'utf8').split(' ');
  return `cores=${availableParallelism()} machine_cores=${cpus().length} load1=${l1} load5=${l5} load15=${l15}`;
};

const server = await serve(site);
try {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    runs.push(await load(server.url, false));
    console.log(`load ${i + 1}: ship at ${runs.at(-1).shipFrame.toFixed(0)} ms`);
  }
  const frames = runs.map((r) => r.shipFrame);
  const traced = await load(server.url, true);
  const typical = analyse(traced.events, traced.shipFrame);
  console.log(`traced load: ship at ${traced.shipFrame.toFixed(0)} ms, longest task ${typical.longest.toFixed(0)} ms, ` +
              `${typical.own.toFixed(0)} ms without waiting on the GPU`);
  const lh = [];
  for (let i = 0; i < RUNS; i++) {
    lh.push(await lighthouseRun(server.url));
    console.log(`lighthouse ${i + 1}: ${JSON.stringify(lh.at(-1).scores)} ${lh.at(-1).failed.join(' ')}`);
  }
  const mid = (key) => median(lh.map((r) => r.scores[key]));
  const browser = await launchPhone();
  const version = (await browser.version()).replace(/\s+/g, '_');
  await browser.close();
  writeFileSync(join(out, 'phone.txt'), `browser=${version} first_ship_ms=${median(frames).toFixed(0)} ` +
    `first_ship_runs_ms=${frames.map((f) => f.toFixed(0)).join(',')} ` +
    `longest_task_ms=${typical.longest.toFixed(0)} longest_own_ms=${typical.own.toFixed(0)} ` +
    `traced_ship_ms=${traced.shipFrame.toFixed(0)} ${machine()}\n`);
  writeFileSync(join(out, 'phone-trace.txt'), typical.lines.join('\n') + '\n');
  writeFileSync(join(out, 'lighthouse.txt'), `performance=${mid('performance')} accessibility=${mid('accessibility')} ` +
    `best_practices=${mid('best-practices')} seo=${mid('seo')} ` +
    `performance_runs=${lh.map((r) => r.scores.performance).join(',')} ` +
    `tbt_ms=${median(lh.map((r) => r.tbt)).toFixed(0)} fcp_ms=${median(lh.map((r) => r.fcp)).toFixed(0)} ` +
    `tti_ms=${median(lh.map((r) => r.tti)).toFixed(0)}\n`);
  console.log(readFileSync(join(out, 'phone.txt'), 'utf8') + typical.lines.join('\n') + '\n' +
              readFileSync(join(out, 'lighthouse.txt'), 'utf8'));
} finally {
  server.stop();
}
