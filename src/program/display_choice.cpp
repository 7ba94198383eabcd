// The choice between the X11 and the Wayland host.
#include "program/display_choice.h"

#include "text/ascii_case.h"

namespace {

// "-x11", "/X11", "--wayland", ...: the word after its leading "-", "--" or "/".
const char* OptionWord(const char* argument)
{
    if (argument[0] == '/') return argument + 1;
    if (argument[0] != '-') return nullptr;
    return argument[1] == '-' ? argument + 2 : argument + 1;
}

}  // namespace

DisplayChoice TakeDisplayChoice(int32_t* argc, char** argv)
{
    bool x11 = false;
    bool wayland = false;
    int32_t kept = 1;
    for (int32_t i = 1; i < *argc; ++i) {
        const char* word = OptionWord(argv[i]);
        if (word != nullptr && EqualIgnoringCase(word, "x11")) {
            x11 = true;
        } else if (word != nullptr && EqualIgnoringCase(word, "wayland")) {
            wayland = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = nullptr;
    *argc = kept;
    if (x11 && wayland) return DisplayChoiceConflict;
    if (x11) return DisplayChoiceX11;
    return wayland ? DisplayChoiceWayland : DisplayChoiceAuto;
}

bool UseWayland(DisplayChoice choice, bool waylandForm, bool (*compositorAnswers)())
{
    if (choice == DisplayChoiceWayland) return true;
    if (choice != DisplayChoiceAuto || !waylandForm) return false;
    return compositorAnswers();
}

bool NoDisplayNamed(DisplayChoice choice, const char* waylandDisplay, const char* x11Display)
{
    auto named = [](const char* name) { return name != nullptr && name[0] != '\0'; };
    return choice == DisplayChoiceAuto && !named(waylandDisplay) && !named(x11Display);
}
