// The touch buttons and a gamepad, turned into the key events the game reads
// through SDL's port: keydown and keyup on the window, whose keyCode SDL maps
// to its key. A key stays down while anything holds it (a finger, the pad) and
// goes up when the last lets go, so two sources never leave it stuck.
'use strict';
(() => {
  const KEYS = {
    ArrowLeft: { key: 'ArrowLeft', keyCode: 37 },
    ArrowRight: { key: 'ArrowRight', keyCode: 39 },
    Space: { key: ' ', keyCode: 32 },
    KeyR: { key: 'r', keyCode: 82 },
  };
  const holders = new Map(Object.keys(KEYS).map((code) => [code, new Set()]));

  const buttons = new Map(Object.keys(KEYS).map((code) => [code, document.querySelector(`[data-key="${code}"]`)]));

  function send(type, code) {
    window.dispatchEvent(new KeyboardEvent(type, { code, ...KEYS[code], which: KEYS[code].keyCode,
                                                   bubbles: true, cancelable: true }));
    buttons.get(code).classList.toggle('held', type === 'keydown');
  }
  function hold(code, who) {
    const by = holders.get(code);
    if (by.has(who)) return;
    by.add(who);
    if (by.size === 1) send('keydown', code);
  }
  function release(code, who) {
    const by = holders.get(code);
    if (by.delete(who) && by.size === 0) send('keyup', code);
  }

  // The controls show on a touch screen, and on any screen once it is touched;
  // they give way while a pad is in use and come back at the next touch.
  const page = document.documentElement;
  if (matchMedia('(pointer: coarse)').matches) page.classList.add('touch');

  // Each pointer (a finger, or a mouse button held) holds the key of the
  // button it is over, which changes as it slides.
  const pointers = new Map();
  function keyUnder(event) {
    return document.elementFromPoint(event.clientX, event.clientY)?.closest('[data-key]')?.dataset.key;
  }
  function follow(event) {
    const was = pointers.get(event.pointerId);
    const now = keyUnder(event);
    if (now === was) return;
    if (was) release(was, event.pointerId);
    if (now) hold(now, event.pointerId);
    pointers.set(event.pointerId, now);
  }
  function letGo(event) {
    if (!pointers.has(event.pointerId)) return;
    const was = pointers.get(event.pointerId);
    pointers.delete(event.pointerId);
    if (was) release(was, event.pointerId);
  }
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      page.classList.remove('pad');
      page.classList.add('touch');
    }
    follow(event);
    // A mouse held on a control is heard letting go outside the window too.
    const control = event.target.closest('[data-key]');
    if (control) {
      event.preventDefault();
      control.setPointerCapture(event.pointerId);
    }
  });
  document.addEventListener('pointermove', (event) => {
    if (pointers.has(event.pointerId)) follow(event);
  });
  document.addEventListener('pointerup', letGo);
  document.addEventListener('pointercancel', letGo);
  document.getElementById('game').addEventListener('contextmenu', (event) => event.preventDefault());

  // A page that loses the focus or is hidden may never hear the fingers or
  // the pad let go: everything is released now.
  function releaseAll() {
    pointers.clear();
    padHeld.clear();
    for (const [code, by] of holders)
      if (by.size) {
        by.clear();
        send('keyup', code);
      }
  }
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => document.hidden && releaseAll());

  // A pad, read each frame while one is connected. A pad with the standard
  // mapping: the d-pad or the left stick steers, the south button or the right
  // trigger fires, Start or the north button restarts. Any other pad: its
  // first axis steers and its first button fires.
  const DEAD_ZONE = 0.5;
  const padHeld = new Set();
  function wantedByPads() {
    const wanted = new Set();
    for (const pad of navigator.getGamepads()) {
      if (!pad) continue;
      const pressed = (i) => Boolean(pad.buttons[i]?.pressed);
      const x = pad.axes[0] ?? 0;
      const standard = pad.mapping === 'standard';
      if (x < -DEAD_ZONE || (standard && pressed(14))) wanted.add('ArrowLeft');
      if (x > DEAD_ZONE || (standard && pressed(15))) wanted.add('ArrowRight');
      if (pressed(0) || (standard && pressed(7))) wanted.add('Space');
      if (standard && (pressed(9) || pressed(3))) wanted.add('KeyR');
    }
    return wanted;
  }
  let polling = false;
  function poll() {
    const wanted = wantedByPads();
    for (const code of padHeld)
      if (!wanted.has(code)) {
        padHeld.delete(code);
        release(code, 'pad');
      }
    for (const code of wanted)
      if (!padHeld.has(code)) {
        padHeld.add(code);
        hold(code, 'pad');
      }
    if (wanted.size) page.classList.replace('touch', 'pad');
    polling = [...navigator.getGamepads()].some(Boolean);
    if (polling) requestAnimationFrame(poll);
  }
  // The browser tells of a pad once it has been used on the page, one that
  // was plugged in before the page opened too.
  window.addEventListener('gamepadconnected', () => {
    if (!polling) {
      polling = true;
      requestAnimationFrame(poll);
    }
  });
})();
