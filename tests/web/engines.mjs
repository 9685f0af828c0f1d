// The browser engines the page is tested in, one a run, named by
// ORVANE_ENGINE (default chromium): how each starts, with WebGL or without,
// and what its automation can give the tests.
import { launch, launchFirefox, serve } from './browser.mjs';
import { launchWebKit } from './webdriver.mjs';

export const ENGINES = {
  chromium: {
    name: 'Chromium', console: true, keys: () => true, narrowest: 0, touch: true,
    launch: ({ webgl = true } = {}) => launch(webgl ? [] : ['--disable-webgl', '--disable-3d-apis']),
  },
  firefox: {
    name: 'Firefox ESR', console: true, keys: () => true, narrowest: 0, ownFetches: true,
    launch: ({ webgl = true, prefs = {} } = {}) => launchFirefox({ 'webgl.disabled': !webgl, ...prefs }),
  },
  // WebDriver gives no console messages, and runs no script before the
  // page's own: a listener added after the page's never hears the keys the
  // page leaves to the browser, so only the game's keys are checked. The
  // window is no narrower than its toolbar.
  webkit: {
    name: 'WebKitGTK', console: false, keys: (key, modifier, forGame) => forGame,
    narrowest: 447,
    launch: ({ webgl = true } = {}) => launchWebKit(webgl ? [] : ['--enable-webgl=false']),
  },
};

export const engineName = process.env.ORVANE_ENGINE ?? 'chromium';
export const engine = ENGINES[engineName];
if (!engine) throw new Error(`ORVANE_ENGINE is ${engineName}, not one of ${Object.keys(ENGINES)}`);

// A photograph's file name: the README shows Chromium's; the others' carry
// the engine's name.
export const photo = (name) => (engineName === 'chromium' ? `${name}.png` : `${name}-${engineName}.png`);

// The release served and this engine started, for a block of tests; and the
// two stopped after it:
//   before(async () => ({ server, browser } = await serveAndLaunch()));
//   after(() => stopBoth(server, browser));
export async function serveAndLaunch() {
  const server = await serve();
  try {
    return { server, browser: await engine.launch() };
  } catch (error) {
    // The server would otherwise keep node running after the tests.
    server.stop();
    throw error;
  }
}
export async function stopBoth(server, browser) {
  await browser?.close();
  server?.stop();
}
