// GLU's gluErrorString, which Emscripten's GL emulation does not have: the
// texts GLU gives for OpenGL's error codes, as static C strings.
mergeInto(LibraryManager.library, {
  gluErrorString__deps: ['malloc'],
  gluErrorString: function (code) {
    if (!Module.gluErrorStrings) Module.gluErrorStrings = {};
    var texts = {
      0x0000: 'no error',
      0x0500: 'invalid enumerant',
      0x0501: 'invalid value',
      0x0502: 'invalid operation',
      0x0503: 'stack overflow',
      0x0504: 'stack underflow',
      0x0505: 'out of memory',
      0x0506: 'invalid framebuffer operation',
      0x8031: 'table too large',
      0x18A24: 'invalid enumerant',
      0x18A25: 'invalid value',
      0x18A26: 'out of memory',
      0x18A27: 'invalid operation',
    };
    if (!(code in texts)) return 0;
    if (!Module.gluErrorStrings[code]) Module.gluErrorStrings[code] = allocateUTF8(texts[code]);
    return Module.gluErrorStrings[code];
  },
});
