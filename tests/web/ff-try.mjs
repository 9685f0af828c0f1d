import puppeteer from 'puppeteer-core';
import { mkdtempSync } from 'node:fs';
const t0 = Date.now();
const browser = await puppeteer.launch({ browser: 'firefox', protocol: 'webDriverBiDi', executablePath: '/usr/bin/firefox-esr', headless: false,
  userDataDir: mkdtempSync('/tmp/eng/ff-'), extraPrefsFirefox: {} });
console.log('launched', Date.now() - t0, await browser.version());
const page = await browser.newPage();
await page.setViewport({ width: 800, height: 580 });
await page.goto('data:text/html,<canvas id=c></canvas>');
console.log(await page.evaluate(() => { const g = document.getElementById('c').getContext('webgl'); return g ? g.getParameter(g.RENDERER) + ' / ' + g.getParameter(g.VERSION) : 'none'; }));
console.log(await page.evaluate(() => [innerWidth, innerHeight, document.fullscreenEnabled, matchMedia('(pointer: coarse)').matches]));
await browser.close();
