// What a frame of mutter's 1024x768 monitor shows of the game's window
// (tests/mutter_test.cpp). The window is centred on the monitor. libdecor's
// title bar is 24 pixels high, above the game's 512x512, with the close
// button the rightmost 32 pixels of it: the window spans 256..768 across and
// 116..652 down, and 216..752 once its title bar is dragged 100 pixels down.
// With no title bar the game's picture spans 128..640 down.
#pragma once

#include "pixels.h"

// libdecor's title bar with its top at a row, grey with the title and the
// buttons in light lines on it (white for the focused window, light grey for
// another), and the game's picture below it, the desktop below that.
bool decorated(const Frame &frame, int top);

// The game's picture alone, with the desktop just above and below it.
bool bare(const Frame &frame);

// The top row of the window: the first row of the monitor, across the
// window's columns, that is mostly not the desktop's blue (the title bar is
// grey, the game's picture black, green and red); -1 where there is none.
int windowtop(const Frame &frame);
