// The configuration dialog's layout: its size, title and controls in template order
// (which is also the tab order), positions in dialog units. The GTK dialog is built
// from this table; the Windows resource script says the same.
#pragma once

#include <cstdint>

enum DialogControlKind : int32_t {
    DialogDefaultButton,  // the button Enter presses
    DialogPushButton,
    DialogTrackbar,      // ticks below, no value shown
    DialogLabelLeft,     // static text, left aligned (may wrap)
    DialogLabelCenter,   // static text, centred
    DialogLabelNoWrap,   // static text, left aligned on one line
    DialogCheckBox,      // checks and unchecks itself when pressed
    DialogDropDownList,  // a list to pick from, no text entry, not sorted
};

struct DialogControlTemplate {
    int32_t id;
    DialogControlKind kind;
    const char* text;  // nullptr: no text; kDialogContactText: the contact line
    bool tabStop;
    int32_t x, y, width, height;  // dialog units
};

constexpr int32_t kDialogWidth = 169;  // dialog units
constexpr int32_t kDialogHeight = 175;
constexpr int32_t kDialogControlCount = 12;

extern const char kDialogTitle[];        // "Glimmerwing Setup"
extern const char kDialogProductLine[];  // "Glimmerwing " and the project version
// Marks the contact line in the table; its text is a build setting of each host.
extern const char kDialogContactText[];
extern const DialogControlTemplate kDialogControls[kDialogControlCount];
