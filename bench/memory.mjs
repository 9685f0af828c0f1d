// A long time of play in Debian's Chromium (keys held and released, shots
// fired, R pressed every few seconds, bench/playing.mjs's steps): the page's
// JavaScript heap after a full garbage collection, the game's WebAssembly
// memory and the WebGL objects the page holds (made less deleted), at the
// start and once a minute, to show whether any of them grows.
//
// Usage: node bench/memory.mjs OUT_DIR [MINUTES]   (default 60; writes OUT_DIR/memory.txt;
// "held/made" for each kind of WebGL object)
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { GREEN, LOAD_TIMEOUT, findColour, frame, launch, serve, waitFor } from '../tests/web/browser.mjs';
import { countGLObjects, glObjectsOf } from '../tests/web/globjects.mjs';
import { stamp } from './phone-profile.mjs';
import { STEPS } from './playing.mjs';

const [out, minutes = '60'] = process.argv.slice(2);
const RUN_MS = Number(minutes) * 60000;

// Runs before the page's scripts: keeps the game's WebAssembly memory in window.wasmMemory.
function keepWasmMemory() {
  const keep = (result) => {
    window.wasmMemory = Object.values((result.instance ?? result).exports).find((e) => e instanceof WebAssembly.Memory);
    return result;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const instantiate = WebAssembly[name];
    WebAssembly[name] = (...args) => instantiate(...args).then(keep);
  }
}

const server = await serve();
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(countGLObjects);
  await page.evaluateOnNewDocument(keepWasmMemory);
  await page.goto(server.url, { waitUntil: 'load', timeout: LOAD_TIMEOUT });
  await waitFor('the ship in the frame', async () => findColour(await frame(page), GREEN).count, (n) => n > 0);
  await page.focus('#canvas');
  const cdp = await page.createCDPSession();
  const sample = async (minute) => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');
    const wasm = await page.evaluate(() => window.wasmMemory?.buffer.byteLength ?? 0);
    const gl = Object.entries(await glObjectsOf(page)).map(([kind, o]) => `${kind}=${o.held}/${o.made}`).join(' ');
    const line = `minute=${minute} js_heap_bytes=${usedSize} wasm_memory_bytes=${wasm} ${gl} ` +
                 `presses=${presses} ${stamp()}`;
    console.log(line);
    return line;
  };
  let presses = 0;
  const lines = [await sample(0)];
  const start = Date.now();
  for (let minute = 1; Date.now() - start < RUN_MS; minute++) {
    while (Date.now() - start < minute * 60000) {
      const [action, key] = STEPS[presses++ % STEPS.length];
      await page.keyboard[action](key);
      await new Promise((resolve) => setTimeout(resolve, 400));
    }
    lines.push(await sample(minute));
  }
  writeFileSync(join(out, 'memory.txt'), lines.join('\n') + '\n');
} finally {
  await browser.close();
  server.stop();
}
