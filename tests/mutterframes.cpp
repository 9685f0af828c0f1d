#include "mutterframes.h"

#include <algorithm>
#include <cstdlib>

namespace {

const Rgb BLACK = {0, 0, 0};
const Rgb GREEN = {0, 255, 0};

// The pixels of an area within the frame, one by one.
template <class Each>
void each(const Frame &frame, Area area, Each f)
{
    for (int y = std::max(area.y, 0); y < std::min(frame.h, area.y + area.h); y++)
        for (int x = std::max(area.x, 0); x < std::min(frame.w, area.x + area.w); x++)
            f(frame.at(x, y));
}

// How far the pixels of an area are from grey, on average (0 grey, 1 the
// farthest): the difference of red and blue. The desktop is blue, the title
// bar grey.
double colourful(const Frame &frame, Area area)
{
    double sum = 0;
    int count = 0;
    each(frame, area, [&](Rgb p) {
        sum += std::abs(p.r - p.b) / 255.0;
        count++;
    });
    return count ? sum / count : 0;
}

bool desktop(const Frame &frame, Area area) { return colourful(frame, area) > 0.1; }

// The game's whole picture, the ship green on black, in an area: black on
// half of it or more is the game's own, not the desktop still showing through
// while mutter fades the new window in. (The red field is not looked for: it
// has flown past after some seconds, sooner than a loaded machine may have
// come to a check.) The ship is 500 pixels or more, as the other stages
// count it.
bool picture(const Frame &frame, Area area)
{
    return findcolour(frame, BLACK, area).count >= area.w * area.h / 2 &&
           findcolour(frame, GREEN, area).count >= 500;
}

// The pixels of an area lighter than 60 % (Rec. 709 luma): the title bar's
// text and buttons, not the grey of the bar itself.
int light(const Frame &frame, Area area)
{
    int count = 0;
    each(frame, area, [&](Rgb p) { count += 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b > 0.6 * 255; });
    return count;
}

} // namespace

bool decorated(const Frame &frame, int top)
{
    const Area titlebar = {256, top, 512, 24};
    // Grey within 3 % of red against blue; the title and three buttons have
    // a few hundred light pixels.
    return picture(frame, {256, top + 24, 512, 512}) && desktop(frame, {256, top + 536, 512, 12}) &&
           colourful(frame, titlebar) < 0.03 && light(frame, titlebar) >= 100;
}

bool bare(const Frame &frame)
{
    return picture(frame, {256, 128, 512, 512}) && desktop(frame, {256, 116, 512, 12}) &&
           desktop(frame, {256, 640, 512, 12});
}

int windowtop(const Frame &frame)
{
    for (int y = 0; y < std::min(frame.h, 768); y++) {
        int blue = 0;
        each(frame, {256, y, 512, 1}, [&](Rgb p) { blue += p.b - p.r > 0.1 * 255; });
        if (2 * blue < 512)
            return y;
    }
    return -1;
}
