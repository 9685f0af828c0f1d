// WebKit, Safari's engine, as Debian ships it: WebKitGTK's MiniBrowser driven
// by WebKitWebDriver over plain W3C WebDriver (HTTP and JSON), under the X
// server in DISPLAY. It gives the browser tests the part of puppeteer's page
// they use: goto, evaluate, scripts run on each new document, key presses,
// the canvas's screenshot, clicks, the window's size. A session has one
// window, so the browser has one page at a time.
import { spawn } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { PNG } from 'pngjs';
import { waitFor } from './browser.mjs';

const DRIVER = process.env.ORVANE_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.ORVANE_MINIBROWSER ??
  ['x86_64', 'aarch64'].map((arch) => `/usr/lib/${arch}-linux-gnu/webkit2gtk-4.1/MiniBrowser`).find(existsSync);

// WebDriver's code points for the keys puppeteer names.
const KEYS = {
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Space: ' ',
  Tab: '\uE004', Backspace: '\uE003', Control: '\uE009', Shift: '\uE008', F5: '\uE035', F11: '\uE03B',
  Equal: '=', Minus: '-',
};
const keyValue = (key) => KEYS[key] ?? (/^Key[A-Z]$/.test(key) ? key.slice(3).toLowerCase() : key);

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    }).on('error', reject);
  });
}

// Starts the driver and a session; browserArgs go to MiniBrowser after
// --automation (without which the new session never answers).
export async function launchWebKit(browserArgs = []) {
  const port = await freePort();
  // Without compositing, the screenshots show the page; with it they are black.
  const driver = spawn(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
  });
  let log = '';
  driver.stderr.on('data', (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value?.error) throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  await waitFor('WebKitWebDriver ready', () => call('GET', '/status').then((s) => s.ready, () => false), Boolean);
  const { sessionId, capabilities } = await call('POST', '/session', {
    capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...browserArgs] },
    } },
  }).catch((error) => {
    driver.kill();
    throw new Error(`${error.message}; the driver's log: ${log}`);
  });
  const session = (method, path, body) => call(method, `/session/${sessionId}${path}`, body);
  return new WebKitBrowser(session, capabilities, () => driver.kill());
}

class WebKitBrowser {
  constructor(session, capabilities, stop) {
    this.session = session;
    this.capabilities = capabilities;
    this.stop = stop;
    this.page = null;
  }
  async version() {
    return `WebKitGTK/${this.capabilities.browserVersion}`;
  }
  async newPage() {
    await this.page?.close();
    return (this.page = new WebKitPage(this));
  }
  async close() {
    await this.session('DELETE', '').catch(() => {});
    this.stop();
  }
}

class WebKitPage {
  constructor(browser) {
    this.browser = browser;
    this.session = browser.session;
    this.onNewDocument = [];
    this.keyboard = {
      down: (key) => this.keys([{ type: 'keyDown', value: keyValue(key) }]),
      up: (key) => this.keys([{ type: 'keyUp', value: keyValue(key) }]),
      press: (key) => this.keys([{ type: 'keyDown', value: keyValue(key) }, { type: 'keyUp', value: keyValue(key) }]),
    };
  }
  keys(actions) {
    return this.session('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
  // WebDriver has no script that runs before the page's own: these run as
  // soon as the page has loaded, which the scripts given here allow for.
  async evaluateOnNewDocument(script) {
    this.onNewDocument.push(script);
  }
  async newDocument() {
    for (const script of this.onNewDocument) await this.evaluate(script);
  }
  async goto(url) {
    await this.session('POST', '/url', { url });
    await this.newDocument();
  }
  async reload() {
    await this.session('POST', '/refresh', {});
    await this.newDocument();
  }
  // The function's result, its promise awaited.
  evaluate(fn, ...args) {
    const script = typeof fn === 'function' ? `return (${fn}).apply(null, arguments)` : fn;
    return this.session('POST', '/execute/sync', { script, args });
  }
  // Sizes the window so that the page's viewport is width by height.
  async setViewport({ width, height }) {
    const rect = await this.session('GET', '/window/rect');
    const [innerWidth, innerHeight] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    await this.session('POST', '/window/rect',
                       { width: width + rect.width - innerWidth, height: height + rect.height - innerHeight });
    await waitFor(`the viewport ${width} by ${height}`, () => this.evaluate(() => [window.innerWidth, window.innerHeight]),
                  ([w, h]) => w === width && h === height, { timeout: 60000 });
  }
  async $(selector) {
    const found = await this.session('POST', '/element', { using: 'css selector', value: selector });
    const id = Object.values(found)[0];
    return {
      screenshot: async () => Buffer.from(await this.session('GET', `/element/${id}/screenshot`), 'base64'),
      click: () => this.session('POST', `/element/${id}/click`, {}),
    };
  }
  // The viewport as shown, or the part of clip within it, as a PNG file at path.
  async screenshot({ path, clip = {} }) {
    const whole = PNG.sync.read(Buffer.from(await this.session('GET', '/screenshot'), 'base64'));
    const { x = 0, y = 0 } = clip;
    const box = { x, y, width: Math.min(clip.width ?? Infinity, whole.width - x),
                  height: Math.min(clip.height ?? Infinity, whole.height - y) };
    const part = new PNG({ width: box.width, height: box.height });
    PNG.bitblt(whole, part, box.x, box.y, box.width, box.height, 0, 0);
    writeFileSync(path, PNG.sync.write(part));
  }
  async click(selector) {
    await (await this.$(selector)).click();
  }
  on() {} // WebDriver gives no console
  async close() {
    if (this.browser.page !== this) return;
    await this.session('POST', '/url', { url: 'about:blank' });
    this.onNewDocument = [];
    this.browser.page = null;
  }
}
