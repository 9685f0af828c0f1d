// What the browser tests share: the installed Chromium, started headless with
// its software WebGL; the page served by scripts/serve-web; the canvas's
// pixels as the browser composited them; where the scene's points land.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

export const root = fileURLToPath(new URL('../..', import.meta.url));
export const GREEN = [0, 255, 0];
export const RED = [255, 0, 0];
export const YELLOW = [255, 255, 0];
export const BANNER = ['hello world', 'asteroids demo. press R to restart.'];

// ORVANE_CHROMIUM names the browser; otherwise the first Chromium on the PATH.
export function chromiumPath() {
  if (process.env.ORVANE_CHROMIUM) return process.env.ORVANE_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  throw new Error('no chromium on the PATH (set ORVANE_CHROMIUM)');
}

// A fresh profile each time, nothing fetched from the network by the browser
// itself, and WebGL on SwiftShader. The sandbox cannot run as root.
export async function launch(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'orvane3d-chromium-'));
  const args = [
    `--user-data-dir=${profile}`,
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    ...extraArgs,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
  browser.process().once('exit', () => rmSync(profile, { recursive: true, force: true, maxRetries: 5 }));
  return browser;
}

// Starts scripts/serve-web on a free port; resolves to its address and a stop
// function. Its request log is kept back unless it fails.
export function serve(dir) {
  const server = spawn(join(root, 'scripts/serve-web'), dir ? ['0', dir] : ['0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  server.stderr.on('data', (chunk) => (log += chunk));
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('exit', (code) => reject(new Error(`scripts/serve-web ended with ${code}: ${log}`)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/port (\d+)/);
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill('SIGTERM') });
    });
  });
}

// Opens the page, in a viewport when given, and collects what it writes to
// the browser's console.
export async function open(browser, url, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(countPaints);
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => consoleLines.push({ type: 'pageerror', text: String(error) }));
  await page.goto(url, { waitUntil: 'load' });
  return { page, consoleLines };
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Looks again and again until done(what it saw) holds, and resolves to that
// sight. Gives up after timeout ms, saying what it awaited, how long it waited
// and what it saw last.
export async function waitFor(what, look, done, { timeout = 60000, every = 50 } = {}) {
  const start = Date.now();
  for (;;) {
    const seen = await look();
    if (done(seen)) return seen;
    const waited = Date.now() - start;
    if (waited >= timeout)
      throw new Error(`waited ${(waited / 1000).toFixed(1)} s for ${what}; last saw ${JSON.stringify(seen)}`);
    await pause(every);
  }
}

// Counts the game's paints in window.paints: its glClear, once in each tick
// that is painted. Runs before the page's own scripts.
export function countPaints() {
  window.paints = 0;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (context && !Object.hasOwn(context, 'clear')) {
      const clear = context.clear;
      context.clear = function (mask) {
        window.paints++;
        return clear.call(this, mask);
      };
    }
    return context;
  };
}

// Waits until the game has painted n more ticks, whatever the wall time that
// takes: a look after it shows the rules of n ticks more than a look before.
export async function ticksPass(page, n) {
  const from = await page.evaluate(() => window.paints);
  await waitFor(`${n} more painted ticks of the game after its ${from}th`, () => page.evaluate(() => window.paints),
                (paints) => paints >= from + n);
}

// The canvas as the browser showed it: w, h and RGBA rows, top row first.
export async function frame(page) {
  const canvas = await page.$('#canvas');
  return PNG.sync.read(Buffer.from(await canvas.screenshot({ type: 'png' })));
}

// Pixels near a colour (each channel within 40), between two rows: how many,
// their mean position and their bounding box.
export function findColour(image, colour, top = 0, bottom = image.height) {
  const blob = { count: 0, x: 0, y: 0, left: Infinity, right: -1, top: Infinity, bottom: -1 };
  for (let y = top; y < bottom && y < image.height; y++)
    for (let x = 0; x < image.width; x++) {
      const i = (y * image.width + x) * 4;
      if (colour.every((c, k) => Math.abs(image.data[i + k] - c) <= 40)) {
        blob.count++;
        blob.x += x;
        blob.y += y;
        blob.left = Math.min(blob.left, x);
        blob.right = Math.max(blob.right, x);
        blob.top = Math.min(blob.top, y);
        blob.bottom = Math.max(blob.bottom, y);
      }
    }
  if (blob.count) {
    blob.x /= blob.count;
    blob.y /= blob.count;
  }
  return blob;
}

// Where a point in eye space lands in the 512 by 512 canvas under the 70
// degree perspective; row 0 is the top.
export function project(ex, ey, ez) {
  const f = 1 / Math.tan((35 * Math.PI) / 180);
  return { x: Math.round(((f * ex) / -ez + 1) * 256), y: Math.round((1 - (f * ey) / -ez) * 256) };
}

// A gamepad for pages on a machine that has none: run before the page's own
// scripts, it makes navigator.getGamepads report scriptedPads, and gives the
// page plugPad(mapping), padButton(index, pressed) and padAxis(value) (the
// left stick's x) to change it.
export function scriptPads() {
  const pad = (mapping) => ({
    id: 'scripted pad', index: 0, connected: true, mapping, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
  });
  window.scriptedPads = [null];
  window.plugPad = (mapping = 'standard') => {
    window.scriptedPads[0] = pad(mapping);
    window.dispatchEvent(new Event('gamepadconnected'));
  };
  window.padButton = (i, pressed) => (window.scriptedPads[0].buttons[i] = { pressed, value: pressed ? 1 : 0 });
  window.padAxis = (value) => (window.scriptedPads[0].axes[0] = value);
  Object.defineProperty(navigator, 'getGamepads', { value: () => window.scriptedPads });
}
