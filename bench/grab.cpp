/*
 * Reads the current window's pixels back from the X server, row by row from the top; the result is
 * empty when the window is not on X11 or no image comes back.
 */
#include "grab.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<unsigned long> grabwindow()
{
    std::vector<unsigned long> pixels;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11)
        return pixels;
    Display *d = info.info.x11.display;
    // Waits until the server has handled the requests already sent on this connection.
    XSync(d, False);
    XWindowAttributes attr;
    XGetWindowAttributes(d, info.info.x11.window, &attr);
    XImage *image = XGetImage(d, info.info.x11.window, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int y = 0; y < attr.height; y++)
        for (int x = 0; x < attr.width; x++)
            pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return pixels;
}
