// Laying out the asteroid field and spawning bullets.
#include "scenes.h"
#include "simloop.h"

#include <gtest/gtest.h>

namespace {

orv::Obj named(const std::string &id)
{
    orv::Obj obj;
    obj.id = id;
    return obj;
}

// The ids come in list order, so comparing two results checks order and duplicates as well as
// membership.
std::vector<std::string> ids()
{
    std::vector<std::string> out;
    for (const orv::Obj &obj : orv::scene.children)
        out.push_back(obj.id);
    return out;
}

TEST(Resetscene, LaysOutTenRedAsteroidsAfterTheCameraAndTheShip)
{
    gamescene(false);
    resetscene();
    // The walk below never checks for end(), so a list of another length has to stop the test
    // here.
    ASSERT_EQ(orv::scene.children.size(), 12u);
    auto it = orv::scene.children.begin();
    EXPECT_EQ((it++)->id, "camera");
    EXPECT_EQ((it++)->id, "ship");
    // x climbs by 1 from -3 to 2 and wraps after six asteroids, while y climbs by 1.5 from 10
    // throughout: number 6 is back at x -3 with y 10 + 6 * 1.5 = 19. Floats hold these values
    // exactly, so exact comparison works.
    const float layout[10][2] = {{-3, 10},   {-2, 11.5f}, {-1, 13},    {0, 14.5f}, {1, 16},
                                 {2, 17.5f}, {-3, 19},    {-2, 20.5f}, {-1, 22},   {0, 23.5f}};
    for (int i = 0; i < 10; i++, ++it) {
        SCOPED_TRACE("asteroid " + std::to_string(i));
        EXPECT_EQ(it->id, "asteroid");
        EXPECT_EQ(it->x, layout[i][0]);
        EXPECT_EQ(it->y, layout[i][1]);
        EXPECT_EQ(it->z, 0);
        EXPECT_EQ(it->size, 0.8f);
        EXPECT_EQ(it->r, 1);
        EXPECT_EQ(it->g, 0);
        EXPECT_EQ(it->b, 0);
        EXPECT_EQ(it->a, 1);
        EXPECT_EQ(it->rotz, 0);
        EXPECT_EQ(it->rotx, 0);
        EXPECT_EQ(it->roty, 0);
        EXPECT_EQ(it->quads, orv::makecube().quads);
    }
}

TEST(Resetscene, TwiceIsOnce)
{
    gamescene(false);
    resetscene();
    std::vector<std::string> once = ids();
    resetscene();
    EXPECT_EQ(ids(), once);
    // The ids say nothing of positions; the last y shows that the second reset laid the field from
    // its start instead of going on above the first.
    EXPECT_EQ(orv::scene.children.back().y, 23.5f);
}

TEST(Resetscene, RemovesExactlyTheTopLevelAsteroidsBulletsAndDead)
{
    gamescene(false);
    // Only the top level is swept: the three nested children must survive, which the count of 3
    // below checks.
    orv::Obj holder = named("holder");
    for (const char *id : {"asteroid", "bullet", "dead"})
        holder.children.push_back(named(id));
    // Runs of removable children, and near misses that must stay.
    for (const char *id : {"dead", "dead", "bullet", "keep1", "asteroid", "Asteroid", "bullets",
                           " dead", "DEAD", "asteroid", "bullet", "keep2"})
        add(named(id));
    add(holder);
    // Taken before the reset and compared after it, these pointers show that survivors stay where
    // they are instead of being copied.
    orv::Obj *camera = orv::getbyid("camera");
    orv::Obj *kept = orv::getbyid("keep1");

    resetscene();

    std::vector<std::string> expected = {"camera", "ship", "keep1", "Asteroid", "bullets",
                                         " dead",  "DEAD", "keep2", "holder"};
    expected.insert(expected.end(), 10, "asteroid");
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(orv::getbyid("holder")->children.size(), 3u);
    EXPECT_EQ(orv::getbyid("camera"), camera);
    EXPECT_EQ(orv::getbyid("keep1"), kept);
}

TEST(Resetscene, BringsTheShipBackToTheOriginOfThePlaneOnly)
{
    gamescene(false);
    orv::Obj *s = &ship();
    // z, roty and size are set along with x and y, so that the checks can tell a reset of the
    // position in the plane from one of the whole ship.
    s->x = 4.5f, s->y = 30, s->z = 2, s->roty = 7, s->size = 3;
    resetscene();
    EXPECT_EQ(&ship(), s);
    EXPECT_EQ(s->x, 0);
    EXPECT_EQ(s->y, 0);
    EXPECT_EQ(s->z, 2);
    EXPECT_EQ(s->roty, 7);
    EXPECT_EQ(s->size, 3);
    EXPECT_EQ(s->g, 1);
}

TEST(Resetscene, LeavesTheCameraAndItsIdAlone)
{
    gamescene(false);
    camera().y = 12;
    orv::cameraid = "camera2";
    resetscene();
    EXPECT_EQ(camera().y, 12);
    EXPECT_EQ(camera().z, 10);
    EXPECT_EQ(orv::cameraid, "camera2");
}

TEST(Resetscene, WithoutAShipStillLaysTheField)
{
    orv::clearscene();
    resetscene();
    EXPECT_EQ(count("asteroid"), 10);
    EXPECT_EQ(orv::scene.children.size(), 10u);
}

TEST(Mkbullet, AppendsAYellowCubeAtTheEnd)
{
    gamescene(true);
    EXPECT_EQ(mkbullet(0, 0.5f), 0);
    EXPECT_EQ(mkbullet(-1.25f, 3), 0);
    // The camera, the ship and the field of ten make 12, the two bullets 14; std::prev below needs
    // at least two.
    ASSERT_EQ(orv::scene.children.size(), 14u);
    const orv::Obj &first = *std::prev(orv::scene.children.end(), 2);
    const orv::Obj &second = orv::scene.children.back();
    EXPECT_EQ(first.id, "bullet");
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0.5f);
    EXPECT_EQ(first.z, 0);
    EXPECT_EQ(first.size, 0.3f);
    EXPECT_EQ(first.r, 1);
    EXPECT_EQ(first.g, 1);
    EXPECT_EQ(first.b, 0);
    EXPECT_EQ(first.a, 1);
    EXPECT_EQ(first.quads, orv::makecube().quads);
    EXPECT_EQ(second.x, -1.25f);
    EXPECT_EQ(second.y, 3);
}

} // namespace
