// What the game makes in WebGL as it plays is deleted again: the objects the
// page holds (buffers, textures, programs, shaders, framebuffers,
// renderbuffers, made less deleted) are as many after twenty fresh fields
// (R) and after twenty shots as before them. A count, not a time: each press
// waits for the game to have painted the ticks that follow it. In Chromium and
// Firefox; WebKit's WebDriver runs no script before the page's own, which
// would have made its objects before they could be counted.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { GREEN, LOAD_TIMEOUT, YELLOW, countPaints, findColour, frame, ticksPass, waitFor } from './browser.mjs';
import { serveAndLaunch, stopBoth } from './engines.mjs';
import { countGLObjects, glObjectsOf } from './globjects.mjs';

let server, browser;
before(async () => ({ server, browser } = await serveAndLaunch()));
after(() => stopBoth(server, browser));

const held = (objects) => Object.fromEntries(Object.entries(objects).map(([kind, { held }]) => [kind, held]));

// Each case does twenty of one thing and waits until the game has shown them.
const CASES = [
  ['twenty fresh fields (R)', async (page) => {
    for (let i = 0; i < 20; i++) {
      await page.keyboard.press('KeyR');
      await ticksPass(page, 3);
    }
  }],
  ['twenty shots', async (page) => {
    // Space held fires a shot every 20 ticks; then the last has flown out of sight.
    await page.keyboard.down(' ');
    await waitFor('a shot in the frame', async () => findColour(await frame(page), YELLOW).count, (n) => n > 0);
    await ticksPass(page, 20 * 20);
    await page.keyboard.up(' ');
    await waitFor('the shots out of sight', async () => findColour(await frame(page), YELLOW).count, (n) => n === 0);
  }],
];

for (const [name, play] of CASES)
  test(`what ${name} make in WebGL is deleted again`, async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 580 });
    await page.evaluateOnNewDocument(countPaints);
    await page.evaluateOnNewDocument(countGLObjects);
    await page.goto(server.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await waitFor('the ship in the frame', async () => findColour(await frame(page), GREEN).count, (n) => n > 0);
    await page.focus('#canvas');
    await ticksPass(page, 3);
    const before = await glObjectsOf(page);
    assert.ok(Object.values(before).some((o) => o.made > 0), `the page made WebGL objects: ${JSON.stringify(before)}`);
    await play(page);
    const afterwards = await glObjectsOf(page);
    assert.deepEqual(held(afterwards), held(before),
                     `before: ${JSON.stringify(before)}; after: ${JSON.stringify(afterwards)}`);
    await page.close();
  });
