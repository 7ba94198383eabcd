// Matching the hack option words and checking their values.
#include "host/x11/hack_options.h"

#include <cstdio>
#include <cstring>

#include "color/color_scheme.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/x11/x11_saver.h"
#include "shell/command_line.h"
#include "text/ascii_case.h"
#include "text/whole_number.h"

namespace {

// Takes the saver's options out of the command line in one pass. ParseHackOptions looks up each
// argument with MatchOption, fetches its value, and has ApplyOption check it and write it into the
// SaverRequest, while unknown arguments move down in argv. TakeX11Options wraps this and logs the
// error line. These enumerators index kOptions, so the two lists must keep the same order;
// WordCount is both the table's size and the answer for no match.
enum OptionWord : int32_t {
    WordRoot,
    WordWindowId,
    WordQuantity,
    WordColors,
    WordGlow,
    WordNoGlow,
    WordDelay,
    WordFps,
    WordDisplay,
    WordVisual,
    WordInstall,
    WordNoInstall,
    WordMono,
    WordCount,
};

// The accepted text also decides the parsing: a word with one must have a value, and a word with
// null here refuses one.
struct OptionSpec {
    const char* word;
    const char* accepted;  // what a value-taking option accepts, for its error line; or null
};

const OptionSpec kOptions[WordCount] = {
    {"root", nullptr},
    {"window-id", "a window id, decimal or 0x hex, from 1 to 4294967295"},
    {"quantity", "a whole percent from 0 to 100"},
    {"colors", "one of Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle"},
    {"glow", nullptr},
    {"no-glow", nullptr},
    {"delay", "whole microseconds from 0 to 10000000"},
    {"fps", nullptr},
    {"display", "an X display name"},
    {"visual", "a visual id, default, best, or a visual class"},
    {"install", nullptr},
    {"noinstall", nullptr},
    {"mono", nullptr},
};

// The visual words XScreenSaver's hacks take besides a number.
const char* const kVisualWords[] = {
    "default", "best",       "mono",      "gray",        "grey",        "color",     "colour",
    "gl",      "staticgray", "grayscale", "staticcolor", "pseudocolor", "truecolor", "directcolor"};

// Finds the option word of arg: "-word" or "--word", in any case, either with "=value".
// Sets *inlineValue to the text after "=" or null. Returns WordCount when arg is none
// of ours.
OptionWord MatchOption(const char* arg, const char** inlineValue)
{
    *inlineValue = nullptr;
    if (arg[0] != '-') return WordCount;
    // A lone "-" or "--" leaves an empty word, which matches nothing and so stays in argv.
    const char* word = arg + (arg[1] == '-' ? 2 : 1);
    size_t length = std::strcspn(word, "=");
    for (int32_t i = 0; i < WordCount; ++i) {
        // Comparing lengths first makes only whole words match: "-glow=1" has length 4 and finds
        // glow, while "-glo" finds nothing.
        if (std::strlen(kOptions[i].word) == length &&
            EqualIgnoringCase(kOptions[i].word, word, length)) {
            // "-delay=" gives an empty string rather than null, so the next argument is not used
            // as its value.
            if (word[length] == '=') *inlineValue = word + length + 1;
            return static_cast<OptionWord>(i);
        }
    }
    return WordCount;
}

int32_t ReportBadValue(OptionWord word, const char* value, char* errorText, size_t errorSize)
{
    const char* accepted =
        kOptions[word].accepted != nullptr ? kOptions[word].accepted : "no value";
    // Null means the command line ended before the value; a word that takes none arrives here only
    // with an unwanted one.
    if (value == nullptr) {
        std::snprintf(errorText, errorSize, "-%s needs %s", kOptions[word].word, accepted);
    } else {
        std::snprintf(errorText, errorSize, "-%s takes %s, not \"%s\"", kOptions[word].word,
                      accepted, QuoteArgument(value).text);
    }
    return 1;
}

int32_t ParseVisual(const char* text)
{
    // The number is dropped: the value is only checked, and the request does not change.
    uint32_t id = 0;
    if (ParseWindowHandle(text, &id) == 0) return 0;  // the same number forms as a window id
    for (const char* word : kVisualWords) {
        if (EqualIgnoringCase(text, word)) return 0;
    }
    return 1;
}

// Applies one option with its value (null for the words that take none); 0, or 1 when
// the value is not one the word accepts.
int32_t ApplyOption(OptionWord word, const char* value, SaverRequest* request)
{
    SettingsOverrides& o = request->overrides;
    uint32_t number = 0;
    switch (word) {
    case WordRoot:
        // Together with WordWindowId setting the kind unconditionally, this lets the given window
        // win in either order.
        if (request->kind != SaverWindowHackGiven) request->kind = SaverWindowHackRoot;
        return 0;
    case WordWindowId:
        // value is not null here or in the other value-taking cases, because ParseHackOptions has
        // fetched it or stopped.
        if (ParseWindowHandle(value, &request->window) != 0) return 1;
        request->kind = SaverWindowHackGiven;
        return 0;
    case WordQuantity:
        if (ParseWholeNumber(value, 100, &number) != 0) return 1;
        o.quantityPercent = static_cast<int32_t>(number);
        // The flag tells a given 0 percent from no option at all.
        o.hasQuantity = true;
        return 0;
    case WordColors:
        if (ParseColorSchemeName(value, &o.colorScheme) != 0) return 1;
        o.hasColorScheme = true;
        return 0;
    case WordGlow:
    case WordNoGlow:
        // Both words write one setting, so the last on the command line counts: "-glow -no-glow"
        // leaves it off.
        o.hasGlow = true;
        o.glow = word == WordGlow;
        return 0;
    case WordDelay:
        if (ParseWholeNumber(value, kMaxFrameIntervalUs, &request->frameIntervalUs) != 0) return 1;
        request->frameIntervalGiven = true;
        return 0;
    case WordFps:
        request->showFrameRate = true;
        return 0;
    case WordDisplay:
        if (value[0] == '\0') return 1;
        request->displayName = value;
        return 0;
    case WordVisual:
        return ParseVisual(value);
    case WordInstall:
    case WordNoInstall:
    case WordMono:
    case WordCount:
        return 0;  // accepted, nothing to do (see the man page)
    }
    return 0;
}

}  // namespace

int32_t ParseHackOptions(int32_t* argc, char** argv, SaverRequest* request, char* errorText,
                         size_t errorSize)
{
    if (errorSize > 0) errorText[0] = '\0';
    int32_t kept = *argc > 0 ? 1 : 0;
    bool windowIdGiven = false;
    for (int32_t i = 1; i < *argc; ++i) {
        const char* inlineValue = nullptr;
        OptionWord word = MatchOption(argv[i], &inlineValue);
        if (word == WordCount) {
            // kept never passes i, so this overwrites only slots already read. From "prog -root
            // foo -delay 5 bar", foo moves to slot 1 and bar to slot 2, and kept ends at 3.
            argv[kept++] = argv[i];
            continue;
        }
        bool takesValue = kOptions[word].accepted != nullptr;
        const char* value = inlineValue;
        if (takesValue && value == nullptr) {
            if (i + 1 >= *argc) return ReportBadValue(word, nullptr, errorText, errorSize);
            // The next argument is taken whatever it looks like: "-display -root" makes "-root"
            // the display name.
            value = argv[++i];
        } else if (!takesValue && value != nullptr) {
            return ReportBadValue(word, value, errorText, errorSize);
        }
        // Checked before ApplyOption, so a second id never replaces the first in the request.
        if (word == WordWindowId && windowIdGiven) {
            std::snprintf(errorText, errorSize, "-window-id: give it once");
            return 1;
        }
        windowIdGiven = windowIdGiven || word == WordWindowId;
        if (ApplyOption(word, value, request) != 0)
            return ReportBadValue(word, value, errorText, errorSize);
    }
    *argc = kept;
    // When nothing was taken out, this writes to argv[argc], so the array needs that extra slot,
    // as main's has.
    argv[kept] = nullptr;
    return 0;
}

int32_t TakeX11Options(int32_t* argc, char** argv, SaverRequest* request)
{
    char errorText[256];
    if (ParseHackOptions(argc, argv, request, errorText, sizeof errorText) == 0) return 0;
    // The text can quote the user's argument, so it is passed as data and never as the format.
    LogLine("%s", errorText);
    return 1;
}
