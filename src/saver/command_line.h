// The saver's command line, shared by every host: "s" full screen, "p"/"l" preview in
// a given window, "c" the configuration dialog, "a" the password change, and long
// option words ("-window") that run the saver in a window of its own.
#pragma once

#include <cstdint>

enum SaverMode : int32_t {
    SaverModeConfigure = 0,   // no option, or "c": the configuration dialog
    SaverModeFullScreen = 1,  // "s"
    SaverModePreview = 2,     // "p" or "l" with a window handle
    SaverModePassword = 3,    // "a" with a window handle
    SaverModeWindow = 4,      // "-window": a standalone window for trying the saver out
};

// What is wrong with a command line the parser refuses. Each host words it in its own
// system's terms for a window.
enum SaverCommandError : int32_t {
    SaverCommandNoError = 0,
    SaverCommandUnexpectedArgument = 1,  // an argument that is no option
    SaverCommandUnknownOption = 2,
    SaverCommandSecondMode = 3,        // a mode after the first one
    SaverCommandFullScreenWindow = 4,  // "s" given a window
    SaverCommandMissingWindow = 5,     // "p" or "l" without a window
    SaverCommandMalformedWindow = 6,   // a window that ParseWindowHandle refuses
};

struct SaverCommand {
    SaverMode mode;
    uint32_t windowHandle;      // the given handle, 0 when none was given
    SaverCommandError error;    // set when parsing fails
    const char* errorArgument;  // the argument at fault, or null
};

// Reads argv[1..argc-1]. Options are case-insensitive and start with "/" or "-"; a
// one-letter option takes its handle after ":" or as the next argument (decimal, or
// hexadecimal after "0x"). Long option words start with "-" or "--". Returns 0 and
// fills *command, or 1 with command->error set (the caller words it and prints a usage
// line).
int32_t ParseSaverCommandLine(int32_t argc, const char* const* argv, SaverCommand* command);

// A window handle: decimal, or hexadecimal after "0x"/"0X", 1 to 0xFFFFFFFF, with
// nothing before or after it. Returns 0 and sets *handle, else 1.
int32_t ParseWindowHandle(const char* text, uint32_t* handle);
