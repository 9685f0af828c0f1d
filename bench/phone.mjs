// The web page on a phone, in Debian's Chromium with its software WebGL under
// Lighthouse's mobile profile (bench/phone-profile.mjs), the pages served
// compressed by scripts/serve-web, and the game measured against its floor in
// the same run:
//
// - The start: five rounds, each loading, untraced (tracing slows the page
//   down), the game (to its first frame with the ship), the floor page (the
//   same page with bench/baseline.cpp's program, to its green frame), the
//   floor that also draws a quad, and the game's two files fetched alone
//   (bench/download.html), in turn, so that the machine's load weighs on all
//   of them alike; for the first three, the marks of the steps of the start
//   they share (bench/phone-profile.mjs). One more load of the game and of the floor, traced: where
//   the time to the frame went, the longest main-thread task, and that task
//   less its waits for the GPU.
// - While playing: ten seconds of keys after the first frame (bench/playing.mjs),
//   three times untraced for how the paints met the browser's frames, and
//   once traced for the page's tasks and its waits for the GPU.
// - Five runs of Lighthouse 12 (its mobile defaults) for its four scores.
//
// Usage: node bench/phone.mjs SITE FLOOR_SITE OUT_DIR   (FLOOR_SITE from
// bench/web-floor; writes OUT_DIR/phone.txt, playing.txt and lighthouse.txt,
// and prints where the time went: the start's marks, the traced loads' files
// and tasks, and the long tasks of the traced play and of Lighthouse's runs)
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import lighthouse from 'lighthouse';
import { pause, serve } from '../tests/web/browser.mjs';
import { launchPhone, median, openPhone, stamp, startMarks, traceEvents } from './phone-profile.mjs';
import * as trace from './phone-trace.mjs';
import { pacing, play, recordPacing } from './playing.mjs';

const [site, floorSite, out] = process.argv.slice(2);
const RUNS = 5;
const PLAY_RUNS = 3;
const PLAY_MS = 10000;

// The page's clock when it was done (its first green frame, or the download's end).
async function untraced(url, until) {
  const { browser, at } = await openPhone(url, { until });
  await browser.close();
  return at;
}

// The page's start marks (bench/phone-profile.mjs), to its first green frame.
async function marked(url) {
  const { browser, page } = await openPhone(url);
  try {
    return await startMarks(page);
  } finally {
    await browser.close();
  }
}
const MARKS = ['script', 'wasm', 'instantiated', 'main', 'context', 'clear', 'draw', 'green', 'programs', 'frames',
               'timers'];

// A traced load, a second past its first frame for the tasks that follow it.
async function traced(url) {
  const { browser, page, at } = await openPhone(url, { traced: true });
  try {
    await pause(1000);
    return trace.start(await traceEvents(page), at);
  } finally {
    await browser.close();
  }
}

// Ten seconds of play once the first frame is in, traced or not.
async function playing(url, traced) {
  const { browser, page } = await openPhone(url, { beforeLoad: recordPacing });
  try {
    await page.focus('#canvas');
    if (traced) await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline',
                                                         'toplevel', 'blink.user_timing', 'gpu'] });
    const seen = await play(page, PLAY_MS);
    return { pace: pacing(seen), tasks: traced ? trace.playing(await traceEvents(page), 'play-start', 'play-end') : null };
  } finally {
    await browser.close();
  }
}

async function lighthouseRun(url) {
  const browser = await launchPhone();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, { port, output: 'json', logLevel: 'error' });
    const { categories, audits } = result.lhr;
    return { scores: Object.fromEntries(Object.entries(categories).map(([k, c]) => [k, c.score])),
             tbt: audits['total-blocking-time'].numericValue, fcp: audits['first-contentful-paint'].numericValue,
             tti: audits.interactive.numericValue,
             // The tasks Lighthouse counted as long (50 ms or more, on its simulated phone), with their script.
             longTasks: (audits['long-tasks'].details?.items ?? []).map((t) =>
               `${String(t.url).replace(/.*\//, '') || '(page)'} ${t.duration.toFixed(0)} ms at ${t.startTime.toFixed(0)} ms`),
             failed: Object.values(audits)
               .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative'
                              && a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
               .map((a) => `${a.id} ${a.score}`) };
  } finally {
    await browser.close();
  }
}

const list = (values) => values.map((v) => v.toFixed(0)).join(',');
const game = await serve(site);
const floor = await serve(floorSite);
try {
  const rounds = [];
  for (let i = 0; i < RUNS; i++) {
    const marks = { game: await marked(game.url), floor: await marked(floor.url),
                    quad: await marked(`${floor.url}quad.html`) };
    const round = { game: marks.game.green, floor: marks.floor.green, quad: marks.quad.green,
                    download: await untraced(`${floor.url}download.html`, 'downloaded'), marks };
    rounds.push(round);
    console.log(`round ${i + 1}: game ${round.game.toFixed(0)} ms, floor ${round.floor.toFixed(0)} ms, ` +
                `floor with a quad ${round.quad.toFixed(0)} ms, download ${round.download.toFixed(0)} ms; ${stamp()}`);
  }
  const mid = (key) => median(rounds.map((r) => r[key]));
  const gameTrace = await traced(game.url);
  const floorTrace = await traced(floor.url);
  console.log(`traced: game's longest task ${gameTrace.longest.toFixed(0)} ms (${gameTrace.own.toFixed(0)} ms ` +
              `its own), floor's ${floorTrace.longest.toFixed(0)} ms (${floorTrace.own.toFixed(0)} ms)`);
  const startLoad = stamp();

  const plays = [];
  for (let i = 0; i < PLAY_RUNS; i++) {
    plays.push((await playing(game.url, false)).pace);
    console.log(`play ${i + 1}: ${JSON.stringify(plays.at(-1))}`);
  }
  const playTraced = await playing(game.url, true);
  console.log(`play traced: ${JSON.stringify(playTraced)}`);
  const playLoad = stamp();

  const lh = [];
  for (let i = 0; i < RUNS; i++) {
    lh.push(await lighthouseRun(game.url));
    console.log(`lighthouse ${i + 1}: ${JSON.stringify(lh.at(-1).scores)} ${lh.at(-1).failed.join(' ')}`);
  }
  const score = (key) => median(lh.map((r) => r.scores[key]));
  const browser = await launchPhone();
  const version = (await browser.version()).replace(/\s+/g, '_');
  await browser.close();

  writeFileSync(join(out, 'phone.txt'), `browser=${version} first_ship_ms=${mid('game').toFixed(0)} ` +
    `first_ship_runs_ms=${list(rounds.map((r) => r.game))} floor_ms=${mid('floor').toFixed(0)} ` +
    `floor_runs_ms=${list(rounds.map((r) => r.floor))} quad_ms=${mid('quad').toFixed(0)} ` +
    `quad_runs_ms=${list(rounds.map((r) => r.quad))} download_ms=${mid('download').toFixed(0)} ` +
    `download_runs_ms=${list(rounds.map((r) => r.download))} ` +
    `to_floor=${(mid('game') / mid('floor')).toFixed(3)} to_quad=${(mid('game') / mid('quad')).toFixed(3)} ` +
    `to_download=${(mid('game') / mid('download')).toFixed(3)} ` +
    `to_floor_runs=${rounds.map((r) => (r.game / r.floor).toFixed(3)).join(',')} ` +
    `longest_task_ms=${gameTrace.longest.toFixed(0)} longest_own_ms=${gameTrace.own.toFixed(0)} ` +
    `floor_longest_task_ms=${floorTrace.longest.toFixed(0)} floor_longest_own_ms=${floorTrace.own.toFixed(0)} ` +
    `${startLoad}\n`);
  const kv = (o) => Object.entries(o).map(([k, v]) => `${k}=${Number.isInteger(v) ? v : v.toFixed(2)}`).join(' ');
  const { lines, ...tasks } = playTraced.tasks;
  writeFileSync(join(out, 'playing.txt'), plays.map((p) => `run=untraced ${kv(p)}`).join('\n') +
    `\nrun=traced ${kv(playTraced.pace)}\nrun=traced_tasks ${kv(tasks)} ${playLoad}\n`);
  writeFileSync(join(out, 'lighthouse.txt'), `performance=${score('performance')} ` +
    `accessibility=${score('accessibility')} best_practices=${score('best-practices')} seo=${score('seo')} ` +
    `performance_runs=${lh.map((r) => r.scores.performance).join(',')} ` +
    `tbt_ms=${median(lh.map((r) => r.tbt)).toFixed(0)} fcp_ms=${median(lh.map((r) => r.fcp)).toFixed(0)} ` +
    `tti_ms=${median(lh.map((r) => r.tti)).toFixed(0)} tbt_runs_ms=${list(lh.map((r) => r.tbt))} ${stamp()}\n`);
  for (const f of ['phone.txt', 'playing.txt', 'lighthouse.txt'])
    console.log(`${f}:\n${readFileSync(join(out, f), 'utf8')}`);
  // Where the time went, for a reader of this output: each page's start
  // marks (the median of the rounds), the traced loads' files and tasks, the
  // traced play's long tasks and the tasks Lighthouse counted as long.
  console.log('start marks, ms after navigation:');
  for (const name of ['game', 'floor', 'quad'])
    console.log(`  ${name}: ` + MARKS.map((m) => `${m}=${median(rounds.map((r) => r.marks[name][m] ?? -1)).toFixed(0)}`).join(' '));
  console.log(`the game's traced load:\n  ${gameTrace.lines.join('\n  ')}`);
  console.log(`the floor's traced load:\n  ${floorTrace.lines.join('\n  ')}`);
  console.log(`the traced play's tasks of 50 ms or more:\n  ${lines.join('\n  ') || 'none'}`);
  lh.forEach((r, i) => console.log(`Lighthouse run ${i + 1}, total blocking time ${r.tbt.toFixed(0)} ms: ` +
                                   `${r.longTasks.join('; ') || 'no long task'}`));
} finally {
  game.stop();
  floor.stop();
}
