// cmake/web-link, which runs the web build's links, fails one whose Asyncify
// list names a function the program does not have, as a function renamed in
// src/ would leave the game stopped at its first wait while Emscripten only
// warns; the same link with the names right passes. A program of one waiting
// function, linked as the game is, at -O2 (which inlines what it can).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { root } from './browser.mjs';

const PROGRAM = `#include <emscripten.h>
EMSCRIPTEN_KEEPALIVE void waits(void) { emscripten_sleep(0); }
int main(void) { waits(); return 0; }
`;

function link(names) {
  const dir = mkdtempSync(join(tmpdir(), 'orvane3d-asyncify-'));
  const source = join(dir, 'waits.c');
  writeFileSync(source, PROGRAM);
  try {
    return spawnSync(join(root, 'cmake/web-link'), [
      join(root, 'environments/emscripten'), 'emcc', '-O2', '-sASYNCIFY=1',
      `-sASYNCIFY_ONLY=[${names.map((n) => `"${n}"`).join(',')}]`, source, '-o', join(dir, 'waits.js'),
    ], { encoding: 'utf8' });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const [names, fails] of [[['main', 'waits'], false], [['main', 'waited'], true]])
  test(`a link whose Asyncify list is ${names.join(', ')} ${fails ? 'fails' : 'passes'}`, () => {
    const { status, stderr } = link(names);
    if (fails) {
      assert.notEqual(status, 0, stderr);
      assert.match(stderr, /not a function of the program/);
    } else {
      assert.equal(status, 0, stderr);
    }
  });
