// glimmerwing-sim: builds the swarm exactly as the saver's set-up does (seed, resolve
// Random, create), advances it by the given frame steps without drawing, and prints
// its state, so that runs can be checked for determinism and compared.
// Exit status: 0 done, 1 set-up or output failure, 2 bad command line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/posix/log_line.h"
#include "sim_options.h"
#include "sim_print.h"
#include "sim_swarm.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

namespace {

Swarm gSwarm;
char gOutputBuffer[1 << 16];

}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    char error[256];
    if (ParseSimOptions(argc, argv, &options, error, sizeof error) != 0) {
        LogLine("%s (try --help)", error);
        return 2;
    }
    if (options.help) {
        std::fputs(kSimUsage, stdout);
        return 0;
    }
    std::setvbuf(stdout, gOutputBuffer, _IOFBF, sizeof gOutputBuffer);

    if (BuildSimSwarm(&options, &gSwarm) != 0) return 1;  // the diagnostic hook has said why

    uint64_t frames = options.explicitSteps ? options.stepsMs.size() : options.frames;
    uint64_t timeUs = 0;
    PrintFrame(stdout, 0, timeUs, RandomState(), &gSwarm);
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        uint32_t stepMs = options.explicitSteps ? options.stepsMs[frame - 1] : options.stepMs;
        UpdateSwarm(&gSwarm, stepMs * 1000u);
        timeUs += stepMs * 1000u;
        if ((options.every > 0 && frame % options.every == 0) || frame == frames) {
            PrintFrame(stdout, frame, timeUs, RandomState(), &gSwarm);
        }
    }
    DestroySwarm(&gSwarm);

    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int failure = errno;
        LogLine("writing the output: %s", std::strerror(failure));
        return 1;
    }
    return 0;
}
