// The browser build's gluErrorString gives desktop GLU's texts: one program,
// built against Debian's GLU and with Emscripten against web/glu.js, prints
// the text of each code; both print the same lines.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { root } from './browser.mjs';

test('gluErrorString gives the texts of desktop GLU', () => {
  const dir = mkdtempSync(join(tmpdir(), 'orvane3d-glu-'));
  const source = join(root, 'tests/web/glu_errors.cpp');
  execFileSync('c++', ['-o', join(dir, 'native'), source, '-lGLU', '-lGL']);
  execFileSync(join(root, 'environments/emscripten'), [
    'em++', '-O2', '-sLEGACY_GL_EMULATION=1', '-sWASM_ASYNC_COMPILATION=0',
    '--js-library', join(root, 'web/glu.js'), source, '-o', join(dir, 'web.js'),
  ], { stdio: ['ignore', 'ignore', 'inherit'] });
  const desktop = execFileSync(join(dir, 'native'), { encoding: 'utf8' });
  const web = execFileSync('node', [join(dir, 'web.js')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  assert.match(desktop, /^0x500 invalid enumerant$/m);
  assert.equal(web, desktop);
});
