// The program's entry, and a camera test scene that it does not run.
#include "asteroids.h"
#include "orv.h"

#include <SDL.h>
#include <cstdio>

int SDL_main(int, char *[])
{
    std::printf("hello world\n");
    if (orv::init() != 0)
        return 1;
    start_asteroids();
    orv::quit();
    return 0;
}

// A green cube seen through switchable cameras: keys 1 and 2 pick "camera" and
// "camera2", key 3 picks "camera3", which no object has, so the view is the
// identity. The cube and "camera2" turn by a fixed angle per frame.
int testscene()
{
    orv::clearscene();

    orv::Obj cube = orv::makecube();
    cube.r = 0, cube.g = 1, cube.b = 0, cube.a = 1;
    cube.z = -3;
    orv::scene.children.push_back(cube);

    orv::Obj camera = orv::makecamera();
    camera.x = 1;
    camera.y = 1;
    orv::scene.children.push_back(camera);
    camera.id += "2";
    camera.z = -6;
    orv::scene.children.push_back(camera);

    int running = 1;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                running = 0;
            else if (event.type == SDL_KEYDOWN) {
                switch (event.key.keysym.sym) {
                case SDLK_1: orv::cameraid = "camera"; break;
                case SDLK_2: orv::cameraid = "camera2"; break;
                case SDLK_3: orv::cameraid = "camera3"; break;
                default: break;
                }
            }
        }

        orv::paint();

        if (orv::Obj *c = orv::getbyid(orv::scene, "cube"))
            c->rotx += 0.01;
        if (orv::Obj *c = orv::getbyid(orv::scene, "camera"))
            c->roty = 5;
        if (orv::Obj *c = orv::getbyid(orv::scene, "camera2")) {
            c->roty = 180;
            c->rotz += 0.01;
        }
    }
    return 0;
}

// Where SDL2main brings no process entry of its own (Linux), the program
// supplies it. Tests build this file without it so they can run testscene.
#if !defined(SDL_MAIN_NEEDED) && !defined(SDL_MAIN_AVAILABLE) && !defined(ORVANE_NO_PROCESS_ENTRY)
int main(int argc, char *argv[])
{
    SDL_SetMainReady();
    return SDL_main(argc, argv);
}
#endif
