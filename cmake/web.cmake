# The browser build, an Emscripten toolchain run of this project: SDL2 is
# Emscripten's SDL2 port, OpenGL 1.x immediate mode is its legacy GL emulation
# over WebGL, and GLU is the emulation's gluPerspective plus web/glu.js; web/glemu-fix.js
# makes the emulation draw untextured faces as desktop OpenGL does. The
# targets the desktop build finds on the system are made here with the same
# names, so the rest of the project is built unchanged.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_compile_options(SDL2::SDL2 INTERFACE -sUSE_SDL=2)
target_link_options(SDL2::SDL2 INTERFACE -sUSE_SDL=2)

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sLEGACY_GL_EMULATION=1
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/../web/gl.js"
  "SHELL:--post-js ${CMAKE_CURRENT_LIST_DIR}/../web/glemu-fix.js")

add_library(OpenGL::GLU INTERFACE IMPORTED)
target_link_options(OpenGL::GLU INTERFACE
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/../web/glu.js")

# The game's loop waits with emscripten_sleep, which returns to the browser;
# Asyncify lets the functions on the stack at that point resume afterwards.
# Every call on that stack is a direct one, so calls through pointers are left
# uninstrumented (a smaller download), and SDL's own yield in the buffer swap,
# which is reached through one, is switched off.
add_link_options(-sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 -sENVIRONMENT=web
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/../web/no-swap-yield.js")
