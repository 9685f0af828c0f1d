// Runs the browser tests of one engine (ORVANE_ENGINE, default chromium) in
// this one process, one file after the other. In Chromium the loop's figures
// go to the performance page: its ten seconds, last, have the browser and the
// machine to themselves.
import { engine, engineName } from './engines.mjs';

const FILES = {
  chromium: ['glu', 'asyncify', 'game', 'globjects', 'context', 'failures', 'device', 'embed', 'loop'],
  firefox: ['game', 'globjects', 'context', 'failures', 'portable', 'embed'],
  webkit: ['game', 'context', 'portable'],
};

// The browser started once first: one that cannot start (no sandbox it can
// use, no display, a library missing) fails the run at once, saying why,
// rather than every test's setup in turn.
try {
  const browser = await engine.launch();
  await browser.close();
} catch (error) {
  console.error(`${engine.name} did not start, so no browser test ran: ${error.message}`);
  process.exit(1);
}
for (const file of FILES[engineName]) await import(`./${file}.test.mjs`);
