// The painter's OpenGL calls for one scene, replayed from a flat array built
// once: the same calls in the same order as orv::paint, with no tree walk, no
// lookup of the camera and no comparison of strings.
#pragma once

#include "orv.h"

#include <vector>

struct FlatObj {
    float x, y, z, rotz, rotx, roty, size, r, g, b, a;
    std::vector<orv::gvec3> corners;
};

struct FlatScene {
    bool hascamera = false;
    float camx = 0, camy = 0, camz = 0, camrotz = 0, camrotx = 0, camroty = 0;
    std::vector<FlatObj> objs;
};

// Only direct children of the root: the game's scenes nest no deeper.
FlatScene flatten(const orv::Obj &root, const std::string &cameraid);

// Clears, draws and swaps the current window, as orv::paint does.
void flatpaint(const FlatScene &scene);
