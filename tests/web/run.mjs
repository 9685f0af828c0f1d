// Runs the browser tests of one engine (ORVANE_ENGINE, default chromium) in
// this one process, one file after the other. In Chromium the loop's figures
// go to the performance page: its ten seconds, last, have the browser and the
// machine to themselves.
import { engineName } from './engines.mjs';

const FILES = {
  chromium: ['glu', 'asyncify', 'game', 'globjects', 'context', 'failures', 'device', 'embed', 'loop'],
  firefox: ['game', 'globjects', 'context', 'failures', 'portable', 'embed'],
  webkit: ['game', 'context', 'portable'],
};
for (const file of FILES[engineName]) await import(`./${file}.test.mjs`);
