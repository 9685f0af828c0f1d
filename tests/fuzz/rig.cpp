#include "rig.h"

#include <cmath>

namespace {

// The most bullets in flight at once. A shot needs the cooldown of 0.33 s to
// run down at 1/60 a tick, which takes 20 ticks. A bullet starts 0.5 ahead of
// the ship and gains 8/60 - 2/60 = 0.1 a tick on it, so the cull, which keeps
// it while it is at most 15 away, removes it at its 146th move: it is in the
// tree at the end of 146 ticks, and 146 ticks hold at most 8 shots.
// In floats the steps round to the spacing of the ship's y. Below 2^19 the
// bullet still gains at least 1/8 - 1/32 a tick (155 ticks, 8 shots); from
// 2^19 the ship steps 1/16 and the bullet 1/8 (233 ticks, 12 shots); from
// 2^20 the ship no longer moves and the bullet gains 1/8 (117 ticks).
int allowedbullets(float shipy) { return shipy < 524288.0f ? 8 : 12; }

// Where the ship stops at the side limits: 65 side steps from the middle.
const float SIDE_REACH = 3.0333316f;

long duecount(const Sim &sim, Uint32 reading)
{
    return long(3 * Uint64(Uint32(reading - sim.start)) / 50);
}

void fail(Rig &rig, const std::string &what)
{
    if (rig.fault.empty())
        rig.fault = "after tick " + std::to_string(rig.sim.ticks - 1) + ": " + what;
}

// The tree as the rules leave it: the camera and the ship where the loop
// holds them, asteroids and bullets, nothing "dead", nothing nested.
void checktree(Rig &rig, size_t cameraquads)
{
    if (orv::getbyid("camera") != rig.camera)
        fail(rig, "the camera is not where the loop holds it");
    if (orv::getbyid("ship") != rig.ship)
        fail(rig, "the ship is not where the loop holds it");
    int cameras = 0, ships = 0, asteroids = 0, bullets = 0;
    for (const orv::Obj &obj : orv::scene.children) {
        if (!obj.children.empty())
            fail(rig, "an object holds objects: " + obj.id);
        if (obj.id == "camera")
            cameras++;
        else if (obj.id == "ship")
            ships++;
        else if (obj.id == "asteroid")
            asteroids++;
        else if (obj.id == "bullet")
            bullets++;
        else
            fail(rig, "an object survived the removal pass: " + obj.id);
        size_t quads = obj.id == "camera" ? cameraquads : 6;
        if (obj.quads.size() != quads)
            fail(rig, obj.id + " has " + std::to_string(obj.quads.size()) + " faces");
    }
    if (cameras != 1 || ships != 1)
        fail(rig, "cameras " + std::to_string(cameras) + ", ships " + std::to_string(ships));
    if (asteroids > 10)
        fail(rig, std::to_string(asteroids) + " asteroids");
    rig.bulletbound = allowedbullets(rig.ship->y);
    if (bullets > rig.bulletbound)
        fail(rig, std::to_string(bullets) + " bullets in flight");
    if (bullets > rig.mostbullets)
        rig.mostbullets = bullets;
}

void checkplaces(Rig &rig)
{
    const orv::Obj &ship = *rig.ship, &camera = *rig.camera;
    if (!(std::fabs(ship.x) <= SIDE_REACH))
        fail(rig, "the ship is at x " + std::to_string(ship.x));
    if (camera.x != 0 || camera.z != 10 || camera.y != ship.y + 5.0f)
        fail(rig, "the camera is not 5 ahead of the ship at height 10");
}

// At the start of tick k's drain: the reading before last made the tick due,
// the last one was the paint test's, and any reading before those since the
// last drain was a wait that found nothing due.
void checkschedule(Rig &rig)
{
    const Sim &sim = rig.sim;
    long k = sim.ticks;
    if (duecount(sim, sim.due) < k)
        fail(rig, "tick " + std::to_string(k) + " ran early");
    if (sim.sincedrain >= 3 && duecount(sim, sim.readings[2]) != k - 1)
        fail(rig, "the loop waited with " + std::to_string(duecount(sim, sim.readings[2])) +
                      " ticks due and " + std::to_string(k - 1) + " run");
    if (sim.painted != (duecount(sim, sim.readings[0]) == k))
        fail(rig, "tick " + std::to_string(k) + (sim.painted ? " painted late" : " not painted"));
}

} // namespace

long dueticks(Uint32 ms) { return long(3 * Uint64(ms) / 50); }

SDL_Event event(Uint32 type, SDL_Keycode sym)
{
    if (type == SDL_KEYDOWN)
        return keydown(sym);
    if (type == SDL_KEYUP)
        return keyup(sym);
    return ofkind(type);
}

int drive(Rig &rig, Uint32 start)
{
    newgame();
    rig.camera = orv::getbyid("camera");
    rig.ship = orv::getbyid("ship");
    size_t cameraquads = rig.camera->quads.size();

    Sim &sim = rig.sim;
    sim.now = start;
    sim.quitat = -1;
    sim.batch.reserve(64);
    sim.ontick = [&rig, cameraquads](Sim &) {
        checkschedule(rig);
        checktree(rig, cameraquads);
        if (rig.sim.ticks > 1) // the first tick's drain sees the scene as built
            checkplaces(rig);
        if (rig.ontick)
            rig.ontick(rig);
        if (!rig.fault.empty())
            rig.sim.quit = true;
    };
    int result = runloop(sim.io());
    sim.ticks++; // the checks below are of the state after the last tick
    checktree(rig, cameraquads);
    checkplaces(rig);
    sim.ticks--;
    return result;
}
