// The game's rules, tick by tick, on a simulated clock and scripted events.
#include "scenes.h"
#include "simloop.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Units moved in one tick, from rates per second of 2.8 sideways, 2 forward and 8 for a bullet, at
// 60 ticks a second.
const float sidespeed = 0.046666667f;
const float speed = 0.033333335f;
const float bulletspeed = 0.13333334f;

// The scene is global, so each test of this fixture starts by rebuilding it without asteroids; a
// test that needs the field, or a fresh scene for another run, calls gamescene again.
class Rules : public ::testing::Test {
protected:
    void SetUp() override { gamescene(false); }
    Sim sim;
};

orv::Obj asteroid(float x, float y)
{
    orv::Obj obj = orv::makecube();
    obj.id = "asteroid";
    obj.size = 0.8f;
    obj.x = x, obj.y = y;
    return obj;
}

// A bullet that this tick's bullet pass moves to exactly (x, y).
orv::Obj bulletreaching(float x, float y)
{
    orv::Obj obj = orv::makecube();
    obj.id = "bullet";
    obj.size = 0.3f;
    obj.x = x, obj.y = y - bulletspeed;
    // Subtracting the step and adding it back can round to a neighbouring float, which would spoil
    // the boundary cases, so the landing point is checked here.
    EXPECT_EQ(obj.y + bulletspeed, y);
    return obj;
}

TEST_F(Rules, TheRatesAreTheFloatsNearestTheirFractions)
{
    EXPECT_EQ(speed, float(2.0 / 60));
    EXPECT_EQ(sidespeed, float(2.8 / 60));
    EXPECT_EQ(bulletspeed, float(8.0 / 60));
}

TEST_F(Rules, SteeringStopsJustPastTheSideLimits)
{
    // The two last cases pin the order of the steps, left before right. At -3.033 the left step is
    // refused and the right one goes through. At 3.033 the left step first brings x down to about
    // 2.987, back inside the limit, so the right step is allowed and restores it.
    struct Case {
        const char *what;
        bool left, right;
        float startx;
        long ticks;
        float endx;
    } cases[] = {
        {"left from the middle", true, false, 0, 65, -3.0333316f},
        {"left, held on at the limit", true, false, 0, 200, -3.0333316f},
        {"right, held on at the limit", false, true, 0, 200, 3.0333316f},
        {"right, one step", false, true, 0, 1, sidespeed},
        {"both at the left limit: only the right step", true, true, -3.0333316f, 1,
         -3.0333316f + sidespeed},
        {"both at the right limit: no change", true, true, 3.0333316f, 1, 3.0333316f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gamescene(false);
        ship().x = c.startx;
        // A new Sim counts its ticks from 0, so the events scripted for tick 1 are reached in each
        // case.
        Sim run;
        if (c.left)
            run.script[1].push_back(keydown(SDLK_LEFT));
        if (c.right)
            run.script[1].push_back(keydown(SDLK_RIGHT));
        ASSERT_EQ(play(run, c.ticks), 0);
        EXPECT_FLOAT_EQ(ship().x, c.endx);
    }
}

TEST_F(Rules, SixtyFiveLeftStepsReachTheLimitExactly)
{
    float x = 0;
    int steps = 0;
    while (x > -3.0f) {
        // Repeating the subtraction gathers the same rounding as the game, so the result can be
        // compared exactly. After 64 steps x is about -2.987, still inside, and one more step is
        // taken.
        x -= sidespeed;
        steps++;
    }
    EXPECT_EQ(steps, 65);
    sim.script[1] = {keydown(SDLK_LEFT)};
    ASSERT_EQ(play(sim, 64), 0);
    EXPECT_GT(ship().x, -3.0f);
    gamescene(false);
    Sim more;
    more.script[1] = {keydown(SDLK_LEFT)};
    ASSERT_EQ(play(more, 65), 0);
    EXPECT_EQ(ship().x, x);
    EXPECT_EQ(ship().x, -3.0333316f);
}

TEST_F(Rules, BothArrowsInsideTheLimitsCancel)
{
    sim.script[1] = {keydown(SDLK_LEFT), keydown(SDLK_RIGHT)};
    ASSERT_EQ(play(sim, 30), 0);
    EXPECT_NEAR(ship().x, 0, 1e-6);
}

TEST_F(Rules, ReleasingAnArrowStopsTheShip)
{
    sim.script[1] = {keydown(SDLK_RIGHT)};
    // Events are drained before the rules of their tick run, so the release in tick 11 already
    // stops that tick's steering and leaves ticks 1 to 10: ten steps.
    sim.script[11] = {keyup(SDLK_RIGHT)};
    ASSERT_EQ(play(sim, 20), 0);
    EXPECT_FLOAT_EQ(ship().x, 10 * sidespeed);
}

TEST_F(Rules, HeldSpaceFiresOnTheFirstTickAndEveryTwentiethAfter)
{
    std::vector<long> shots;
    int bullets = 0;
    // Each frame shows the previous tick's result.
    sim.onpaint = [&](Sim &s) {
        int now = count("bullet");
        // A rise in the count stands for a shot only while no bullet vanishes. A bullet gains 0.1
        // on the ship per tick, so in 62 ticks it gets less than 7 ahead, well within the range of
        // 15.
        if (now > bullets)
            shots.push_back(s.ticks);
        bullets = now;
    };
    sim.script[1] = {keydown(SDLK_SPACE)};
    // A shot fired in tick 61 first shows in the frame painted before the drain of tick 62, so the
    // run needs that extra tick.
    ASSERT_EQ(play(sim, 62), 0);
    EXPECT_EQ(shots, (std::vector<long>{1, 21, 41, 61}));

    float cooldown = 0.33f;
    int steps = 0;
    while (cooldown > 0) {
        // Nineteen steps leave about 0.0133 of the 0.33 seconds; the twentieth would go below zero
        // and is clamped to it.
        cooldown = std::max(cooldown - 0.016666668f, 0.0f);
        steps++;
    }
    EXPECT_EQ(steps, 20);
}

TEST_F(Rules, ABulletStartsHalfAUnitAheadOfTheShipAfterSteering)
{
    ship().y = 4;
    sim.script[1] = {keydown(SDLK_RIGHT), keydown(SDLK_SPACE)};
    ASSERT_EQ(play(sim, 1), 0);
    const orv::Obj &bullet = orv::scene.children.back();
    EXPECT_EQ(bullet.id, "bullet");
    // x includes this tick's steering but y is 4 + 0.5, without the forward step, so the shot
    // comes between the two moves.
    EXPECT_EQ(bullet.x, sidespeed);
    EXPECT_EQ(bullet.y, 4.5f);
    EXPECT_EQ(bullet.roty, 0); // it first moves in the next tick
    EXPECT_EQ(ship().y, 4 + speed);
}

TEST_F(Rules, SpacePressedAndReleasedInOneDrainFiresNothing)
{
    // Firing depends on whether space is held once the drain is over, not on the press itself.
    sim.script[1] = {keydown(SDLK_SPACE), keyup(SDLK_SPACE)};
    ASSERT_EQ(play(sim, 3), 0);
    EXPECT_EQ(count("bullet"), 0);
}

TEST_F(Rules, BulletsFlySpinAndLeaveRange)
{
    add(bulletreaching(0, 1));
    ASSERT_EQ(play(sim, 1), 0);
    const orv::Obj &bullet = orv::scene.children.back();
    EXPECT_EQ(bullet.y, 1);
    EXPECT_EQ(bullet.roty, 0.016666668f);
}

TEST_F(Rules, CullAndHitBoundaries)
{
    // The next float above 15, so that the pair of cases differs by the smallest possible amount.
    const float just15 = std::nextafter(15.0f, 16.0f);
    const float hit = 0.55f; // the half-sizes 0.4 and 0.15 in single precision, added
    // Each case runs a single tick with the ship starting at the origin. Bullet positions are
    // those after this tick's step, asteroid positions those they keep.
    struct Case {
        const char *what;
        std::vector<orv::Obj> objects;
        std::vector<std::string> survivors; // after camera and ship
    } cases[] = {
        {"a bullet exactly 15 from the ship survives", {bulletreaching(15, 0)}, {"bullet"}},
        {"a bullet just past 15 is culled", {bulletreaching(just15, 0)}, {}},
        {"an asteroid exactly 2 behind survives", {asteroid(5, -2)}, {"asteroid"}},
        {"an asteroid just past 2 behind is culled",
         {asteroid(5, std::nextafter(-2.0f, -3.0f))},
         {}},
        {"a bullet exactly at the sum of the half-sizes misses",
         {asteroid(0, 0), bulletreaching(hit, 0)},
         {"asteroid", "bullet"}},
        {"a bullet just inside it hits",
         {asteroid(0, 0), bulletreaching(std::nextafter(hit, 0.f), 0)},
         {}},
        {"a hit ignores z",
         {[] {
              // In the plane the two are 0.3 apart, inside the reach of 0.55; a distance that
              // counted z would be about 40 and miss.
              orv::Obj a = asteroid(0, 3);
              a.z = 40;
              return a;
          }(),
          bulletreaching(0.3f, 3)},
         {}},
        {"one bullet takes every asteroid in reach",
         {asteroid(-0.3f, 3), asteroid(5, 3), asteroid(0.3f, 3), bulletreaching(0, 3)},
         {"asteroid"}},
        {"of two bullets on one asteroid the first is used up",
         {bulletreaching(0.1f, 3), asteroid(0, 3), bulletreaching(-0.1f, 3)},
         {"bullet"}},
        {"objects named camera-something are never culled",
         {[] {
              // Fifty behind is far past an asteroid's limit of 2, so it is the id that keeps the
              // object in the scene.
              orv::Obj c = asteroid(0, -50);
              c.id = "camera2";
              return c;
          }(),
          [] {
              orv::Obj c = asteroid(0, -50);
              c.id = "cameraman";
              return c;
          }()},
         {"camera2", "cameraman"}},
        {"other ids are left alone far away",
         {[] {
             orv::Obj c = asteroid(0, -50);
             c.id = "rock";
             return c;
         }()},
         {"rock"}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        gamescene(false);
        for (const orv::Obj &obj : c.objects)
            add(obj);
        Sim run;
        ASSERT_EQ(play(run, 1), 0);
        std::vector<std::string> left;
        for (auto it = std::next(orv::scene.children.begin(), 2); it != orv::scene.children.end();
             ++it)
            left.push_back(it->id);
        EXPECT_EQ(left, c.survivors);
    }
}

TEST_F(Rules, TheSurvivingBulletOfTwoFliesOnAndHitsTheNextAsteroid)
{
    add(bulletreaching(0.1f, 3));
    add(asteroid(0, 3));
    add(bulletreaching(-0.1f, 3));
    add(asteroid(-0.1f, 4));
    // In tick 1 the first bullet and the asteroid at y 3 remove each other, leaving the second
    // bullet at y 3. It then climbs by 0.133 per tick: in tick 4 it is at 3.4, still 0.6 from the
    // next asteroid, and in tick 5 at 3.533, within 0.55 of it.
    ASSERT_EQ(play(sim, 5), 0);
    EXPECT_EQ(count("bullet"), 0);
    EXPECT_EQ(count("asteroid"), 0);
}

TEST_F(Rules, TheCullUsesTheShipBeforeItMovesThisTick)
{
    // Both at the limit of the ship as it stands when the tick starts; the
    // ship's steering right and flying forward would put both past it.
    add(asteroid(5, -2));
    add(bulletreaching(-15, 0));
    sim.script[1] = {keydown(SDLK_RIGHT)};
    ASSERT_EQ(play(sim, 1), 0);
    EXPECT_EQ(count("asteroid"), 1);
    EXPECT_EQ(count("bullet"), 1);
    // This goes on with the same scene. The ship now starts the tick at y 0.033, which puts the
    // asteroid 2.033 behind it.
    Sim next;
    ASSERT_EQ(play(next, 1), 0);
    EXPECT_EQ(count("asteroid"), 0);
}

TEST_F(Rules, TheFirstFrameShowsTheSceneBeforeAnyUpdate)
{
    gamescene(true);
    std::vector<std::pair<float, float>> seen; // camera y, ship y at each paint
    sim.onpaint = [&](Sim &) { seen.emplace_back(camera().y, ship().y); };
    ASSERT_EQ(play(sim, 3), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(0.0f, 0.0f));
    // The camera is placed 5 ahead of the ship after the ship has moved; before the first tick it
    // still stands at 0.
    EXPECT_EQ(seen[1], std::make_pair(speed + 5.0f, speed));
    EXPECT_EQ(seen[2].first, seen[2].second + 5.0f);
    EXPECT_EQ(camera().x, 0);
    EXPECT_EQ(camera().z, 10);
}

TEST_F(Rules, RResetsTheFieldInTheMiddleOfTheDrain)
{
    gamescene(true);
    sim.script[1] = {keydown(SDLK_SPACE), keydown(SDLK_RIGHT)};
    sim.script[40] = {keyup(SDLK_SPACE)};
    // Events after R apply to the new field: the right arrow is released
    // after the reset, so this tick does not steer.
    sim.script[50] = {keydown(SDLK_r), keyup(SDLK_RIGHT), keyup(SDLK_r)};
    ASSERT_EQ(play(sim, 50), 0);
    EXPECT_EQ(count("bullet"), 0);
    EXPECT_EQ(count("asteroid"), 10);
    EXPECT_EQ(ship().x, 0);
    EXPECT_EQ(ship().y, speed);
    EXPECT_EQ(camera().y, speed + 5);
}

TEST_F(Rules, RKeepsKeysAndCooldownAndEveryRepeatResetsAgain)
{
    gamescene(true);
    sim.script[1] = {keydown(SDLK_SPACE), keydown(SDLK_LEFT)};
    SDL_Event repeat = keydown(SDLK_r);
    repeat.key.repeat = 1;
    sim.script[5] = {keydown(SDLK_r)};
    // Without a second reset here the ship would be two steps left and two forward; the checks
    // below expect the single step taken after it.
    sim.script[6] = {repeat};
    ASSERT_EQ(play(sim, 6), 0);
    // Held left goes on steering; the shot of tick 1 still cools down, so no
    // new bullet comes after the resets.
    EXPECT_EQ(ship().x, -sidespeed);
    EXPECT_EQ(ship().y, speed);
    EXPECT_EQ(count("bullet"), 0);
    EXPECT_EQ(count("asteroid"), 10);
}

TEST_F(Rules, AfterQuitTheRestOfTheQueueAndTheRulesStillRun)
{
    gamescene(true);
    sim.script[1] = {keydown(SDLK_LEFT)};
    sim.script[10] = {quitevent(), keydown(SDLK_r), keyup(SDLK_LEFT), keydown(SDLK_SPACE)};
    // Ticks count from 1, so -1 never matches and the scripted quit is the only one. play() would
    // overwrite this value, hence the direct call of runloop.
    sim.quitat = -1;
    ASSERT_EQ(runloop(sim.io()), 0);
    EXPECT_EQ(sim.ticks, 10);
    EXPECT_EQ(sim.paints, 10);
    EXPECT_EQ(ship().x, 0);
    EXPECT_EQ(ship().y, speed);
    EXPECT_EQ(count("bullet"), 1);
}

// A summary of the scene that tells two runs apart.
std::vector<std::tuple<std::string, float, float, float>> state()
{
    std::vector<std::tuple<std::string, float, float, float>> out;
    for (const orv::Obj &o : orv::scene.children)
        out.emplace_back(o.id, o.x, o.y, o.roty);
    return out;
}

TEST_F(Rules, OtherKeysAndEventsChangeNothing)
{
    auto script = [](Sim &s, bool noise) {
        s.script[1] = {keydown(SDLK_SPACE), keydown(SDLK_RIGHT)};
        s.script[30] = {keyup(SDLK_RIGHT)};
        if (!noise)
            return;
        // The noise goes into 13 drains, ticks 1 to 85. In tick 1 it is put ahead of the real key
        // presses, which must still take effect after it.
        for (long t = 1; t <= 90; t += 7) {
            SDL_Event scan = keydown(SDLK_a);
            scan.key.keysym.scancode = SDL_SCANCODE_LEFT; // the scan code does not count
            s.script[t].insert(s.script[t].begin(),
                               {scan, keyup(SDLK_a), keydown(SDLK_1), keydown(SDLK_LSHIFT),
                                keyup(SDLK_r), ofkind(SDL_MOUSEMOTION), ofkind(SDL_MOUSEBUTTONDOWN),
                                ofkind(SDL_WINDOWEVENT), ofkind(SDL_TEXTINPUT),
                                ofkind(SDL_MOUSEWHEEL), ofkind(SDL_USEREVENT)});
        }
    };
    gamescene(true);
    Sim quiet;
    script(quiet, false);
    ASSERT_EQ(play(quiet, 90), 0);
    // A copy, since the second run rebuilds the global scene.
    auto expected = state();

    gamescene(true);
    Sim noisy;
    script(noisy, true);
    ASSERT_EQ(play(noisy, 90), 0);
    EXPECT_EQ(state(), expected);
    // state() leaves the camera id out, so it is checked separately.
    EXPECT_EQ(orv::cameraid, "camera");
}

TEST_F(Rules, TheRoadOfOneShot)
{
    gamescene(true);
    // The asteroid at (0, 14.5) is straight ahead of the ship.
    sim.script[1] = {keydown(SDLK_SPACE)};
    sim.script[2] = {keyup(SDLK_SPACE)};
    long hitin = 0; // the tick whose rules removed the asteroid
    sim.onpaint = [&](Sim &s) {
        if (!hitin && count("asteroid") == 9)
            hitin = s.ticks;
    };
    // In 200 ticks the ship only gets to y 6.67, below the lowest asteroid at 10, so none is
    // culled and a count of 9 can only mean the hit.
    ASSERT_EQ(play(sim, 200), 0);
    EXPECT_EQ(count("bullet"), 0);
    EXPECT_EQ(count("dead"), 0);
    for (const orv::Obj &o : orv::scene.children)
        EXPECT_FALSE(o.id == "asteroid" && o.x == 0 && o.y == 14.5f);
    // Fired in tick 1 at y 0.5, the bullet first moves in tick 2; its 101st
    // step brings it within 0.55 of y 14.5.
    EXPECT_EQ(hitin, 102);
}

} // namespace
