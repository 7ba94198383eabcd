// What the configuration dialog watches around its widgets: the display's connection
// (its opening within a deadline, then a lost X server or Wayland compositor) and the
// signal pipe, for RunConfigDialog.
#pragma once

#include <cstdint>

struct ConfigDialog;

// Opens GTK's display within the deadline, the signal handlers installed. From then on
// a lost X server or Wayland compositor ends the process with a line of the dialog's
// own and status 1. Returns 0, or 1 after saying why no display opened.
int32_t ConnectToDisplay();

// From the signal pipe's first byte on, the dialog ends like Cancel. The watch points
// at dialog, so it is destroyed before the dialog.
void CreateSignalWatch(ConfigDialog* dialog);
void DestroySignalWatch(ConfigDialog* dialog);
