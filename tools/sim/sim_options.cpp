// Parsing of glimmerwing-sim's options. Numbers are strict: decimal digits only (a
// decimal fraction for --quantity), no sign, no spaces, no trailing text, in range.
#include "sim_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "color/color_scheme.h"
#include "host/posix/quoted_argument.h"
#include "text/ascii_case.h"

// Turns the command line into a SimOptions and stops at the first argument it cannot use.
// ParseSimOptions splits an option into name and value and passes most values to a small parser,
// which only reports success or failure; the error text is written in ParseSimOptions.
// ParseUnsigned also serves colour numbers, views and step lists. Fields whose option is absent
// keep what the caller's struct holds, and a repeated option overwrites the earlier one. The usage
// line must stay first and alone in this text, because glimmerwing-render prints what follows the
// first newline under its own usage.
const char* const kSimUsage =
    "usage: glimmerwing-sim [options]\n"
    "  --seed N          seed of the random generator (unsigned 32-bit, default 1)\n"
    "  --quantity Q      the quantity setting, 0 to 1 (default 0.5)\n"
    "  --color C         Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle or 0..6\n"
    "                    (default Cycle)\n"
    "  --glow on|off     the glow setting (default on)\n"
    "  --view WxH        client size in pixels (default 800x600)\n"
    "  --frames N        number of frames to advance (default 0)\n"
    "  --step-ms MS      each frame's step, 1 to 60000 ms (default 10)\n"
    "  --steps-ms A,B,.. explicit per-frame steps in ms; overrides --frames, --step-ms\n"
    "  --every K         print after every K-th frame too (default 0: first and last)\n"
    "  --help            this text\n";

namespace {

// Decimal digits only, at most max.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t* value)
{
    // Without this test an empty value, as in "--seed=", would skip the loop and count as 0.
    if (*text == '\0') {
        return false;
    }
    uint64_t result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        result = result * 10 + static_cast<uint64_t>(*p - '0');
        // Testing after each digit keeps result at or below max before the next multiplication, so
        // with the largest max used here, 4294967295, the 64-bit sum cannot wrap however long the
        // text is. Leading zeros pass: "007" gives 7.
        if (result > max) {
            return false;
        }
    }
    *value = result;
    return true;
}

bool ParseQuantity(const char* text, float* value)
{
    // A plain decimal number (exponent allowed): no spaces, hex, inf or nan.
    if (*text == '\0' || std::strspn(text, "0123456789.eE+-") != std::strlen(text)) {
        return false;
    }
    char* end = nullptr;
    double q = std::strtod(text, &end);
    // strtod stops at the first character it cannot use, so "0.5.1" leaves ".1" and is refused.
    // The negated range test also turns away a NaN, which fails both comparisons.
    if (*end != '\0' || !(q >= 0.0 && q <= 1.0)) {
        return false;
    }
    *value = static_cast<float>(q);
    return true;
}

bool ParseColor(const char* text, int8_t* value)
{
    if (ParseColorSchemeName(text, value) == 0) return true;
    uint64_t number = 0;
    if (ParseUnsigned(text, kColorChoiceCount - 1, &number)) {
        *value = static_cast<int8_t>(number);
        return true;
    }
    return false;
}

bool ParseView(const char* text, int32_t* width, int32_t* height)
{
    // The first x splits the text and the rest must be all digits, so "800x600x2" fails on its
    // second x.
    const char* x = std::strpbrk(text, "xX");
    if (x == nullptr) {
        return false;
    }
    char widthText[16];
    size_t length = static_cast<size_t>(x - text);
    if (length >= sizeof widthText) {
        return false;
    }
    // The width is copied out because ParseUnsigned reads up to a terminator; the height already
    // ends with the argument.
    std::memcpy(widthText, text, length);
    widthText[length] = '\0';
    uint64_t w = 0;
    uint64_t h = 0;
    if (!ParseUnsigned(widthText, 65535, &w) || !ParseUnsigned(x + 1, 65535, &h) || w == 0 ||
        h == 0) {
        return false;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

bool ParseStepList(const char* text, std::vector<uint32_t>* steps)
{
    // Starting empty makes a second --steps-ms replace the first list instead of extending it.
    steps->clear();
    const char* item = text;
    for (;;) {
        const char* comma = std::strchr(item, ',');
        size_t length = comma ? static_cast<size_t>(comma - item) : std::strlen(item);
        char number[16];
        // An empty item fails here, so "10,,20" and "10," are both refused: after the last comma,
        // item points at the terminator and length is 0.
        if (length == 0 || length >= sizeof number) {
            return false;
        }
        std::memcpy(number, item, length);
        number[length] = '\0';
        uint64_t ms = 0;
        if (!ParseUnsigned(number, 60000, &ms) || ms == 0) {
            return false;
        }
        steps->push_back(static_cast<uint32_t>(ms));
        if (comma == nullptr) {
            return true;
        }
        item = comma + 1;
    }
}

}  // namespace

int32_t ParseSimOptions(int argc, char** argv, SimOptions* options, char* error, size_t errorSize)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Parsing goes on after --help, so a bad option later in the line still ends in an
            // error.
            options->help = true;
            continue;
        }
        // "--name value" or "--name=value".
        char name[32];
        const char* value = nullptr;
        const char* equals = std::strchr(arg, '=');
        size_t nameLength = equals ? static_cast<size_t>(equals - arg) : std::strlen(arg);
        if (std::strncmp(arg, "--", 2) != 0 || nameLength >= sizeof name) {
            std::snprintf(error, errorSize, "unknown option \"%s\"", QuoteArgument(arg).text);
            return 1;
        }
        std::memcpy(name, arg, nameLength);
        name[nameLength] = '\0';
        // A name must be both in this list and in the chain of branches below. Checking it before
        // fetching the value reports a misspelt last option as unknown, not as missing its value.
        static const char* const kKnown[] = {"--seed",    "--quantity", "--color",
                                             "--glow",    "--view",     "--frames",
                                             "--step-ms", "--steps-ms", "--every"};
        bool known = false;
        for (const char* k : kKnown) {
            known = known || std::strcmp(name, k) == 0;
        }
        if (!known) {
            std::snprintf(error, errorSize, "unknown option \"%s\"", QuoteArgument(arg).text);
            return 1;
        }
        if (equals != nullptr) {
            value = equals + 1;
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "--seed --help" fails as a bad
            // seed.
            value = argv[++i];
        } else {
            std::snprintf(error, errorSize, "%s: missing value", name);
            return 1;
        }

        bool ok = false;
        const char* expected = "";
        uint64_t number = 0;
        if (std::strcmp(name, "--seed") == 0) {
            expected = "an unsigned 32-bit integer";
            ok = ParseUnsigned(value, UINT32_MAX, &number);
            if (ok) options->seed = static_cast<uint32_t>(number);
        } else if (std::strcmp(name, "--quantity") == 0) {
            expected = "a number from 0 to 1";
            ok = ParseQuantity(value, &options->quantity);
        } else if (std::strcmp(name, "--color") == 0) {
            expected = "Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle or 0..6";
            ok = ParseColor(value, &options->colorScheme);
        } else if (std::strcmp(name, "--glow") == 0) {
            expected = "on or off";
            ok = EqualIgnoringCase(value, "on") || EqualIgnoringCase(value, "off");
            if (ok) options->glow = EqualIgnoringCase(value, "on");
        } else if (std::strcmp(name, "--view") == 0) {
            expected = "WIDTHxHEIGHT, each 1 to 65535";
            ok = ParseView(value, &options->viewWidth, &options->viewHeight);
        } else if (std::strcmp(name, "--frames") == 0) {
            expected = "an unsigned 32-bit integer";
            ok = ParseUnsigned(value, UINT32_MAX, &number);
            if (ok) options->frames = static_cast<uint32_t>(number);
        } else if (std::strcmp(name, "--step-ms") == 0) {
            expected = "milliseconds from 1 to 60000";
            // ParseUnsigned has no lower bound, so 0 is refused here. The upper bound keeps the
            // callers' 32-bit stepMs * 1000u in range: 60000 gives 60000000.
            ok = ParseUnsigned(value, 60000, &number) && number > 0;
            if (ok) options->stepMs = static_cast<uint32_t>(number);
        } else if (std::strcmp(name, "--steps-ms") == 0) {
            expected = "a comma-separated list of milliseconds, each 1 to 60000";
            ok = ParseStepList(value, &options->stepsMs);
            options->explicitSteps = ok;
        } else if (std::strcmp(name, "--every") == 0) {
            expected = "an unsigned 32-bit integer";
            ok = ParseUnsigned(value, UINT32_MAX, &number);
            if (ok) options->every = static_cast<uint32_t>(number);
        }
        if (!ok) {
            std::snprintf(error, errorSize, "%s: \"%s\" is not %s", name, QuoteArgument(value).text,
                          expected);
            return 1;
        }
    }
    return 0;
}
