// The game's loop in the browser for ten seconds of real time, on the start
// scene, with the real clock, events and painter (the loop benchmark built for
// the browser, on the release's page): 600 ticks, whatever the load, as the
// loop catches up after a late tick. Once as on a desktop, the controls out of
// the way; once as on a phone, the touch controls shown, a finger on Right and
// a pad read every frame (no pad exists here: navigator.getGamepads is
// scripted with one). How evenly the ticks came and how many were painted
// depend on the machine and are not checked: they go, with the machine's
// cores and load, to web.txt beside the page's screenshot for the performance
// page, and the two runs' work (the tick's, the page scripts', and the pad
// reading's own time) to web-controls.txt.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, cpus } from 'node:os';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { LOAD_TIMEOUT, launch, pause, root, scriptPads, serve, waitFor } from './browser.mjs';

const results = process.env.ORVANE_WEB_RESULTS ?? join(root, 'build-web/results');
const site = process.env.ORVANE_LOOP_SITE ?? join(root, 'build-web/loop-site');
const controlsFile = join(results, 'web-controls.txt');

before(() => {
  mkdirSync(results, { recursive: true });
  rmSync(controlsFile, { force: true });
});

// Runs the loop on the page, during() once it has loaded and afterLoop() once
// it is done; resolves to its figures, the machine's load and the page's
// script time (JavaScript and WebAssembly, from the browser's own counters)
// over the run.
async function runLoop(browser, url, { viewport, beforeLoad, during, afterLoop } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const scriptSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
  await page.goto(url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
  const start = await scriptSeconds();
  await during?.(page, cdp);
  const line = await waitFor('the loop\'s figures on the page', async () =>
    (await page.$eval('#console', (e) => e.textContent)).split('\n').find((l) => l.startsWith('result=')) ?? null,
  Boolean, { timeout: 120000, every: 500 });
  const script = (await scriptSeconds()) - start;
  const load = machineLoad();
  const { padPolls, padPollMs } = await page.evaluate(() => ({ padPolls: window.padPolls, padPollMs: window.padPollMs }));
  await afterLoop?.(page);
  await page.close();
  return { line, figures: Object.fromEntries(line.split(' ').map((kv) => kv.split('='))), script, load, padPolls,
           padPollMs };
}

// What else the machine had to do as the loop ran: the cores this process may
// use, the machine's, and its load averages over 1, 5 and 15 minutes at the end.
function machineLoad() {
  const [load1, load5, load15] = readFileSync('/proc/loadavg', 'utf8').split(' ');
  return `cores=${availableParallelism()} machine_cores=${cpus().length} load1=${load1} load5=${load5} load15=${load15}`;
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

function assertTicks(figures) {
  assert.equal(figures.result, '0');
  assert.ok(Math.abs(Number(figures.ticks) - 600) <= 1, `${figures.ticks} ticks`);
}

function recordWork(name, { figures, script, load }) {
  const perTick = (s) => ((1000 * s) / Number(figures.ticks)).toFixed(4);
  appendFileSync(controlsFile, `page=${name} ticks=${figures.ticks} paints=${figures.paints} ` +
                               `work_wall_ms_per_tick=${perTick(Number(figures.work_wall_s))} ` +
                               `script_ms_per_tick=${perTick(script)} ${load}\n`);
}

test('ten seconds in the browser run 600 ticks', async () => {
  const server = await serve(site);
  const browser = await launch();
  try {
    const run = await runLoop(browser, server.url);
    const version = await browser.version();
    writeFileSync(join(results, 'web.txt'), `${run.line} browser=${version.replace(/\s+/g, '_')} ${run.load}\n`);
    recordWork('desktop_controls_hidden', run);
    assertTicks(run.figures);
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
      // Half a second into the loop, for the recorded gaps: the mean gap
      // hangs on the first tick and the last, and the protocol's calls that
      // set the finger and the pad up hold the page up for a moment.
      during: async (page, cdp) => {
        await waitFor('the loading line gone', () => page.evaluate(() => document.getElementById('loading').hidden),
                      (hidden) => hidden);
        await pause(500);
        await page.evaluate(() => plugPad());
        const right = await (await page.$('[aria-label="Right"]')).boundingBox();
        await cdp.send('Input.dispatchTouchEvent', {
          type: 'touchStart', touchPoints: [{ id: 1, x: right.x + right.width / 2, y: right.y + right.height / 2 }],
        });
        await waitFor('Right held by the finger',
                      () => page.evaluate(() => document.querySelector('[aria-label="Right"]').classList.contains('held')),
                      (held) => held);
        // Read again and again, not once: read again while the loop runs.
        const reads = await page.evaluate(() => window.padPolls);
        await waitFor(`the pad read again after its ${reads} reads, the loop still running`,
                      () => page.evaluate(() => ({
                        padPolls, loopDone: /result=/.test(document.getElementById('console').textContent),
                      })), (seen) => seen.padPolls > reads && !seen.loopDone);
      },
      // Once the loop is done, the pad is still read and its buttons have
      // their effect: A holds Fire down on the page.
      afterLoop: async (page) => {
        const reads = await page.evaluate(() => window.padPolls);
        await page.evaluate(() => padButton(0, true));
        await waitFor(`Fire held by the pad's A after the loop, the pad read past its ${reads} reads then`,
                      () => page.evaluate(() => ({
                        padPolls, fire: document.querySelector('[aria-label="Fire"]').classList.contains('held'),
                      })), (seen) => seen.fire && seen.padPolls > reads);
      },
    });
    recordWork('phone_controls_shown_finger_held_pad_polled', run);
    appendFileSync(controlsFile, `pad_polls=${run.padPolls} pad_poll_ms_per_frame=${(run.padPollMs / run.padPolls).toFixed(4)}\n`);
    assertTicks(run.figures);
  } finally {
    await browser.close();
    server.stop();
  }
});
