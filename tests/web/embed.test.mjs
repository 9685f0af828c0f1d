// The game embedded in another site's page, as game portals and blogs show
// it: an iframe of the page served on 127.0.0.1 in a host page served on
// localhost, another site, which is taller than its window. At each size the
// canvas shows whole; a click on it (in Chromium a tap too) gives the game the
// keys, which steer the ship and scroll neither the game's frame nor the host
// page; the full-screen
// button works where the iframe allows full screen and is hidden where it
// does not. A third party's service worker is partitioned by Chromium and,
// with third-party storage blocked as here, refused by Firefox: the game
// starts and plays all the same.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { GREEN, LOAD_TIMEOUT, countPaints, findColour, frame, pause, serve, waitFor } from './browser.mjs';
import { engine } from './engines.mjs';

const CASES = [
  { name: 'a 320×240 iframe allowed full screen', width: '320px', height: '240px', allow: true },
  { name: 'a 640×480 iframe not allowed full screen', width: '640px', height: '480px', allow: false },
  { name: 'an iframe filling the window', width: '100vw', height: '100vh', allow: true },
  // Only Chromium makes touches here (Firefox's WebDriver fails to).
  ...(engine.touch ? [{ name: 'a 640×480 iframe, tapped', width: '640px', height: '480px', allow: true, tap: true }] : []),
];
const WINDOW = { width: 1024, height: 700 };

describe(`the game embedded in another site's page, in ${engine.name}`, () => {
  let game, host, hostDir, browser;
  before(async () => {
    game = await serve();
    hostDir = mkdtempSync(join(tmpdir(), 'orvane3d-host-'));
    host = await serve(hostDir);
    // Third-party cookies and storage blocked: the iframe gets no service worker.
    browser = await engine.launch({ prefs: { 'network.cookie.cookieBehavior': 1 } });
  });
  after(async () => {
    await browser?.close();
    game?.stop();
    host?.stop();
    rmSync(hostDir, { recursive: true, force: true });
  });

  for (const [i, c] of CASES.entries())
    test(`in ${c.name}`, async (t) => {
      writeFileSync(join(hostDir, `host${i}.html`), `<!doctype html>
<title>A blog</title>
<body style="margin: 0">
<iframe src="${game.url}" style="display: block; border: 0; width: ${c.width}; height: ${c.height}"
        ${c.allow ? 'allow="fullscreen"' : ''}></iframe>
<p style="height: 3000px">More of the blog.</p>`);
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.setViewport({ ...WINDOW, hasTouch: Boolean(c.tap) });
      await page.goto(host.url.replace('127.0.0.1', 'localhost') + `host${i}.html`,
                      { waitUntil: 'load', timeout: LOAD_TIMEOUT });
      const iframe = await page.$('iframe');
      const inner = await iframe.contentFrame();
      await waitFor('the game started in the frame', () => inner.evaluate(() => document.getElementById('loading')?.hidden),
                    Boolean);
      await inner.evaluate(countPaints);
      // The pictures taken of the canvas leave the game's frame its size.
      await inner.evaluate(() => {
        window.resizes = [];
        addEventListener('resize', () => resizes.push(`${innerWidth}×${innerHeight}`));
      });
      const canvas = await inner.$('#canvas');
      const ship = async () => findColour(await frame(inner), GREEN);
      await waitFor('the ship in the frame', ship, (s) => s.count > 0);

      // A click (or a tap, which shows the touch controls) on the canvas gives the game the keys.
      const box = await canvas.boundingBox();
      if (c.tap) await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      else await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      if (c.tap) await waitFor('the touch controls', () => inner.evaluate(() => document.documentElement.className), (n) => n === 'touch');
      // The keys go to the frame that has the focus.
      await waitFor(`the game's frame focused by the ${c.tap ? 'tap' : 'click'}`,
                    () => inner.evaluate(() => ({ focused: document.hasFocus(), active: document.activeElement?.tagName })),
                    (f) => f.focused);

      // The canvas whole in the frame's viewport, the frame's viewport the iframe.
      const frameBox = await iframe.boundingBox();
      const inFrame = await inner.evaluate(() => ({
        inner: [innerWidth, innerHeight], canvas: canvas.getBoundingClientRect().toJSON(),
        fullscreenEnabled: document.fullscreenEnabled, button: !document.getElementById('fullscreen').hidden,
        failure: !document.getElementById('failure').hidden,
      }));
      const cv = inFrame.canvas;
      assert.deepEqual(inFrame.inner, [Math.round(frameBox.width), Math.round(frameBox.height)]);
      assert.ok(cv.left >= 0 && cv.top >= 0 && cv.right <= inFrame.inner[0] && cv.bottom <= inFrame.inner[1],
                `the canvas whole in the frame: ${JSON.stringify(cv)} in ${inFrame.inner}`);
      assert.ok(!inFrame.failure, 'no failure shown');

      // The game's keys steer the ship and scroll nothing.
      const first = await waitFor('the ship in the frame before Right', ship, (s) => s.count > 0);
      await page.keyboard.down('ArrowRight');
      const wide = first.right - first.left;
      await waitFor(`the ship right of x ${first.x + wide}, Right held`, ship, (s) => s.x > first.x + wide);
      await page.keyboard.up('ArrowRight');
      // From here on: the canvas's screenshots may scroll it into view.
      const scrolls = async () => ({ host: await page.evaluate(() => scrollY), game: await inner.evaluate(() => scrollY) });
      const unscrolled = await scrolls();
      for (const key of ['ArrowDown', ' ', 'ArrowUp', 'ArrowDown']) {
        await page.keyboard.down(key);
        await pause(100);
        await page.keyboard.up(key);
      }
      const paints = await inner.evaluate(() => window.paints);
      await waitFor(`10 more painted ticks after ${paints}`, () => inner.evaluate(() => window.paints), (n) => n >= paints + 10);
      assert.deepEqual(await scrolls(), unscrolled, "neither the host page nor the game's frame scrolled");
      assert.equal(unscrolled.host, 0, 'the host page never scrolled');

      assert.deepEqual(await inner.evaluate(() => resizes), [], "the game's frame kept its size");

      // Full screen where the iframe allows it; no button where it does not.
      assert.deepEqual([inFrame.fullscreenEnabled, inFrame.button], [c.allow, c.allow]);
      if (c.allow) {
        await (await inner.$('#fullscreen')).click();
        await waitFor('the game area full screen', () => inner.evaluate(() => document.fullscreenElement?.id ?? null),
                      (id) => id === 'game');
        await inner.evaluate(() => document.exitFullscreen());
        await waitFor('out of full screen', () => inner.evaluate(() => document.fullscreenElement), (e) => e === null);
      }

      // What became of the game's service worker in a third party's inner.
      const worker = await inner.evaluate(() => navigator.serviceWorker?.register('sw.js')
        .then(() => 'registered (partitioned to this host)', (e) => `refused: ${e.name}`) ?? 'no service workers');
      t.diagnostic(`service worker: ${worker}`);
      // Firefox notes a refused registration on the console as an error of
      // the page's, though the page catches it: no other error.
      assert.deepEqual(errors.filter((e) => !/^Error: Failed to register\/update a ServiceWorker/.test(e)), []);
      await page.close();
    });
});
