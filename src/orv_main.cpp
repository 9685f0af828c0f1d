#include "orv.h"

#include "platform.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <cstdio>

namespace orv {

Obj scene;
std::string cameraid = "camera";

// ---- Tree ----

int clearscene()
{
    scene = Obj{};
    scene.id = "scene";
    cameraid = "camera";
    return 0;
}

Obj *getbyid(Obj &root, const std::string &id)
{
    if (root.id == id)
        return &root;
    for (Obj &child : root.children)
        if (Obj *found = getbyid(child, id))
            return found;
    return nullptr;
}

Obj *getbyid(const std::string &id) { return getbyid(scene, id); }

// ---- Display ----

namespace {

SDL_Window *win = nullptr;
SDL_GLContext ctx = nullptr;
const int WIN_W = 512;
const int WIN_H = 512;
const float FOV = 70.0f;

// Is the video driver SDL started one that the SDL_VIDEODRIVER hint names (a
// comma-separated list from SDL 2.0.22 on)?
bool drivernamed(const char *driver)
{
    const char *named = SDL_GetHint("SDL_VIDEODRIVER");
    const size_t length = SDL_strlen(driver);
    for (const char *item = named; item && *item;) {
        const char *end = SDL_strchr(item, ',');
        const size_t itemlength = end ? size_t(end - item) : SDL_strlen(item);
        if (itemlength == length && SDL_strncasecmp(item, driver, length) == 0)
            return true;
        item = end ? end + 1 : nullptr;
    }
    return false;
}

// The state the game draws in, set in a context just made; OpenGL's error, if
// any.
GLenum setupgl()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glShadeModel(GL_SMOOTH);
    return glGetError();
}

// The context made again, as the browser gives back one it took away.
void remakecontext()
{
    ctx = SDL_GL_CreateContext(win);
    setupgl();
}

} // namespace

int init()
{
    // sdl2-compat has SDL 3 size Wayland windows in the screen's pixels, which
    // on a scale-2 screen makes the window half as wide as the desktop's 512
    // units. It says so as SDL starts, so only an overriding hint keeps the
    // desktop's units. A user's own setting stays; SDL 2 does not know it.
    const char *const scaletodisplay = "SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY";
    if (!SDL_GetHint(scaletodisplay))
        SDL_SetHintWithPriority(scaletodisplay, "0", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Failed to init SDL2\n");
        return 1;
    }
    // With no display to be had, SDL 2.0.10 and later start their offscreen
    // driver unasked, and the game would run on with no window anyone sees.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcasecmp(driver, "offscreen") == 0 && !drivernamed(driver)) {
        SDL_Quit();
        std::fprintf(stderr, "Failed to init SDL2\n");
        return 1;
    }
    win = SDL_CreateWindow("Orvane 3D", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIN_W,
                           WIN_H, SDL_WINDOW_OPENGL);
    if (!win) {
        std::fprintf(stderr, "Failed to open SDL2 window\n");
        return 1;
    }
    // A window that is not resizable has its one size as its least and its
    // greatest. SDL 2.26's Wayland driver gives the compositor no size limits
    // unless they are set; set before the first frame, they have a tiling
    // compositor float the window at its size rather than stretch it over a
    // tile, which would leave the frame in a corner of a black window.
    SDL_SetWindowMinimumSize(win, WIN_W, WIN_H);
    SDL_SetWindowMaximumSize(win, WIN_W, WIN_H);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    ctx = SDL_GL_CreateContext(win);
    // Every OpenGL call below needs a current context.
    if (!ctx) {
        std::fprintf(stderr, "Failed to create OpenGL context\n");
        return 1;
    }

    GLenum error = setupgl();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "Error initialising OpenGL! %s\n",
                     reinterpret_cast<const char *>(gluErrorString(error)));
        return 1;
    }
    port::watchcontext();
    clearscene();
    return 0;
}

// SDL_Quit closes the window and the context with the rest of SDL.
int quit()
{
    SDL_Quit();
    return 0;
}

int flip()
{
    SDL_GL_SwapWindow(win);
    return 0;
}

int setPerspective(const std::string &mode)
{
    if (mode == "2d") {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glDepthFunc(GL_ALWAYS);
        glOrtho(0, WIN_W, WIN_H, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    if (mode == "3d") {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glDepthFunc(GL_LESS);
        gluPerspective(double(FOV), double(WIN_W) / WIN_H, double(0.1f), 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    return 0;
}

// ---- Painting ----

namespace {

int paintobj(const Obj &o)
{
    glPushMatrix();
    glTranslatef(o.x, o.y, o.z);
    glRotatef(o.roty, 0, 1, 0);
    glRotatef(o.rotx, 1, 0, 0);
    glRotatef(o.rotz, 0, 0, 1);
    glScalef(o.size, o.size, o.size);
    glColor4f(o.r, o.g, o.b, o.a);
    glBegin(GL_QUADS);
    for (const Quad &quad : o.quads)
        for (const gvec3 &corner : quad)
            glVertex3f(corner.x, corner.y, corner.z);
    glEnd();
    for (const Obj &child : o.children)
        paintobj(child);
    glPopMatrix();
    return 0;
}

} // namespace

int paint()
{
    if (!port::canpaint(remakecontext))
        return 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    setPerspective("3d");

    // The view is the inverse of the camera's own placement, without its size.
    if (const Obj *camera = getbyid(scene, cameraid)) {
        glRotatef(camera->rotz, 0, 0, -1);
        glRotatef(camera->rotx, -1, 0, 0);
        glRotatef(camera->roty, 0, -1, 0);
        glTranslatef(-camera->x, -camera->y, -camera->z);
    }

    glPushMatrix();
    for (const Obj &child : scene.children)
        paintobj(child);
    glPopMatrix();
    return flip();
}

} // namespace orv
