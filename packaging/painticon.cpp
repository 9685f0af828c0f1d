// Makes the game's icon from the game's own look: the ship shooting into the
// field, painted by orv::paint and read back, and the same cubes projected
// into flat SVG polygons for the scalable icon.
// Usage: painticon OUT.pam OUT.svg (the PAM is 512 by 512 RGBA; black is clear).
#include "asteroids.h"
#include "orv.h"

#include <GL/glu.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int SIZE = 512;

// The ship seen from behind and above, two shots on their way to the field.
void iconscene()
{
    orv::clearscene();
    orv::Obj camera = orv::makecamera();
    camera.y = -2.9f;
    camera.z = 3.0f;
    camera.rotx = 54;
    orv::scene.children.push_back(camera);

    orv::Obj ship = orv::makecube();
    ship.id = "ship";
    ship.r = 0, ship.g = 1, ship.b = 0;
    ship.rotz = 30;
    ship.size = 1.3f;
    orv::scene.children.push_back(ship);

    const float field[][3] = {{-1.6f, 4.5f, 0.2f}, {1.7f, 3.4f, 0.1f}, {0.3f, 6.5f, 0.4f}};
    for (const auto &at : field) {
        orv::Obj asteroid = orv::makecube();
        asteroid.id = "asteroid";
        asteroid.r = 1, asteroid.g = 0, asteroid.b = 0;
        asteroid.x = at[0], asteroid.y = at[1], asteroid.z = at[2];
        asteroid.rotz = 20 * at[1];
        asteroid.rotx = 15;
        asteroid.size = 1.1f;
        orv::scene.children.push_back(asteroid);
    }
    mkbullet(0, 1.4f);
    mkbullet(0, 2.5f);
}

// The frame as the X server shows it; the clear colour becomes transparent.
bool writepam(const char *path)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XSync(info.info.x11.display, False);
    XImage *image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, SIZE, SIZE,
                              AllPlanes, ZPixmap);
    FILE *out = image ? std::fopen(path, "wb") : nullptr;
    if (!out)
        return false;
    std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 SIZE, SIZE);
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            unsigned long p = XGetPixel(image, x, y) & 0xffffff;
            unsigned char rgba[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                     (unsigned char)p, (unsigned char)(p ? 255 : 0)};
            std::fwrite(rgba, 1, 4, out);
        }
    XDestroyImage(image);
    return std::fclose(out) == 0;
}

struct Polygon {
    double depth;
    std::string points, fill;
};

// Each face where the painter puts it, the farthest drawn first; the cubes
// do not pass through each other, so that order hides what depth hides.
bool writesvg(const char *path)
{
    const orv::Obj *eye = orv::getbyid(orv::cameraid);
    GLdouble projection[16], model[16];
    GLint viewport[4] = {0, 0, SIZE, SIZE};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    std::vector<Polygon> polygons;
    for (const orv::Obj &o : orv::scene.children) {
        if (&o == eye)
            continue;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(-eye->rotz, 0, 0, 1);
        glRotatef(-eye->rotx, 1, 0, 0);
        glRotatef(-eye->roty, 0, 1, 0);
        glTranslatef(-eye->x, -eye->y, -eye->z);
        glTranslatef(o.x, o.y, o.z);
        glRotatef(o.roty, 0, 1, 0);
        glRotatef(o.rotx, 1, 0, 0);
        glRotatef(o.rotz, 0, 0, 1);
        glScalef(o.size, o.size, o.size);
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        char fill[32];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", int(o.r * 255), int(o.g * 255),
                      int(o.b * 255));
        for (const orv::Quad &quad : o.quads) {
            Polygon polygon = {0, "", fill};
            for (const orv::gvec3 &c : quad) {
                GLdouble x, y, z;
                gluProject(c.x, c.y, c.z, model, projection, viewport, &x, &y, &z);
                char point[48];
                std::snprintf(point, sizeof point, "%s%.2f,%.2f", polygon.points.empty() ? "" : " ",
                              x, SIZE - y);
                polygon.points += point;
                polygon.depth = std::max(polygon.depth, z);
            }
            polygons.push_back(polygon);
        }
    }
    std::sort(polygons.begin(), polygons.end(),
              [](const Polygon &a, const Polygon &b) { return a.depth > b.depth; });
    FILE *out = std::fopen(path, "w");
    if (!out)
        return false;
    std::fprintf(out,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                 "viewBox=\"0 0 %d %d\">\n",
                 SIZE, SIZE, SIZE, SIZE);
    for (const Polygon &p : polygons)
        std::fprintf(out, "<polygon points=\"%s\" fill=\"%s\"/>\n", p.points.c_str(),
                     p.fill.c_str());
    std::fprintf(out, "</svg>\n");
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: painticon OUT.pam OUT.svg\n");
        return 2;
    }
    SDL_SetMainReady();
    if (orv::init() != 0)
        return 1;
    iconscene();
    // A few frames, so the window is surely on the screen when it is read.
    for (int i = 0; i < 5; i++) {
        SDL_PumpEvents();
        orv::paint();
        SDL_Delay(20);
    }
    bool written = writepam(argv[1]) && writesvg(argv[2]);
    orv::quit();
    if (!written)
        std::fprintf(stderr, "could not write %s and %s\n", argv[1], argv[2]);
    return written ? 0 : 1;
}
