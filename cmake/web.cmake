# The browser build, an Emscripten toolchain run of this project: SDL2 is
# Emscripten's SDL2 port, OpenGL 1.x immediate mode is its legacy GL emulation
# over WebGL, and GLU is the emulation's gluPerspective plus web/glu.js; web/glemu-fix.js
# makes the emulation draw untextured faces as desktop OpenGL does, and
# web/glemu-printerr.js sends its start's lines to the page's Module.printErr. The
# targets the desktop build finds on the system are made here with the same
# names, so the rest of the project is built unchanged.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_compile_options(SDL2::SDL2 INTERFACE -sUSE_SDL=2)
target_link_options(SDL2::SDL2 INTERFACE -sUSE_SDL=2)
# What of SDL the game does not use is replaced by web/sdl-unused.cpp, linked
# into every program ahead of SDL's library.
add_library(sdl_unused OBJECT ${CMAKE_CURRENT_LIST_DIR}/../web/sdl-unused.cpp)
target_compile_options(sdl_unused PRIVATE -sUSE_SDL=2)
target_link_libraries(SDL2::SDL2 INTERFACE $<TARGET_OBJECTS:sdl_unused>)

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sLEGACY_GL_EMULATION=1
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/../web/gl.js"
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/../web/glemu-printerr.js"
  "SHELL:--post-js ${CMAKE_CURRENT_LIST_DIR}/../web/glemu-fix.js")

add_library(OpenGL::GLU INTERFACE IMPORTED)
target_link_options(OpenGL::GLU INTERFACE
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/../web/glu.js")

# The browser's port (src/platform_web.cpp) waits by returning to the page,
# in the loop, for the next animation frame. Asyncify lets the functions on
# the stack at that point resume afterwards. Only those are instrumented (a
# smaller download, and less work in every call): the port's function that
# waits, named here, and main, into which the optimiser inlines the game's
# functions on the way, each called once. A name here that the program does
# not have fails the link (cmake/web-link), since Asyncify only warns of it
# and the game would stop at its first wait. SDL's own yield in the buffer
# swap is switched off, so SDL's functions never wait.
set(ORVANE_WAITS "port::tickdue(TickRef const&, unsigned int)")
add_link_options(-sASYNCIFY=1 -sENVIRONMENT=web
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/../web/no-swap-yield.js")
# For the programs that link the port; the others wait nowhere, and have
# their main alone instrumented (asyncify_main).
list(JOIN ORVANE_WAITS "\",\"" waits)
add_library(asyncify INTERFACE)
target_link_options(asyncify INTERFACE "-sASYNCIFY_ONLY=[\"main\",\"${waits}\"]")
add_library(asyncify_main INTERFACE)
target_link_options(asyncify_main INTERFACE "-sASYNCIFY_ONLY=[\"main\"]")

# SDL's assertion prompt, JavaScript inline in its SDL_assert.c, calls
# allocate() and intArrayFromString() up to SDL 2.30, which Emscripten from
# 3.1.21 on includes only when asked for. Emscripten 6.0.4 has no allocate()
# any more, and its SDL port (2.32) no longer calls either.
if(EMSCRIPTEN_VERSION VERSION_GREATER_EQUAL 3.1.21 AND EMSCRIPTEN_VERSION VERSION_LESS 6.0.4)
  add_link_options("-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$allocate,$intArrayFromString")
endif()

# What the page does not use is left out of the download: a file system (the
# game reads no files; its lines go to the console as they are), errno's
# texts, setjmp and longjmp, and the larger allocator.
add_link_options(-sFILESYSTEM=0 -sMALLOC=emmalloc -sSUPPORT_ERRNO=0 -sSUPPORT_LONGJMP=0)

# The game draws with WebGL 1 alone, so none of WebGL's extensions is switched
# on: Emscripten switches on all thirty-odd by default, with calls that wait
# for the GPU process, about seventy of them before the first frame.
add_link_options(-sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

# The emulation's buffers for what is drawn between glBegin and glEnd: 64 KiB
# holds a couple of thousand vertices, and the game draws one cube, 24, at a
# time. At the default 2 MiB, filling and sending the index buffer for quads
# alone kept a slow phone's start busy for some 50 ms.
add_link_options(-sGL_MAX_TEMP_BUFFER_SIZE=65536)

# The game's script starts with the comment that asks Chromium to compile all
# of it as it arrives, off the page's thread, instead of each function on the
# page's thread at its first call: the start calls most of it before the
# first frame. Other browsers read it as a comment.
add_link_options("SHELL:--extern-pre-js ${CMAKE_CURRENT_LIST_DIR}/../web/compile-hints.js")

# The JavaScript minified by Closure Compiler when packaging/release-web names
# one (Debian's Emscripten has none of its own).
set(ORVANE_CLOSURE_COMPILER "" CACHE FILEPATH "Closure Compiler for the web build's JavaScript")
if(ORVANE_CLOSURE_COMPILER)
  add_link_options("SHELL:--closure 1")
  set(closure_env "${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${ORVANE_CLOSURE_COMPILER}")
endif()
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_CURRENT_LIST_DIR}/web-link ${closure_env}")

# The JavaScript linked in above, and the link's own wrapper: a program is
# linked again when one of them changes, as CMake tracks only the objects and
# libraries it links (every program of this build links SDL2::SDL2).
set(web ${CMAKE_CURRENT_LIST_DIR}/../web)
set_property(TARGET SDL2::SDL2 PROPERTY INTERFACE_LINK_DEPENDS ${web}/gl.js ${web}/glemu-printerr.js
  ${web}/glemu-fix.js ${web}/glu.js ${web}/no-swap-yield.js ${web}/compile-hints.js
  ${CMAKE_CURRENT_LIST_DIR}/web-link)
