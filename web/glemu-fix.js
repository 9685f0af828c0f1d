// Desktop OpenGL draws through a texture unit that has no texture image as if
// texturing were off there: the game enables GL_TEXTURE_2D, never makes a
// texture, and its faces show their plain colour. Emscripten's GL emulation
// instead samples WebGL's empty texture, which reads black, and multiplies
// every face by it. A 1x1 white texture bound as each unit's default reads 1
// and leaves the colour as it is, as on the desktop. It is made in each
// context the emulation is given: a WebGL context lost and given back is the
// same object, emptied, for which SDL makes the game's context again; the
// emulation then draws with none of the programs it made in the last one.
(function () {
  var makeContextCurrent = GL.makeContextCurrent;
  GL.makeContextCurrent = function () {
    var made = makeContextCurrent.apply(GL, arguments);
    if (made && GLctx && !GL.currentContext.whiteTexture) {
      GL.currentContext.whiteTexture = GLctx.createTexture();
      GLImmediate.currentRenderer = null;
      var units = GLctx.getParameter(GLctx.MAX_COMBINED_TEXTURE_IMAGE_UNITS);
      for (var unit = units - 1; unit >= 0; unit--) {
        GLctx.activeTexture(GLctx.TEXTURE0 + unit);
        GLctx.bindTexture(GLctx.TEXTURE_2D, GL.currentContext.whiteTexture);
        if (unit == units - 1)
          GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, 1, 1, 0, GLctx.RGBA,
                           GLctx.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
      }
    }
    return made;
  };
})();
