// The command line of glimmerwing-sim: its options with their defaults, and the parser
// that accepts them or names the first option it cannot use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/settings.h"

struct SimOptions {
    uint32_t seed = 1;
    float quantity = DefaultSettings().quantity;  // the saver's own defaults
    int8_t colorScheme = DefaultSettings().colorScheme;
    bool glow = DefaultSettings().glow;
    int32_t viewWidth = 800;
    int32_t viewHeight = 600;
    uint32_t frames = 0;
    uint32_t stepMs = 10;
    bool explicitSteps = false;     // --steps-ms given: it overrides --frames and --step-ms
    std::vector<uint32_t> stepsMs;  // one entry per frame
    uint32_t every = 0;
    bool help = false;
};

// Fills options from argv; 0 on success, otherwise 1 with a one-line message (no
// newline) in error that names the option.
int32_t ParseSimOptions(int argc, char** argv, SimOptions* options, char* error, size_t errorSize);

// The usage text printed by --help.
extern const char* const kSimUsage;
