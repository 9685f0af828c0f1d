// The game's loop in the browser for ten seconds of real time, on the start
// scene, with the real clock, events and painter (the loop benchmark built for
// the browser, on the release's page): 600 ticks, and how evenly they came.
// Once as on a desktop, the controls out of the way; once as on a phone, the
// touch controls shown, a finger on Right and a pad read every frame (no pad
// exists here: navigator.getGamepads is scripted with one). Leaves its figures
// in web.txt beside the page's screenshot for the performance page, and the
// two runs' work (the tick's, the page scripts', and the pad reading's own
// time) in web-controls.txt.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { launch, pause, root, scriptPads, serve } from './browser.mjs';

const results = process.env.ORVANE_WEB_RESULTS ?? join(root, 'build-web/results');
const site = process.env.ORVANE_LOOP_SITE ?? join(root, 'build-web/loop-site');
const controlsFile = join(results, 'web-controls.txt');

before(() => {
  mkdirSync(results, { recursive: true });
  rmSync(controlsFile, { force: true });
});

// Runs the loop on the page; resolves to its figures, the browser's version
// and the page's script time (JavaScript and WebAssembly, from the browser's
// own counters) over the run.
async function runLoop(browser, url, { viewport, beforeLoad, during } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const scriptSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
  await page.goto(url, { waitUntil: 'load' });
  const start = await scriptSeconds();
  await during?.(page, cdp);
  await page.waitForFunction(() => /result=/.test(document.getElementById('console').textContent),
                             { timeout: 30000, polling: 500 });
  const script = (await scriptSeconds()) - start;
  const line = (await page.$eval('#console', (e) => e.textContent)).split('\n').find((l) => l.startsWith('result='));
  const { padPolls, padPollMs } = await page.evaluate(() => ({ padPolls: window.padPolls, padPollMs: window.padPollMs }));
  await page.close();
  return { line, figures: Object.fromEntries(line.split(' ').map((kv) => kv.split('='))), script, padPolls, padPollMs };
}

// Times the page's reading of the pads, which runs once a frame: the frame
// callbacks named poll (the clock is the page's, in steps of 0.1 ms or finer).
function timePadPolls() {
  const request = window.requestAnimationFrame.bind(window);
  window.padPolls = 0;
  window.padPollMs = 0;
  window.requestAnimationFrame = (callback) => request((time) => {
    if (callback.name !== 'poll') return callback(time);
    const start = performance.now();
    callback(time);
    window.padPollMs += performance.now() - start;
    window.padPolls++;
  });
}

function assertEven(figures) {
  assert.equal(figures.result, '0');
  assert.ok(Math.abs(Number(figures.ticks) - 600) <= 1, `${figures.ticks} ticks`);
  assert.ok(Number(figures.paints) >= 590, `${figures.paints} paints`);
  assert.ok(Math.abs(Number(figures.gap_mean_ms) - 1000 / 60) < 0.1, `mean gap ${figures.gap_mean_ms} ms`);
}

function recordWork(name, { figures, script }) {
  const perTick = (s) => ((1000 * s) / Number(figures.ticks)).toFixed(4);
  appendFileSync(controlsFile, `page=${name} ticks=${figures.ticks} work_wall_ms_per_tick=${perTick(Number(figures.work_wall_s))} ` +
                               `script_ms_per_tick=${perTick(script)}\n`);
}

test('ten seconds in the browser run 600 ticks, each at its time', async () => {
  const server = await serve(site);
  const browser = await launch();
  try {
    const run = await runLoop(browser, server.url);
    const version = await browser.version();
    writeFileSync(join(results, 'web.txt'), `${run.line} browser=${version.replace(/\s+/g, '_')}\n`);
    recordWork('desktop_controls_hidden', run);
    assertEven(run.figures);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('with the touch controls shown, a finger held and a pad read every frame, still 600 ticks', async () => {
  const server = await serve(site);
  const browser = await launch();
  try {
    const run = await runLoop(browser, server.url, {
      // At the desktop run's pixel ratio, so that the two differ by the controls alone.
      viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
      beforeLoad: `(${scriptPads})(); (${timePadPolls})();`,
      // Half a second into the loop, so that the first tick comes at its
      // time: the mean gap hangs on the first tick and the last, and the
      // protocol's calls that set the finger and the pad up hold the page
      // up for a moment. A tick held up later is caught up with.
      during: async (page, cdp) => {
        await page.waitForFunction(() => document.getElementById('loading').hidden, { polling: 50 });
        await pause(500);
        await page.evaluate(() => plugPad());
        const right = await (await page.$('[aria-label="Right"]')).boundingBox();
        await cdp.send('Input.dispatchTouchEvent', {
          type: 'touchStart', touchPoints: [{ id: 1, x: right.x + right.width / 2, y: right.y + right.height / 2 }],
        });
        await pause(100);
        assert.ok(await page.evaluate(() => document.querySelector('[aria-label="Right"]').classList.contains('held')),
                  'Right held');
      },
    });
    recordWork('phone_controls_shown_finger_held_pad_polled', run);
    appendFileSync(controlsFile, `pad_polls=${run.padPolls} pad_poll_ms_per_frame=${(run.padPollMs / run.padPolls).toFixed(4)}\n`);
    assert.ok(run.padPolls >= 500, `the pad read on ${run.padPolls} frames`);
    assertEven(run.figures);
  } finally {
    await browser.close();
    server.stop();
  }
});
