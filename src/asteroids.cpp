/*
 * Sets up a camera, a ship and a field of asteroids, then steps them in fixed ticks. The objects
 * live in orv::scene.children and are told apart by their id strings; they leave in two stages,
 * renamed to "dead" first and removed in one sweep later. A tick paints if due, drains events,
 * moves and culls, then steers, fires and advances the ship. Clock, event source and painter come
 * in through LoopIO, so the loop can run on substitutes.
 */
#include "asteroids.h"

#include "orv.h"
#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Rates per tick at 60 ticks a second, each the float nearest its fraction.
const double fps = 60.0;
const float speed = float(2.0 / fps);
const float sidespeed = float(2.8 / fps);
const float bulletspeed = float(8.0 / fps);
const float bulletspin = float(1.0 / fps);
const float cooldownstep = float(1.0 / fps);
const float shotcooldown = 0.33f;

const float bulletrange = 15.0f;
const float asteroidbehind = -2.0f;
const float sidelimit = 3.0f;
const float bulletahead = 0.5f;
const float cameralead = 5.0f;
const float cameraheight = 10.0f;

// ---- The rules ----

struct Controls {
    int left = 0, right = 0, fire = 0;
};

// Stores held state, not presses: a control stays 1 from the key's down event to its up event and
// acts on the ticks between.
void handlekey(const SDL_Event &event, Controls &controls)
{
    int down = event.type == SDL_KEYDOWN;
    switch (event.key.keysym.sym) {
    case SDLK_LEFT: controls.left = down; break;
    case SDLK_RIGHT: controls.right = down; break;
    case SDLK_SPACE: controls.fire = down; break;
    case SDLK_r:
        // This runs during the event drain, before movebullets collects its pointers, so none of
        // them can refer to an asteroid removed here.
        if (down)
            resetscene();
        break;
    default: break;
    }
}

void movebullets()
{
    // The asteroids, in list order, found once so the pass costs bullets
    // times asteroids; nothing turns into an asteroid during it.
    std::vector<orv::Obj *> asteroids;
    for (orv::Obj &obj : orv::scene.children)
        if (obj.id == "asteroid")
            asteroids.push_back(&obj);

    for (orv::Obj &bullet : orv::scene.children) {
        if (bullet.id != "bullet")
            continue;
        bullet.y += bulletspeed;
        bullet.roty += bulletspin;
        // Every asteroid in reach is hit, even after the bullet is spent; one
        // already hit this pass is no longer an asteroid.
        for (orv::Obj *asteroid : asteroids) {
            if (asteroid->id != "asteroid")
                continue;
            // Sizes 0.8 and 0.3 give a reach of 0.4 + 0.15 = 0.55; a distance of exactly the reach
            // is a miss.
            if (orv::dist(*asteroid, bullet) < asteroid->size / 2.0 + bullet.size / 2.0) {
                bullet.id = "dead";
                asteroid->id = "dead";
            }
        }
    }
}

void cull(const orv::Obj &ship)
{
    for (orv::Obj &obj : orv::scene.children) {
        if (obj.id.compare(0, 6, "camera") == 0)
            continue;
        if (obj.id == "bullet" && orv::dist(ship, obj) > bulletrange)
            obj.id = "dead";
        else if (obj.id == "asteroid" && obj.y - ship.y < asteroidbehind)
            obj.id = "dead";
    }
}

void removedead()
{
    orv::scene.children.remove_if([](const orv::Obj &obj) { return obj.id == "dead"; });
}

void steer(orv::Obj &ship, const Controls &controls)
{
    // The limit is tested before the step, so the ship can end slightly past it: from 0, 64 steps
    // reach about 2.987 and the 65th about 3.033.
    if (controls.left && ship.x > -sidelimit)
        ship.x -= sidespeed;
    if (controls.right && ship.x < sidelimit)
        ship.x += sidespeed;
}

void firing(const orv::Obj &ship, const Controls &controls, float &cooldown)
{
    // The exact comparison with zero works because runloop clamps the cooldown to 0.0f.
    if (controls.fire && cooldown == 0.0f) {
        mkbullet(ship.x, ship.y + bulletahead);
        cooldown = shotcooldown;
    }
}

} // namespace

// ---- The field ----

void resetscene()
{
    // The camera and ship must stay in the list, because runloop holds pointers to them while a
    // restart happens.
    orv::scene.children.remove_if([](const orv::Obj &obj) {
        return obj.id == "asteroid" || obj.id == "bullet" || obj.id == "dead";
    });

    orv::Obj asteroid = orv::makecube();
    asteroid.id = "asteroid";
    asteroid.r = 1, asteroid.g = 0, asteroid.b = 0, asteroid.a = 1;
    asteroid.size = 0.8f;
    for (int i = 0; i < 10; i++) {
        asteroid.y = 10 + 1.5f * i;
        // x cycles from -3 to 2: i = 5 gives 2 and i = 6 starts again at -3, while y climbs from
        // 10 to 23.5.
        asteroid.x = float(i % 6 - 3);
        orv::scene.children.push_back(asteroid);
    }

    if (orv::Obj *ship = orv::getbyid("ship")) {
        ship->y = 0;
        ship->x = 0;
    }
}

int mkbullet(float x, float y)
{
    orv::Obj bullet = orv::makecube();
    bullet.id = "bullet";
    bullet.r = 1, bullet.g = 1, bullet.b = 0, bullet.a = 1;
    bullet.size = 0.3f;
    bullet.x = x;
    bullet.y = y;
    orv::scene.children.push_back(bullet);
    return 0;
}

// ---- The game ----

void newgame()
{
    // This destroys the old camera and ship, so it must not be called from inside runloop.
    orv::clearscene();

    orv::Obj camera = orv::makecamera();
    camera.z = cameraheight;
    orv::scene.children.push_back(camera);

    orv::Obj ship = orv::makecube();
    ship.id = "ship";
    ship.r = 0, ship.g = 1, ship.b = 0, ship.a = 1;
    orv::scene.children.push_back(ship);

    resetscene();
}

int start_asteroids()
{
    std::printf("asteroids demo. press R to restart.\n");
    newgame();
    mainloop();
    return 0;
}

int mainloop() { return runloop({SDL_GetTicks, SDL_PollEvent, orv::paint}); }

int runloop(const LoopIO &io)
{
    int running = 1;
    TickRef last = {io.ticks(), 0};
    orv::Obj *camera = orv::getbyid("camera");
    orv::Obj *ship = orv::getbyid("ship");
    Controls controls;
    float cooldown = 0.0f;
    if (!camera || !ship)
        return 1;

    while (running) {
        if (!port::tickdue(last, io.ticks()))
            continue;
        advance(last);
        // The frame shows what the previous tick left behind; when no paint is due, the rules
        // below still run.
        if (port::paintdue(last, io.ticks()))
            io.paint();

        SDL_Event event;
        while (io.poll(&event)) {
            if (event.type == SDL_QUIT)
                running = 0;
            else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
                handlekey(event, controls);
        }

        // Falls from 0.33 by 1/60 a tick and reaches zero on the 20th, so holding fire shoots
        // every 20 ticks.
        cooldown = std::max(cooldown - cooldownstep, 0.0f);
        movebullets();
        cull(*ship);
        removedead();
        steer(*ship, controls);
        // Fires from the steered position, after the bullets have moved, so a new bullet first
        // moves on the next tick.
        firing(*ship, controls, cooldown);
        ship->y += speed;
        camera->y = ship->y + cameralead;
    }
    return 0;
}
