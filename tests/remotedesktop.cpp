// Presses keys, clicks, and takes a picture of the monitor on a running mutter,
// through its remote desktop and screen cast interfaces on the session bus: the
// input a player gives and what the player sees. A session lives as long as the
// bus connection that made it, so one process makes it and takes every step.
// Mutter places the pointer in a monitor's own pixels only for a screen cast of
// that monitor made with the session; the cast is a PipeWire stream, read with
// GStreamer.
//
// Usage: remotedesktop STEP...
//   press CODE | release CODE   a key, by its evdev code (56 Alt, 62 F4)
//   click X Y MS                the left button, at a place on the monitor
//   drag X Y TO_X TO_Y MS       the left button held from one place to another
//   shoot FILE                  the monitor's next frame, as a PNG file
// A click or a drag brings the pointer onto its place from the monitor's left
// edge (see arrive), waits MS milliseconds after each move of the pointer, and
// a drag as long again after its press, for what mutter and the game tell
// nobody they have done (see point and step): tests/mutter_test.cpp tries again
// with longer waits until the screen shows what the step did. A session's held
// buttons are let go as it ends, so a drag is one step of one process.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace {

const char remotedesktop[] = "org.gnome.Mutter.RemoteDesktop";
const char screencast[] = "org.gnome.Mutter.ScreenCast";
const int buttonleft = 0x110; // BTN_LEFT
// How long each of mutter's answers, its screen cast's stream and a frame of
// it are waited for: a loaded machine is slow to give them, not wrong.
const int patience = 300; // seconds

GDBusConnection *bus;
const char *session;
const char *stream;
guint32 node; // the screen cast's PipeWire node, once mutter has made it

// Calls a method of one of mutter's objects; the reply, when asked for, is the
// caller's to unref.
bool call(const char *service, const char *path, const char *interface, const char *method,
          GVariant *args, GVariant **reply = nullptr)
{
    GError *error = nullptr;
    GVariant *result =
        g_dbus_connection_call_sync(bus, service, path, interface, method, args, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, patience * 1000, nullptr, &error);
    if (!result) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            std::fprintf(stderr, "%s: waited %d s for mutter's answer; none came\n", method,
                         patience);
        else
            std::fprintf(stderr, "%s: %s\n", method, error->message);
        g_error_free(error);
        return false;
    }
    if (reply)
        *reply = result;
    else
        g_variant_unref(result);
    return true;
}

// Calls a method and takes the object path it answers with.
bool make(const char *service, const char *path, const char *interface, const char *method,
          GVariant *args, const char **made)
{
    GVariant *reply;
    if (!call(service, path, interface, method, args, &reply))
        return false;
    g_variant_get(reply, "(o)", made); // a copy, kept while the process lives
    g_variant_unref(reply);
    return true;
}

bool input(const char *method, GVariant *args)
{
    return call(remotedesktop, session, "org.gnome.Mutter.RemoteDesktop.Session", method, args);
}

bool key(const char *code, bool down)
{
    return input("NotifyKeyboardKeycode",
                 g_variant_new("(ub)", guint32(std::atoi(code)), gboolean(down)));
}

bool button(bool down)
{
    return input("NotifyPointerButton", g_variant_new("(ib)", buttonleft, gboolean(down)));
}

void wait(const char *ms) { g_usleep(gulong(std::atoi(ms)) * 1000); }

// Moves the pointer to a place on the monitor, and waits. Mutter finds the
// surface under the pointer when it next draws the monitor, and tells nobody:
// a press sent at once goes to the surface the pointer was over before.
bool point(const char *x, const char *y, const char *ms)
{
    if (!input("NotifyPointerMotionAbsolute",
               g_variant_new("(sdd)", stream, std::atof(x), std::atof(y))))
        return false;
    wait(ms);
    return true;
}

// Moves the pointer onto a place from the middle of the monitor's left edge,
// where the desktop shows (the windows tested are centred on the monitor) and
// GNOME Shell has no hot corner, waiting after each move, as a mouse comes
// onto a window from elsewhere. A mutter with no mouse of its own has a
// pointer only while a session lives, so a client takes the seat's pointer
// only as this session starts; mutter tells a client of the pointer's entry,
// its moves and its buttons only on a surface the pointer comes onto after the
// client has taken it (mutter 48). A pointer already over the window as the
// session starts (where the last session left it), or moved there before the
// client has taken it, would reach nothing.
bool arrive(const char *x, const char *y, const char *ms)
{
    return point("0", "384", ms) && point(x, y, ms);
}

// Writes one frame of the screen cast to a PNG file, through GStreamer.
bool shoot(const char *file)
{
    gint64 end = g_get_monotonic_time() + patience * G_TIME_SPAN_SECOND;
    while (!node && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(10000);
    if (!node) {
        std::fprintf(stderr,
                     "shoot: waited %d s for mutter to give the PipeWire stream of its screen "
                     "cast %s; none came\n",
                     patience, stream);
        return false;
    }
    // A stream nobody links to would be waited for for ever.
    char *command =
        g_strdup_printf("timeout %d gst-launch-1.0 -q pipewiresrc path=%u num-buffers=1 ! "
                        "videoconvert ! pngenc ! filesink location=%s",
                        patience, node, file);
    char *out = nullptr, *err = nullptr;
    int status = 1;
    GError *error = nullptr;
    gint64 begin = g_get_monotonic_time();
    bool ran = g_spawn_command_line_sync(command, &out, &err, &status, &error);
    g_free(command);
    if (!ran) {
        std::fprintf(stderr, "shoot: %s\n", error->message);
        return false;
    }
    bool shot = g_spawn_check_wait_status(status, nullptr);
    if (!shot) {
        char how[64];
        if (WIFEXITED(status) && WEXITSTATUS(status) == 124) // timeout's, on stopping it
            std::snprintf(how, sizeof how, "had none yet, and was stopped");
        else if (WIFEXITED(status))
            std::snprintf(how, sizeof how, "ended with status %d", WEXITSTATUS(status));
        else
            std::snprintf(how, sizeof how, "was ended by signal %d", WTERMSIG(status));
        g_strchomp(out);
        g_strchomp(err);
        std::fprintf(stderr,
                     "shoot: waited %.0f s for gst-launch-1.0 to write a frame of the screen cast "
                     "(PipeWire node %u) to %s; it %s, and printed '%s%s'\n",
                     double(g_get_monotonic_time() - begin) / G_TIME_SPAN_SECOND, node, file, how,
                     out, err);
    }
    g_free(out);
    g_free(err);
    return shot;
}

bool step(int argc, char **argv, int &i)
{
    const char *name = argv[i];
    int args = std::strcmp(name, "click") == 0 ? 3 : std::strcmp(name, "drag") == 0 ? 5 : 1;
    if (i + args >= argc) {
        std::fprintf(stderr, "%s: missing argument\n", name);
        return false;
    }
    char **arg = argv + i + 1;
    i += args;
    if (std::strcmp(name, "press") == 0)
        return key(arg[0], true);
    if (std::strcmp(name, "release") == 0)
        return key(arg[0], false);
    if (std::strcmp(name, "click") == 0)
        return arrive(arg[0], arg[1], arg[2]) && button(true) && button(false);
    if (std::strcmp(name, "drag") == 0) {
        if (!arrive(arg[0], arg[1], arg[4]) || !button(true))
            return false;
        // The window follows the pointer only once the game has had the press
        // and asked mutter to move it.
        wait(arg[4]);
        return point(arg[2], arg[3], arg[4]) && button(false);
    }
    if (std::strcmp(name, "shoot") == 0)
        return shoot(arg[0]);
    std::fprintf(stderr, "unknown step %s\n", name);
    return false;
}

// Makes the remote desktop session and the screen cast of the monitor that
// goes with it, and starts both.
bool start()
{
    GVariant *id, *value;
    const char *castsession;
    GVariantBuilder options, none;
    if (!make(remotedesktop, "/org/gnome/Mutter/RemoteDesktop", remotedesktop, "CreateSession",
              nullptr, &session) ||
        !call(remotedesktop, session, "org.freedesktop.DBus.Properties", "Get",
              g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"), &id))
        return false;
    g_variant_get(id, "(v)", &value);
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id", value);
    g_variant_builder_init(&none, G_VARIANT_TYPE_VARDICT);
    // The monitor named "" is the primary one.
    return make(screencast, "/org/gnome/Mutter/ScreenCast", screencast, "CreateSession",
                g_variant_new("(a{sv})", &options), &castsession) &&
           make(screencast, castsession, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                g_variant_new("(sa{sv})", "", &none), &stream) &&
           g_dbus_connection_signal_subscribe(
               bus, screencast, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream,
               nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
               [](GDBusConnection *, const char *, const char *, const char *, const char *,
                  GVariant *args, gpointer) { g_variant_get(args, "(u)", &node); },
               nullptr, nullptr) &&
           input("Start", nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    GError *error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "session bus: %s\n", error->message);
        return 1;
    }
    bool ok = start();
    for (int i = 1; ok && i < argc; ++i)
        ok = step(argc, argv, i);
    if (session)
        input("Stop", nullptr);
    g_object_unref(bus);
    return ok ? 0 : 1;
}
