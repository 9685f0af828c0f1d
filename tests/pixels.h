// Reading back what the game window shows, as the X server holds it.
#pragma once

#include <cstddef>
#include <vector>

// Xlib's two types, without Xlib's macros (None, Bool), which clash with
// GoogleTest's names.
typedef struct _XDisplay Display;
typedef unsigned long Window;

struct Rgb {
    int r, g, b;
};

// The window's image after the last swap: WIN_W * WIN_H pixels, top row first.
struct Frame {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
};

struct Pixel {
    int x, y;
};

// Where a point given in eye space (the eye looking down -z) lands in the
// 512 by 512 window under the 70 degree perspective; row 0 is the top.
Pixel project(double ex, double ey, double ez);

// The window's pixels as the X server shows them.
Frame grab(Display *display, Window window);

// The X window of the current OpenGL context; 0 if there is none.
Window sdlwindow();

// Grabs the window of the current OpenGL context, after its last swap.
Frame grabwindow();

// Is the colour near the expected one (each channel within tolerance of 0-255)?
bool near(Rgb got, Rgb want, int tolerance = 8);
