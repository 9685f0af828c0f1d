// The web page's floor: what any program built as the game is pays to show a
// first frame. The game's window and OpenGL context through SDL2's port and
// the GL emulation, cleared green once and presented, nothing else; the page
// keeps showing it once main returns. Built with WEBFLOOR_DRAWS_QUAD, the
// frame also holds one red quad drawn in immediate mode, to show what the
// emulation's first draw costs on its own.
#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>

int main(int, char *[])
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Failed to init SDL2\n");
        return 1;
    }
    SDL_Window *win = SDL_CreateWindow("Orvane 3D floor", SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, 512, 512, SDL_WINDOW_OPENGL);
    if (!win) {
        std::fprintf(stderr, "Failed to open SDL2 window\n");
        return 1;
    }
    SDL_SetWindowMinimumSize(win, 512, 512);
    SDL_SetWindowMaximumSize(win, 512, 512);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_GL_CreateContext(win)) {
        std::fprintf(stderr, "Failed to create OpenGL context\n");
        return 1;
    }
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#ifdef WEBFLOOR_DRAWS_QUAD
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glEnd();
#endif
    SDL_GL_SwapWindow(win);
    return 0;
}
