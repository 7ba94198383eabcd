// The configuration dialog on Linux (GTK 3), as the saver's /c, /c:HANDLE and
// no-option modes open it.
#pragma once

// Shows the dialog and runs it to its end: OK stores the settings (a save that fails
// says why in a message and leaves the dialog open), Cancel, Escape and the window's
// close button store nothing. parentWindow is 0, or the X window the dialog is
// transient for. Returns the process exit status: 0 when the dialog ran (a Cancel after
// a failed save too), 1 when it could not be shown (no display).
int RunConfigDialog(unsigned long parentWindow);
