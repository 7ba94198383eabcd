// The run options of both Linux display hosts, read before the saver's own command line
// (saver/command_line.h: -s, -p, -l, -c, -a, -window), which gets what they leave: the
// display system (-x11, -wayland), XScreenSaver's modes (-root, -window-id), the settings
// for one run (-quantity, -colors, -glow, -no-glow) and the standard hack options
// (-delay, -fps, -display, -visual, -install, -noinstall, -mono), -xscreensaver-add;
// -help and -version, the usage line, the help text and the version line. The words are
// one table in run_options.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/posix/saver_request.h"

// -x11 or -wayland; without either the program chooses (program/display_choice.h).
enum DisplayChoice : int32_t {
    DisplayChoiceAuto = 0,
    DisplayChoiceX11 = 1,
    DisplayChoiceWayland = 2,
};

struct RunOptions {
    DisplayChoice display;
    SaverRequest request;    // the hack mode and window, the overrides, -delay, -fps, -display
    bool addToXScreenSaver;  // -xscreensaver-add: Glimmerwing into ~/.xscreensaver's list
};

// The one line printed after every error, the help that -help prints after it, and the
// line -version prints ("glimmerwing 1.0.0").
extern const char kUsageLine[];
extern const char kHelpText[];
extern const char kVersionLine[];

// Whether -help or --help (in any case) is anywhere in argv: it wins over every other
// word, right or wrong.
bool AsksForHelp(int32_t argc, char** argv);
// Whether -version or --version (in any case) is anywhere in argv: it wins over every
// other word but -help.
bool AsksForVersion(int32_t argc, char** argv);

// Sets *options to the defaults, then takes the words it knows out of argv, keeping
// every other argument in its order and updating *argc (argv[*argc] set to null; argv[0]
// never looked at). The display words first, wherever they stand and after "/" too; then
// the others, after "-" or "--", a value as the next argument or after "=". -window-id
// wins over -root. On a bad or missing value, a second -window-id, or both -x11 and
// -wayland, it stops and writes one line (no newline) into errorText, returning 1; argv
// is then in an unspecified order.
int32_t ParseRunOptions(int32_t* argc, char** argv, RunOptions* options, char* errorText,
                        size_t errorSize);
// ParseRunOptions for the program's main: 0, or 1 after the error line on stderr.
int32_t TakeRunOptions(int32_t* argc, char** argv, RunOptions* options);

// The word of the table's row at index (without its "-"), or null past the last row.
const char* RunOptionWord(int32_t index);
