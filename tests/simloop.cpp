/*
 * Feeds the game's loop from a Sim instead of a real clock, event queue and window, and gives
 * tests shorthands for events and scene objects. play() sets the quitting tick and runs the loop
 * on the callbacks from io(). The first poll of a drain counts a tick and loads its events; later
 * polls hand them out.
 */
#include "simloop.h"

SDL_Event keydown(SDL_Keycode sym)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event keyup(SDL_Keycode sym)
{
    SDL_Event e = keydown(sym);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

SDL_Event quitevent() { return ofkind(SDL_QUIT); }

SDL_Event ofkind(Uint32 type)
{
    SDL_Event e = {};
    e.type = type;
    return e;
}

Uint32 Sim::read()
{
    reads++;
    prev = latest;
    latest = now;
    if (!started) {
        started = true;
        start = now;
    }
    return now++;
}

int Sim::poll(SDL_Event *event)
{
    if (!draining) {
        draining = true;
        ticks++;
        ticktime = prev; // the wait's due reading; the latest was the paint test's
        if (ontick)
            ontick(*this);
        auto scripted = script.find(ticks);
        pending = scripted == script.end() ? std::vector<SDL_Event>{} : scripted->second;
        if (ticks == quitat)
            pending.push_back(quitevent());
        next = 0;
    }
    if (next < pending.size()) {
        *event = pending[next++];
        return 1;
    }
    // Reporting an empty queue closes the drain, so the next poll starts a new tick.
    draining = false;
    return 0;
}

int Sim::paint()
{
    paints++;
    if (onpaint)
        onpaint(*this);
    return 0;
}

LoopIO Sim::io()
{
    // The callbacks hold this Sim's address, so it must outlive the loop and stay in place.
    return {[this] { return read(); }, [this](SDL_Event *e) { return poll(e); },
            [this] { return paint(); }};
}

int play(Sim &sim, long ticks)
{
    // Matched by equality against a running count, so it must exceed the ticks already played.
    sim.quitat = ticks;
    return runloop(sim.io());
}

void gamescene(bool withfield)
{
    newgame();
    if (!withfield)
        orv::scene.children.remove_if([](const orv::Obj &o) { return o.id == "asteroid"; });
}

orv::Obj &camera() { return *orv::getbyid("camera"); }
orv::Obj &ship() { return *orv::getbyid("ship"); }

orv::Obj &add(const orv::Obj &obj)
{
    orv::scene.children.push_back(obj);
    return orv::scene.children.back();
}

int count(const std::string &id)
{
    int n = 0;
    for (const orv::Obj &obj : orv::scene.children)
        n += obj.id == id;
    return n;
}
