// The scenes that the tests and the benchmarks run the game on, built the way
// the game builds them.
#pragma once

#include "orv.h"

#include <string>

// The game's start (the camera at height 10, the ship, the field of ten), or
// the camera and the ship alone.
void gamescene(bool withfield);

// The camera and the ship, `asteroids` asteroids and `bullets` bullets in
// flight, in two lanes far enough apart that no bullet hits and nothing is
// culled within a second of ticks.
void fieldscene(int asteroids, int bullets);

// Appends `n` bullets in flight in the lane clear of the start field.
void addbullets(int n);

orv::Obj &camera();
orv::Obj &ship();
orv::Obj &add(const orv::Obj &obj);
int count(const std::string &id);
