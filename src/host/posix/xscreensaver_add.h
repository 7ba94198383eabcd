// -xscreensaver-add: Glimmerwing appended to the programs list of the user's
// ~/.xscreensaver (xscreensaver_list.h), which the XScreenSaver daemon and its settings
// program notice and read again by themselves. The file is changed through the safe
// files (safe_files.h): replaced atomically with its mode (and owner), the file as it
// was kept beside it as .xscreensaver.bak (.bak.1 and on when those are taken). A
// missing file, one without a programs list or one that cannot be edited safely stays
// as it is.
#pragma once

#include <cstdint>

// Adds the entry unless one runs glimmerwing already. Returns the exit status: 0 with
// one line on stdout (added, or listed already), or 1 with one line on stderr and the
// file unchanged.
int32_t AddToXScreenSaverList();
