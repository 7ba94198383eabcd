// The GTK side of the configuration dialog: the window and its widgets, for
// RunConfigDialog, its watches and the tests that drive the real widgets.
#pragma once

#include <gtk/gtk.h>

#include "settings/dialog_logic.h"
#include "settings/dialog_template.h"

struct ConfigDialog {
    GtkWidget* window;
    GtkWidget* layout;                         // GtkFixed holding every control
    GtkWidget* controls[kDialogControlCount];  // in template order
    GtkWidget* ok;
    GtkWidget* cancel;
    GtkWidget* reset;
    GtkWidget* trackbar;
    GtkWidget* glow;
    GtkWidget* list;
    GtkWidget* saveFailure;  // the message of a failed OK while it is shown, else null
    Settings settings;
    DialogOutcome outcome;  // DialogStaysOpen until OK or Cancel ends it
    guint signalWatch;      // the GLib source of the signal pipe, 0 once it has fired
    int32_t charWidth;      // the dialog font's average character width, pixels
    int32_t charHeight;     // and its height: the base of the dialog units
};

// Loads the settings and builds the window showing them (not yet shown). GTK must be
// initialised. Returns 0, or 1 when the window cannot be built.
int32_t CreateConfigDialog(ConfigDialog* dialog);
// Shows the window with the focus on OK, transient for parentWindow unless it is 0.
void ShowConfigDialog(ConfigDialog* dialog, unsigned long parentWindow);
void DestroyConfigDialog(ConfigDialog* dialog);
// Ends the dialog like Cancel, storing nothing, unless it has already ended.
void CancelConfigDialog(ConfigDialog* dialog);

// The dialog-unit rectangle of a template control, in pixels of this dialog's font.
int32_t DialogUnitsToPixelsX(const ConfigDialog* dialog, int32_t x);
int32_t DialogUnitsToPixelsY(const ConfigDialog* dialog, int32_t y);

// The three controls' states, read from and written to the widgets.
DialogControls ReadDialogWidgets(const ConfigDialog* dialog);
void ShowDialogControls(ConfigDialog* dialog, const DialogControls* controls);
