// -xscreensaver-add: Glimmerwing appended to the programs list of the user's
// ~/.xscreensaver (xscreensaver_list.h), which the XScreenSaver daemon and its settings
// program notice and read again by themselves; and the same look at the file without
// the edit, for glimmerwing-idle's line where the daemon runs. The file is changed through the safe
// files (safe_files.h): replaced atomically with its mode (and owner), the file as it
// was kept beside it as .xscreensaver.bak (.bak.1 and on when those are taken). A
// missing file, one without a programs list or one that cannot be edited safely stays
// as it is.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

// Adds the entry unless one runs glimmerwing already. Returns the exit status: 0 with
// one line on stdout (added, or listed already), or 1 with one line on stderr and the
// file unchanged.
int32_t AddToXScreenSaverList();

enum XScreenSaverListing : int32_t {
    XScreenSaverListsGlimmerwing = 0,  // an entry runs glimmerwing, enabled or not
    XScreenSaverLacksGlimmerwing = 1,  // a programs: list without it, or no list
    XScreenSaverFileMissing = 2,       // no ~/.xscreensaver: the daemon runs its defaults
    XScreenSaverFileUnreadable = 3,    // see the reason
};

struct XScreenSaverListLook {
    XScreenSaverListing listing;
    char path[PATH_MAX];  // the file, fit to show in a line
    char reason[256];     // with XScreenSaverFileUnreadable, a phrase
};

// Reads ~/.xscreensaver as -xscreensaver-add does and tells whether Glimmerwing is in its
// programs: list. Changes nothing, prints nothing.
void LookForGlimmerwingInXScreenSaverList(XScreenSaverListLook* look);
