// The scene layer: a tree of plain value objects, found by id, drawn every
// frame with fixed-function OpenGL through a camera object.
#pragma once

#include <array>
#include <list>
#include <string>

namespace orv {

struct gvec3 {
    float x, y, z;
};

// One flat face; corner 3 joins back to corner 0.
using Quad = std::array<gvec3, 4>;
using QuadList = std::list<Quad>;

struct Obj {
    std::string id;
    float x = 0, y = 0, z = 0;
    float rotz = 0, rotx = 0, roty = 0;
    float size = 1;
    float r = 1, g = 1, b = 1, a = 1;
    QuadList quads;
    std::list<Obj> children;
};

// The root of the drawn tree, and the id of the object the tree is seen through.
extern Obj scene;
extern std::string cameraid;

// ---- Tree ----
int clearscene();
Obj *getbyid(Obj &root, const std::string &id);
Obj *getbyid(const std::string &id);

// ---- Display ----
int init();
int quit();
int flip();
int setPerspective(const std::string &mode);
int paint();

// ---- Models and geometry ----
Obj makecube();
Obj makecamera();
void scale(QuadList &quads, float factor);
void translate(QuadList &quads, float dx, float dy, float dz);
float dist(const Obj &a, const Obj &b);
bool intersects(const Obj &a, const Obj &b);

} // namespace orv
