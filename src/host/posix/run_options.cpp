// The run options' table, its parser, the usage line, the help text and the version line.
#include "host/posix/run_options.h"

#include <cstdio>
#include <cstring>

#include "color/color_scheme.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "saver/command_line.h"
#include "saver/frame_period.h"
#include "text/ascii_case.h"
#include "text/whole_number.h"

#include "glimmerwing_build_info.h"  // generated: the version

// One line, so that an error is always two lines: what is wrong, and this.
const char kUsageLine[] =
    "usage: glimmerwing [-s | -p WINDOW | -l WINDOW | -c[:WINDOW] | -a WINDOW | -window | "
    "-root | -window-id WINDOW] [-quantity 0..100] [-colors NAME] [-glow | -no-glow] "
    "[-delay MICROSECONDS] [-fps] [-display NAME] [-visual ID|default|best] "
    "[-install | -noinstall] [-mono] [-x11 | -wayland] [-xscreensaver-add] [-help | -version]\n";

const char kHelpText[] =
    "Modes (one; options in either case, after - or /):\n"
    "  -s                    full screen; a key, a click or pointer motion ends it\n"
    "  -p WINDOW, -l WINDOW  preview: a child filling the given window\n"
    "  -c, -c:WINDOW         the settings dialog (also with no option at all)\n"
    "  -a WINDOW             nothing: under X11 the session's locker owns the password\n"
    "  -window               an ordinary window for trying the saver out\n"
    "  -root                 as an XScreenSaver hack: into $XSCREENSAVER_WINDOW, else\n"
    "                        the root window\n"
    "  -window-id WINDOW     as an XScreenSaver hack: into the given window (wins over\n"
    "                        -root)\n"
    "Settings for this run only (-root and -window-id start from the defaults, the\n"
    "other modes from the stored settings; the dialog ignores them):\n"
    "  -quantity PERCENT     how many butterflies: 0 (20) to 100 (150)\n"
    "  -colors NAME          Emerald, Lapis, Amber, Amethyst, Ruby, Random or Cycle\n"
    "  -glow, -no-glow       the glow on or off\n"
    "XScreenSaver's hack options:\n"
    "  -delay MICROSECONDS   time between frames, 0 to 10000000 (default 10000; in the\n"
    "                        power-saver profile or on battery every other one drawn\n"
    "                        unless GLIMMERWING_POWER_SAVING=0)\n"
    "  -fps                  draw the frame rate in the window's corner\n"
    "  -display NAME         the X display to draw on (default $DISPLAY)\n"
    "  -visual ID|default|best, -install, -noinstall, -mono\n"
    "                        accepted and ignored: the saver chooses its own visual\n"
    "                        and colormap, and always draws in colour\n"
    "XScreenSaver's list:\n"
    "  -xscreensaver-add     add Glimmerwing to the programs list of ~/.xscreensaver\n"
    "Display system (default: Wayland for -s and -window when $WAYLAND_DISPLAY names a\n"
    "compositor that answers, else X11):\n"
    "  -x11, -wayland        use this one; -s and -window have a Wayland form (the\n"
    "                        preview, -root and -window-id need X11)\n"
    "  -help, --help         this text\n"
    "  -version, --version   the version, one line\n"
    "WINDOW is an X window id, decimal or hexadecimal after 0x.\n";

const char kVersionLine[] = "glimmerwing " GLIMMERWING_VERSION_TEXT "\n";

namespace {

// The largest -delay: ten seconds between frames.
constexpr uint32_t kMaxFrameIntervalUs = 10000000;

// What a word sets in RunOptions (ApplyOption).
enum OptionSets : int32_t {
    SetsDisplayX11,      // display
    SetsDisplayWayland,  // display
    SetsHackRoot,        // request.kind, unless -window-id gave it
    SetsHackWindow,      // request.kind and request.window
    SetsQuantity,        // request.overrides: quantityPercent
    SetsColorScheme,     // request.overrides: colorScheme
    SetsGlowOn,          // request.overrides: glow
    SetsGlowOff,         // request.overrides: glow
    SetsFrameInterval,   // request.frameIntervalUs and frameIntervalGiven
    SetsShowFrameRate,   // request.showFrameRate
    SetsDisplayName,     // request.displayName
    SetsNothingVisual,   // nothing: its value checked, a visual id or word
    SetsNothing,         // nothing: accepted for XScreenSaver's sake
    SetsAddToList,       // addToXScreenSaver
};

struct RunOption {
    const char* word;               // after "-" or "--" (a display word after "/" too), in any case
    OptionSets sets;                // what it sets
    const char* byDefault;          // what holds when it is not given
    const char* accepts = nullptr;  // its values, as its error line names them; null: none
};

// The default of the settings for one run.
constexpr const char* kStoredSetting = "the stored setting (the default for -root, -window-id)";

const RunOption kRunOptions[] = {
    // The display system: taken first, wherever they stand, each a whole word.
    {.word = "x11", .sets = SetsDisplayX11, .byDefault = "the program's choice (display_choice.h)"},
    {.word = "wayland",
     .sets = SetsDisplayWayland,
     .byDefault = "the program's choice (display_choice.h)"},
    // XScreenSaver's modes.
    {.word = "root", .sets = SetsHackRoot, .byDefault = "the saver's own mode (-s, -p, -c...)"},
    {.word = "window-id",
     .sets = SetsHackWindow,
     .byDefault = "the saver's own mode (-s, -p, -c...)",
     .accepts = "a window id, decimal or 0x hex, from 1 to 4294967295"},
    // The settings for one run.
    {.word = "quantity",
     .sets = SetsQuantity,
     .byDefault = kStoredSetting,
     .accepts = "a whole percent from 0 to 100"},
    {.word = "colors",
     .sets = SetsColorScheme,
     .byDefault = kStoredSetting,
     .accepts = "one of Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle"},
    {.word = "glow", .sets = SetsGlowOn, .byDefault = kStoredSetting},
    {.word = "no-glow", .sets = SetsGlowOff, .byDefault = kStoredSetting},
    // XScreenSaver's standard hack options.
    {.word = "delay",
     .sets = SetsFrameInterval,
     .byDefault = "10000; every other tick drawn while the power state saves power",
     .accepts = "whole microseconds from 0 to 10000000"},
    {.word = "fps", .sets = SetsShowFrameRate, .byDefault = "no frame rate drawn"},
    {.word = "display",
     .sets = SetsDisplayName,
     .byDefault = "$DISPLAY",
     .accepts = "an X display name"},
    {.word = "visual",
     .sets = SetsNothingVisual,
     .byDefault = "the saver's own visual",
     .accepts = "a visual id, default, best, or a visual class"},
    {.word = "install", .sets = SetsNothing, .byDefault = "the saver's own colormap"},
    {.word = "noinstall", .sets = SetsNothing, .byDefault = "the saver's own colormap"},
    {.word = "mono", .sets = SetsNothing, .byDefault = "drawn in colour"},
    // Glimmerwing into XScreenSaver's list (xscreensaver_add.h) instead of a run.
    {.word = "xscreensaver-add",
     .sets = SetsAddToList,
     .byDefault = "the saver runs; ~/.xscreensaver is left alone"},
};

// The visual words XScreenSaver's hacks take besides a number.
const char* const kVisualWords[] = {
    "default", "best",       "mono",      "gray",        "grey",        "color",     "colour",
    "gl",      "staticgray", "grayscale", "staticcolor", "pseudocolor", "truecolor", "directcolor"};

bool IsDisplayWord(const RunOption& option)
{
    return option.sets == SetsDisplayX11 || option.sets == SetsDisplayWayland;
}

// The row of arg: a display word ("-x11", "--x11", "/x11", whole) when displayWords,
// else one of the others ("-word" or "--word", either with "=value", *inlineValue then
// set to the value). Null when arg is no such word.
const RunOption* MatchWord(const char* arg, bool displayWords, const char** inlineValue)
{
    *inlineValue = nullptr;
    const char* body = nullptr;
    if (displayWords && arg[0] == '/') {
        body = arg + 1;
    } else if (arg[0] == '-') {
        body = arg + (arg[1] == '-' ? 2 : 1);
    } else {
        return nullptr;
    }
    size_t length = displayWords ? std::strlen(body) : std::strcspn(body, "=");
    for (const RunOption& option : kRunOptions) {
        if (IsDisplayWord(option) != displayWords || std::strlen(option.word) != length ||
            !EqualIgnoringCase(option.word, body, length)) {
            continue;
        }
        if (body[length] == '=') *inlineValue = body + length + 1;
        return &option;
    }
    return nullptr;
}

int32_t ReportBadValue(const RunOption& option, const char* value, char* errorText,
                       size_t errorSize)
{
    const char* accepted = option.accepts != nullptr ? option.accepts : "no value";
    if (value == nullptr) {
        std::snprintf(errorText, errorSize, "-%s needs %s", option.word, accepted);
    } else {
        std::snprintf(errorText, errorSize, "-%s takes %s, not \"%s\"", option.word, accepted,
                      QuoteArgument(value).text);
    }
    return 1;
}

int32_t ParseVisual(const char* text)
{
    uint32_t id = 0;
    if (ParseWindowHandle(text, &id) == 0) return 0;  // the same number forms as a window id
    for (const char* word : kVisualWords) {
        if (EqualIgnoringCase(text, word)) return 0;
    }
    return 1;
}

// Applies one word with its value (null for the words that take none); 0, or 1 when the
// value is not one the word accepts.
int32_t ApplyOption(const RunOption& option, const char* value, RunOptions* options)
{
    SaverRequest* request = &options->request;
    SettingsOverrides& o = request->overrides;
    uint32_t number = 0;
    switch (option.sets) {
    case SetsDisplayX11:
        options->display = DisplayChoiceX11;
        return 0;
    case SetsDisplayWayland:
        options->display = DisplayChoiceWayland;
        return 0;
    case SetsHackRoot:
        if (request->kind != SaverWindowHackGiven) request->kind = SaverWindowHackRoot;
        return 0;
    case SetsHackWindow:
        if (ParseWindowHandle(value, &request->window) != 0) return 1;
        request->kind = SaverWindowHackGiven;
        return 0;
    case SetsQuantity:
        if (ParseWholeNumber(value, 100, &number) != 0) return 1;
        o.quantityPercent = static_cast<int32_t>(number);
        o.hasQuantity = true;
        return 0;
    case SetsColorScheme:
        if (ParseColorSchemeName(value, &o.colorScheme) != 0) return 1;
        o.hasColorScheme = true;
        return 0;
    case SetsGlowOn:
    case SetsGlowOff:
        o.hasGlow = true;
        o.glow = option.sets == SetsGlowOn;
        return 0;
    case SetsFrameInterval:
        if (ParseWholeNumber(value, kMaxFrameIntervalUs, &request->frameIntervalUs) != 0) return 1;
        request->frameIntervalGiven = true;
        return 0;
    case SetsShowFrameRate:
        request->showFrameRate = true;
        return 0;
    case SetsDisplayName:
        if (value[0] == '\0') return 1;
        request->displayName = value;
        return 0;
    case SetsNothingVisual:
        return ParseVisual(value);
    case SetsNothing:
        return 0;
    case SetsAddToList:
        options->addToXScreenSaver = true;
        return 0;
    }
    return 0;
}

// Takes the table's words of one kind (the display words, or the others) out of argv,
// each with its value, keeping the rest in order.
int32_t TakeWords(int32_t* argc, char** argv, bool displayWords, RunOptions* options,
                  char* errorText, size_t errorSize)
{
    int32_t kept = *argc > 0 ? 1 : 0;
    bool windowIdGiven = false;
    for (int32_t i = 1; i < *argc; ++i) {
        const char* inlineValue = nullptr;
        const RunOption* option = MatchWord(argv[i], displayWords, &inlineValue);
        if (option == nullptr) {
            argv[kept++] = argv[i];
            continue;
        }
        bool takesValue = option->accepts != nullptr;
        const char* value = inlineValue;
        if (takesValue && value == nullptr) {
            if (i + 1 >= *argc) return ReportBadValue(*option, nullptr, errorText, errorSize);
            value = argv[++i];
        } else if (!takesValue && value != nullptr) {
            return ReportBadValue(*option, value, errorText, errorSize);
        }
        if (option->sets == SetsHackWindow && windowIdGiven) {
            std::snprintf(errorText, errorSize, "-window-id: give it once");
            return 1;
        }
        windowIdGiven = windowIdGiven || option->sets == SetsHackWindow;
        DisplayChoice displayBefore = options->display;
        if (ApplyOption(*option, value, options) != 0) {
            return ReportBadValue(*option, value, errorText, errorSize);
        }
        if (displayBefore != DisplayChoiceAuto && displayBefore != options->display) {
            std::snprintf(errorText, errorSize, "-x11 and -wayland exclude each other");
            return 1;
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    return 0;
}

}  // namespace

namespace {

// Whether "-word" or "--word", whole and in any case, is anywhere in argv.
bool HasWord(int32_t argc, char** argv, const char* word)
{
    size_t length = std::strlen(word);
    for (int32_t i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') continue;
        const char* body = arg + (arg[1] == '-' ? 2 : 1);
        if (std::strlen(body) == length && EqualIgnoringCase(body, word, length)) return true;
    }
    return false;
}

}  // namespace

bool AsksForHelp(int32_t argc, char** argv) { return HasWord(argc, argv, "help"); }

bool AsksForVersion(int32_t argc, char** argv) { return HasWord(argc, argv, "version"); }

int32_t ParseRunOptions(int32_t* argc, char** argv, RunOptions* options, char* errorText,
                        size_t errorSize)
{
    *options = RunOptions{};
    options->display = DisplayChoiceAuto;
    options->request.kind = SaverWindowFullScreen;
    options->request.frameIntervalUs = kDefaultFramePeriodUs;
    if (errorSize > 0) errorText[0] = '\0';
    // The display words first, so that none is taken as another word's value.
    if (TakeWords(argc, argv, true, options, errorText, errorSize) != 0) return 1;
    return TakeWords(argc, argv, false, options, errorText, errorSize);
}

int32_t TakeRunOptions(int32_t* argc, char** argv, RunOptions* options)
{
    char errorText[256];
    if (ParseRunOptions(argc, argv, options, errorText, sizeof errorText) == 0) return 0;
    LogLine("%s", errorText);
    return 1;
}

const char* RunOptionWord(int32_t index)
{
    constexpr int32_t count = sizeof kRunOptions / sizeof kRunOptions[0];
    return index >= 0 && index < count ? kRunOptions[index].word : nullptr;
}
