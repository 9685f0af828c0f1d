// OpenGL calls that Emscripten's GL emulation only warns about.
mergeInto(LibraryManager.library, {
  // WebGL always interpolates between corners, which is GL_SMOOTH, OpenGL's
  // default and the only shade model the game sets; flat shading is not emulated.
  glShadeModel: function (mode) {},
});
