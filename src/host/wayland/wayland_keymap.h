// The keyboard's keymap, from the compositor's wl_keyboard.keymap, and its modifier
// state: a key's evdev code read as the symbol it means in the user's layout.
#pragma once

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

struct WaylandKeymap {
    xkb_context* context;
    xkb_keymap* keymap;  // null until the compositor sends one in XKB's text form
    xkb_state* state;
};

// Takes the keymap the compositor sent (format, fd, size of wl_keyboard.keymap) in place
// of the last one, and closes the fd. A keymap that cannot be read leaves none.
void TakeKeymap(WaylandKeymap* keymap, uint32_t format, int32_t fd, uint32_t size);
// wl_keyboard.modifiers: the layout group and modifiers that pick a key's symbol.
void TakeKeyModifiers(WaylandKeymap* keymap, uint32_t depressed, uint32_t latched, uint32_t locked,
                      uint32_t group);
// The keysym of an evdev key code under the current state, or 0 without a keymap.
uint32_t KeySymOf(const WaylandKeymap* keymap, uint32_t key);
void ReleaseKeymap(WaylandKeymap* keymap);
