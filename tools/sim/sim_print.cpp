// Writing one frame of the swarm: the frame line, the swarm line, one line per butterfly.
#include "sim_print.h"

#include <cinttypes>

namespace {

// Writes the swarm's state as lines of name and value pairs, for comparing runs as text.
// PrintFrame starts each line, and PrintVec and PrintFloat append fields that begin with a space
// and leave the newline to it. Nine significant digits are enough to tell any two different 32-bit
// floats apart, so 0.1f appears as 0.100000001. Write results are not checked here; the sim's main
// tests the stream once at the end.
void PrintVec(FILE* out, const char* name, Vec3 v)
{
    std::fprintf(out, " %s %.9g %.9g %.9g", name, static_cast<double>(v.x),
                 static_cast<double>(v.y), static_cast<double>(v.z));
}

void PrintFloat(FILE* out, const char* name, float value)
{
    std::fprintf(out, " %s %.9g", name, static_cast<double>(value));
}

}  // namespace

void PrintFrame(FILE* out, uint64_t frame, uint64_t timeMicroseconds, uint32_t rngState,
                const Swarm* swarm)
{
    // The PRI macros give the right conversion for the fixed-width types on each platform.
    std::fprintf(out, "frame %" PRIu64 " time_us %" PRIu64 " rng %" PRIu32 "\n", frame,
                 timeMicroseconds, rngState);
    std::fprintf(out,
                 "swarm count %d current %d next %d cycle_clock %" PRIu32 " cycling %d glow %d",
                 static_cast<int>(swarm->count), static_cast<int>(swarm->currentScheme),
                 static_cast<int>(swarm->nextScheme), swarm->cycleClock, swarm->cycling ? 1 : 0,
                 swarm->glow ? 1 : 0);
    PrintVec(out, "primary", swarm->primaryColor);
    PrintVec(out, "secondary", swarm->secondaryColor);
    std::fputc('\n', out);
    for (int32_t i = 0; i < swarm->count; ++i) {
        const Butterfly& b = swarm->butterflies[i];
        // The grid may hold fewer entries than there are butterflies; -1 stands in for a missing
        // one and avoids reading past entryCount.
        int32_t cell = i < swarm->grid.entryCount ? swarm->grid.entries[i].cell : -1;
        std::fprintf(out, "butterfly %d active %d cell %d", static_cast<int>(i),
                     static_cast<int>(b.active), static_cast<int>(cell));
        PrintVec(out, "position", b.position);
        PrintVec(out, "velocity", b.velocity);
        PrintVec(out, "spawn", b.spawnDirection);
        PrintVec(out, "heading", b.heading);
        PrintFloat(out, "fade", b.fade);
        PrintFloat(out, "fade_speed", b.fadeSpeed);
        PrintFloat(out, "wing_phase", b.wingPhase);
        PrintFloat(out, "wing_rate", b.wingRate);
        PrintFloat(out, "color_mix", b.colorMix);
        PrintFloat(out, "max_speed", b.maxSpeed);
        PrintFloat(out, "max_force", b.maxForce);
        std::fputc('\n', out);
    }
}
