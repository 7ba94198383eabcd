// The keyboard's keymap through xkbcommon: compiled from the text the compositor shares
// through a file descriptor, and its state kept with the modifiers it reports.
#include "host/wayland/wayland_keymap.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// XKB numbers keys 8 above the kernel's codes (X11's convention).
constexpr uint32_t kEvdevToXkb = 8;

void DropKeymap(WaylandKeymap* keymap)
{
    if (keymap->state != nullptr) xkb_state_unref(keymap->state);
    if (keymap->keymap != nullptr) xkb_keymap_unref(keymap->keymap);
    keymap->state = nullptr;
    keymap->keymap = nullptr;
}

}  // namespace

void TakeKeymap(WaylandKeymap* keymap, uint32_t format, int32_t fd, uint32_t size)
{
    DropKeymap(keymap);
    if (keymap->context == nullptr) keymap->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || keymap->context == nullptr || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // The text ends with a NUL, within size or at it.
    const char* chars = static_cast<const char*>(text);
    keymap->keymap =
        xkb_keymap_new_from_buffer(keymap->context, chars, strnlen(chars, size),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap->keymap != nullptr) keymap->state = xkb_state_new(keymap->keymap);
    if (keymap->state == nullptr) DropKeymap(keymap);
}

void TakeKeyModifiers(WaylandKeymap* keymap, uint32_t depressed, uint32_t latched, uint32_t locked,
                      uint32_t group)
{
    if (keymap->state == nullptr) return;
    xkb_state_update_mask(keymap->state, depressed, latched, locked, 0, 0, group);
}

uint32_t KeySymOf(const WaylandKeymap* keymap, uint32_t key)
{
    if (keymap->state == nullptr) return 0;
    return xkb_state_key_get_one_sym(keymap->state, key + kEvdevToXkb);
}

void ReleaseKeymap(WaylandKeymap* keymap)
{
    DropKeymap(keymap);
    if (keymap->context != nullptr) xkb_context_unref(keymap->context);
    keymap->context = nullptr;
}
