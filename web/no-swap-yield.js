// SDL's Emscripten port gives control back to the browser in every buffer swap
// of a program built with Asyncify. The game hands control back in its wait,
// once a tick, so the swap returns at once, as on the desktop, and the calls
// through SDL's driver table need no Asyncify instrumentation.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  ENV['SDL_EMSCRIPTEN_ASYNCIFY'] = '0';
});
