#include "scenes.h"

#include "asteroids.h"

void gamescene(bool withfield)
{
    newgame();
    if (!withfield)
        orv::scene.children.remove_if([](const orv::Obj &o) { return o.id == "asteroid"; });
}

void fieldscene(int asteroids, int bullets)
{
    gamescene(false);
    orv::Obj asteroid = orv::makecube();
    asteroid.id = "asteroid";
    asteroid.r = 1, asteroid.g = 0, asteroid.b = 0, asteroid.a = 1;
    asteroid.size = 0.8f;
    for (int i = 0; i < asteroids; i++) {
        asteroid.x = -1.0f - 2.0f * float(i % 5) / 5;
        asteroid.y = 5.0f + 40.0f * float(i) / float(asteroids);
        orv::scene.children.push_back(asteroid);
    }
    for (int i = 0; i < bullets; i++)
        mkbullet(1.0f + 2.0f * float(i % 5) / 5, 5.0f * float(i) / float(bullets));
}

// The start field's asteroids lie at x from -3 to 2, so a bullet at x 2.7 is
// more than the two half-sizes (0.55) from every one of them.
void addbullets(int n)
{
    for (int i = 0; i < n; i++)
        mkbullet(2.7f, 1.0f + 7.0f * float(i) / float(n));
}

orv::Obj &camera() { return *orv::getbyid("camera"); }
orv::Obj &ship() { return *orv::getbyid("ship"); }

orv::Obj &add(const orv::Obj &obj)
{
    orv::scene.children.push_back(obj);
    return orv::scene.children.back();
}

int count(const std::string &id)
{
    int n = 0;
    for (const orv::Obj &obj : orv::scene.children)
        n += obj.id == id;
    return n;
}
