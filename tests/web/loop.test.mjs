// The game's loop in the browser for ten seconds of real time, on the start
// scene, with the real clock, events and painter (the loop benchmark built for
// the browser): 600 ticks, and how evenly they came. Leaves its figures in
// web.txt beside the page's screenshot for the performance page.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { launch, open, root, serve } from './browser.mjs';

const results = process.env.ORVANE_WEB_RESULTS ?? join(root, 'build-web/results');
const site = process.env.ORVANE_LOOP_SITE ?? join(root, 'build-web/loop-site');

test('ten seconds in the browser run 600 ticks, each at its time', async () => {
  const server = await serve(site);
  const browser = await launch();
  try {
    const { page } = await open(browser, server.url);
    await page.waitForFunction(() => /result=/.test(document.getElementById('console').textContent),
                               { timeout: 30000, polling: 500 });
    const line = (await page.$eval('#console', (e) => e.textContent)).split('\n').find((l) => l.startsWith('result='));
    const figures = Object.fromEntries(line.split(' ').map((kv) => kv.split('=')));
    const version = await browser.version();
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'web.txt'), `${line} browser=${version.replace(/\s+/g, '_')}\n`);

    assert.equal(figures.result, '0');
    assert.ok(Math.abs(Number(figures.ticks) - 600) <= 1, `${figures.ticks} ticks`);
    assert.ok(Number(figures.paints) >= 590, `${figures.paints} paints`);
    assert.ok(Math.abs(Number(figures.gap_mean_ms) - 1000 / 60) < 0.1, `mean gap ${figures.gap_mean_ms} ms`);
  } finally {
    await browser.close();
    server.stop();
  }
});
