// What the configuration dialog does, apart from any toolkit: the control ids, the
// three controls' states as a plain record, and what opening the dialog, OK, Cancel
// and "Reset" do to them and to the Settings. Each host reads its real controls into
// the record, calls these, and writes the record back.
#pragma once

#include <cstdint>

#include "settings/dialog_ids.h"
#include "settings/settings.h"

constexpr int32_t kIdOk = 1;  // the platform's numbers for OK, Cancel and static text
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdStatic = -1;
constexpr int32_t kIdQuantityTrackbar = GLIMMERWING_CONTROL_QUANTITY;
constexpr int32_t kIdReset = GLIMMERWING_CONTROL_RESET;
constexpr int32_t kIdButterfliesLabel = GLIMMERWING_CONTROL_QUANTITY_LABEL;
constexpr int32_t kIdColorsLabel = GLIMMERWING_CONTROL_COLORS_LABEL;
constexpr int32_t kIdFewLabel = GLIMMERWING_CONTROL_FEW_LABEL;
constexpr int32_t kIdManyLabel = GLIMMERWING_CONTROL_MANY_LABEL;
constexpr int32_t kIdGlowCheckBox = GLIMMERWING_CONTROL_GLOW;
constexpr int32_t kIdColorList = GLIMMERWING_CONTROL_COLORS;

// Trackbar range and tick spacing.
constexpr int32_t kTrackbarMin = 0;
constexpr int32_t kTrackbarMax = kQuantityPercentMax;
constexpr int32_t kTrackbarTickEvery = 10;

// Check box states, as the platform reports them.
constexpr int32_t kUnchecked = 0;
constexpr int32_t kChecked = 1;
constexpr int32_t kIndeterminate = 2;

// The message a failed OK shows over the dialog: its title ("Settings not saved", also
// its headline) and, below the host's reason, what the user can do next.
extern const char kSaveFailedTitle[];
extern const char kSaveFailedAdvice[];

// The states of the three controls that carry settings.
struct DialogControls {
    int32_t trackbarPosition;  // 0..100 as shown
    int32_t listSelection;     // list position = ColorScheme value; -1 when none
    int32_t checkState;        // kUnchecked, kChecked or kIndeterminate
};

enum DialogOutcome : int32_t {
    DialogIgnored = 0,     // not a command of this dialog: leave it to the platform
    DialogStaysOpen = 1,   // handled; the controls may have changed
    DialogEndsWithOk = 2,  // settings read from the controls and saved
    DialogEndsWithCancel = 3,
    DialogSaveFailed = 4,  // OK could not save: the dialog stays open as it is, and the
                           // host says why, so the user can fix it and press OK again
};

// The controls showing the given settings.
DialogControls DialogControlsFor(const Settings* settings);
// What "Reset" shows: the controls of DefaultSettings (50, "Cycle", checked).
DialogControls DefaultDialogControls();
// The settings the controls stand for, with the defaults' quantity for a position above
// 100 and their colour for no selection; glow stays on unless the box is unchecked.
void ReadDialogControls(const DialogControls* controls, Settings* settings);

// Opening the dialog: loads the settings and gives the controls' first states.
void OpenSettingsDialog(Settings* settings, DialogControls* controls);
// A command from control `id`: OK reads the controls and saves (DialogSaveFailed when
// the store refuses), Cancel stores nothing, "Reset" puts the controls back to their
// defaults; any other id is ignored.
DialogOutcome RunDialogCommand(int32_t id, DialogControls* controls, Settings* settings);
