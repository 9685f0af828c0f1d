// The game failing to start, each way a player's network or browser can make
// it fail, through the browser's own request interception (a request refused,
// answered with an error status, cut short, answered with what is not the
// file) and an error thrown while the game starts: one short message on the
// canvas, told to screen readers, within the first screen at a phone's size
// and at desktop sizes, and a button that tries again, which, the fault gone,
// starts the game.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { GREEN, LOAD_TIMEOUT, findColour, frame, notices, root, waitFor } from './browser.mjs';
import { engine, serveAndLaunch, stopBoth } from './engines.mjs';

const version = execFileSync(join(root, 'packaging/version'), { encoding: 'utf8' }).trim();
const site = join(root, `dist/orvane3d-${version}-web`);
// The first half of a file of the release: a download cut short, as it arrives.
const halfOf = (file) => {
  const bytes = readFileSync(join(site, file));
  return bytes.subarray(0, bytes.length >> 1);
};

const NOT_LOADED = 'Orvane 3D could not be loaded.';
const STOPPED = 'Orvane 3D stopped with an error.';
// A phone upright (its touch controls shown, in Chromium) and two desktop
// windows, one each case in turn; at the desktop sizes the message is also
// looked at in the other.
const PHONE = { width: 412, height: 823, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const DESKTOPS = [{ width: 800, height: 600 }, { width: 1280, height: 650 }];
const SIZES = [PHONE, ...DESKTOPS];

const CASES = [
  { name: 'the WebAssembly refused', file: 'orvane3d.wasm', fault: (r) => r.abort('connectionrefused') },
  { name: 'the WebAssembly cut off', file: 'orvane3d.wasm', fault: (r) => r.abort('connectionreset') },
  { name: 'the WebAssembly not found (404)', file: 'orvane3d.wasm',
    fault: (r) => r.respond({ status: 404, contentType: 'text/html', body: '<h1>Not found</h1>' }) },
  { name: 'the WebAssembly a server error (500)', file: 'orvane3d.wasm',
    fault: (r) => r.respond({ status: 500, contentType: 'text/plain', body: 'Internal server error' }) },
  { name: 'the WebAssembly half of it', file: 'orvane3d.wasm',
    fault: (r) => r.respond({ status: 200, contentType: 'application/wasm', body: halfOf('orvane3d.wasm') }) },
  { name: 'the WebAssembly a web page instead', file: 'orvane3d.wasm',
    fault: (r) => r.respond({ status: 200, contentType: 'text/html', body: '<!doctype html><title>Sign in</title>' }) },
  { name: 'the script refused', file: 'orvane3d.js', fault: (r) => r.abort('connectionrefused') },
  { name: 'the script a server error (500)', file: 'orvane3d.js',
    fault: (r) => r.respond({ status: 500, contentType: 'text/plain', body: 'Internal server error' }) },
  { name: 'the script not found (404)', file: 'orvane3d.js',
    fault: (r) => r.respond({ status: 404, contentType: 'text/html', body: '<h1>Not found</h1>' }) },
  { name: 'the script half of it', file: 'orvane3d.js',
    fault: (r) => r.respond({ status: 200, contentType: 'text/javascript', body: halfOf('orvane3d.js') }) },
  // The browser's WebGL failing as the game makes its context, the first
  // time in this tab: the game stops with the error, and a fresh page starts it.
  { name: 'an error while the game starts', text: STOPPED, reloads: true, beforeLoad: () => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      if (type.startsWith('webgl') && !sessionStorage.getItem('failed')) {
        sessionStorage.setItem('failed', 'once');
        throw new Error('the GPU process went away');
      }
      return getContext.call(this, type, ...rest);
    };
  } },
];

describe(`a game that cannot start, in ${engine.name}`, () => {
  let server, browser;
  before(async () => ({ server, browser } = await serveAndLaunch()));
  after(() => stopBoth(server, browser));

  // The message, its box in the viewport and on the canvas.
  async function checkShown(page, c, size) {
    const shown = await waitFor('the failure shown', () => notices(page), (n) => n.failure !== null);
    const { text, button, role, box } = shown.failure;
    assert.deepEqual({ text, button, role }, { text: c.text ?? NOT_LOADED, button: 'Try again', role: 'alert' });
    assert.equal(shown.status, null, 'the loading line gone');
    const canvas = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().toJSON());
    const where = `${JSON.stringify(box)} at ${size.width}×${size.height}, the canvas ${JSON.stringify(canvas)}`;
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height,
              `the message in the first screen: ${where}`);
    assert.ok(box.left >= canvas.left && box.right <= canvas.right && box.top >= canvas.top && box.bottom <= canvas.bottom,
              `the message on the canvas: ${where}`);
  }

  for (const [i, c] of CASES.entries()) {
    const size = SIZES[i % SIZES.length];
    test(`${c.name}, at ${size.width}×${size.height}`, async () => {
      // A context of its own: nothing kept from another case.
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.setViewport(size);
        let failing = Boolean(c.file);
        await page.setRequestInterception(true);
        page.on('request', (request) => {
          if (failing && new URL(request.url()).pathname.endsWith(`/${c.file}`)) c.fault(request);
          else request.continue();
        });
        if (c.beforeLoad) await page.evaluateOnNewDocument(c.beforeLoad);
        await page.goto(server.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
        await checkShown(page, c, size);
        if (!size.isMobile) {
          const other = DESKTOPS.find((d) => d !== size);
          await page.setViewport(other);
          await checkShown(page, c, other);
        }

        failing = false;
        const reloaded = c.reloads && page.waitForNavigation({ waitUntil: 'load', timeout: LOAD_TIMEOUT });
        await page.click('#failure button');
        await reloaded;
        await waitFor('the ship on the canvas after Try again', async () => findColour(await frame(page), GREEN).count,
                      (count) => count > 500);
        assert.deepEqual(await notices(page), { status: null, failure: null }, 'no message once the game runs');
      } finally {
        await context.close();
      }
    });
  }
});
