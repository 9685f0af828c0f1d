// The floor for start-up and memory: the game's window and OpenGL context
// through SDL2, one frame cleared green presented, then nothing until closed.
// Built with BASELINE_DRAWS_QUAD, the frame also holds one red quad drawn in
// immediate mode, to show what the renderer's first draw costs on its own.
// Built for the web, it is the page's floor (bench/web-floor), and the page
// keeps showing the frame once main returns.
#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>

int main(int, char *[])
{
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Failed to init SDL2\n");
        return 1;
    }
    SDL_Window *win = SDL_CreateWindow("Orvane 3D baseline", SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, 512, 512, SDL_WINDOW_OPENGL);
    if (!win) {
        std::fprintf(stderr, "Failed to open SDL2 window\n");
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_GL_CreateContext(win)) {
        std::fprintf(stderr, "Failed to create OpenGL context\n");
        return 1;
    }
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#ifdef BASELINE_DRAWS_QUAD
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glEnd();
#endif
    SDL_GL_SwapWindow(win);

#ifndef __EMSCRIPTEN__
    // Polled, as the game's loop does: SDL_WaitEvent has SDL wake itself with
    // an event sent to the window from a second X connection, and when that
    // event reaches the X server after the window is gone at the close, the
    // server's BadWindow ends the program with status 1.
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            quit = quit || event.type == SDL_QUIT;
        SDL_Delay(5);
    }
    SDL_Quit();
#endif
    return 0;
}
