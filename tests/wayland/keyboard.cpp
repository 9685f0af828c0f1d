// One virtual keyboard on the compositor's seat for as long as it runs, as a
// person's keyboard is there before a game starts: reads "press KEY" and
// "release KEY" lines (KEY: left, right, space, r) and answers each with "ok"
// once the compositor has it.
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Both stay null until the registry events are dispatched in main's first roundtrip, and main
// stops if either is still null after it.
wl_seat *seat = nullptr;
zwp_virtual_keyboard_manager_v1 *manager = nullptr;

// Runs once for each global the compositor announces. The first seat is kept and later ones are
// ignored; both interfaces are bound at version 1.
void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

// Nothing to do on removal, but libwayland calls through the listener's slot, so it must not be
// null.
void globalremove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener listener = {global, globalremove};

// The default (US) keymap, in a file the compositor can map.
bool sendkeymap(zwp_virtual_keyboard_v1 *keyboard)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // A failure at any of these steps passes on as null, so the one check of text covers all
    // three.
    xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char *text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (!text)
        return false;
    // The size counts the terminating NUL, which is written to the file as well.
    size_t size = std::strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    bool sent = fd >= 0 && write(fd, text, size) == ssize_t(size);
    // libwayland duplicates the descriptor as it queues the request, so ours can be closed before
    // the request is sent.
    if (sent)
        zwp_virtual_keyboard_v1_keymap(keyboard, XKB_KEYMAP_FORMAT_TEXT_V1, fd, uint32_t(size));
    if (fd >= 0)
        close(fd);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

// Milliseconds on the monotonic clock: 12 s and 345678901 ns give 12345. The 32-bit result wraps
// after about 49 days.
uint32_t now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

} // namespace

int main()
{
    // Linux input key codes.
    const std::map<std::string, uint32_t> keys = {{"left", 105}, {"right", 106}, {"space", 57}, {"r", 19}};

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "keyboard: no Wayland compositor\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
    wl_display_roundtrip(display);
    if (!seat || !manager) {
        std::fprintf(stderr, "keyboard: the compositor has no seat or no virtual keyboards\n");
        return 1;
    }
    zwp_virtual_keyboard_v1 *keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    // The roundtrip comes back negative if the connection failed, for instance because the
    // compositor rejected a request. The keymap has to be in place before the first key is sent.
    if (!sendkeymap(keyboard) || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "keyboard: the keymap was not taken\n");
        return 1;
    }
    // This first "ok" answers no command: it tells the reader that the keyboard is ready. endl
    // flushes it, since output to a pipe would otherwise sit in the buffer.
    std::cout << "ok" << std::endl;

    std::string action, key;
    // Words are read in pairs, whatever whitespace parts them, and the end of the input ends the
    // program.
    while (std::cin >> action >> key) {
        auto code = keys.find(key);
        // A bad action or key sends no event and leaves the loop running for the next pair.
        if ((action != "press" && action != "release") || code == keys.end()) {
            std::cout << "unknown" << std::endl;
            continue;
        }
        // State 1 is down and 0 is up, so "release space" sends code 57 with 0.
        zwp_virtual_keyboard_v1_key(keyboard, now(), code->second, action == "press" ? 1 : 0);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "ok" << std::endl;
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    // Disconnecting does not flush queued requests, so this roundtrip carries the destroy request
    // to the compositor first.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
