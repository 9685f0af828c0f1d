// The web release on phones, tablets and large screens, in headless Chromium's
// device emulation: the layout measured from the page, real touch input through
// the DevTools protocol (Input.dispatchTouchEvent, several fingers at once), a
// gamepad, the browser's own keys, the service worker and Chromium's own
// installability check. The ship's moves and shots are read from the canvas's
// pixels as the other browser tests do.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import {
  GREEN, KEY_CASES, LOAD_TIMEOUT, RED, YELLOW, checkKeys, countPaints, drift, findColour, frame, launch, layoutOf,
  listenToKeys, pause, root, scriptPads, serve, ticksPass, waitFor,
} from './browser.mjs';

const results = process.env.ORVANE_WEB_RESULTS ?? join(root, 'build-web/results');
const version = execFileSync(join(root, 'packaging/version'), { encoding: 'utf8' }).trim();

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_LANDSCAPE = { ...PHONE, width: 844, height: 390, isLandscape: true };
const DEVICES = [
  { name: 'a phone in portrait', viewport: PHONE, touch: true, layout: 'portrait' },
  { name: 'a phone in landscape', viewport: PHONE_LANDSCAPE, touch: true, layout: 'landscape' },
  { name: 'a tablet', viewport: { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    touch: true, layout: 'landscape' },
  { name: 'the narrowest phone', viewport: { width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    touch: true, layout: 'portrait' },
  { name: 'a desktop', viewport: { width: 1280, height: 800 }, touch: false },
  { name: 'a 4K monitor', viewport: { width: 3840, height: 2160 }, touch: false },
];
const CONTROLS = ['Left', 'Right', 'Fire', 'Restart'];

describe('the web release on every device', () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  // Opens the game on a device (in a browser context of its own when given)
  // and waits until its frames show the ship.
  async function start(viewport, { context = browser, url = server.url, beforeLoad } = {}) {
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(countPaints);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await waitForShip(page);
    const cdp = await page.createCDPSession();
    return { page, cdp, errors };
  }
  const waitForShip = (page) =>
    waitFor('the ship in the frame', async () => findColour(await frame(page), GREEN).count, (count) => count > 0);

  // The ship's middle in the game's 512 pixels, however large the canvas shows.
  async function shipX(page) {
    const f = await frame(page);
    return (findColour(f, GREEN).x * 512) / f.width;
  }
  async function shots(page) {
    const f = await frame(page);
    const ship = findColour(f, GREEN);
    const yellow = findColour(f, YELLOW);
    return { count: yellow.count, ahead: yellow.y < ship.top };
  }
  // The field's middle and near edge, in the game's 512 pixels.
  async function field(page) {
    const f = await frame(page);
    const red = findColour(f, RED);
    return { count: red.count, y: (red.y * 512) / f.height, bottom: (red.bottom * 512) / f.height };
  }

  // The middle of a control, found by its accessible name.
  async function centre(page, name) {
    const button = await page.$(`aria/${name}[role="button"]`);
    const box = await button.boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  // Fingers through the protocol: each call gives every finger still down.
  const touch = (cdp, type, points) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ id: i + 1, ...p })) });

  // Waits until the ship has gone more than by pixels (to the right; to the
  // left when negative) from x, and resolves to where it is.
  const shipPast = (page, x, by, because) =>
    waitFor(`the ship ${by > 0 ? 'right' : 'left'} of x ${(x + by).toFixed(1)}, ${because}`, () => shipX(page),
            (now) => (by > 0 ? now > x + by : now < x + by));
  const shotsAhead = (page, because) =>
    waitFor(`over 20 yellow pixels ahead of the ship, ${because}`, () => shots(page), (s) => s.count > 20 && s.ahead);
  // Waits until the page holds a control's key down (the control shows it
  // held), or lets it go.
  const held = (page, name, down = true) =>
    waitFor(`${name} ${down ? 'held' : 'let go'}`,
            () => page.evaluate((n) => document.querySelector(`[aria-label="${n}"]`).classList.contains('held'), name),
            (is) => is === down);
  // Lays the field out afresh by restart() once it has fallen behind, and
  // resolves to the field as first seen after it; seen the same way twice,
  // the two compare however slow the looks are. The near edge tells the
  // restart: culling the nearest cubes never lifts it far.
  async function restarted(page, restart, because) {
    const y = (await field(page)).y;
    const fallen = await waitFor(`the field's middle below y ${(y + 50).toFixed(1)}, or the field gone`,
                                 () => field(page), (now) => now.y > y + 50 || now.count === 0);
    await restart();
    return waitFor(`the field back, its near edge above y ${(fallen.bottom - 40).toFixed(1)}, ${because}`,
                   () => field(page), (now) => now.count > 0 && (fallen.count === 0 || now.bottom < fallen.bottom - 40));
  }

  describe('the page fits', () => {
    for (const device of DEVICES)
      test(`on ${device.name} (${device.viewport.width}×${device.viewport.height})`, async () => {
        const { page, errors } = await start(device.viewport);
        const layout = await layoutOf(page);
        const [w, h] = layout.inner;
        const c = layout.canvas;
        assert.deepEqual(layout.buffer, [512, 512], 'the drawing buffer stays 512 by 512');
        assert.ok(layout.scrollWidth <= w, `no horizontal scroll: ${layout.scrollWidth} in ${w}`);
        assert.ok(Math.abs(c.width - c.height) < 1, `a square: ${c.width} by ${c.height}`);
        assert.ok(c.left >= 0 && c.top >= 0 && c.right <= w && c.bottom <= h, `all of the canvas shows: ${JSON.stringify(c)}`);
        assert.ok(layout.loadingHidden, 'the loading line is gone');

        // What is shown: the canvas and, on a touch screen, the four controls
        // big enough for a thumb; none of them overlap.
        const shown = [c, layout.tools];
        for (const name of CONTROLS) {
          const b = layout.controls[name];
          if (!device.touch) {
            assert.equal(b.width * b.height, 0, `${name} is out of the way`);
            continue;
          }
          assert.ok(b.width >= 48 && b.height >= 48, `${name} is ${b.width} by ${b.height}`);
          assert.ok(b.right <= c.left || b.left >= c.right || b.bottom <= c.top || b.top >= c.bottom, `${name} beside the canvas`);
          assert.ok(b.left >= 0 && b.top >= 0 && b.right <= w && b.bottom <= h, `${name} on the screen`);
          if (device.layout === 'portrait') assert.ok(b.top >= c.bottom, `${name} beneath the canvas`);
          else assert.ok(b.right <= c.left || b.left >= c.right, `${name} beside the canvas`);
          shown.push(b);
        }
        // The largest square: what is shown reaches across the screen or
        // from its top to its bottom, but for the page's edge of 12 pixels.
        const all = {
          left: Math.min(...shown.map((b) => b.left)), right: Math.max(...shown.map((b) => b.right)),
          top: Math.min(...shown.map((b) => b.top)), bottom: Math.max(...shown.map((b) => b.bottom)),
        };
        assert.ok(all.bottom <= h && all.right <= w, `the layout fits: ${JSON.stringify(all)}`);
        const across = device.layout === 'landscape' ? all.right - all.left : c.width;
        const spare = Math.min(w - across, h - (all.bottom - all.top));
        assert.ok(spare <= 2 * 12 + 1, `the canvas could be larger: ${spare} pixels to spare`);
        assert.deepEqual(errors, []);

        if (device.viewport === PHONE) {
          mkdirSync(results, { recursive: true });
          await page.screenshot({ path: join(results, 'web-phone.png') });
        }
        await page.close();
      });
  });

  describe('touch controls', () => {
    test('Right held moves the ship right; Left and Fire held together move it left and put yellow ahead', async () => {
      const { page, cdp, errors } = await start(PHONE);
      const [left, right, fire] = await Promise.all(['Left', 'Right', 'Fire'].map((n) => centre(page, n)));
      const x0 = await shipX(page);
      await touch(cdp, 'touchStart', [right]);
      await shipPast(page, x0, 25, 'a finger on Right');
      await touch(cdp, 'touchEnd', []);
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'stops when the finger lifts');

      const x1 = await shipX(page);
      await touch(cdp, 'touchStart', [left, fire]);
      await shotsAhead(page, 'a finger on Fire');
      await shipPast(page, x1, -25, 'a finger on Left');
      await touch(cdp, 'touchEnd', []);
      await held(page, 'Left', false);
      await held(page, 'Fire', false);
      assert.ok((await drift(page)) < 2, 'both fingers let go');
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('a finger slid from Left to Right changes the way the ship goes', async () => {
      const { page, cdp } = await start(PHONE);
      const [left, right] = await Promise.all(['Left', 'Right'].map((n) => centre(page, n)));
      const x0 = await shipX(page);
      await touch(cdp, 'touchStart', [left]);
      const x1 = await shipPast(page, x0, -20, 'a finger on Left');
      for (let i = 1; i <= 4; i++)
        await touch(cdp, 'touchMove', [{ x: left.x + ((right.x - left.x) * i) / 4, y: left.y }]);
      await shipPast(page, x1, 20, 'the finger slid onto Right');
      await touch(cdp, 'touchEnd', []);
      await page.close();
    });

    // Touches outside every control, three fingers, a finger leaving a control,
    // a cancelled touch, a page hidden or left: the ship stops each time.
    test('nothing stays held: a finger sliding off, a cancelled touch, three fingers, a hidden page', async () => {
      const { page, cdp, errors } = await start(PHONE);
      const [left, right] = await Promise.all(['Left', 'Right'].map((n) => centre(page, n)));
      const canvasMiddle = await page.evaluate(() => {
        const r = canvas.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });

      await touch(cdp, 'touchStart', [right]);
      await touch(cdp, 'touchMove', [canvasMiddle]);
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'a finger slid off Right onto the canvas lets it go');
      await touch(cdp, 'touchEnd', []);

      await touch(cdp, 'touchStart', [right]);
      await held(page, 'Right');
      await touch(cdp, 'touchCancel', []);
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'a cancelled touch lets Right go');

      await touch(cdp, 'touchStart', [left, { x: 5, y: 5 }, canvasMiddle]);
      await touch(cdp, 'touchMove', [right, { x: 5, y: 5 }, { x: canvasMiddle.x, y: canvasMiddle.y + 30 }]);
      await touch(cdp, 'touchEnd', [right, { x: 5, y: 5 }]);
      await touch(cdp, 'touchEnd', [right]);
      await touch(cdp, 'touchEnd', []);
      for (const name of ['Left', 'Right']) await held(page, name, false);
      assert.ok((await drift(page)) < 2, 'three fingers, two off the controls, all lifted');

      // Back from hiding, the finger still down, the ship does not move.
      await touch(cdp, 'touchStart', [right]);
      await held(page, 'Right');
      await hide(page);
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'a hidden page lets Right go');
      await touch(cdp, 'touchEnd', []);
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('Restart lays the field out afresh', async () => {
      const { page, cdp } = await start(PHONE);
      const restart = await centre(page, 'Restart');
      const press = () => touch(cdp, 'touchStart', [restart]).then(() => touch(cdp, 'touchEnd', []));
      const fresh = (await restarted(page, press, 'after Restart')).y;
      const again = (await restarted(page, press, 'after Restart')).y;
      assert.ok(Math.abs(again - fresh) <= 20, `field back at ${again}, was ${fresh}`);
      await page.close();
    });

    test('dragging on the controls does not scroll the page, nor select, nor open a menu', async () => {
      // In landscape the lines under the game make the page taller than the screen.
      const { page, cdp } = await start(PHONE_LANDSCAPE);
      const [left, fire] = await Promise.all(['Left', 'Fire'].map((n) => centre(page, n)));
      const drag = async (from) => {
        await touch(cdp, 'touchStart', [from]);
        for (let dy = 10; dy <= 200; dy += 10) {
          await touch(cdp, 'touchMove', [{ x: from.x, y: from.y - dy }]);
          await pause(16);
        }
        await touch(cdp, 'touchEnd', []);
        // A scroll would have begun within the frames the game paints meanwhile.
        await ticksPass(page, 20);
        return page.evaluate(() => scrollY);
      };
      await page.evaluate(() => {
        window.menus = [];
        addEventListener('contextmenu', (e) => menus.push(e));
      });
      assert.equal(await drag(left), 0, 'a drag up from Left scrolls nothing');
      assert.equal(await drag(fire), 0, 'a drag up from Fire scrolls nothing');
      // The same drag on the page's edge beneath the game does scroll it.
      const edge = { x: fire.x, y: (await page.evaluate(() => innerHeight)) - 2 };
      await drag(edge);
      await waitFor('the page scrolled by a drag on its edge', () => page.evaluate(() => scrollY), (y) => y > 0);
      await page.evaluate(() => scrollTo(0, 0));

      await page.mouse.click(fire.x, fire.y, { button: 'right' });
      const after = await page.evaluate(() => ({
        menus: menus.map((e) => e.defaultPrevented), selected: String(getSelection()),
      }));
      assert.deepEqual(after, { menus: [true], selected: '' });
      await page.close();
    });
  });

  // No pad exists on this machine: navigator.getGamepads is scripted with one
  // in the standard mapping (and one without), changed from the test, and the
  // page's polling reads it as it would a real pad.
  describe('a gamepad, scripted (no pad exists here)', () => {
    test('the d-pad and the stick steer, A fires, Start restarts; the controls give way and come back at a touch', async () => {
      const { page, cdp, errors } = await start(PHONE, { beforeLoad: scriptPads });
      const controlsShown = () => page.evaluate(() => document.getElementById('steer').getBoundingClientRect().height > 0);
      assert.ok(await controlsShown(), 'touch controls before the pad');
      await page.evaluate(() => plugPad());
      const x0 = await shipX(page);
      await page.evaluate(() => padButton(15, true));
      await shipPast(page, x0, 25, "the pad's d-pad right held");
      await page.evaluate(() => padButton(15, false));
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'the d-pad let go');
      assert.ok(!(await controlsShown()), 'the controls give way to the pad');

      await page.evaluate(() => padAxis(-0.3));
      assert.ok((await drift(page)) < 2, 'the stick inside its dead zone does nothing');
      const x1 = await shipX(page);
      await page.evaluate(() => padAxis(-0.9));
      await shipPast(page, x1, -25, "the pad's stick held left");
      await page.evaluate(() => padAxis(0));

      await page.evaluate(() => padButton(0, true));
      await shotsAhead(page, "the pad's A held");
      await page.evaluate(() => padButton(0, false));

      // Start held until the page has read it, as a player's press lasts some frames.
      const pressStart = async () => {
        await page.evaluate(() => padButton(9, true));
        await held(page, 'Restart');
        await page.evaluate(() => padButton(9, false));
      };
      const fresh = (await restarted(page, pressStart, "after the pad's Start")).y;
      const again = (await restarted(page, pressStart, "after the pad's Start")).y;
      assert.ok(Math.abs(again - fresh) <= 20, `Start: field back at ${again}, was ${fresh}`);

      // Unplugged with Right held: Right goes up.
      await page.evaluate(() => padButton(15, true));
      await held(page, 'Right');
      await page.evaluate(() => (scriptedPads[0] = null));
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'an unplugged pad lets go');

      // A pad without the standard mapping: its Start is not known, its first axis steers.
      await page.evaluate(() => { plugPad(''); padButton(9, true); padAxis(0.9); });
      await held(page, 'Right');
      await page.evaluate(() => padAxis(0));
      await held(page, 'Right', false);
      assert.ok((await drift(page)) < 2, 'the unmapped pad lets go');

      await touch(cdp, 'touchStart', [{ x: 5, y: 5 }]);
      await touch(cdp, 'touchEnd', []);
      assert.ok(await controlsShown(), 'a touch brings the controls back');
      assert.deepEqual(errors, []);
      await page.close();
    });
  });

  test("the browser's own keys are left to it; the game's keys are the game's", async () => {
    const { page } = await start({ width: 1280, height: 800 }, { beforeLoad: listenToKeys });
    await checkKeys(page, KEY_CASES);
    await page.close();
  });

  test('a full-screen button shows the game area on the whole screen', async () => {
    const { page } = await start(PHONE);
    await page.click('#fullscreen');
    await waitFor('the game area full screen', () => page.evaluate(() => document.fullscreenElement?.id ?? null),
                  (id) => id === 'game');
    const inFull = await page.evaluate(() => {
      const c = canvas.getBoundingClientRect();
      return { buffer: [canvas.width, canvas.height], fits: c.bottom <= innerHeight && c.right <= innerWidth };
    });
    assert.deepEqual(inFull, { buffer: [512, 512], fits: true });
    await page.click('#fullscreen');
    await waitFor('the page out of full screen', () => page.evaluate(() => document.fullscreenElement?.id ?? null),
                  (id) => id === null);
    await page.close();
  });

  test('while the game loads a line says so with the progress, gone once the game has started', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 20, downloadThroughput: 64 * 1024, uploadThroughput: -1 });
    // Every text the line shows, kept by the page as it changes: however fast
    // the download, no change is missed between two looks.
    await page.evaluateOnNewDocument(() => {
      window.loadingLines = [];
      new MutationObserver(() => {
        const line = document.getElementById('loading');
        if (line && !line.hidden && line.textContent !== window.loadingLines.at(-1))
          window.loadingLines.push(line.textContent);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await page.goto(server.url, { waitUntil: 'domcontentloaded', timeout: LOAD_TIMEOUT });
    await waitFor('the loading line to go', () => page.evaluate(() => loading.hidden), (hidden) => hidden);
    const lines = await page.evaluate(() => window.loadingLines);
    const percents = lines.map((l) => l.match(/^Loading Orvane 3D… (\d+)%$/)?.[1]).filter(Boolean).map(Number);
    assert.ok(percents.length >= 3, `progress shown: ${lines}`);
    assert.ok(percents.some((p) => p > 0 && p < 100), `in between: ${percents}`);
    await waitFor('the ship on the canvas', async () => findColour(await frame(page), GREEN).count,
                  (count) => count > 0);
    await context.close();
  });

  test('installable, and after one visit it plays with the network off; earlier releases\' caches go', async () => {
    // A site of its own (another port, another origin) for a first visit;
    // not in an incognito context, where nothing installs.
    const own = await serve();
    const context = browser.defaultBrowserContext();
    try {
      // An earlier release's cache on the same site, made before this one's first visit.
      const early = await context.newPage();
      await early.goto(`${own.url}manifest.webmanifest`, { timeout: LOAD_TIMEOUT });
      await early.evaluate(() => caches.open('orvane3d-0.0.1').then((c) => c.put('old', new Response('old'))));
      await early.close();

      const { page, cdp } = await start(PHONE, { context, url: own.url });
      await page.evaluate(() => navigator.serviceWorker.ready);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
      assert.equal(manifest.name, 'Orvane 3D');
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`orvane3d-${version}`]);

      // Off: the protocol's offline switch, and the server gone too.
      own.stop();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await page.reload({ waitUntil: 'load', timeout: LOAD_TIMEOUT });
      await waitForShip(page);
      const f = await frame(page);
      const ship = findColour(f, GREEN);
      assert.ok(ship.count > 500 && Math.abs((ship.x * 512) / f.width - 256) <= 4, `the ship at ${ship.x}`);
      assert.ok(findColour(f, RED, 0, f.height / 2).count > 1000, 'the field ahead');
      assert.equal(await page.evaluate(() => document.getElementById('console').textContent),
                   'hello world\nasteroids demo. press R to restart.\n');
    } finally {
      own.stop();
    }
  });

  test('a new release replaces the copy kept for offline play', async () => {
    // The release served from a folder of its own, which then becomes the next release.
    const dir = mkdtempSync(join(tmpdir(), 'orvane3d-site-'));
    cpSync(join(root, `dist/orvane3d-${version}-web`), dir, { recursive: true });
    const own = await serve(dir);
    const context = browser.defaultBrowserContext();
    // Opens the game, waits until the release the page found is kept, and
    // closes it again; resolves once the caches are those of the release
    // given: an older release's goes when the new one's worker takes over.
    const visit = async (release) => {
      const page = await context.newPage();
      await page.goto(own.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        await registration.update();
        const worker = registration.installing;
        if (worker) await new Promise((done) => worker.addEventListener('statechange', () => worker.state !== 'installing' && done()));
      });
      await page.close();
      // Looked at from a page of the site that no worker controls: a page the
      // old worker served would keep the new one waiting while it is open.
      const look = await context.newPage();
      await look.setBypassServiceWorker(true);
      await look.goto(`${own.url}manifest.webmanifest`, { timeout: LOAD_TIMEOUT });
      assert.equal(await look.evaluate(() => navigator.serviceWorker.controller), null);
      await waitFor(`the caches to be ${release}'s alone`, () => look.evaluate(() => caches.keys()),
                    (names) => names.length === 1 && names[0] === release);
      await look.close();
    };
    try {
      await visit(`orvane3d-${version}`);
      const worker = join(dir, 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(`orvane3d-${version}`, `orvane3d-${version}.1`));
      await visit(`orvane3d-${version}.1`);
    } finally {
      own.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('everything a player downloads is within 300 KiB compressed', async () => {
    const site = await readSite();
    let total = 0;
    const sizes = [];
    for (const file of site.files) {
      const gz = gzipSync(site.read(file), { level: 9 }).length;
      total += gz;
      sizes.push(`${file} ${gz}`);
    }
    assert.ok(total <= 300 * 1024, `${total} bytes: ${sizes.join(', ')}`);
    console.log(`download: ${total} bytes compressed (${(total / 1024).toFixed(1)} KiB): ${sizes.join(', ')}`);
  });
});

// The files the service worker keeps are those a player downloads.
async function readSite() {
  const dir = join(root, `dist/orvane3d-${version}-web`);
  const worker = readFileSync(join(dir, 'sw.js'), 'utf8');
  const files = JSON.parse(worker.match(/FILES = (\[[^\]]*\])/)[1].replace(/'/g, '"')).map((f) => (f === './' ? 'index.html' : f));
  return { files: [...new Set([...files, 'sw.js'])], read: (f) => readFileSync(join(dir, f)) };
}

// Hides the page as a browser does when another tab comes to the front, and
// brings it back.
async function hide(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  const hidden = () => page.evaluate(() => document.hidden);
  await waitFor('the page hidden behind another', hidden, (is) => is);
  await page.bringToFront();
  await other.close();
  await waitFor('the page shown again', hidden, (is) => !is);
}
