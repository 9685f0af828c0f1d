// The one way the tests, the benchmarks and the compositor stages read a
// picture: a window's as the X server holds it, or a PNG or PPM file's; the
// pixels near a colour counted, found and boxed within one tolerance.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

// Xlib's two types, without Xlib's macros (None, Bool), which clash with
// GoogleTest's names.
typedef struct _XDisplay Display;
typedef unsigned long Window;

struct Rgb {
    int r, g, b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A picture: w * h pixels, top row first.
struct Frame {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
};

struct Pixel {
    int x, y;
};

// A rectangle of a frame: w by h pixels from column x, row y.
struct Area {
    int x, y, w, h;
};
const Area WHOLE = {0, 0, INT_MAX, INT_MAX};

// How far, in each channel of 0-255, a pixel may be from a colour and still
// be that colour. The game paints flat colours, which the X server, the
// compositors and the browsers show exactly; 2 leaves room for a blend's
// rounding (half of 255 is 127 or 128), and no more: a window fading in over
// mutter's dark blue desktop (81 in blue) shows it through by more until it is
// 97.5 % opaque.
const int TOLERANCE = 2;

// Is the colour near the expected one (each channel within tolerance)?
bool near(Rgb got, Rgb want, int tolerance = TOLERANCE);

// The pixels near a colour in an area: how many, their centre, and the box
// that holds them (left, top, right and bottom pixels, each inclusive).
struct Blob {
    int count = 0;
    double x = 0, y = 0;
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};
Blob findcolour(const Frame &frame, Rgb colour, Area area = WHOLE);

// Where a point given in eye space (the eye looking down -z) lands in the
// 512 by 512 window under the 70 degree perspective; row 0 is the top.
Pixel project(double ex, double ey, double ez);

// A PNG or binary PPM (P6, 255) picture from its bytes; an empty frame if
// they are neither.
Frame readimage(const std::string &bytes);

// The window's pixels as the X server shows them; an empty frame if it has
// none.
Frame grab(Display *display, Window window);

// The X window of the current OpenGL context; 0 if there is none.
Window sdlwindow();

// Grabs the window of the current OpenGL context, after its last swap.
Frame grabwindow();
