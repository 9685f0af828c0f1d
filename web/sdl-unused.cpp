// The parts of SDL that the game never uses, left out of the browser build:
// sound (it never initialises SDL's audio), SDL's 2D renderer and software
// blits (it draws with OpenGL), YUV pixel conversion, joysticks (it
// initialises video alone; the page turns a gamepad into keys) and looking GL
// functions up by name (it calls them directly). SDL's own code reaches them
// only on paths the game never takes; these definitions take the place of
// SDL's there, so the linker leaves SDL's out of the download, and they fail
// as SDL does when built without them.
#include <SDL.h>

namespace {
int missing(const char *part) { return SDL_SetError("%s is not part of this build", part); }
} // namespace

extern "C" {

int SDL_AudioInit(const char *) { return missing("Audio"); }
void SDL_AudioQuit(void) {}

int SDL_GetNumRenderDrivers(void) { return 0; }
int SDL_GetRenderDriverInfo(int, SDL_RendererInfo *) { return missing("The 2D renderer"); }
SDL_Renderer *SDL_CreateRenderer(SDL_Window *, int, Uint32)
{
    missing("The 2D renderer");
    return nullptr;
}
int SDL_GetRendererInfo(SDL_Renderer *, SDL_RendererInfo *) { return missing("The 2D renderer"); }
SDL_Texture *SDL_CreateTexture(SDL_Renderer *, Uint32, int, int, int)
{
    missing("The 2D renderer");
    return nullptr;
}
int SDL_UpdateTexture(SDL_Texture *, const SDL_Rect *, const void *, int)
{
    return missing("The 2D renderer");
}
int SDL_RenderSetViewport(SDL_Renderer *, const SDL_Rect *) { return missing("The 2D renderer"); }
int SDL_RenderCopy(SDL_Renderer *, SDL_Texture *, const SDL_Rect *, const SDL_Rect *)
{
    return missing("The 2D renderer");
}
void SDL_RenderPresent(SDL_Renderer *) {}
void SDL_DestroyTexture(SDL_Texture *) {}
void SDL_DestroyRenderer(SDL_Renderer *) {}
// SDL 2.32's window teardown asks for the window's renderer, and takes it
// down without freeing it: there never is one.
SDL_Renderer *SDL_GetRenderer(SDL_Window *) { return nullptr; }
void SDL_DestroyRendererWithoutFreeing(SDL_Renderer *) {}

// SDL's internal entries to its blitters: no pair of pixel formats has one,
// so every blit fails as one between formats SDL cannot convert does, and no
// surface is ever run-length encoded.
int SDL_CalculateBlit(SDL_Surface *) { return SDL_SetError("Blit combination not supported"); }
int SDL_RLESurface(SDL_Surface *) { return -1; }
void SDL_UnRLESurface(SDL_Surface *, int) {}

int SDL_ConvertPixels_YUV_to_RGB(int, int, Uint32, const void *, int, Uint32, void *, int)
{
    return missing("YUV conversion");
}
int SDL_ConvertPixels_RGB_to_YUV(int, int, Uint32, const void *, int, Uint32, void *, int)
{
    return missing("YUV conversion");
}
int SDL_ConvertPixels_YUV_to_YUV(int, int, Uint32, const void *, int, Uint32, void *, int)
{
    return missing("YUV conversion");
}

// SDL's joystick and game controller subsystems, which its events also poll:
// they never start, with the error of an SDL built without them, and there is
// never a joystick to poll.
int SDL_JoystickInit(void) { return SDL_SetError("SDL not built with joystick support"); }
void SDL_JoystickQuit(void) {}
int SDL_GameControllerInit(void) { return SDL_SetError("SDL not built with joystick support"); }
void SDL_GameControllerQuit(void) {}
int SDL_NumJoysticks(void) { return 0; }
void SDL_JoystickUpdate(void) {}
int SDL_JoystickEventState(int) { return SDL_DISABLE; }

// Emscripten's lookup of GL functions by name, behind SDL_GL_GetProcAddress:
// it finds none. Keeping it would keep every GL function's JavaScript.
void *eglGetProcAddress(const char *) { return nullptr; }
}
