// Counts the pixels of a PNG or PPM picture near a colour, within the pixel
// library's tolerance, for the scripts that check what a frame shows.
// Usage: pixels count FILE COLOUR [WxH+X+Y]
//   COLOUR is black, red, green, yellow, blue or white (the game's, each
//   channel 0 or 255), or R,G,B; the area, as ImageMagick writes one, is a
//   rectangle w by h from column x, row y (the whole picture if none).
#include "pixels.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool colour(const char *name, Rgb &rgb)
{
    const struct {
        const char *name;
        Rgb rgb;
    } names[] = {{"black", {0, 0, 0}},       {"red", {255, 0, 0}},  {"green", {0, 255, 0}},
                 {"yellow", {255, 255, 0}}, {"blue", {0, 0, 255}}, {"white", {255, 255, 255}}};
    for (const auto &n : names)
        if (std::strcmp(name, n.name) == 0) {
            rgb = n.rgb;
            return true;
        }
    char end;
    return std::sscanf(name, "%d,%d,%d%c", &rgb.r, &rgb.g, &rgb.b, &end) == 3;
}

} // namespace

int main(int argc, char **argv)
{
    Rgb want;
    Area area = WHOLE;
    char end;
    if (argc < 4 || argc > 5 || std::strcmp(argv[1], "count") != 0 || !colour(argv[3], want) ||
        (argc == 5 && std::sscanf(argv[4], "%dx%d+%d+%d%c", &area.w, &area.h, &area.x, &area.y,
                                  &end) != 4)) {
        std::fprintf(stderr, "usage: pixels count FILE COLOUR [WxH+X+Y]\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    Frame frame = readimage({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (frame.pixels.empty()) {
        std::fprintf(stderr, "pixels: %s is no PNG or PPM picture it can read\n", argv[2]);
        return 1;
    }
    std::printf("%d\n", findcolour(frame, want, area).count);
    return 0;
}
