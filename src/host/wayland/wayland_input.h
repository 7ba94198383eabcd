// The seat: keyboard and pointer as the seat's capabilities come and go, their events
// translated into the closing rule's inputs (saver/closing_rule.h): for the full screen
// any key, any button or wheel turn, pointer motion from where the pointer entered; for
// -window's toplevel the quitting keys (Escape, q), read through the keymap; and the
// overlay's input taken by another client (a screen locker) for more than a moment.
#pragma once

#include <cstdint>

#include "host/wayland/wayland_host.h"
#include "saver/closing_rule.h"

// Listens to the seat's capabilities from now on.
void WatchSeat(WaylandHost* host);
// The keyboard and pointer released, then the seat.
void ReleaseSeat(WaylandHost* host);
// Judges an input (from the seat or a surface's shell) by the closing rule; the loop ends
// once it says so.
void NoteClosingInput(WaylandHost* host, ClosingInput input);
// When the overlay's keyboard left its surfaces a moment ago, judged at once when that
// moment has passed (UINT64_MAX when nothing is to be judged).
uint64_t InputTakenDeadline(const WaylandHost* host);
// Ends the overlay (after one line on stderr) when, a moment after its keyboard left its
// surfaces, another client holds the keyboard, or holds the pointer that left them in
// that moment (sway 1.7's input inhibitor hands the keyboard back, not the pointer).
void JudgeInputTaken(WaylandHost* host, uint64_t nowNs);
