// Plays the game's start on the simulated clock in a real window and writes
// chosen frames to a file, so that builds of the game for two architectures
// can be compared pixel for pixel: the first frame, the second (the camera
// following the ship), one second in, and one second more of steering right
// and firing.
// Usage: startframes OUT.ppm (binary PPMs of 512 by 512, one after the other)
#include "orv.h"
#include "pixels.h"
#include "scenes.h"
#include "simloop.h"

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startframes OUT.ppm\n");
        return 2;
    }
    if (orv::init() != 0)
        return 1;
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;

    const long written[] = {1, 2, 60, 120};
    Sim sim;
    sim.script[61] = {keydown(SDLK_RIGHT), keydown(SDLK_SPACE)};
    // The simulated loop keeps up, so the paints are the ticks.
    sim.onpaint = [&](Sim &s) {
        orv::paint();
        if (std::find(std::begin(written), std::end(written), s.paints) == std::end(written))
            return;
        Frame f = grabwindow();
        std::fprintf(out, "P6\n%d %d\n255\n", f.w, f.h);
        for (const Rgb &p : f.pixels) {
            unsigned char rgb[3] = {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b};
            std::fwrite(rgb, 1, 3, out);
        }
    };
    gamescene(true);
    play(sim, written[std::size(written) - 1]);
    orv::quit();
    return std::fclose(out) == 0 && sim.paints == written[std::size(written) - 1] ? 0 : 1;
}
