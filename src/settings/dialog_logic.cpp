// The configuration dialog's behaviour over a record of its controls (dialog_logic.h).
#include "settings/dialog_logic.h"

#include "color/color_scheme.h"

// Carries values between the Settings and a plain record of the controls. Opening loads the
// settings into the record, OK reads the record back and saves it, and Reset rewrites the record
// alone, so a Cancel after Reset leaves the settings as they were.
const char kSaveFailedTitle[] = "Settings not saved";
const char kSaveFailedAdvice[] =
    "Your choices are still in the dialog: press OK again once that is put right, or "
    "Cancel.";

DialogControls DialogControlsFor(const Settings* settings)
{
    DialogControls controls{};
    controls.trackbarPosition = PercentFromQuantity(settings->quantity);
    controls.listSelection = settings->colorScheme;
    controls.checkState = settings->glow ? kChecked : kUnchecked;
    return controls;
}

DialogControls DefaultDialogControls()
{
    Settings defaults = DefaultSettings();
    return DialogControlsFor(&defaults);
}

void ReadDialogControls(const DialogControls* controls, Settings* settings)
{
    // A position outside 0..100 or no selection stands for the default.
    const Settings defaults = DefaultSettings();
    settings->quantity = QuantityFromPercent(controls->trackbarPosition);
    // As unsigned, -1 (no selection) becomes 0xFFFFFFFF, so the single comparison below catches
    // both a negative position and one past the last scheme.
    uint32_t selection = static_cast<uint32_t>(controls->listSelection);
    settings->colorScheme = selection >= static_cast<uint32_t>(kColorChoiceCount)
                                ? defaults.colorScheme
                                : static_cast<int8_t>(selection);
    settings->glow = controls->checkState != kUnchecked;
}

void OpenSettingsDialog(Settings* settings, DialogControls* controls)
{
    LoadSettings(settings);
    *controls = DialogControlsFor(settings);
}

DialogOutcome RunDialogCommand(int32_t id, DialogControls* controls, Settings* settings)
{
    switch (id) {
    case kIdOk:
        // The settings are overwritten before the save is tried, so after a failure they already
        // hold the new choices, while the controls stay untouched for another OK.
        ReadDialogControls(controls, settings);
        return SaveSettings(settings) == 0 ? DialogEndsWithOk : DialogSaveFailed;
    case kIdCancel:
        return DialogEndsWithCancel;
    case kIdReset:
        *controls = DefaultDialogControls();
        return DialogStaysOpen;
    default:
        return DialogIgnored;
    }
}
