// The emulated phone the web benchmarks load pages on: Lighthouse's mobile
// profile (the CPU 4 times slower, 1.6 Mbit/s down, 150 ms a round trip, a
// 412 by 823 touch screen) in Debian's Chromium with its software WebGL, an
// empty cache each time; and the page's clock when its first green frame was
// drawn (the game's ship, the floor's whole canvas).
import { execFileSync } from 'node:child_process';
import { launch, waitFor } from '../tests/web/browser.mjs';

export const PHONE = { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true };
const NETWORK = { offline: false, latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8) };
export const CPU_SLOWDOWN = 4;
const TRACE = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8', 'v8.execute',
               'v8.wasm', 'disabled-by-default-v8.compile', 'blink.user_timing', 'loading', 'gpu',
               'disabled-by-default-gpu.service', 'gpu.angle'];

// The browser composites its frames in software: headless Chromium would
// otherwise draw each of its frames with the software GPU and read it back
// (some 70 readbacks, over a second of the GPU process's time, before the
// first frame), which a phone's own screen never does and which the page's GL
// calls queue behind.
export const launchPhone = () => launch(['--disable-gpu-compositing']);

// Runs before the page's scripts: once a frame's drawing task is over (a
// microtask queued at its glClear), reads the drawing buffer back and keeps in
// window.greenFrame the page's clock (milliseconds since navigation) when the
// first frame with more than 500 green pixels had been drawn. Reading it back
// waits for the GPU to have drawn it, as the frame's showing does; the clock
// is read then, before the pixels are looked through (some 20 ms on the
// slowed CPU, the measuring's own work).
//
// On the way it marks the steps every page of the release's shape takes, the
// game's and the floors' alike, in window.startMarks and as performance marks
// (in a trace too): the WebAssembly instantiated, the runtime ready (main
// about to run), the WebGL context asked for, the first glClear, the first
// draw call, the green frame; and counts, up to the green frame, the shader
// programs linked with the time the page spent in compiling, linking and
// asking after them (where a call waits for the GPU process to have
// compiled), the animation frames and the timers the page asked for.
function watchForGreen() {
  window.greenFrame = null;
  const marks = (window.startMarks = { programs: 0, programMs: 0, frames: 0, timers: 0 });
  const mark = (name, at = performance.now()) => {
    if (name in marks || window.greenFrame !== null) return;
    marks[name] = at;
    performance.mark(`start-${name}`, { startTime: at });
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      return original.apply(this, args).then((result) => (mark('instantiated'), result));
    };
  }
  // The page's Module, as its script and then Emscripten's assign it: its
  // runtime ready is the moment before main.
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(value) {
      if (value && !value.startMarked) {
        const ready = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function (...args) {
          mark('main');
          return ready?.apply(this, args);
        };
        value.startMarked = true;
      }
      module = value;
    },
  });
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    if (window.greenFrame === null) marks.frames++;
    return raf.call(this, callback);
  };
  const timeout = window.setTimeout;
  window.setTimeout = function (...args) {
    if (window.greenFrame === null) marks.timers++;
    return timeout.apply(this, args);
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    mark('context');
    const gl = getContext.apply(this, args);
    if (!gl || Object.hasOwn(gl, 'clear')) return gl;
    const timed = (name, counted) => {
      const call = gl[name];
      gl[name] = function (...a) {
        const from = performance.now();
        const result = call.apply(this, a);
        if (window.greenFrame === null) {
          marks.programMs += performance.now() - from;
          if (counted) marks.programs++;
        }
        return result;
      };
    };
    timed('linkProgram', true);
    for (const name of ['compileShader', 'getShaderParameter', 'getProgramParameter', 'getShaderInfoLog',
                        'getProgramInfoLog'])
      timed(name, false);
    for (const name of ['drawArrays', 'drawElements']) {
      const draw = gl[name];
      gl[name] = function (...a) {
        mark('draw');
        return draw.apply(this, a);
      };
    }
    const clear = gl.clear;
    let looking = false;
    gl.clear = function (mask) {
      mark('clear');
      clear.call(this, mask);
      if (window.greenFrame !== null || looking) return;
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
        if (green > 500) {
          mark('green', drawn);
          window.greenFrame = drawn;
        }
      });
    };
    return gl;
  };
}

// Opens url on the emulated phone in a fresh browser, traced if asked, with
// beforeLoad run before the page's own scripts, and waits until the page's
// window[until] is set (by default its first green frame). Resolves to the
// browser, page, protocol session and that value; the caller closes the
// browser.
export async function openPhone(url, { traced = false, until = 'greenFrame', beforeLoad } = {}) {
  const browser = await launchPhone();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', NETWORK);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    await page.evaluateOnNewDocument(watchForGreen);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    if (traced) await page.tracing.start({ categories: TRACE });
    await page.goto(url, { waitUntil: 'load' });
    const at = await waitFor(`the page's ${until}`, () => page.evaluate((key) => window[key], until),
                             (value) => value !== null && value !== undefined, { timeout: 120000, every: 100 });
    return { browser, page, cdp, at };
  } catch (error) {
    await browser.close();
    throw error;
  }
}

// The page's start marks (watchForGreen), with the time its WebAssembly and
// its script had arrived (wasm, script: the first of each the page fetched).
export const startMarks = (page) => page.evaluate(() => {
  const arrived = (ending) => performance.getEntriesByType('resource')
    .find((e) => new URL(e.name).pathname.endsWith(ending) && !e.name.endsWith('/controls.js'))?.responseEnd;
  return { ...window.startMarks, wasm: arrived('.wasm'), script: arrived('.js') };
});

// The trace's events, once tracing has been started by openPhone.
export async function traceEvents(page) {
  return JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// bench/stamp's fields: the date, the commit, the machine and its load now.
export const stamp = () => execFileSync(new URL('stamp', import.meta.url).pathname, { encoding: 'utf8' }).trim();
