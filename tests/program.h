// Runs the real game as a person would: a process of its own, its window on
// the X server, keys through xdotool and a close request through the window
// manager's protocol.
#pragma once

#include "closerequest.h"
#include "pixels.h"

#include <X11/Xlib.h>
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// What the game prints: its greeting, and the banner once the game starts.
inline const char *const GREETING = "hello world\n";
inline const char *const BANNER = "hello world\nasteroids demo. press R to restart.\n";

struct Program {
    pid_t pid = -1;
    int out = -1, err = -1; // read ends of its stdout and stderr
};

struct Exit {
    int status = -1; // exit status, or -1 when it did not exit by itself
    std::string out, err;
    std::string how; // how it ended, and what it printed, for failure messages
};

// Seconds since `start`, for the waits that give up after a while.
double since(std::chrono::steady_clock::time_point start);
// The pause between two looks at a condition being waited for.
void pause(int ms);

// The command that starts the game: the words of ORVANE_PROGRAM when it is
// set (an installed game, or "wine .../orvane3d.exe"), else the built program
// (under the emulator a cross build runs its programs with).
std::vector<std::string> gamecommand();

// Is the game a Windows program (its command ends in ".exe"), run under Wine?
bool windowsgame();

// What the game prints as `text`: a Windows program's C runtime writes each
// line break as CR LF, as text files on Windows have them.
std::string printed(const std::string &text);

// Starts the game, at nice 10 (a Windows program under Wine at the tests'
// own priority), with arguments and extra environment ("NAME=value", or
// "NAME" to leave NAME out).
Program launch(const std::vector<std::string> &args = {}, const std::vector<std::string> &env = {});

// Waits up to `seconds` for the program to end; kills it if it does not.
Exit finish(Program &program, double seconds = 60);

// Opens the X display, with X errors ignored: windows come and go while the
// tests look at them, and Xlib's default handler would end the test.
Display *opendisplay();

// The top-level window of the program, waited for up to `seconds`; 0 if
// none came.
Window findwindow(Display *display, const Program &program, double seconds = 60);

// The top-level windows on the display: id, title, owner's process and
// whether it is viewable, for failure messages.
std::string toplevels(Display *display);

// Counts the frames the game presents: each swap puts new pixels into its
// window, and the X server reports that as damage.
struct Frames {
    Display *display = nullptr;
    XID damage = 0;
    int notify = 0; // the DAMAGE extension's DamageNotify event type
};
Frames watchframes(Display *display, Window window);

// Waits until `count` frames have been presented after the call, up to
// `seconds`; returns how many came, up to `count`.
int waitframes(Frames &frames, int count = 2, double seconds = 60);

// Runs xdotool with the window focused, e.g. xdotool(w, "keydown Left").
bool xdotool(Window window, const std::string &command);
