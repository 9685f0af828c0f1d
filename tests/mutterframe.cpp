// Checks a frame of mutter's monitor, a PNG file, for scripts/test-mutter:
// exit status 0 if it shows what the check says, 1 if not.
// Usage: mutterframe decorated ROW FILE   the title bar's top at a row
//        mutterframe bare FILE            the game's picture alone
//        mutterframe top FILE             prints the window's top row, or none
#include "mutterframes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char **argv)
{
    const bool decorations = argc == 4 && std::strcmp(argv[1], "decorated") == 0;
    if (!decorations &&
        !(argc == 3 && (std::strcmp(argv[1], "bare") == 0 || std::strcmp(argv[1], "top") == 0))) {
        std::fprintf(stderr, "usage: mutterframe decorated ROW FILE | bare FILE | top FILE\n");
        return 2;
    }
    const char *file = argv[argc - 1];
    std::ifstream in(file, std::ios::binary);
    Frame frame = readimage({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (frame.pixels.empty()) {
        std::fprintf(stderr, "mutterframe: %s is no PNG picture it can read\n", file);
        return 2;
    }
    if (decorations)
        return decorated(frame, std::atoi(argv[2])) ? 0 : 1;
    if (std::strcmp(argv[1], "bare") == 0)
        return bare(frame) ? 0 : 1;
    int top = windowtop(frame);
    top < 0 ? std::printf("none\n") : std::printf("%d\n", top);
    return 0;
}
