// The WebGL objects a page holds: run before the page's scripts,
// countGLObjects keeps in window.glObjects, for each kind (buffers, textures,
// programs, shaders, framebuffers, renderbuffers), how many were made and how
// many deleted, counted on WebGL's own prototypes.
export function countGLObjects() {
  const kinds = ['Buffer', 'Texture', 'Program', 'Shader', 'Framebuffer', 'Renderbuffer'];
  window.glObjects = Object.fromEntries(kinds.map((kind) => [kind, { made: 0, deleted: 0 }]));
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean))
    for (const kind of kinds) {
      const make = type.prototype[`create${kind}`], remove = type.prototype[`delete${kind}`];
      type.prototype[`create${kind}`] = function (...args) {
        const made = make.apply(this, args);
        if (made) window.glObjects[kind].made++;
        return made;
      };
      type.prototype[`delete${kind}`] = function (object) {
        if (object) window.glObjects[kind].deleted++;
        return remove.call(this, object);
      };
    }
}

// The page's WebGL objects now: made, deleted and held (made less deleted), by kind.
export function glObjectsOf(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(window.glObjects)
    .map(([kind, { made, deleted }]) => [kind, { made, deleted, held: made - deleted }])));
}
