/*
 * Stands in for the clock, the event queue and the drawing that runloop works with. io() hands the
 * loop three callbacks that share one Sim through a captured pointer, so the Sim must stay in
 * place while the loop runs. Each reading moves the time on, and the first poll after a finished
 * drain opens the next tick and gathers its events, until a quit event ends the run.
 */
#include "simloop.h"

namespace {

// Tick n (from 1) is due at the first whole millisecond at or after n * 50/3.
Uint32 dueafter(long n) { return Uint32((n * 50 + 2) / 3); }

} // namespace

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
    Uint32 t = now;
    reads++;
    readings[2] = readings[1];
    readings[1] = readings[0];
    readings[0] = t;
    sincedrain++;
    if (!started) {
        started = true;
        start = t;
        sincedrain = 0;
    }
    // With jump, the entry reading at 1000 sets the clock to 1017, where tick 1 is due.
    now = jump ? start + dueafter(ticks + 1) : now + step;
    return t;
}

int Sim::poll(SDL_Event *event)
{
    if (!draining) {
        draining = true;
        ticks++;
        due = readings[1]; // the wait's due reading; the latest was the paint test's
        if (jump)
            now = start + dueafter(ticks + 1);
        batch.clear();
        quit = false;
        // The hook's events go before the scripted ones, and a quit comes last.
        if (ontick)
            ontick(*this);
        auto scripted = script.find(ticks);
        if (scripted != script.end())
            batch.insert(batch.end(), scripted->second.begin(), scripted->second.end());
        if (quit || ticks == quitat)
            batch.push_back(quitevent());
        next = 0;
    }
    if (next < batch.size()) {
        *event = batch[next++];
        return 1;
    }
    draining = false;
    painted = false;
    sincedrain = 0;
    return 0;
}

int Sim::paint()
{
    paints++;
    painted = true;
    if (onpaint)
        onpaint(*this);
    now += paintcost;
    // The cost applies to one paint; onpaint may set it for the current one.
    paintcost = 0;
    return 0;
}

LoopIO Sim::io()
{
    return {[this] { return read(); }, [this](SDL_Event *e) { return poll(e); },
            [this] { return paint(); }};
}

void Sim::rewind(Uint32 at)
{
    now = at;
    start = 0;
    started = draining = painted = quit = false;
    ticks = paints = reads = 0;
    due = 0;
    readings[0] = readings[1] = readings[2] = 0;
    sincedrain = 0;
    next = 0;
}

int play(Sim &sim, long ticks)
{
    // Nothing is rewound: on a used Sim, ticks goes on from its old count and must still reach
    // this number.
    sim.quitat = ticks;
    return runloop(sim.io());
}
