#include "orv.h"

#include <cmath>

namespace orv {

namespace {

using Corners = std::array<gvec3, 8>;
using Face = std::array<int, 4>;

// clang-format off
const Corners CUBE_CORNERS = {{
    {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1},
    {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
const Face CUBE_FACES[] = {
    {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};

// A frustum that widens along -z, the way the view looks; its wide end is open.
const Corners CAMERA_CORNERS = {{
    {-0.3f, -0.3f, 1}, {-0.3f, 0.3f, 1}, {0.3f, 0.3f, 1}, {0.3f, -0.3f, 1},
    {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
const Face CAMERA_FACES[] = {
    {0, 1, 2, 3}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};
// clang-format on

template <size_t N>
QuadList makequads(const Corners &corners, const Face (&faces)[N], float factor)
{
    QuadList quads;
    for (const Face &face : faces)
        quads.push_back({corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]});
    scale(quads, factor);
    return quads;
}

} // namespace

Obj makecube()
{
    Obj cube;
    cube.id = "cube";
    cube.r = 1, cube.g = 1, cube.b = 1, cube.a = 1;
    cube.quads = makequads(CUBE_CORNERS, CUBE_FACES, 0.5f);
    return cube;
}

Obj makecamera()
{
    Obj camera;
    camera.id = "camera";
    camera.r = 1, camera.g = 1, camera.b = 1, camera.a = 0.7f;
    camera.quads = makequads(CAMERA_CORNERS, CAMERA_FACES, 0.25f);
    return camera;
}

void scale(QuadList &quads, float factor)
{
    for (Quad &quad : quads)
        for (gvec3 &corner : quad) {
            corner.x *= factor;
            corner.y *= factor;
            corner.z *= factor;
        }
}

void translate(QuadList &quads, float dx, float dy, float dz)
{
    for (Quad &quad : quads)
        for (gvec3 &corner : quad) {
            corner.x += dx;
            corner.y += dy;
            corner.z += dz;
        }
}

float dist(const Obj &a, const Obj &b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return float(std::sqrt(double(dx) * dx + double(dy) * dy));
}

// Axis-aligned boxes of half-extent size / 2; touching faces overlap, and a
// NaN never rules an axis out because every comparison with it is false.
bool intersects(const Obj &a, const Obj &b)
{
    const float Obj::*axes[] = {&Obj::x, &Obj::y, &Obj::z};
    for (const float Obj::*p : axes) {
        if (b.*p - b.size / 2 > a.*p + a.size / 2)
            return false;
        if (a.*p - a.size / 2 > b.*p + b.size / 2)
            return false;
    }
    return true;
}

} // namespace orv
