/*
 * Copies the camera's pose and the root's direct children into plain arrays once, then replays
 * them as immediate-mode OpenGL calls as often as needed. The copy holds values, so later changes
 * to the scene tree do not show until it is flattened again. Painting needs a current window and
 * context, and ends by swapping that window.
 */
#include "flatpaint.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

FlatScene flatten(const orv::Obj &root, const std::string &cameraid)
{
    FlatScene flat;
    // If no object has this id, hascamera stays false and flatpaint leaves the view at the
    // identity.
    if (const orv::Obj *c = orv::getbyid(const_cast<orv::Obj &>(root), cameraid)) {
        flat.hascamera = true;
        flat.camx = c->x, flat.camy = c->y, flat.camz = c->z;
        flat.camrotz = c->rotz, flat.camrotx = c->rotx, flat.camroty = c->roty;
    }
    for (const orv::Obj &o : root.children) {
        FlatObj f = {o.x, o.y, o.z, o.rotz, o.rotx, o.roty, o.size, o.r, o.g, o.b, o.a, {}};
        for (const orv::Quad &quad : o.quads)
            f.corners.insert(f.corners.end(), quad.begin(), quad.end());
        flat.objs.push_back(f);
    }
    return flat;
}

void flatpaint(const FlatScene &scene)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glDepthFunc(GL_LESS);
    gluPerspective(70.0, 1.0, double(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (scene.hascamera) {
        // The view is the inverse of an object's placement: negated turns about z, x and y, then
        // the negated position, against position, y, x, z below.
        glRotatef(scene.camrotz, 0, 0, -1);
        glRotatef(scene.camrotx, -1, 0, 0);
        glRotatef(scene.camroty, 0, -1, 0);
        glTranslatef(-scene.camx, -scene.camy, -scene.camz);
    }
    glPushMatrix();
    for (const FlatObj &o : scene.objs) {
        glPushMatrix();
        glTranslatef(o.x, o.y, o.z);
        glRotatef(o.roty, 0, 1, 0);
        glRotatef(o.rotx, 1, 0, 0);
        glRotatef(o.rotz, 0, 0, 1);
        glScalef(o.size, o.size, o.size);
        glColor4f(o.r, o.g, o.b, o.a);
        glBegin(GL_QUADS);
        for (const orv::gvec3 &c : o.corners)
            glVertex3f(c.x, c.y, c.z);
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
}
