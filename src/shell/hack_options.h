// The long option words of an XScreenSaver hack (-root, -window-id ID) and the one-run
// settings overrides (-quantity, -colors, -glow, -no-glow). They are taken out of argv
// before the saver's own command line (shell/command_line.h) reads the rest. Portable:
// the host turns the result into a window and prints the error text; nothing here
// touches the settings store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

// Where the saver draws, as chosen by the option words. Input never ends these modes:
// closing is the screen saver daemon's job (it sends SIGTERM).
enum HackMode : int32_t {
    HackModeNone = 0,      // no drawing mode word: the saver's command line decides
    HackModeRoot = 1,      // -root: $XSCREENSAVER_WINDOW when set, else the root window
    HackModeWindowId = 2,  // -window-id ID: into that window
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
    HackMode mode;       // at most one drawing mode word may be given
    uint32_t windowId;   // for HackModeWindowId: 1..0xFFFFFFFF
    SettingsOverrides overrides;
};

enum HackParseResult : int32_t {
    HackParseOk = 0,
    HackParseBadValue = 1,  // errorText names the option and what it accepts
    HackParseTwoModes = 2,  // -root and -window-id together, or one of them twice
};

// Takes the words it knows out of argv (either "-" or "--" before the word, the value
// as the next argument or after "="), keeps every other argument in its order, and
// updates *argc; argv[*argc] is set to null. argv[0] is never looked at. On a bad or
// missing value, or a second drawing mode word, it stops, writes one line (no newline)
// into errorText and returns the failure; argv is then left in an unspecified order.
HackParseResult ParseHackOptions(int32_t* argc, char** argv, HackOptions* options,
                                 char* errorText, size_t errorSize);

// Lays the overrides over settings loaded from the store.
void ApplySettingsOverrides(const SettingsOverrides* overrides, Settings* settings);

// Reads "Emerald" ... "Cycle" in any case; returns 0 and sets *scheme, else 1.
int32_t ParseColorSchemeName(const char* text, int8_t* scheme);
