// The page's device checks that every engine's automation can drive, run in
// Firefox ESR and WebKitGTK (Chromium runs them, and those that need its
// DevTools protocol, in device.test.mjs): the layout at phone sizes, the
// browser's own keys, the full-screen button, a scripted gamepad, and offline play from the service
// worker's copy once the server has gone; and that the browser itself
// fetched nothing meanwhile, where its fetches are watched.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  GREEN, KEY_CASES, LOAD_TIMEOUT, RED, YELLOW, checkKeys, countPaints, drift, findColour, frame, layoutOf,
  listenToKeys, scriptPads, serve, waitFor,
} from './browser.mjs';
import { engine, serveAndLaunch, stopBoth } from './engines.mjs';

// Phone-sized windows; no engine here but Chromium emulates a touch screen,
// so these show the layout of a screen without one.
const SIZES = [
  { width: 390, height: 844 },
  { width: 844, height: 390 },
  { width: 320, height: 568 },
];

describe(`the web release in ${engine.name}`, () => {
  let server, browser;
  before(async () => ({ server, browser } = await serveAndLaunch()));
  after(() => stopBoth(server, browser));

  async function start(viewport, { url = server.url, beforeLoad } = {}) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(countPaints);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await waitForShip(page);
    return page;
  }
  const waitForShip = (page) =>
    waitFor('the ship in the frame', async () => findColour(await frame(page), GREEN).count, (count) => count > 0);
  const shipX = async (page) => {
    const f = await frame(page);
    return (findColour(f, GREEN).x * 512) / f.width;
  };
  const held = (page, name, down = true) =>
    waitFor(`${name} ${down ? 'held' : 'let go'}`,
            () => page.evaluate((n) => document.querySelector(`[aria-label="${n}"]`).classList.contains('held'), name),
            (is) => is === down);

  describe('the page fits', () => {
    for (const size of SIZES)
      test(`at ${size.width}×${size.height}`, {
        skip: size.width < engine.narrowest && `the window is no narrower than ${engine.narrowest} pixels`,
      }, async () => {
        const page = await start(size);
        const layout = await layoutOf(page);
        const [w, h] = layout.inner;
        const c = layout.canvas;
        assert.deepEqual([w, h], [size.width, size.height]);
        assert.deepEqual(layout.buffer, [512, 512], 'the drawing buffer stays 512 by 512');
        assert.ok(layout.scrollWidth <= w, `no horizontal scroll: ${layout.scrollWidth} in ${w}`);
        assert.ok(Math.abs(c.width - c.height) < 1, `a square: ${c.width} by ${c.height}`);
        assert.ok(c.left >= 0 && c.top >= 0 && c.right <= w && c.bottom <= h, `all of the canvas shows: ${JSON.stringify(c)}`);
        assert.ok(layout.loadingHidden, 'the loading line is gone');
        // The largest square above the full-screen button, but for the page's edge of 12 pixels.
        const spare = Math.min(w - c.width, h - (layout.tools.bottom - c.top));
        assert.ok(spare <= 2 * 12 + 1, `the canvas could be larger: ${spare} pixels to spare`);
        await page.close();
      });
  });

  test("the browser's own keys are left to it; the game's keys are the game's", async () => {
    const page = await start({ width: 1280, height: 800 }, { beforeLoad: listenToKeys });
    await checkKeys(page, KEY_CASES.filter((keyCase) => engine.keys(...keyCase)));
    await page.close();
  });

  test('the full-screen button puts the game area on the whole screen and back', async () => {
    const page = await start({ width: 800, height: 580 });
    const fullscreenId = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    await page.click('#fullscreen');
    await waitFor('the game area full screen', fullscreenId, (id) => id === 'game');
    const fits = await page.evaluate(() => canvas.getBoundingClientRect().bottom <= innerHeight);
    assert.ok(fits, 'the canvas whole on the screen');
    await page.click('#fullscreen');
    await waitFor('the page out of full screen', fullscreenId, (id) => id === null);
    await page.close();
  });

  // No pad exists here: navigator.getGamepads is scripted with one, which the
  // page's polling reads as it would a real pad.
  test('a scripted gamepad: the d-pad steers, A fires, its letting go stops the ship', async () => {
    const page = await start({ width: 800, height: 580 }, { beforeLoad: scriptPads });
    await page.evaluate(() => plugPad());
    const x0 = await shipX(page);
    await page.evaluate(() => padButton(15, true));
    await waitFor(`the ship right of x ${x0 + 25}, the pad's d-pad right held`, () => shipX(page), (x) => x > x0 + 25);
    await page.evaluate(() => padButton(15, false));
    await held(page, 'Right', false);
    assert.ok((await drift(page)) < 2, 'the ship stops with the d-pad let go');
    await page.evaluate(() => padButton(0, true));
    await waitFor("over 20 yellow pixels ahead of the ship, the pad's A held", async () => {
      const f = await frame(page);
      return { shots: findColour(f, YELLOW).count, ahead: findColour(f, YELLOW).y < findColour(f, GREEN).top };
    }, (s) => s.shots > 20 && s.ahead);
    await page.evaluate(() => padButton(0, false));
    await held(page, 'Fire', false);
    await page.close();
  });

  test('after one visit it plays with the server gone, from the service worker', async () => {
    const own = await serve();
    try {
      const page = await start({ width: 800, height: 580 }, { url: own.url });
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
      own.stop();
      await page.reload({ waitUntil: 'load', timeout: LOAD_TIMEOUT });
      await waitForShip(page);
      assert.ok(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), 'served by the worker');
      const f = await frame(page);
      assert.ok(findColour(f, GREEN).count > 500, 'the ship');
      assert.ok(findColour(f, RED, 0, f.height / 2).count > 1000, 'the field ahead');
      assert.equal(await page.evaluate(() => document.getElementById('console').textContent),
                   'hello world\nasteroids demo. press R to restart.\n');
      await page.close();
    } finally {
      own.stop();
    }
  });

  // Last, for all the browser did meanwhile.
  test('the browser fetched nothing of its own from the network', {
    skip: !engine.ownFetches && 'its own fetches are not watched in this engine',
  }, () => {
    assert.deepEqual(browser.ownFetches, []);
  });
});
