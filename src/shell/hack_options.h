// The long option words of a screen-saver hack (-root, -window-id ID, -window) and the
// one-run settings overrides (-quantity, -colors, -glow, -no-glow). Portable: the host
// turns the result into a window and prints the error text; nothing here touches the
// settings store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

// Where the saver draws, as chosen by the option words.
enum HackMode : int32_t {
    HackModeNone = 0,      // no drawing mode word: the host's own command line decides
    HackModeRoot = 1,      // -root: $XSCREENSAVER_WINDOW when set, else the root window
    HackModeWindowId = 2,  // -window-id ID: into that window
    HackModeWindow = 3,    // -window: a standalone window of its own
};

// Values given on the command line for this run only; a clear has-flag leaves the
// stored value in force.
struct SettingsOverrides {
    bool hasQuantity;
    bool hasColorScheme;
    bool hasGlow;
    int32_t quantityPercent;  // 0..100, the dialog's trackbar scale
    int8_t colorScheme;       // ColorScheme 0..6
    bool glow;
};

struct HackOptions {
    HackMode mode;       // the last drawing mode word wins
    uint32_t windowId;   // for HackModeWindowId: 1..0xFFFFFFFF
    SettingsOverrides overrides;
};

enum HackParseResult : int32_t {
    HackParseOk = 0,
    HackParseBadValue = 1,  // errorText names the option and what it accepts
};

// Takes the words it knows out of argv (either "-" or "--" before the word, the value
// as the next argument or after "="), keeps every other argument in its order, and
// updates *argc; argv[*argc] is set to null. argv[0] is never looked at. On a bad or
// missing value it stops, writes one line (no newline) into errorText and returns
// HackParseBadValue; argv is then left in an unspecified order.
HackParseResult ParseHackOptions(int32_t* argc, char** argv, HackOptions* options,
                                 char* errorText, size_t errorSize);

// Lays the overrides over settings loaded from the store.
void ApplySettingsOverrides(const SettingsOverrides* overrides, Settings* settings);

// Reads "Emerald" ... "Cycle" in any case; returns 0 and sets *scheme, else 1.
int32_t ParseColorSchemeName(const char* text, int8_t* scheme);
// A window id: decimal, or hexadecimal after "0x"/"0X", 1 to 0xFFFFFFFF, nothing else
// around it. Returns 0 and sets *id, else 1.
int32_t ParseWindowId(const char* text, uint32_t* id);
