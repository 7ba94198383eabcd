// Keyboard and pointer of the seat, as closing inputs. In full screen every key press
// ends the saver, whatever it means; the window's quitting keys (Escape, q) are read
// through the keyboard's keymap.
#include "host/wayland/wayland_input.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdint>

#include "host/posix/log_line.h"
#include "host/posix/monotonic_clock.h"

namespace {

// How long the input may be away from the overlay's surfaces before another client is
// taken to hold it. A move between the saver's own surfaces (another output's) comes as
// a leave and an enter together, and a compositor rearranging its outputs hands the
// focus back within a few frames; a locker keeps it. 300 ms is 18 frames at 60 Hz, and
// leaves most of a second for the saver to end in.
constexpr uint64_t kInputTakenNs = 300000000;

// Turns seat events into closing inputs. WatchSeat attaches the seat listener, SeatCapabilities
// creates or drops the keyboard and pointer as the seat gains or loses them, and their handlers
// pass what they see to NoteClosingInput, which sets host->closing when the rule says so. Handlers
// get the host as their data pointer, so it must outlive the seat. They end nothing themselves;
// they only leave the flag for the host to read.
WaylandHost* HostOf(void* data) { return static_cast<WaylandHost*>(data); }

// Only the overlay holds the keyboard exclusively, so only another client above it
// (a locker) takes the input away; a fullscreen window loses it for ordinary reasons (its
// workspace hidden), and -window's whenever the user turns to another.
bool WatchesInputTaken(const WaylandHost* host)
{
    return !host->windowed && host->layerShell != nullptr;
}

void Note(void* data, ClosingInputKind kind) { NoteClosingInput(HostOf(data), {kind, 0.0}); }

bool IsSaverSurface(const WaylandHost* host, const wl_surface* surface)
{
    for (const WaylandView& view : host->views) {
        if (view.used && view.surface != nullptr && view.surface == surface) return true;
    }
    return false;
}

// --- keyboard ------------------------------------------------------------------------

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    TakeKeymap(&HostOf(data)->keymap, format, fd, size);
}

// The quitting keys: Escape, q or Q; without a keymap, the keys of those names on a
// standard layout (evdev codes).
bool IsQuitKey(const WaylandHost* host, uint32_t key)
{
    constexpr uint32_t kEvdevEscape = 1;
    constexpr uint32_t kEvdevQ = 16;
    uint32_t sym = KeySymOf(&host->keymap, key);
    // A symbol of 0 means that the keymap gave none, so the physical position decides. Otherwise
    // the symbol does: on an AZERTY layout the key with code 16 types "a" and does not quit, while
    // the key that types "q" does.
    if (sym == 0) return key == kEvdevEscape || key == kEvdevQ;
    return sym == XKB_KEY_Escape || sym == XKB_KEY_q || sym == XKB_KEY_Q;
}

// Keys already down when the focus came are not presses.
void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
    WaylandHost* host = HostOf(data);
    if (IsSaverSurface(host, surface)) host->keyboardOnSaver = true;
}

void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*)
{
    WaylandHost* host = HostOf(data);
    host->keyboardOnSaver = false;
    if (WatchesInputTaken(host)) host->keyboardLeftNs = MonotonicNs();
}

void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    Note(data, IsQuitKey(HostOf(data), key) ? ClosingInputQuitKey : ClosingInputKey);
}
void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group)
{
    TakeKeyModifiers(&HostOf(data)->keymap, depressed, latched, locked, group);
}
void KeyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = KeyboardKeymap,
    .enter = KeyboardEnter,
    .leave = KeyboardLeave,
    .key = KeyboardKey,
    .modifiers = KeyboardModifiers,
    .repeat_info = KeyboardRepeatInfo,
};

// --- pointer -------------------------------------------------------------------------

// The cursor is hidden over the full-screen saver, and the motion rule measures from
// here; the pointer never closes the window.
void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y)
{
    WaylandHost* host = HostOf(data);
    // In a window the cursor stays visible and pointerSurface stays null, which also makes
    // PointerMotion ignore every movement.
    if (host->windowed) return;
    // A null surface hides the cursor. The compositor accepts this only with the serial of the
    // enter event, and it has to be repeated on each enter.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    host->pointerSurface = IsSaverSurface(host, surface) ? surface : nullptr;
    // Motion is measured from this point, not from the previous event, so a slow drift adds up.
    // Wayland's fixed-point numbers carry 8 fractional bits: 2560 becomes 10.0.
    host->pointerStartX = wl_fixed_to_double(x);
    host->pointerStartY = wl_fixed_to_double(y);
}

void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    WaylandHost* host = HostOf(data);
    if (host->pointerSurface != nullptr) host->pointerLeftNs = MonotonicNs();
    host->pointerSurface = nullptr;
}

void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    WaylandHost* host = HostOf(data);
    // Null after a leave, or when the pointer entered a surface that is not the saver's; the start
    // point would then mean nothing.
    if (host->pointerSurface == nullptr) return;
    NoteClosingInput(host, PointerMotionInput(host->pointerStartX, host->pointerStartY,
                                              wl_fixed_to_double(x), wl_fixed_to_double(y)));
}

void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) Note(data, ClosingInputButton);
}

// A wheel turn is a button press on X11, and counts as one here too.
void PointerAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value)
{
    // Either axis and either direction counts; a value of 0 is no movement.
    if (value != 0) Note(data, ClosingInputButton);
}

// These stay as empty functions because libwayland aborts the process when an event meets a null
// listener entry.
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    .enter = PointerEnter,
    .leave = PointerLeave,
    .motion = PointerMotion,
    .button = PointerButton,
    .axis = PointerAxis,
    .frame = PointerFrame,
    .axis_source = PointerAxisSource,
    .axis_stop = PointerAxisStop,
    .axis_discrete = PointerAxisDiscrete,
    .axis_value120 = PointerAxisValue120,
};

// --- seat ----------------------------------------------------------------------------

void ReleaseKeyboard(WaylandHost* host)
{
    if (host->keyboard == nullptr) return;
    if (wl_keyboard_get_version(host->keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(host->keyboard);
    } else {
        wl_keyboard_destroy(host->keyboard);
    }
    host->keyboard = nullptr;
    host->keyboardOnSaver = false;
    host->keyboardLeftNs = 0;  // the device went, no client took it
}

void ReleasePointer(WaylandHost* host)
{
    if (host->pointer == nullptr) return;
    if (wl_pointer_get_version(host->pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(host->pointer);
    } else {
        wl_pointer_destroy(host->pointer);
    }
    host->pointer = nullptr;
    host->pointerSurface = nullptr;
    host->pointerLeftNs = 0;
}

// Devices come and go (a virtual keyboard, a mouse plugged in): so do their objects.
void SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    WaylandHost* host = HostOf(data);
    bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    // The event carries the full set of capabilities, not the change. Going from pointer and
    // keyboard (3) to keyboard alone (2) keeps the existing keyboard and releases the pointer; the
    // null check prevents a second object when the same set is sent again.
    if (keyboard && host->keyboard == nullptr) {
        host->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(host->keyboard, &kKeyboardListener, host);
    } else if (!keyboard) {
        ReleaseKeyboard(host);
    }
    if (pointer && host->pointer == nullptr) {
        host->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(host->pointer, &kPointerListener, host);
    } else if (!pointer) {
        ReleasePointer(host);
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {
    .capabilities = SeatCapabilities,
    .name = SeatName,
};

}  // namespace

// The one place where inputs become a decision. The kind tells the rule whether a full-screen
// saver or a window is judged, so handlers can report a button or key without knowing which it is.
void NoteClosingInput(WaylandHost* host, ClosingInput input)
{
    ClosingWindowKind kind = host->windowed ? ClosingStandalone : ClosingFullScreen;
    // Only ever set, never cleared here: a later harmless input cannot take back the decision to
    // close.
    if (JudgeClosingInput(kind, input) == ClosingEndSaver) host->closing = true;
}

uint64_t InputTakenDeadline(const WaylandHost* host)
{
    return host->keyboardLeftNs == 0 ? UINT64_MAX : host->keyboardLeftNs + kInputTakenNs;
}

void JudgeInputTaken(WaylandHost* host, uint64_t nowNs)
{
    if (nowNs < InputTakenDeadline(host)) return;
    bool keyboardTaken = !host->keyboardOnSaver;
    bool pointerTaken = host->pointerSurface == nullptr && host->pointerLeftNs != 0 &&
                        host->pointerLeftNs + kInputTakenNs >= host->keyboardLeftNs;
    host->keyboardLeftNs = 0;
    if (!keyboardTaken && !pointerTaken) return;
    LogLine("another client took the %s (a screen locker?): the saver stands aside",
            keyboardTaken ? "keyboard" : "pointer");
    host->closing = true;
}

void WatchSeat(WaylandHost* host)
{
    if (host->seat != nullptr) wl_seat_add_listener(host->seat, &kSeatListener, host);
}

// The devices came from the seat, so they are released before it, and the keymap once no keyboard
// event can reach it. Each part tolerates being absent, so this may run without a seat or twice.
void ReleaseSeat(WaylandHost* host)
{
    ReleaseKeyboard(host);
    ReleasePointer(host);
    ReleaseKeymap(&host->keymap);
    if (host->seat == nullptr) return;
    // From version 5 on the compositor is told of the release; an older seat is only destroyed on
    // the client's side.
    if (wl_seat_get_version(host->seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(host->seat);
    } else {
        wl_seat_destroy(host->seat);
    }
    host->seat = nullptr;
}
