// closewindow WINDOW-ID: asks an X window to close, as a window manager's
// close button does.
#include "closerequest.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: closewindow WINDOW-ID\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "closewindow: no X display\n");
        return 1;
    }
    requestclose(display, Window(std::strtoul(argv[1], nullptr, 0)));
    XCloseDisplay(display);
    return 0;
}
