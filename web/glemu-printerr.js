// The GL emulation says two lines as the game's script starts ("WARNING: using
// emscripten GL emulation..."), which the page's Module.printErr keeps off the
// console. Emscripten 6.0.5 takes Module.printErr only after the libraries' start
// code (Emscripten 3.1 before it), so those two went straight to
// console.error: the emulation's start code, in either of its two parts that
// may come first, takes it first, as 3.1 does.
for (const part of ['$GLImmediate__postset', '$GLEmulation__postset'])
  LibraryManager.library[part] = "if (Module['printErr']) err = Module['printErr'];\n" + LibraryManager.library[part];
