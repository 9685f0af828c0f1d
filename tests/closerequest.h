// Asks an X window to close, as a window manager's close button does
// (WM_PROTOCOLS / WM_DELETE_WINDOW).
#pragma once

#include <X11/Xlib.h>

void requestclose(Display *display, Window window);
