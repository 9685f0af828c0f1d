// The scenes that the benchmarks measure, built the way the game builds them.
#pragma once

// The game's start: camera at height 10, the ship and the field of ten.
void startscene();

// The camera and the ship, `asteroids` asteroids and `bullets` bullets in
// flight, in two lanes far enough apart that no bullet hits and nothing is
// culled within a second of ticks.
void fieldscene(int asteroids, int bullets);

// Appends `n` bullets in flight in the lane clear of the start field.
void addbullets(int n);
