// The hack option words and settings overrides: matching and value checks.
#include "shell/hack_options.h"

#include <cstdio>
#include <cstring>

#include "color/ascii_case.h"
#include "color/color_scheme.h"
#include "shell/command_line.h"

namespace {

// The values index kOptions. WordCount is both the table's size and the answer for an argument
// that matches no word.
enum OptionWord : int32_t {
    WordRoot,
    WordWindowId,
    WordQuantity,
    WordColors,
    WordGlow,
    WordNoGlow,
    WordCount,
};

struct OptionSpec {
    const char* word;
    bool takesValue;
};

// The rows must stay in the order of OptionWord, since MatchOption casts the row number back to
// it.
const OptionSpec kOptions[WordCount] = {
    {"root", false},  {"window-id", true}, {"quantity", true},
    {"colors", true}, {"glow", false},     {"no-glow", false},
};

// Finds the option word of arg: "-word" or "--word", in any case like the saver's other
// options, either with "=value". Sets *inlineValue to the text after "=" or null.
// Returns WordCount when arg is none of ours.
OptionWord MatchOption(const char* arg, const char** inlineValue)
{
    *inlineValue = nullptr;
    if (arg[0] != '-') return WordCount;
    const char* word = arg + (arg[1] == '-' ? 2 : 1);
    // Stops at "=" or at the end: "--Quantity=50" gives length 8 and the inline value "50".
    size_t length = std::strcspn(word, "=");
    for (int32_t i = 0; i < WordCount; ++i) {
        // The lengths must agree as well, so neither a shortened word nor a longer one such as
        // "-glowing" matches.
        if (std::strlen(kOptions[i].word) == length &&
            EqualIgnoringCase(kOptions[i].word, word, length)) {
            if (word[length] == '=') *inlineValue = word + length + 1;
            return static_cast<OptionWord>(i);
        }
    }
    return WordCount;
}

// A short printable copy of a value for the error line: control bytes become '?', and
// anything beyond 40 characters is cut with "...".
void QuoteValue(const char* value, char* out, size_t outSize)
{
    size_t n = 0;
    // Leaves room for the dots and the NUL: 40 + 3 + 1 fits the caller's 48 bytes. outSize must be
    // at least 4, or the subtraction wraps.
    const size_t limit = outSize < 45 ? outSize - 4 : 40;
    for (; value[n] != '\0' && n < limit; ++n) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and turn into '?'.
        unsigned char c = static_cast<unsigned char>(value[n]);
        out[n] = (c < 0x20 || c == 0x7f) ? '?' : value[n];
    }
    if (value[n] != '\0') {
        std::memcpy(out + n, "...", 3);
        n += 3;
    }
    out[n] = '\0';
}

// What each value-taking option accepts, for its error line.
const char* AcceptedValues(OptionWord word)
{
    switch (word) {
    case WordWindowId:
        return "a window id, decimal or 0x hex, from 1 to 4294967295";
    case WordQuantity:
        return "a whole percent from 0 to 100";
    case WordColors:
        // Only text for the user; ParseColorSchemeName does the matching, so a change to the names
        // has to be made in both places.
        return "one of Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle";
    default:
        return "no value";
    }
}

// Returns the result code so that the parser can report and return at once. A null value means
// that the option came last with nothing after it.
HackParseResult ReportBadValue(OptionWord word, const char* value, char* errorText,
                               size_t errorSize)
{
    if (errorText == nullptr || errorSize == 0) return HackParseBadValue;
    const char* accepted = AcceptedValues(word);
    if (value == nullptr) {
        std::snprintf(errorText, errorSize, "-%s needs %s", kOptions[word].word, accepted);
    } else {
        char quoted[48];
        QuoteValue(value, quoted, sizeof quoted);
        std::snprintf(errorText, errorSize, "-%s takes %s, not \"%s\"", kOptions[word].word,
                      accepted, quoted);
    }
    return HackParseBadValue;
}

// A whole decimal number of at most 3 digits, 0 to 100.
int32_t ParsePercent(const char* text, int32_t* percent)
{
    size_t digits = std::strspn(text, "0123456789");
    // Refuses an empty text, a sign, blanks and anything after the digits.
    if (digits == 0 || text[digits] != '\0') return 1;
    // Stops at one digit, so "000" still leaves a 0 to convert.
    while (digits > 1 && *text == '0') {  // leading zeros: "007" is 7
        ++text;
        --digits;
    }
    // Checked before the conversion, so a long number cannot overflow value. "0100" has lost its
    // zero by now and passes as 100.
    if (digits > 3) return 1;
    int32_t value = 0;
    for (size_t i = 0; i < digits; ++i) value = value * 10 + (text[i] - '0');
    if (value > 100) return 1;
    *percent = value;
    return 0;
}

}  // namespace

// Takes the known options out of argv and closes the gaps, leaving the rest in order for the
// caller. options is not reset here: its mode must come in as HackModeNone. *argc changes only on
// success, while argv may already be partly shifted when an error returns.
HackParseResult ParseHackOptions(int32_t* argc, char** argv, HackOptions* options,
                                 char* errorText, size_t errorSize)
{
    if (errorText != nullptr && errorSize > 0) errorText[0] = '\0';
    int32_t kept = *argc > 0 ? 1 : 0;
    for (int32_t i = 1; i < *argc; ++i) {
        const char* inlineValue = nullptr;
        OptionWord word = MatchOption(argv[i], &inlineValue);
        if (word == WordCount) {
            // kept never passes i, so this overwrites only entries that have been read.
            argv[kept++] = argv[i];
            continue;
        }
        const char* value = inlineValue;
        if (kOptions[word].takesValue && value == nullptr) {
            if (i + 1 >= *argc) return ReportBadValue(word, nullptr, errorText, errorSize);
            // The next argument is taken even if it starts with a dash: "-quantity -root" fails
            // with "-root" as a bad percent.
            value = argv[++i];
        } else if (!kOptions[word].takesValue && value != nullptr) {
            // Even "-glow=" is refused, because its inline value is empty but not null.
            return ReportBadValue(word, value, errorText, errorSize);
        }
        SettingsOverrides& o = options->overrides;
        // Holds in either order and for the same option twice. The settings options may repeat,
        // and the last one wins.
        if ((word == WordRoot || word == WordWindowId) && options->mode != HackModeNone) {
            if (errorText != nullptr && errorSize > 0) {
                std::snprintf(errorText, errorSize,
                              "-%s: give only one of -root and -window-id, once",
                              kOptions[word].word);
            }
            return HackParseTwoModes;
        }
        switch (word) {
        case WordRoot:
            options->mode = HackModeRoot;
            break;
        case WordWindowId:
            if (ParseWindowHandle(value, &options->windowId) != 0) {
                return ReportBadValue(word, value, errorText, errorSize);
            }
            // Set only after the id has parsed, so this mode always comes with a usable windowId.
            options->mode = HackModeWindowId;
            break;
        case WordQuantity:
            if (ParsePercent(value, &o.quantityPercent) != 0) {
                return ReportBadValue(word, value, errorText, errorSize);
            }
            o.hasQuantity = true;
            break;
        case WordColors:
            if (ParseColorSchemeName(value, &o.colorScheme) != 0) {
                return ReportBadValue(word, value, errorText, errorSize);
            }
            o.hasColorScheme = true;
            break;
        case WordGlow:
        case WordNoGlow:
            o.hasGlow = true;
            o.glow = word == WordGlow;
            break;
        case WordCount:
            break;
        }
    }
    *argc = kept;
    // kept can equal the old count, so argv needs a slot past its last argument, as main's has.
    // "prog -root -x" ends as "prog -x", a count of 2 and this null.
    argv[kept] = nullptr;
    return HackParseOk;
}
