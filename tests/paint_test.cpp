/*
 * Paints small scenes into a real window and checks chosen pixels of what the X server then shows.
 * A typical test fills orv::scene with a camera and coloured cubes, frame() paints and grabs the
 * window, and EXPECT_COLOUR looks at the places project() computes. Black samples matter as much
 * as coloured ones: they show that nothing was drawn in a wrong place. The window is opened once
 * for the suite, so OpenGL state carries over from test to test, while the scene is cleared before
 * each. The tests at the end read OpenGL and window state back instead of pixels.
 */
#include "orv.h"
#include "pixels.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const Rgb BLACK = {0, 0, 0};
const Rgb RED = {255, 0, 0};
const Rgb GREEN = {0, 255, 0};
const Rgb BLUE = {0, 0, 255};

// An Obj's channels run from 0 to 1, hence the division. A cube of size 1 reaches 0.5 each way, so
// at z 0 its front face is 9.5 ahead of a camera at z 10: the -9.5 in many samples below.
orv::Obj cube(Rgb colour, float x, float y, float z, float size = 1)
{
    orv::Obj obj = orv::makecube();
    obj.r = colour.r / 255.0f, obj.g = colour.g / 255.0f, obj.b = colour.b / 255.0f;
    obj.x = x, obj.y = y, obj.z = z, obj.size = size;
    return obj;
}

orv::Obj camera(float x, float y, float z)
{
    orv::Obj obj = orv::makecamera();
    obj.x = x, obj.y = y, obj.z = z;
    return obj;
}

// A square facing +z, of half-width h, centred on (0, 0, z) of its object.
orv::Quad square(float h, float z) { return {{{-h, -h, z}, {-h, h, z}, {h, h, z}, {h, -h, z}}}; }

class Painting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(orv::init(), 0); }
    static void TearDownTestSuite() { orv::quit(); }
    void SetUp() override
    {
        // grabwindow() reads the pixels back from the X server, so another video driver would
        // leave it no window to read.
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "these tests need an X server";
        orv::clearscene();
    }

    // Returns the stored copy, so changes made through the result reach the scene and the argument
    // can be added again. Finish with the reference before the next add: growing the list could
    // move its elements.
    static orv::Obj &add(const orv::Obj &obj)
    {
        orv::scene.children.push_back(obj);
        return orv::scene.children.back();
    }

    // EXPECT, not ASSERT, because a failed ASSERT returns no value and cannot be used in a
    // function returning a Frame. The size matters since project() computes for 512 by 512.
    static Frame frame()
    {
        EXPECT_EQ(orv::paint(), 0);
        Frame f = grabwindow();
        EXPECT_EQ(f.w, 512);
        EXPECT_EQ(f.h, 512);
        return f;
    }
};

// Evaluates px several times, so pass an expression without side effects, for a pixel inside the
// frame: at() does not check. Braced arguments need parentheses of their own, as in (Pixel{256,
// 256}), or the preprocessor splits them at the comma.
#define EXPECT_COLOUR(frame, px, want)                                                             \
    do {                                                                                           \
        Rgb got_ = (frame).at((px).x, (px).y);                                                     \
        EXPECT_TRUE(near(got_, want)) << "at (" << (px).x << ", " << (px).y << ") got " << got_.r  \
                                      << "," << got_.g << "," << got_.b;                           \
    } while (0)

TEST_F(Painting, AnEmptyTreeIsOpaqueBlack)
{
    Frame f = frame();
    // The loop below would pass over an empty grab without checking anything.
    ASSERT_FALSE(f.pixels.empty());
    for (const Rgb &p : f.pixels)
        ASSERT_TRUE(near(p, BLACK, 0)) << p.r << "," << p.g << "," << p.b;
}

// The control for every test below: a grab that ignored the frame would pass none.
TEST_F(Painting, WithoutACameraTheViewIsTheIdentity)
{
    orv::cameraid = "nobody";
    add(cube(RED, 0, 0, -5));
    Frame f = frame();
    // The cube's front face is 4.5 ahead and ends at y 0.5, which is row 215. The samples lie on
    // either side of that edge: y 0.45 is row 219, inside, and y 0.6 is row 207, outside.
    EXPECT_COLOUR(f, (Pixel{256, 256}), RED);
    EXPECT_COLOUR(f, project(0, 0.45, -4.5), RED);
    EXPECT_COLOUR(f, project(0, 0.6, -4.5), BLACK);
    EXPECT_COLOUR(f, (Pixel{10, 10}), BLACK);
}

TEST_F(Painting, ACameraAboveThePlaneSeesXRightAndYUp)
{
    add(camera(0, 0, 10));
    add(cube(RED, 2, 0, 0));
    add(cube(GREEN, 0, 2, 0));
    add(cube(BLUE, -2, -2, 0));
    Frame f = frame();
    EXPECT_COLOUR(f, project(2, 0, -9.5), RED);
    EXPECT_COLOUR(f, project(0, 2, -9.5), GREEN);
    EXPECT_COLOUR(f, project(-2, -2, -9.5), BLUE);
    // The mirror images of the red and the green cube: a flipped x or y axis would put colour
    // here.
    EXPECT_COLOUR(f, project(-2, 0, -9.5), BLACK);
    EXPECT_COLOUR(f, project(0, -2, -9.5), BLACK);
}

TEST_F(Painting, TheCameraObjectIsDrawnAndItsSizeDoesNotChangeTheView)
{
    orv::Obj &eye = add(camera(0, 0, 10));
    eye.size = 5;
    add(cube(RED, 2, 0, 0));
    orv::Obj watched = camera(0, 0, 0);
    // An id of its own, so that the view still comes from the first camera and this one is merely
    // drawn.
    watched.id = "watched";
    watched.size = 4; // a 2 by 2 open frustum, its small end towards the eye
    add(watched);
    Frame f = frame();
    EXPECT_COLOUR(f, project(2, 0, -9.5), RED);
    // The small end is a translucent white square of half-width 0.3.
    Rgb mid = f.at(256, 256);
    EXPECT_GT(mid.r, 100);
    EXPECT_TRUE(mid.r == mid.g && mid.g == mid.b) << mid.r << "," << mid.g << "," << mid.b;
}

TEST_F(Painting, TheViewComesFromTheCameraObjectsOwnMembers)
{
    // Each case gives the camera's turns and z, the cube's place in the world, and the same place
    // as the eye should see it. The last case fixes the order: the x turn takes the line of sight
    // from -z to +y, where the y turn leaves it. The other order would end looking along -x, with
    // the cube behind the eye.
    struct Case {
        const char *what;
        float rotz, rotx, roty, z;
        float cubex, cubey, cubez;
        double eyex, eyey, eyez; // where the cube's centre sits in front of the eye
    } cases[] = {
        {"turned to look along -x", 0, 0, 90, 0, -5, 0, 0, 0, 0, -5},
        {"turned to look along +y, +z up", 0, 90, 0, 0, 0, 5, 1, 0, 1, -5},
        {"rolled: world +x points down", 90, 0, 0, 10, 2, 0, 0, 0, -2, -10},
        {"x turn before y turn: +y ahead, +x up", 0, 90, 90, 0, 1, 5, 0, 0, 1, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        orv::clearscene();
        orv::Obj &eye = add(camera(0, 0, c.z));
        eye.rotz = c.rotz, eye.rotx = c.rotx, eye.roty = c.roty;
        add(cube(RED, c.cubex, c.cubey, c.cubez));
        Frame f = frame();
        EXPECT_COLOUR(f, project(c.eyex, c.eyey, c.eyez), RED);
        // The 1.5 moves this sample off the cube in the first case, where the cube is straight
        // ahead and mirroring alone would give the same point.
        EXPECT_COLOUR(f, project(-c.eyex, -c.eyey - 1.5, c.eyez), BLACK);
    }
}

TEST_F(Painting, ANestedCameraIgnoresItsParentsTransform)
{
    orv::Obj holder;
    holder.id = "holder";
    // If these counted, the eye would stand near x 50 and look the other way, with the cube out of
    // view.
    holder.x = 50, holder.roty = 180, holder.size = 3;
    holder.children.push_back(camera(0, 0, 10));
    add(holder);
    add(cube(RED, 2, 0, 0));
    Frame f = frame();
    EXPECT_COLOUR(f, project(2, 0, -9.5), RED);
}

TEST_F(Painting, TheRootCanBeTheCameraAndIsNeverDrawn)
{
    orv::scene.z = 10;
    // Drawn with the root's z of 10, this square would stand 5 ahead of the eye, before the cube's
    // face at 9.5, and cover both samples.
    orv::scene.quads.push_back(square(100, -5));
    orv::scene.r = 0, orv::scene.b = 0;
    orv::cameraid = "scene";
    add(cube(RED, 2, 0, 0));
    Frame f = frame();
    EXPECT_COLOUR(f, project(2, 0, -9.5), RED);
    EXPECT_COLOUR(f, project(-2, 0, -9.5), BLACK);
}

TEST_F(Painting, TheRootsOwnFacesAndTransformHaveNoEffect)
{
    orv::cameraid = "nobody";
    orv::scene.quads.push_back(square(100, -5));
    orv::scene.x = 3, orv::scene.rotz = 45, orv::scene.size = 2;
    add(cube(RED, 0, 0, -5));
    Frame f = frame();
    EXPECT_COLOUR(f, (Pixel{256, 256}), RED);
    // The corner tells whether the root's square is drawn: the cube is nearer than the square and
    // would hide it in the middle.
    EXPECT_COLOUR(f, (Pixel{10, 10}), BLACK);
    EXPECT_COLOUR(f, project(0.75, 0, -4.5), BLACK);
}

TEST_F(Painting, ChildrenAreDrawnInTheirParentsFrame)
{
    add(camera(0, 0, 10));
    orv::Obj parent; // no faces of its own
    parent.size = 2;
    // Blue, so that a child taking its parent's colour would not come out red.
    parent.r = 0, parent.g = 0, parent.b = 1;
    parent.children.push_back(cube(RED, 1, 0, 0));
    add(parent);
    Frame f = frame();
    // The child's offset is doubled too: it spans x 1 to 3, not 0 to 2.
    EXPECT_COLOUR(f, project(2.8, 0, -9), RED);
    EXPECT_COLOUR(f, project(1.2, 0.8, -9), RED);
    EXPECT_COLOUR(f, project(0.5, 0, -9), BLACK);
    EXPECT_COLOUR(f, project(3.3, 0, -9), BLACK);
}

// A small green cube around (1, 0, 0) of its object's frame.
orv::Obj offcentremarker()
{
    orv::Obj marker = cube(GREEN, 0, 0, 0);
    // The quads are changed, not the object's x, so that the object's turns swing the marker
    // around the origin. Scaling comes first: after the move it would pull the centre from x 1 to
    // 0.3.
    orv::scale(marker.quads, 0.3f);
    orv::translate(marker.quads, 1, 0, 0);
    return marker;
}

TEST_F(Painting, AQuarterZTurnTakesXToY)
{
    add(camera(0, 0, 10));
    add(offcentremarker()).rotz = 90;
    Frame f = frame();
    EXPECT_COLOUR(f, project(0, 1, -10), GREEN);
    EXPECT_COLOUR(f, project(1, 0, -10), BLACK);
}

TEST_F(Painting, TheZTurnActsBeforeTheYTurn)
{
    add(camera(0, 0, 10));
    orv::Obj &marker = add(offcentremarker());
    marker.rotz = 90;
    marker.roty = 90;
    Frame f = frame();
    // z first takes (1, 0, 0) to (0, 1, 0), where the y turn leaves it; the
    // other order would end at (0, 0, -1), in the middle of the window.
    EXPECT_COLOUR(f, project(0, 1, -10), GREEN);
    EXPECT_COLOUR(f, (Pixel{256, 256}), BLACK);
}

TEST_F(Painting, OnlyDepthsBetweenTheNearAndFarPlanesAreDrawn)
{
    orv::cameraid = "nobody";
    struct Case {
        float ahead;
        bool drawn;
    } cases[] = {{0.05f, false}, {0.2f, true}, {99, true}, {101, false}};
    for (const Case &c : cases) {
        orv::clearscene();
        orv::cameraid = "nobody";
        orv::Obj wall;
        // The half-width grows with the distance, so the wall covers the view at each depth and
        // only the near and far planes, 0.1 and 100, can remove it.
        wall.quads.push_back(square(c.ahead, -c.ahead)); // fills the middle of the view
        add(wall);
        Frame f = frame();
        EXPECT_EQ(near(f.at(256, 256), {255, 255, 255}), c.drawn) << c.ahead << " ahead";
    }
}

TEST_F(Painting, TranslucencyDependsOnDrawingOrder)
{
    add(camera(0, 0, 10));
    orv::Obj glass = cube({0, 0, 255}, 0, 0, 2, 2);
    glass.a = 0.5f;
    orv::Obj wall = cube(RED, 0, 0, 0, 2);

    // Drawn first, the glass writes depth and hides the wall behind it.
    add(glass);
    add(wall);
    Frame before = frame();
    // One layer of glass over black: half of 255 is about 128. If the cube's far face were blended
    // in as well, blue would come to about 191.
    EXPECT_COLOUR(before, (Pixel{256, 256}), (Rgb{0, 0, 128}));

    orv::clearscene();
    add(camera(0, 0, 10));
    add(wall);
    add(glass);
    Frame after = frame();
    EXPECT_COLOUR(after, (Pixel{256, 256}), (Rgb{128, 0, 128}));
}

TEST_F(Painting, ASetPerspectiveOf2dBeforePaintStillDraws3d)
{
    add(camera(0, 0, 10));
    add(cube(RED, 2, 0, 0));
    // paint() has to choose the 3d mode itself, whatever was set before; the depth function
    // checked below shows it did.
    EXPECT_EQ(orv::setPerspective("2d"), 0);
    Frame f = frame();
    EXPECT_COLOUR(f, project(2, 0, -9.5), RED);
    GLint depthfunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthfunc);
    EXPECT_EQ(depthfunc, GL_LESS);
}

// OpenGL returns matrices column by column: 0 and 5 are the x and y scales, 10 and 14 the depth
// terms, 12 the x translation.
struct GlState {
    float projection[16], modelview[16];
    GLint depthfunc, matrixmode;
};

GlState readstate()
{
    GlState s;
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthfunc);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixmode);
    return s;
}

TEST_F(Painting, SetPerspectiveLoadsTheProjectionOfItsMode)
{
    // Leaves a translation in the modelview matrix, so that a 0 at index 12 afterwards proves a
    // reset.
    glTranslatef(1, 2, 3);
    EXPECT_EQ(orv::setPerspective("2d"), 0);
    GlState flat = readstate();
    EXPECT_EQ(flat.depthfunc, GL_ALWAYS);
    EXPECT_EQ(flat.matrixmode, GL_MODELVIEW);
    EXPECT_FLOAT_EQ(flat.projection[0], 2.0f / 512);  // x: 0..512 to -1..1
    EXPECT_FLOAT_EQ(flat.projection[5], -2.0f / 512); // y grows downward
    EXPECT_FLOAT_EQ(flat.projection[10], -2.0f);      // z: 0..-1 visible
    EXPECT_FLOAT_EQ(flat.modelview[12], 0);           // modelview reset

    glTranslatef(1, 2, 3);
    EXPECT_EQ(orv::setPerspective("3d"), 0);
    GlState deep = readstate();
    const double f = 1 / std::tan(35.0 * M_PI / 180.0);
    // The float 0.1f widened, not the double 0.1, which differs slightly.
    const double n = double(0.1f), far = 100;
    EXPECT_EQ(deep.depthfunc, GL_LESS);
    EXPECT_FLOAT_EQ(deep.projection[0], float(f));
    EXPECT_FLOAT_EQ(deep.projection[5], float(f));
    EXPECT_FLOAT_EQ(deep.projection[10], float((far + n) / (n - far)));
    EXPECT_FLOAT_EQ(deep.projection[14], float(2 * far * n / (n - far)));
    EXPECT_FLOAT_EQ(deep.modelview[12], 0);
}

TEST_F(Painting, SetPerspectiveIgnoresAnyOtherText)
{
    orv::setPerspective("2d");
    // Marks the modelview matrix: a text wrongly taken for "2d" would change neither projection
    // nor depth function, but would clear this.
    glTranslatef(1, 2, 3);
    GlState before = readstate();
    for (const char *mode : {"3D", "2D", "", "3d ", "perspective"}) {
        EXPECT_EQ(orv::setPerspective(mode), 0);
        GlState after = readstate();
        EXPECT_EQ(after.depthfunc, before.depthfunc) << mode;
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(after.projection[i], before.projection[i]) << mode;
            EXPECT_EQ(after.modelview[i], before.modelview[i]) << mode;
        }
    }
}

TEST_F(Painting, InitOpensTheWindowAndSetsTheFixedState)
{
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Orvane 3D");
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    int doublebuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doublebuffer);
    EXPECT_EQ(doublebuffer, 1);

    // In a plain run the tests above have painted and switched modes already, so these settings
    // must survive that too.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint src = 0, dst = 0, shade = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(shade, GL_SMOOTH);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0);
    EXPECT_EQ(clear[1], 0);
    EXPECT_EQ(clear[2], 0);
    EXPECT_EQ(clear[3], 1);
}

} // namespace
