// GLU's gluErrorString, which Emscripten's GL emulation lacks: the texts that
// desktop GLU gives for OpenGL's error codes and for GLU's own general ones
// (the emulation has no tessellator or NURBS, so not theirs), each a C string
// made once and kept; 0 for any other code, as GLU's null.
mergeInto(LibraryManager.library, {
  $gluErrorTexts: {
    0x0000: 'no error',
    0x0500: 'invalid enumerant',
    0x0501: 'invalid value',
    0x0502: 'invalid operation',
    0x0503: 'stack overflow',
    0x0504: 'stack underflow',
    0x0505: 'out of memory',
    0x0506: 'invalid framebuffer operation',
    0x8031: 'table too large',
    100900: 'invalid enumerant',
    100901: 'invalid value',
    100902: 'out of memory',
    100903: 'incompatible gl version',
    100904: 'invalid operation',
  },
  $gluErrorStrings: {},
  // The texts are ASCII, copied byte for byte: Emscripten's own helpers for
  // this changed names between releases (allocateUTF8, stringToNewUTF8).
  gluErrorString__deps: ['$gluErrorTexts', '$gluErrorStrings', 'malloc'],
  gluErrorString: function (code) {
    if (!(code in gluErrorTexts)) return 0;
    if (!gluErrorStrings[code]) {
      var text = gluErrorTexts[code];
      var p = _malloc(text.length + 1);
      for (var i = 0; i < text.length; i++) HEAPU8[p + i] = text.charCodeAt(i);
      HEAPU8[p + text.length] = 0;
      gluErrorStrings[code] = p;
    }
    return gluErrorStrings[code];
  },
});
