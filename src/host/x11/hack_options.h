// XScreenSaver's option words as its hacks take them: the drawing modes (-root,
// -window-id), the settings for one run (-quantity, -colors, -glow, -no-glow), and the
// standard hack options (-delay, -fps, -display, -visual, -install, -noinstall, -mono).
// Each word after "-" or "--", in any case, its value as the next argument or after "=".
// TakeX11Options (host/x11/x11_saver.h) is their entry from the program's main.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/posix/saver_request.h"

// The largest -delay: ten seconds between frames.
constexpr uint32_t kMaxFrameIntervalUs = 10000000;

// Takes the words it knows out of argv, keeps every other argument in its order and
// updates *argc (argv[*argc] set to null; argv[0] never looked at). -window-id wins over
// -root. On a bad or missing value, or a second -window-id, it stops and writes one line
// (no newline) into errorText, returning 1; argv is then in an unspecified order.
int32_t ParseHackOptions(int32_t* argc, char** argv, SaverRequest* request, char* errorText,
                         size_t errorSize);
