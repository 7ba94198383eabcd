// glimmerwing-render's options: --out is taken out here, the rest goes to the sim's
// parser unchanged.
#include "render_options.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/posix/quoted_argument.h"

// Picks --out from the command line and hands the remaining arguments to ParseSimOptions, then
// checks what only rendering needs: a path, a frame number in it where needed, and a bounded view.
// Those checks read the parsed sim options, so they must come after that call. OutputPathFor later
// expands the same "%d" that the parser looks for. The usage text holds a literal %d, so print it
// as data and not as a format string.
const char* const kRenderUsage =
    "usage: glimmerwing-render --out FILE.png [options of glimmerwing-sim]\n"
    "  Builds and advances the swarm as glimmerwing-sim does and draws the last frame\n"
    "  (with --every K, every frame the sim would print) into PNG files. Each %d in\n"
    "  FILE becomes the frame number.\n"
    "  --out FILE.png    the picture to write (required)\n"
    "  Options shared with glimmerwing-sim (--every K: write every K-th frame too):\n";

int32_t ParseRenderOptions(int argc, char** argv, RenderOptions* options, char* error,
                           size_t errorSize)
{
    std::vector<char*> rest;
    // ParseSimOptions starts reading at index 1, so the program name must fill slot 0.
    rest.push_back(argv[0]);
    bool haveOut = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--out") == 0) {
            if (i + 1 >= argc) {
                std::snprintf(error, errorSize, "--out: missing value");
                return 1;
            }
            options->out = argv[++i];
            haveOut = true;
        } else if (std::strncmp(arg, "--out=", 6) == 0) {
            options->out = arg + 6;
            haveOut = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (ParseSimOptions(static_cast<int>(rest.size()), rest.data(), &options->sim, error,
                        errorSize) != 0) {
        return 1;
    }
    // Help returns before the --out checks, so --help works without a path.
    if (options->sim.help) return 0;
    if (!haveOut || options->out.empty()) {
        std::snprintf(error, errorSize, "--out FILE.png is required");
        return 1;
    }
    // The step list, when given, sets the frame count, as it does in the sim. With no frames or no
    // --every, a fixed path is accepted.
    const uint64_t frames =
        options->sim.explicitSteps ? options->sim.stepsMs.size() : options->sim.frames;
    if (options->sim.every > 0 && frames > 0 && options->out.find("%d") == std::string::npos) {
        std::snprintf(error, errorSize, "--out: \"%s\" needs a %%d to number the frames of --every",
                      QuoteArgument(options->out.c_str()).text);
        return 1;
    }
    if (options->sim.viewWidth > kMaxRenderSide || options->sim.viewHeight > kMaxRenderSide) {
        std::snprintf(error, errorSize, "--view: %dx%d is larger than %dx%d",
                      options->sim.viewWidth, options->sim.viewHeight, kMaxRenderSide,
                      kMaxRenderSide);
        return 1;
    }
    return 0;
}

std::string OutputPathFor(const std::string& pattern, uint64_t frame)
{
    const std::string number = std::to_string(frame);
    std::string path;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // At the last character compare sees only one character, so a trailing % is copied.
        // "f%d.png" with frame 12 gives "f12.png".
        if (pattern.compare(i, 2, "%d") == 0) {
            path += number;
            ++i;
        } else {
            path += pattern[i];
        }
    }
    return path;
}
