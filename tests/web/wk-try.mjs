import { spawn } from 'node:child_process';
const port = 4445;
const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], { stdio: 'inherit', env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' } });
const base = `http://127.0.0.1:${port}`;
async function call(method, path, body) {
  const r = await fetch(base + path, { method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
  return (await r.json()).value;
}
for (let i = 0; i < 100; i++) { try { await call('GET', '/status'); break; } catch { await new Promise(r => setTimeout(r, 100)); } }
const t0 = Date.now();
const s = await call('POST', '/session', { capabilities: { alwaysMatch: { browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] } } } });
console.log('session', Date.now() - t0, JSON.stringify(s.capabilities));
const id = s.sessionId;
await call('POST', `/session/${id}/window/rect`, { width: 800, height: 700 });
await call('POST', `/session/${id}/url`, { url: 'data:text/html,<canvas id=c></canvas>' });
console.log(await call('POST', `/session/${id}/execute/sync`, { script: 'const g = document.getElementById("c").getContext("webgl"); return [g && g.getParameter(g.RENDERER), innerWidth, innerHeight, document.fullscreenEnabled, "serviceWorker" in navigator, navigator.userAgent, matchMedia("(pointer: coarse)").matches]', args: [] }));
await call('DELETE', `/session/${id}`);
driver.kill();
