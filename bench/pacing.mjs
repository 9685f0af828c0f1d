// How the game's paints meet the browser's frames, page load after page load:
// ten seconds of play (bench/playing.mjs) a second after the first frame with
// the ship, in each engine and condition, since each load meets the frames at
// a phase of its own. Conditions: a desktop (Chromium headless as the tests
// run it, the same compositing in software as the phone's does, Firefox ESR in
// a window), and the phone (Chromium under bench/phone-profile.mjs's emulated
// phone, the CPU 4 times slower).
//
// Usage: node bench/pacing.mjs SITE OUT_FILE LABEL [LOADS] [ENGINE[:CONDITION]...]
// (ENGINE chromium or firefox, default both, with all their conditions or the
// one named; Firefox needs a display, as under environments/with-xvfb).
// Appends one record a load to OUT_FILE.
import { appendFileSync } from 'node:fs';
import { launch, launchFirefox, pause, serve, waitFor } from '../tests/web/browser.mjs';
import { launchPhone, openPhone, stamp } from './phone-profile.mjs';
import { pacing, play, recordPacing } from './playing.mjs';

const [site, out, label, loadsArg, ...engines] = process.argv.slice(2);
const LOADS = Number(loadsArg ?? 5);
const PLAY_MS = 10000;

async function onDesktop(launchBrowser, url) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(recordPacing);
    await page.goto(url, { waitUntil: 'load' });
    await waitFor('the game started', () => page.evaluate(() => document.getElementById('loading').hidden),
                  (hidden) => hidden, { timeout: 120000 });
    return { browser, page };
  } catch (error) {
    await browser.close();
    throw error;
  }
}

const CONDITIONS = {
  chromium: { desktop: (url) => onDesktop(() => launch(), url),
              software: (url) => onDesktop(() => launchPhone(), url),
              phone: (url) => openPhone(url, { beforeLoad: recordPacing }) },
  firefox: { desktop: (url) => onDesktop(() => launchFirefox(), url) },
};

const chosen = (engines.length ? engines : Object.keys(CONDITIONS)).flatMap((name) => {
  const [engine, condition] = name.split(':');
  return Object.entries(CONDITIONS[engine]).filter(([c]) => !condition || c === condition)
    .map(([c, open]) => [engine, c, open]);
});

const server = await serve(site);
try {
  for (const [engine, condition, open] of chosen)
    for (let load = 1; load <= LOADS; load++) {
      const { browser, page } = await open(server.url);
      try {
        const version = (await browser.version()).replace(/\s+/g, '_');
        await page.focus('#canvas');
        await pause(1000);
        const seen = await play(page, PLAY_MS);
        const pace = pacing(seen);
        const kv = Object.entries(pace).map(([k, v]) => `${k}=${Number.isInteger(v) ? v : v.toFixed(2)}`).join(' ');
        const line = `label=${label} engine=${engine} condition=${condition} load=${load} browser=${version} ${kv} ${stamp()}`;
        console.log(line);
        appendFileSync(out, line + '\n');
      } finally {
        await browser.close();
      }
    }
} finally {
  server.stop();
}
