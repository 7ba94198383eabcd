// The seat: keyboard and pointer as the seat's capabilities come and go, their events
// translated into the closing rule's inputs (saver/closing_rule.h): for the full screen
// any key, any button or wheel turn, pointer motion from where the pointer entered; for
// -window's toplevel the quitting keys (Escape, q), read through the keymap.
#pragma once

#include "host/wayland/wayland_host.h"
#include "saver/closing_rule.h"

// Listens to the seat's capabilities from now on.
void WatchSeat(WaylandHost* host);
// The keyboard and pointer released, then the seat.
void ReleaseSeat(WaylandHost* host);
// Judges an input (from the seat or a surface's shell) by the closing rule; the loop ends
// once it says so.
void NoteClosingInput(WaylandHost* host, ClosingInput input);
