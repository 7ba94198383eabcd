// The choice between the X11 and the Wayland host.
#include "program/display_choice.h"

bool UseWayland(DisplayChoice choice, bool waylandForm, bool (*compositorAnswers)())
{
    // A forced Wayland wins even for a kind without a Wayland form.
    if (choice == DisplayChoiceWayland) return true;
    if (choice != DisplayChoiceAuto || !waylandForm) return false;
    return compositorAnswers();
}

bool NoDisplayNamed(DisplayChoice choice, const char* waylandDisplay, const char* x11Display)
{
    auto named = [](const char* name) { return name != nullptr && name[0] != '\0'; };
    // Either forced choice makes this false, even with both names missing.
    return choice == DisplayChoiceAuto && !named(waylandDisplay) && !named(x11Display);
}
