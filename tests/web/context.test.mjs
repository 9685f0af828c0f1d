// The game's WebGL context taken away, as a browser does when its GPU process
// restarts or a phone reclaims memory, made to happen with WEBGL_lose_context
// on the game's own context: the page says so on the canvas, and once the
// context is given back the game paints and plays again; never given back,
// the page offers a reload, which starts the game afresh.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { GREEN, LOAD_TIMEOUT, countPaints, findColour, frame, notices, waitFor } from './browser.mjs';
import { engine, serveAndLaunch, stopBoth } from './engines.mjs';

const WINDOW = { width: 800, height: 580 };

describe(`a lost WebGL context in ${engine.name}`, () => {
  let server, browser;
  before(async () => ({ server, browser } = await serveAndLaunch()));
  after(() => stopBoth(server, browser));

  const ship = async (page) => findColour(await frame(page), GREEN);
  async function start() {
    const page = await browser.newPage();
    await page.setViewport(WINDOW);
    await page.evaluateOnNewDocument(countPaints);
    await page.goto(server.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await waitFor('the ship in the frame', () => ship(page), (s) => s.count > 0);
    return page;
  }
  // Takes the game's context away (the canvas's own, asked for by the type
  // the game made it with); resolves to the paints counted until then.
  const lose = (page) => page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
    return window.paints;
  });

  test('given back, the message goes and the ship is back and steers', async () => {
    const page = await start();
    const paints = await lose(page);
    const lost = await waitFor('the message that the graphics were taken', () => notices(page),
                               (n) => /graphics away/.test(n.status?.text));
    assert.equal(lost.status.role, 'status');
    assert.equal(lost.failure, null);
    assert.equal(await page.evaluate(() => window.paints), paints, 'no paint into the lost context');

    // WebKit shows the last picture while the context is lost: the ship
    // steering shows the game painting again.
    await page.evaluate(() => window.loseContext.restoreContext());
    const back = await waitFor('the ship on the canvas', () => ship(page), (s) => s.count > 500);
    assert.deepEqual(await notices(page), { status: null, failure: null }, 'the message gone');
    await page.keyboard.down('ArrowRight');
    await waitFor(`the ship right of x ${back.x + 25}, Right held`, () => ship(page), (s) => s.x - back.x > 25);
    await page.keyboard.up('ArrowRight');
    await page.close();
  });

  test('never given back, nothing is painted meanwhile and a reload starts the game afresh', async () => {
    const page = await start();
    const paints = await lose(page);
    const offer = await waitFor('the offer to reload', () => notices(page), (n) => n.failure !== null);
    const { text, button, role } = offer.failure;
    assert.deepEqual({ text, button, role },
                     { text: 'The browser did not give the game its graphics back.', button: 'Reload', role: 'alert' });
    assert.equal(offer.status, null);
    assert.equal(await page.evaluate(() => window.paints), paints, 'no paint into the lost context');
    // The old page is marked, so that nothing is looked for in it once the
    // click has started the new one (WebDriver's click may return first).
    await page.evaluate(() => { window.beforeReload = true; });
    const reloaded = page.waitForNavigation?.({ waitUntil: 'load', timeout: LOAD_TIMEOUT });
    await page.click('#failure button');
    await reloaded;
    await waitFor('the reloaded page', () => page.evaluate(() => !window.beforeReload && document.readyState),
                  (state) => state === 'complete');
    await waitFor('the ship in the reloaded page', () => ship(page), (s) => s.count > 500);
    assert.deepEqual(await notices(page), { status: null, failure: null });
    await page.close();
  });
});
