// What the browser tests share: the installed Chromium, started headless with
// its software WebGL, and Firefox ESR in a window; the page served by
// scripts/serve-web; the canvas's pixels as the browser composited them; where
// the scene's points land; the keys and the layout the page is checked for.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

export const root = fileURLToPath(new URL('../..', import.meta.url));
export const GREEN = [0, 255, 0];
export const RED = [255, 0, 0];
export const YELLOW = [255, 255, 0];
export const BANNER = ['hello world', 'asteroids demo. press R to restart.'];
// How long a browser is given to start and a page to load, in ms: a loaded
// machine may take longer than puppeteer's own 30 s.
export const LOAD_TIMEOUT = 120000;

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
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, timeout: LOAD_TIMEOUT,
  });
  browser.process().once('exit', () => rmSync(profile, { recursive: true, force: true, maxRetries: 5 }));
  return browser;
}

// Firefox ESR, Debian's, over WebDriver BiDi: in a window on the X server in
// DISPLAY, as headless it has no software WebGL here. A fresh profile each
// time. The browser's own fetches (remote settings, updates, telemetry, ...),
// beyond those puppeteer's profile turns off, go to a proxy here that answers
// none and keeps their first lines in browser.ownFetches; only this machine's
// pages are fetched directly. Remote settings heed their server's pref only
// with MOZ_REMOTE_SETTINGS_DEVTOOLS set. prefs add to the profile's.
export async function launchFirefox(prefs = {}) {
  const ownFetches = [];
  const proxy = createServer((socket) => socket.once('data', (data) => {
    ownFetches.push(String(data).split('\r\n')[0]);
    socket.destroy();
  }).on('error', () => {}));
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  const port = proxy.address().port;
  const profile = mkdtempSync(join(tmpdir(), 'orvane3d-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: false, userDataDir: profile, timeout: LOAD_TIMEOUT,
    executablePath: process.env.ORVANE_FIREFOX ?? '/usr/bin/firefox-esr',
    env: { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' },
    extraPrefsFirefox: {
      'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': port,
      'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': port,
      'network.proxy.no_proxies_on': '127.0.0.1,localhost', 'network.proxy.allow_hijacking_localhost': false,
      'services.settings.server': 'data:,#remote-settings-dummy/v1',
      'network.dns.disablePrefetch': true, 'network.prefetch-next': false,
      // Firefox ESR 140 asks detectportal.firefox.com whether it is behind a captive portal.
      'network.captive-portal-service.enabled': false, 'network.connectivity-service.enabled': false,
      ...prefs,
    },
  });
  browser.ownFetches = ownFetches;
  browser.process().once('exit', () => {
    proxy.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  });
  return browser;
}

// The servers still running when node ends (a test that failed before it
// stopped its own): stopped with it.
const servers = new Set();
process.on('exit', () => servers.forEach((server) => server.kill('SIGTERM')));

// Starts scripts/serve-web on a free port; resolves to its address and a stop
// function. Its request log is kept back unless it fails. Once it listens, it
// keeps node running no longer than the tests that use it do.
export function serve(dir) {
  const server = spawn(join(root, 'scripts/serve-web'), dir ? ['0', dir] : ['0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  servers.add(server);
  server.on('exit', () => servers.delete(server));
  let log = '';
  server.stderr.on('data', (chunk) => (log += chunk));
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('exit', (code) => reject(new Error(`scripts/serve-web ended with ${code}: ${log}`)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/port (\d+)/);
      if (!m) return;
      for (const handle of [server, server.stdout, server.stderr]) handle.unref();
      resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill('SIGTERM') });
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
  await page.goto(url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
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
// that is painted. On WebGL's own prototypes, so that it counts from when it
// runs, before the page's own scripts or (where the engine's automation has
// no such hook) after them.
export function countPaints() {
  window.paints = 0;
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean)) {
    const clear = type.prototype.clear;
    type.prototype.clear = function (mask) {
      window.paints++;
      return clear.call(this, mask);
    };
  }
}

// Waits until the game has painted n more ticks, whatever the wall time that
// takes: a look after it shows the rules of n ticks more than a look before.
export async function ticksPass(page, n) {
  const from = await page.evaluate(() => window.paints);
  await waitFor(`${n} more painted ticks of the game after its ${from}th`, () => page.evaluate(() => window.paints),
                (paints) => paints >= from + n);
}

// The canvas as the browser showed it: w, h and RGBA rows, top row first.
// Taken from the window as it is: a capture beyond the viewport (puppeteer's
// default with a clip) has Chromium lay the page out for a window of another
// size while it takes the picture, and a frame sized by the window, as the
// game's in an iframe filling it, is resized with the window (to 1 by 1 and
// back), its canvas shown blank or as it was before.
export async function frame(page) {
  const canvas = await page.$('#canvas');
  return PNG.sync.read(Buffer.from(await canvas.screenshot({ type: 'png', captureBeyondViewport: false })));
}

// How far, in each channel of 0-255, a pixel may be from a colour and still
// be that colour: the pixel library's TOLERANCE (tests/pixels.h), so that the
// page and the desktop game are read alike.
export const TOLERANCE = 2;

// Pixels near a colour, between two rows (and two columns, when given): how
// many, their mean position and their bounding box.
export function findColour(image, colour, top = 0, bottom = image.height, left = 0, right = image.width) {
  const blob = { count: 0, x: 0, y: 0, left: Infinity, right: -1, top: Infinity, bottom: -1 };
  for (let y = Math.max(top, 0); y < bottom && y < image.height; y++)
    for (let x = Math.max(left, 0); x < right && x < image.width; x++) {
      const i = (y * image.width + x) * 4;
      if (colour.every((c, k) => Math.abs(image.data[i + k] - c) <= TOLERANCE)) {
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

// Where the ship's middle is, in the game's 512 pixels however large the
// canvas shows, in a picture with no asteroid over the ship or within 8 of
// the game's pixels of it: one passing over the ship hides a part of it, and
// the middle of what shows moves by pixels though the ship stays put.
export async function clearShipX(page) {
  const look = async () => {
    const f = await frame(page);
    const ship = findColour(f, GREEN);
    const m = Math.ceil((8 * f.width) / 512);
    const red = ship.count ? findColour(f, RED, ship.top - m, ship.bottom + m + 1, ship.left - m, ship.right + m + 1).count : 0;
    return { ship: ship.count, red, x: (ship.x * 512) / f.width };
  };
  const seen = await waitFor('the ship in the frame, no red within 8 pixels of it', look, (s) => s.ship > 0 && s.red === 0);
  return seen.x;
}

// How far the ship goes in 24 ticks (0.4 s of the game) with nothing more
// done, once the ticks that may still see an earlier key are over. Ticks
// rather than wall time: a loaded machine may run none in a while. A ship at
// the side cannot show it; the page letting the key go is awaited first.
export async function drift(page) {
  await ticksPass(page, 2);
  const a = await clearShipX(page);
  await ticksPass(page, 24);
  return Math.abs((await clearShipX(page)) - a);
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

// Every key event, listened to before the page's own listeners (or, where the
// engine's automation runs nothing before them, on the window's capture
// phase, which sees each event first all the same); whether its default was
// prevented is read once all of them, SDL's port's among them, have run.
export function listenToKeys() {
  window.events = [];
  for (const type of ['keydown', 'keyup']) window.addEventListener(type, (e) => events.push(e), true);
  window.seen = () => events.map((e) => `${e.type} ${e.key} ${e.defaultPrevented}`);
}

// The keys pressed, each with the modifier held with it, and whether the page
// keeps it from the browser: the game's keys are the game's, the browser's
// own are left to it.
export const KEY_CASES = [
  ['ArrowLeft', null, true], ['ArrowRight', null, true], ['ArrowUp', null, true], ['ArrowDown', null, true],
  [' ', null, true], ['KeyR', null, true],
  ['F11', null, false], ['Tab', null, false], ['Backspace', null, false], ['KeyA', null, false],
  ['KeyR', 'Control', false], ['KeyW', 'Control', false], ['KeyL', 'Control', false],
  ['Equal', 'Control', false], ['Minus', 'Control', false], ['KeyT', 'Control', false], ['F5', null, false],
];

// Presses each case's key on a page that listens to keys, and checks that one
// keydown came and whether its default was prevented.
export async function checkKeys(page, cases) {
  const press = async (key, modifier) => {
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.down(key);
    await page.keyboard.up(key);
    if (modifier) await page.keyboard.up(modifier);
  };
  for (const [key, modifier, prevented] of cases) {
    await page.evaluate(() => (events.length = 0));
    await press(key, modifier);
    const down = (await page.evaluate(() => seen())).filter((s) => s.startsWith('keydown') && !/ (Control|Shift) /.test(s));
    const name = `${modifier ? modifier + '+' : ''}${key}`;
    assert.equal(down.length, 1, `${name}: ${down}`);
    assert.ok(down[0].endsWith(String(prevented)), `${name}: ${down[0]}`);
  }
}

// What the page shows on the canvas, each null while hidden: the status line
// (the loading line), and the failure box's text and button (null where it
// has none), each with its box and its role.
export function notices(page) {
  return page.evaluate(() => {
    const shown = (e) => !e.hidden && e.getClientRects().length > 0;
    const status = document.getElementById('loading');
    const failure = document.getElementById('failure');
    const [text, button] = failure.children;
    return {
      status: shown(status)
        ? { text: status.textContent, role: status.getAttribute('role'), box: status.getBoundingClientRect().toJSON() }
        : null,
      failure: shown(failure)
        ? { text: text.textContent, button: shown(button) ? button.textContent : null, role: failure.getAttribute('role'),
            box: failure.getBoundingClientRect().toJSON() }
        : null,
    };
  });
}

// Where the page puts things, in CSS pixels: the viewport, how wide the page
// is, the canvas's drawing buffer and box, each touch control's box (by its
// name), the full-screen button's row, and whether the loading line is gone.
export function layoutOf(page) {
  return page.evaluate(() => {
    const box = (e) => e && e.getBoundingClientRect().toJSON();
    const names = ['Left', 'Right', 'Fire', 'Restart'];
    return {
      inner: [innerWidth, innerHeight],
      scrollWidth: document.documentElement.scrollWidth,
      buffer: [canvas.width, canvas.height],
      canvas: box(canvas),
      controls: Object.fromEntries(names.map((n) => [n, box(document.querySelector(`[aria-label="${n}"]`))])),
      tools: box(document.getElementById('tools')),
      loadingHidden: document.getElementById('loading').hidden,
    };
  });
}
