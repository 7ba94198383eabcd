// The programs list of XScreenSaver's ~/.xscreensaver, read as the text it is: the
// `programs:` resource, whose value runs on over lines that end in a backslash, one
// entry per "\n" ([-][VISUAL:] ["NAME"] COMMAND ARGS...; "-" disables one). The edit
// that adds Glimmerwing is one insertion of text into the file, so every byte around it
// stays as it was.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

enum ProgramsListing : int32_t {
    ProgramsEntryPlanned = 0,   // the insertion appends Glimmerwing at the list's end
    ProgramsAlreadyListed = 1,  // an entry runs a glimmerwing command, enabled or not
    ProgramsNotFound = 2,       // no programs: resource
    ProgramsUnreadable = 3,     // a file this edit cannot be sure of: see the reason
};

// The text inserted, and where: the new entry with the line ends around it (and, when
// the list's last line ends it, the backslash that continues that line).
struct ProgramsInsertion {
    size_t offset;  // into the file's bytes
    size_t size;
    char text[PATH_MAX + 128];
};

// Looks for the programs: resource in the file's bytes and, unless one of its entries
// runs glimmerwing (by name or by any path to it), plans the insertion that appends
// `GL: "Glimmerwing" COMMAND -root` to the list, command being a word without white
// space, backslashes or quotes, in the layout of the other entries and with the file's
// line ends. A file with a NUL byte, two programs: resources or an entry with an
// unclosed quote is ProgramsUnreadable, its reason (a phrase) in *reason.
ProgramsListing PlanGlimmerwingEntry(const char* file, size_t size, const char* command,
                                     ProgramsInsertion* insertion, const char** reason);
