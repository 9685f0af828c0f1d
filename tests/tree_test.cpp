/*
 * Checks the object tree that the game keeps in orv::scene: the defaults and copying of a single
 * Obj, the reset made by clearscene, and which node getbyid picks. Trees are built by value
 * through two small helpers, and the lookups are checked by address, so finding another node with
 * the same id would fail. orv::scene and orv::cameraid are globals; the Tree fixture resets them
 * before each of its cases, while the Obj cases work on local objects. The startup case needs
 * those globals before any clearscene call has run.
 */
#include "orv.h"

#include <gtest/gtest.h>

namespace {

orv::Obj named(const std::string &id)
{
    orv::Obj obj;
    obj.id = id;
    return obj;
}

// Returns the copy stored in the parent, not the argument. Callers keep that reference across
// later appends, so children must not move its elements as it grows.
orv::Obj &append(orv::Obj &parent, const orv::Obj &child)
{
    parent.children.push_back(child);
    return parent.children.back();
}

// Sees the tree as static initialisation left it: this is the first test of
// the binary, and CTest runs every test in a process of its own.
TEST(AStartup, RootIsUnnamedUntilTheFirstClear)
{
    EXPECT_EQ(orv::scene.id, "");
    EXPECT_TRUE(orv::scene.children.empty());
    EXPECT_EQ(orv::cameraid, "camera");
    // The root's id is still empty here, so an empty search string matches it.
    EXPECT_EQ(orv::getbyid(""), &orv::scene);
    EXPECT_EQ(orv::getbyid("scene"), nullptr);
}

TEST(Obj, DefaultsAreTheTabledValues)
{
    orv::Obj obj;
    EXPECT_EQ(obj.id, "");
    EXPECT_EQ(obj.x, 0);
    EXPECT_EQ(obj.y, 0);
    EXPECT_EQ(obj.z, 0);
    EXPECT_EQ(obj.rotz, 0);
    EXPECT_EQ(obj.rotx, 0);
    EXPECT_EQ(obj.roty, 0);
    EXPECT_EQ(obj.size, 1);
    EXPECT_EQ(obj.r, 1);
    EXPECT_EQ(obj.g, 1);
    EXPECT_EQ(obj.b, 1);
    EXPECT_EQ(obj.a, 1);
    EXPECT_TRUE(obj.quads.empty());
    EXPECT_TRUE(obj.children.empty());
}

TEST(Obj, IsAnAggregateInDeclarationOrder)
{
    // The distinct numbers catch a change of field order: 4 must land in rotz, ahead of rotx and
    // roty, and 7 in size.
    orv::Obj obj{"o", 1, 2, 3, 4, 5, 6, 7, 0.1f, 0.2f, 0.3f, 0.4f, {}, {}};
    EXPECT_EQ(obj.x, 1);
    EXPECT_EQ(obj.z, 3);
    EXPECT_EQ(obj.rotz, 4);
    EXPECT_EQ(obj.rotx, 5);
    EXPECT_EQ(obj.roty, 6);
    EXPECT_EQ(obj.size, 7);
    EXPECT_EQ(obj.r, 0.1f);
    EXPECT_EQ(obj.a, 0.4f);
}

TEST(Obj, AnAppendedCopySharesNothingWithItsSource)
{
    orv::Obj parent = named("parent");
    parent.quads.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    append(parent, named("child"));

    orv::Obj tree = named("root");
    append(tree, parent);

    // Changes the source at each depth after the copy: a field, a quad's corner, a child's id and
    // the child list. A copy that shared storage would show 9, "changed" or two children below.
    parent.x = 9;
    parent.quads.front()[0].x = 9;
    parent.children.front().id = "changed";
    parent.children.push_back(named("extra"));

    const orv::Obj &copy = tree.children.front();
    EXPECT_EQ(copy.x, 0);
    EXPECT_EQ(copy.quads.front()[0].x, 0);
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_EQ(copy.children.front().id, "child");
}

class Tree : public ::testing::Test {
protected:
    void SetUp() override { orv::clearscene(); }
};

TEST_F(Tree, ClearsceneEmptiesAndRenamesTheRoot)
{
    // Each value differs from its default, so a field that the reset missed would show.
    orv::scene.x = 4;
    orv::scene.rotx = 30;
    orv::scene.size = 3;
    orv::scene.g = 0;
    orv::scene.quads.push_back({});
    append(orv::scene, named("ship"));
    orv::cameraid = "camera2";

    EXPECT_EQ(orv::clearscene(), 0);

    EXPECT_EQ(orv::getbyid("scene"), &orv::scene);
    EXPECT_EQ(orv::getbyid("ship"), nullptr);
    EXPECT_TRUE(orv::scene.children.empty());
    EXPECT_TRUE(orv::scene.quads.empty());
    EXPECT_EQ(orv::scene.x, 0);
    EXPECT_EQ(orv::scene.rotx, 0);
    EXPECT_EQ(orv::scene.size, 1);
    EXPECT_EQ(orv::scene.g, 1);
    EXPECT_EQ(orv::cameraid, "camera");
}

TEST_F(Tree, ClearsceneTwiceIsClearsceneOnce)
{
    append(orv::scene, named("ship"));
    orv::clearscene();
    orv::clearscene();
    EXPECT_EQ(orv::scene.id, "scene");
    EXPECT_TRUE(orv::scene.children.empty());
    EXPECT_EQ(orv::cameraid, "camera");
}

TEST_F(Tree, SearchFindsTheFirstMatchInPreOrder)
{
    orv::Obj &first = append(orv::scene, named("asteroid"));
    append(orv::scene, named("asteroid"));
    EXPECT_EQ(orv::getbyid("asteroid"), &first);

    // A grandchild under the first child comes before the second child.
    orv::Obj &deep = append(first, named("target"));
    // A breadth-first search would return this direct child of the root instead of the deeper one.
    append(orv::scene, named("target"));
    EXPECT_EQ(orv::getbyid("target"), &deep);

    // The root is tested before its children.
    orv::Obj &sub = append(orv::scene, named("scene"));
    EXPECT_EQ(orv::getbyid("scene"), &orv::scene);
    EXPECT_EQ(orv::getbyid(sub, "scene"), &sub);
}

TEST_F(Tree, SearchFromAGivenRootStaysInsideIt)
{
    orv::Obj &left = append(orv::scene, named("left"));
    append(orv::scene, named("ship"));
    EXPECT_EQ(orv::getbyid(left, "ship"), nullptr);
    EXPECT_NE(orv::getbyid(orv::scene, "ship"), nullptr);
}

TEST_F(Tree, IdsCompareWholeAndCaseSensitive)
{
    append(orv::scene, named("ship"));
    // The empty string finds nothing here because SetUp has already named the root "scene".
    for (const char *id : {"Ship", "SHIP", "shi", "ships", " ship", "ship ", ""})
        EXPECT_EQ(orv::getbyid(id), nullptr) << '"' << id << '"';
    EXPECT_NE(orv::getbyid("ship"), nullptr);
}

TEST_F(Tree, IdsWithEmbeddedNulBytesAreComparedWhole)
{
    // The explicit length of 6 keeps the NUL and the x; built from the bare literal, the string
    // would end after "ship".
    append(orv::scene, named(std::string("ship\0x", 6)));
    EXPECT_EQ(orv::getbyid("ship"), nullptr);
    EXPECT_NE(orv::getbyid(std::string("ship\0x", 6)), nullptr);
}

TEST_F(Tree, PointersSurviveAppendsAndErasesOfOthers)
{
    append(orv::scene, named("camera"));
    append(orv::scene, named("a"));
    append(orv::scene, named("ship"));
    orv::Obj *camera = orv::getbyid("camera");
    orv::Obj *ship = orv::getbyid("ship");

    // A hundred appends would make a contiguous container reallocate, and the erase then removes
    // "a" from between the two nodes whose pointers are held.
    for (int i = 0; i < 100; i++)
        append(orv::scene, named("bullet"));
    orv::scene.children.remove_if(
        [](const orv::Obj &o) { return o.id != "camera" && o.id != "ship"; });
    append(orv::scene, named("asteroid"));

    EXPECT_EQ(orv::getbyid("camera"), camera);
    EXPECT_EQ(orv::getbyid("ship"), ship);
    EXPECT_EQ(ship->id, "ship");
}

} // namespace
