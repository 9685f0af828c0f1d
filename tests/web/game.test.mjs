// The browser build of the game, served on 127.0.0.1 and played in a real
// browser, in each engine (engines.mjs): the page, the frames read back from
// the canvas as the browser composited them, real key presses, and a page that
// cannot have WebGL.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  BANNER, GREEN, RED, YELLOW, findColour, frame, notices, open, pause, project, root, ticksPass, waitFor,
} from './browser.mjs';
import { engine, photo, serveAndLaunch, stopBoth } from './engines.mjs';

const results = process.env.ORVANE_WEB_RESULTS ?? join(root, 'build-web/results');
const shipAt = project(0, -5, -10);
// A window where the canvas, the largest square above the full-screen button,
// shows at the game's own 512 pixels, so that its frames compare pixel for
// pixel with the desktop game's.
const WINDOW = { width: 800, height: 580 };

describe(`the browser build in ${engine.name}`, () => {
  let server, browser;
  before(async () => ({ server, browser } = await serveAndLaunch()));
  after(() => stopBoth(server, browser));

  // Opens the game and waits until its frames show the ship.
  async function start() {
    const game = await open(browser, server.url, WINDOW);
    await waitFor('the ship in the frame', () => ship(game.page), (s) => s.count > 0);
    return game;
  }

  const ship = async (page) => findColour(await frame(page), GREEN);
  const field = async (page) => findColour(await frame(page), RED);

  describe('the page', () => {
    test('is titled, shows the canvas with the keyboard, the keys and the two lines', async () => {
      const { page, consoleLines } = await start();
      const shown = await page.evaluate(() => ({
        title: document.title,
        canvas: [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight],
        focused: document.activeElement.id,
        text: document.body.innerText,
        lines: document.getElementById('console').textContent,
        failure: document.getElementById('failure').hidden,
      }));
      assert.equal(shown.title, 'Orvane 3D');
      assert.deepEqual(shown.canvas, [512, 512, 512, 512]);
      assert.equal(shown.focused, 'canvas');
      assert.match(shown.text, /Left and Right steer, Space fires, R lays out a fresh field\./);
      assert.equal(shown.lines, BANNER.join('\n') + '\n');
      assert.ok(shown.failure, 'no failure message');
      if (engine.console) assert.deepEqual(consoleLines, BANNER.map((text) => ({ type: 'log', text })));
      await page.close();
    });

    test('arrows and space do not scroll it', async () => {
      const { page } = await start();
      await page.setViewport({ width: 600, height: 300 }); // shorter than the page
      for (const key of ['ArrowDown', ' ', 'ArrowRight', 'ArrowLeft']) {
        await page.keyboard.down(key);
        await pause(150);
        await page.keyboard.up(key);
      }
      // A scroll would have begun within the frames the game paints meanwhile.
      await ticksPass(page, 10);
      assert.equal(await page.evaluate(() => window.scrollY), 0);
      await page.close();
    });
  });

  describe('the game in the page', () => {
    test('shows the ship 5 units below the middle and the field ahead, as the desktop does', async (t) => {
      const { page } = await start();
      const f = await frame(page);
      const ship = findColour(f, GREEN);
      assert.ok(ship.count > 500, `ship of ${ship.count} pixels`);
      assert.ok(Math.abs(ship.x - shipAt.x) <= 3, `ship at x ${ship.x}`);
      assert.ok(Math.abs(ship.y - shipAt.y) <= 5, `ship at y ${ship.y}`);
      const field = findColour(f, RED, 0, 256);
      assert.ok(field.count > 1000, `field of ${field.count} pixels in the upper half`);
      assert.equal(findColour(f, YELLOW).count, 0);

      // The desktop game's frame of the same scene, grabbed under Xvfb.
      const nativeGame = process.env.ORVANE_NATIVE_GAME;
      if (!nativeGame) {
        await page.close();
        return t.skip('no desktop game to compare with (ORVANE_NATIVE_GAME)');
      }
      const png = join(mkdtempSync(join(tmpdir(), 'orvane3d-native-')), 'frame.png');
      execFileSync(join(root, 'environments/with-xvfb'), [join(root, 'tests/web/native-frame.sh'), nativeGame, png]);
      const native = PNG.sync.read(execFileSync('convert', [png, 'png:-'], { maxBuffer: 1 << 24 }));
      const nativeShip = findColour(native, GREEN);
      // The ship stays where the camera keeps it: the same box to the pixel or two.
      for (const side of ['left', 'right', 'top', 'bottom'])
        assert.ok(Math.abs(ship[side] - nativeShip[side]) <= 2,
                  `ship ${side}: web ${ship[side]}, desktop ${nativeShip[side]}`);
      // The field moves down with time, but each cube keeps its column: the
      // lowest cube's columns match.
      const lowest = (image) => {
        const all = findColour(image, RED, 0, 480);
        return findColour(image, RED, all.bottom - 10, all.bottom + 1);
      };
      const [webCube, nativeCube] = [lowest(f), lowest(native)];
      assert.ok(Math.abs(webCube.x - nativeCube.x) <= 3, `lowest cube at x ${webCube.x}, desktop ${nativeCube.x}`);
      await page.close();
    });

    test('holding Right then Left moves the ship each way', async () => {
      const { page } = await start();
      const before = await ship(page);
      await page.keyboard.down('ArrowRight');
      const right = await waitFor(`the ship right of x ${before.x + 25}, Right held`, () => ship(page),
                                  (s) => s.x - before.x > 25);
      await page.keyboard.up('ArrowRight');
      await page.keyboard.down('ArrowLeft');
      await waitFor(`the ship left of x ${right.x - 25}, Left held`, () => ship(page), (s) => right.x - s.x > 25);
      await page.keyboard.up('ArrowLeft');
      assert.ok(Math.abs(right.y - before.y) <= 2, `ship at y ${right.y}, was ${before.y}`);
      await page.close();
    });

    test('holding space puts yellow shots ahead of the ship; the page is photographed', async () => {
      const { page } = await start();
      // For the photograph, the ship to one side with its shots ahead of it.
      await page.keyboard.down(' ');
      await page.keyboard.down('ArrowRight');
      await waitFor(`the ship right of x ${shipAt.x + 25}, Right held`, () => ship(page), (s) => s.x - shipAt.x > 25);
      await page.keyboard.up('ArrowRight');
      await waitFor('over 20 yellow pixels ahead of the ship, Space held', async () => {
        const f = await frame(page);
        return { shots: findColour(f, YELLOW), ship: findColour(f, GREEN) };
      }, ({ shots, ship }) => shots.count > 20 && shots.y < ship.top);
      mkdirSync(results, { recursive: true });
      await page.screenshot({ path: join(results, photo('web-page')), clip: await pageBox(page) });
      await page.keyboard.up(' ');
      await page.close();
    });

    test('the field falls behind and is culled; R brings it back', async () => {
      const { page } = await start();
      const first = await field(page);
      const fallen = await waitFor(`the field's middle below y ${first.y + 60}, or the field gone`, () => field(page),
                                   (f) => f.y - first.y > 60 || f.count === 0);
      // Where R lays the field out, as first seen after R; seen the same
      // way the second time, the two compare however slow the looks are.
      // The near edge tells R: culling the nearest cubes never lifts it far.
      await page.keyboard.press('KeyR');
      const fresh = await waitFor(`the field's near edge back above y ${fallen.bottom - 40} after R`, () => field(page),
                                  (f) => f.count > 0 && (fallen.count === 0 || fallen.bottom - f.bottom > 40));
      // The last cube is 23.5 ahead of the ship's start at 2 units a second.
      await waitFor('the field out of the view', () => field(page), (f) => f.count === 0);
      await page.keyboard.press('KeyR');
      const again = await waitFor('a field in the view after R', () => field(page), (f) => f.count > 1000);
      assert.ok(Math.abs(again.y - fresh.y) <= 20, `field back at y ${again.y}, was ${fresh.y}`);
      await page.close();
    });

    // A tab in the background gets its timers late, as a page busy elsewhere
    // does: the game's time runs on, and on its return it catches up.
    test('after a stall of the page the game catches up with the clock', async () => {
      const { page } = await start();
      // Each look is timed from before the frame is asked for to after it
      // came, so that a slow look widens the bounds on the speeds.
      const at = async () => {
        const from = Date.now();
        const y = (await field(page)).y;
        return { from, to: Date.now(), y };
      };
      const speeds = (p, q) => ({ low: (q.y - p.y) / (q.to - p.from), high: (q.y - p.y) / (q.from - p.to) });
      const a = await at();
      // A second on or more, for a speed to be measured, and a frame that
      // shows the field moved on: a busy machine may have drawn none since.
      const b = await waitFor(`a look a second after the first with the field moved on from y ${a.y}`, at,
                              (s) => s.from - a.to >= 1000 && s.y > a.y, { every: 250 });
      await page.evaluate(() => {
        const start = performance.now();
        while (performance.now() - start < 1500);
      });
      await ticksPass(page, 2);
      const c = await at();
      const before = speeds(a, b);
      const across = speeds(b, c);
      const show = (s) => `${s.low.toFixed(4)} to ${s.high.toFixed(4)} px/ms`;
      assert.ok(before.high > 0.02, `field moves ${show(before)}`);
      assert.ok(across.high > 0.8 * before.low && across.low < 1.2 * before.high,
                `across the stall ${show(across)}, before ${show(before)}`);
      await page.close();
    });
  });

  describe('a browser without WebGL', () => {
    test('the page says the game cannot start, and why', async () => {
      const noWebGL = await engine.launch({ webgl: false });
      try {
        const { page, consoleLines } = await open(noWebGL, server.url);
        const { failure } = await waitFor('the failure message shown', () => notices(page), (n) => n.failure !== null);
        // On the canvas, in the first screen, with no button: trying again cannot help.
        assert.deepEqual({ text: failure.text, button: failure.button, role: failure.role }, {
          text: 'Orvane 3D could not start: it draws with WebGL, which this browser did not provide.',
          button: null, role: 'alert',
        });
        const screen = await page.evaluate(() => ({
          canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(), width: innerWidth, height: innerHeight,
        }));
        const [box, c] = [failure.box, screen.canvas];
        assert.ok(box.left >= c.left && box.right <= c.right && box.top >= c.top && box.bottom <= c.bottom &&
                  box.bottom <= screen.height && box.right <= screen.width,
                  `the message on the canvas in the first screen: ${JSON.stringify({ box, ...screen })}`);
        const lines = await page.evaluate(() => document.getElementById('console').textContent);
        assert.match(lines, /^hello world\n(Failed to open SDL2 window|Failed to create OpenGL context|Error initialising OpenGL! .*)\n$/);
        if (engine.console) {
          const errors = consoleLines.filter((l) => l.type === 'error').map((l) => l.text);
          assert.deepEqual(errors, [lines.split('\n')[1]]);
        }
      } finally {
        await noWebGL.close();
      }
    });
  });
});

// The part of the page a player looks at: from the canvas to the lines beneath it.
async function pageBox(page) {
  return page.evaluate(() => {
    const top = document.getElementById('canvas').getBoundingClientRect();
    const end = document.getElementById('console').getBoundingClientRect();
    return { x: 0, y: 0, width: top.right + top.left, height: end.bottom + top.top };
  });
}
