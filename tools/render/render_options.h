// The command line of glimmerwing-render: every option of glimmerwing-sim plus --out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim_options.h"

struct RenderOptions {
    SimOptions sim;
    std::string out;  // the PNG path; each "%d" in it becomes the frame number
};

// The largest side the offscreen renderer is asked for, in pixels.
constexpr int32_t kMaxRenderSide = 8192;

// Fills options from argv; 0 on success, otherwise 1 with a one-line message (no
// newline) in error. Checks everything that can be checked before drawing: the sim's
// options, --out present and non-empty, a "%d" in it when --every prints several
// frames, and a view no larger than kMaxRenderSide on either side.
int32_t ParseRenderOptions(int argc, char** argv, RenderOptions* options, char* error,
                           size_t errorSize);
// The output path of one frame: every "%d" of pattern replaced by frame, all other
// text (other % signs included) kept as it stands.
std::string OutputPathFor(const std::string& pattern, uint64_t frame);

extern const char* const kRenderUsage;
