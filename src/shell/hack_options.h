// The long option words of an XScreenSaver hack (-root, -window-id ID) and the one-run
// settings overrides (-quantity, -colors, -glow, -no-glow). They are taken out of argv
// before the saver's own command line (shell/command_line.h) reads the rest. Portable:
// the host turns the result into a window and prints the error text; nothing here
// touches the settings store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/settings_overrides.h"

// Where the saver draws, as chosen by the option words. Input never ends these modes:
// closing is the screen saver daemon's job (it sends SIGTERM).
enum HackMode : int32_t {
    HackModeNone = 0,      // no drawing mode word: the saver's command line decides
    HackModeRoot = 1,      // -root: $XSCREENSAVER_WINDOW when set, else the root window
    HackModeWindowId = 2,  // -window-id ID: into that window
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
