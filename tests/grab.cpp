// A window's pixels read back from the X server.
#include "pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

Frame grab(Display *display, Window window)
{
    Frame frame;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return frame;
    XImage *image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return frame;
    frame.w = attributes.width;
    frame.h = attributes.height;
    frame.pixels.reserve(size_t(frame.w) * frame.h);
    for (int y = 0; y < frame.h; y++)
        for (int x = 0; x < frame.w; x++) {
            // The shifts fit eight bits a channel with red highest and blue lowest: 0x336699
            // becomes 51, 102, 153.
            unsigned long p = XGetPixel(image, x, y);
            frame.pixels.push_back({int((p & image->red_mask) >> 16),
                                    int((p & image->green_mask) >> 8), int(p & image->blue_mask)});
        }
    // This frees the image's data as well; the frame holds its own copies.
    XDestroyImage(image);
    return frame;
}

// Gives 0 when this thread has no current OpenGL window or SDL runs on another driver, since the
// X11 part of the info union holds only for X11.
Window sdlwindow()
{
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version to learn which struct layout the caller was built
    // with, so it must be set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// Gives an empty frame in the cases where `sdlwindow` gives 0.
Frame grabwindow()
{
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    // Same connection as the swap, so the image is read after the swap lands.
    XSync(info.info.x11.display, False);
    return grab(info.info.x11.display, info.info.x11.window);
}
