// The configuration dialog's layout table (dialog_template.h).
#include "settings/dialog_template.h"

#include "settings/dialog_logic.h"

#include "glimmerwing_build_info.h"  // generated: the product line from the project version

// Holds the dialog's fixed strings and a constant table with one row for each control, from which
// a dialog can be built.
const char kDialogTitle[] = "Glimmerwing Setup";
const char kDialogProductLine[] = GLIMMERWING_PRODUCT_LINE;
// The contact row stores this array's address, so a host can recognise the row by pointer and put
// its own text there.
const char kDialogContactText[] = "(contact)";

// Rows with a null text show their own content. Fewer rows than kDialogControlCount would leave
// zeroed entries at the end. The drop-down list's height of 86 includes its opened part.
const DialogControlTemplate kDialogControls[kDialogControlCount] = {
    {kIdOk, DialogDefaultButton, "OK", true, 50, 154, 50, 14},
    {kIdCancel, DialogPushButton, "Cancel", true, 112, 154, 50, 14},
    {kIdQuantityTrackbar, DialogTrackbar, nullptr, true, 52, 87, 100, 20},
    {kIdStatic, DialogLabelLeft, kDialogProductLine, false, 39, 15, 91, 8},
    {kIdStatic, DialogLabelCenter, kDialogContactText, false, 27, 24, 116, 8},
    {kIdButterfliesLabel, DialogLabelLeft, "Butterflies:", false, 16, 91, 36, 8},
    {kIdFewLabel, DialogLabelNoWrap, "Few", false, 54, 79, 15, 10},
    {kIdManyLabel, DialogLabelNoWrap, "Many", false, 134, 79, 18, 10},
    {kIdReset, DialogPushButton, "Reset", true, 59, 124, 50, 14},
    {kIdGlowCheckBox, DialogCheckBox, "Glow", true, 57, 65, 31, 10},
    {kIdColorsLabel, DialogLabelLeft, "Colors:", false, 28, 47, 24, 8},
    {kIdColorList, DialogDropDownList, nullptr, true, 58, 45, 64, 86},
};
