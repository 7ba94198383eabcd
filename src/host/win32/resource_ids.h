// Resource numbers shared by the resource script, the saver library and the tests. Plain
// #defines: the resource compiler reads this file too. The dialog's own numbers live
// with the dialog's logic.
#pragma once

#include "settings/dialog_ids.h"

#define GLIMMERWING_STRING_DESCRIPTION 1
#define GLIMMERWING_ICON 100    // the first icon group: Explorer's picture
#define GLIMMERWING_MANIFEST 1  // the process's application manifest
