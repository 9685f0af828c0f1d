/*
 * Checks the model builders and the geometry helpers on plain values, with no window or OpenGL
 * context needed. The builder tests compare a fresh object's colour, placement and face table with
 * tables written out by hand, in face and corner order. The later tests feed small placed objects
 * to the distance and overlap functions, mostly in both argument orders. Comparisons are exact, so
 * the inputs are chosen, or the expected values computed, to round just as the tested code rounds.
 */
#include "orv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using orv::gvec3;
using orv::Quad;

using Faces = std::vector<std::vector<gvec3>>;

void expectfaces(const orv::QuadList &quads, const Faces &faces)
{
    // Fatal, since the loop steps through the list by the table's length and a shorter list would
    // take the iterator past its end. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(quads.size(), faces.size());
    auto quad = quads.begin();
    for (size_t f = 0; f < faces.size(); f++, ++quad)
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE("face " + std::to_string(f) + ", corner " + std::to_string(i));
            EXPECT_EQ((*quad)[i].x, faces[f][i].x);
            EXPECT_EQ((*quad)[i].y, faces[f][i].y);
            EXPECT_EQ((*quad)[i].z, faces[f][i].z);
        }
}

void expectcolour(const orv::Obj &obj, float r, float g, float b, float a)
{
    EXPECT_EQ(obj.r, r);
    EXPECT_EQ(obj.g, g);
    EXPECT_EQ(obj.b, b);
    EXPECT_EQ(obj.a, a);
}

// A builder leaves placement to its caller: the object sits at the origin, unturned, at size 1 and
// without children.
void expectplacement(const orv::Obj &obj)
{
    EXPECT_EQ(obj.x, 0);
    EXPECT_EQ(obj.y, 0);
    EXPECT_EQ(obj.z, 0);
    EXPECT_EQ(obj.rotz, 0);
    EXPECT_EQ(obj.rotx, 0);
    EXPECT_EQ(obj.roty, 0);
    EXPECT_EQ(obj.size, 1);
    EXPECT_TRUE(obj.children.empty());
}

TEST(Makecube, IsAWhiteUnitCubeOfSixFacesInTableOrder)
{
    orv::Obj cube = orv::makecube();
    EXPECT_EQ(cube.id, "cube");
    expectcolour(cube, 1, 1, 1, 1);
    expectplacement(cube);

    const float h = 0.5f;
    const Faces faces = {
        {{-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h}},     // +z
        {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, // -z
        {{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, // -x
        {{h, h, h}, {h, -h, h}, {h, -h, -h}, {h, h, -h}},     // +x
        {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}},     // +y
        {{-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}}, // -y
    };
    expectfaces(cube.quads, faces);
}

TEST(Makecamera, IsATranslucentFrustumOpenAtItsWideEnd)
{
    orv::Obj camera = orv::makecamera();
    EXPECT_EQ(camera.id, "camera");
    expectcolour(camera, 1, 1, 1, 0.7f);
    expectplacement(camera);

    // The same single-precision product that scaling the corner table makes, so exact comparison
    // holds.
    const float s = 0.3f * 0.25f; // 0.07500000298023224 in single precision
    EXPECT_EQ(double(s), 0.07500000298023224);
    const float w = 0.25f;
    const Faces faces = {
        {{-s, -s, w}, {-s, s, w}, {s, s, w}, {s, -s, w}},     // small end
        {{-s, -s, w}, {-s, s, w}, {-w, w, -w}, {-w, -w, -w}}, // -x
        {{s, s, w}, {s, -s, w}, {w, -w, -w}, {w, w, -w}},     // +x
        {{-s, s, w}, {s, s, w}, {w, w, -w}, {-w, w, -w}},     // +y
        {{-s, -s, w}, {s, -s, w}, {w, -w, -w}, {-w, -w, -w}}, // -y
    };
    expectfaces(camera.quads, faces);
    // The sides each have two corners at the wide end, z = -0.25; a face with all four there would
    // close it.
    for (const Quad &q : camera.quads) {
        bool allback = q[0].z == -w && q[1].z == -w && q[2].z == -w && q[3].z == -w;
        EXPECT_FALSE(allback);
    }
}

TEST(Builders, EveryCallMakesFacesOfItsOwn)
{
    orv::Obj one = orv::makecube();
    orv::Obj two = orv::makecube();
    // Had the two cubes shared faces, the corner at -0.5 would now read -0.5 * 3 + 5 = 3.5 in the
    // other as well.
    orv::scale(one.quads, 3);
    orv::translate(one.quads, 5, 5, 5);
    EXPECT_EQ(two.quads.front()[0].x, -0.5f);
    EXPECT_EQ(orv::makecube().quads.front()[0].x, -0.5f);
}

TEST(ScaleAndTranslate, ActOnEveryCorner)
{
    orv::QuadList quads = orv::makecube().quads;
    orv::scale(quads, 2);
    for (const Quad &q : quads)
        for (const gvec3 &c : q)
            for (float v : {c.x, c.y, c.z})
                EXPECT_TRUE(v == -1 || v == 1) << v;

    // Moving along x alone takes -1 and 1 to 0 and 2; y and z must stay, which shows the offsets
    // are not mixed up.
    orv::translate(quads, 1, 0, 0);
    ASSERT_EQ(quads.size(), 6u);
    for (const Quad &q : quads)
        for (const gvec3 &c : q) {
            EXPECT_TRUE(c.x == 0 || c.x == 2) << c.x;
            EXPECT_TRUE(c.y == -1 || c.y == 1) << c.y;
            EXPECT_TRUE(c.z == -1 || c.z == 1) << c.z;
        }

    orv::QuadList none;
    orv::scale(none, 2);
    orv::translate(none, 1, 1, 1);
    EXPECT_TRUE(none.empty());
}

// Sets just what the distance and overlap functions read; the object has no faces.
orv::Obj at(float x, float y, float z, float size = 1)
{
    orv::Obj obj;
    obj.x = x, obj.y = y, obj.z = z, obj.size = size;
    return obj;
}

TEST(Dist, MeasuresInTheXYPlaneOnly)
{
    // The first pair differs by 3 and 4 in the plane, giving 5, and the 7 along z adds nothing.
    // Size does not count either.
    struct Case {
        orv::Obj a, b;
        float expected;
    } cases[] = {
        {at(0, 0, 0), at(3, 4, 7), 5},
        {at(1, 1, 0), at(1, 1, 9), 0},
        {at(2, 2, 0, 1), at(2, 2, 0, 50), 0},
        {at(-1, -1, 0), at(2, 3, -4), 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(orv::dist(c.a, c.b), c.expected);
        EXPECT_EQ(orv::dist(c.b, c.a), c.expected);
    }
}

TEST(Dist, DifferencesInFloatSumAndRootInDouble)
{
    // The squares of these differences overflow a float; in double they do not.
    const float unit = std::ldexp(1.0f, 64);
    // 3 * 2^64 squared is 9 * 2^128, beyond a float's range, yet the root, 5 * 2^64, fits one
    // exactly.
    EXPECT_EQ(orv::dist(at(0, 0, 0), at(3 * unit, 4 * unit, 0)), 5 * unit);
    orv::Obj a = at(0.1f, 0.2f, 0), b = at(0.7f, 0.9f, 0);
    float dx = b.x - a.x, dy = b.y - a.y;
    EXPECT_EQ(orv::dist(a, b), float(std::sqrt(double(dx) * dx + double(dy) * dy)));
}

TEST(Intersects, BoxesOverlapUnlessAnAxisSeparatesThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Unit boxes reach 0.5 from their centres. At 1 apart the near face is at 0.5, not beyond the
    // other, so they touch; at 1.25 it is at 0.75 and they are separate.
    struct Case {
        const char *what;
        orv::Obj a, b;
        bool expected;
    } cases[] = {
        {"touching faces", at(0, 0, 0), at(1, 0, 0), true},
        {"apart along x", at(0, 0, 0), at(1.25f, 0, 0), false},
        {"apart along y", at(0, 0, 0), at(0, -1.25f, 0), false},
        {"apart along z", at(0, 0, 0), at(0, 0, 1.25f), false},
        {"a point on a corner", at(0, 0, 0, 2), at(1, 1, 1, 0), true},
        {"a point beyond a corner", at(0, 0, 0, 2), at(1, 1, 1.5f, 0), false},
        {"one inside the other", at(0, 0, 0, 10), at(1, 2, 3), true},
        {"a NaN position", at(0, 0, 0), at(nan, 0, 0), true},
        {"a NaN size", at(0, 0, 0, nan), at(100, 0, 0), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(orv::intersects(c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(orv::intersects(c.b, c.a), c.expected) << c.what << ", swapped";
    }
}

TEST(Intersects, IgnoresTheAngles)
{
    // Unturned, the second box starts at about 0.6, past the first one's face at 0.5. Turned by 45
    // degrees, each would reach about 0.707 along x, more than enough to span 1.1.
    orv::Obj a = at(0, 0, 0), b = at(1.1f, 0, 0);
    a.rotz = b.rotz = 45; // turned, their corners would reach each other
    EXPECT_FALSE(orv::intersects(a, b));
}

} // namespace
