// Reading the idle launcher's command line.
#include "program/idle_options.h"

#include <cstdio>
#include <cstring>

#include "host/posix/quoted_argument.h"
#include "text/ascii_case.h"
#include "text/whole_number.h"

namespace {

// Turns argv into an IdleOptions in two passes over one word table. The first pass looks just for
// help and version, so either is honoured even beside a wrong argument; the second takes the
// arguments in order and stops at the first it cannot accept, leaving the reason in the caller's
// buffer. An enumerator is also the index of its row in kWords, so both must keep the same order,
// and WordCount doubles as "no such word".
enum IdleWord : int32_t { WordTimeout, WordSaver, WordVerbose, WordHelp, WordVersion, WordCount };

// A non-null accepted is also what makes the parser demand a value for the word.
struct IdleWordSpec {
    const char* word;
    const char* accepted;  // what a value-taking word accepts, for its error line; or null
};

const IdleWordSpec kWords[WordCount] = {
    {"timeout", "whole seconds from 1 to 32767"},
    {"saver", "the path of a program"},
    {"verbose", nullptr},
    {"help", nullptr},
    {"version", nullptr},
};

// "-word" or "--word" in any case, either with "=value" (then *inlineValue points at it).
IdleWord MatchWord(const char* arg, const char** inlineValue)
{
    *inlineValue = nullptr;
    if (arg[0] != '-') return WordCount;
    const char* word = arg + (arg[1] == '-' ? 2 : 1);
    // Stopping at '=' lets "--Timeout=30" compare the seven letters of "Timeout" and leave the
    // value pointing at "30". The equal lengths required below keep a prefix such as "time" from
    // matching.
    size_t length = std::strcspn(word, "=");
    for (int32_t i = 0; i < WordCount; ++i) {
        if (std::strlen(kWords[i].word) == length &&
            EqualIgnoringCase(kWords[i].word, word, length)) {
            if (word[length] == '=') *inlineValue = word + length + 1;
            return static_cast<IdleWord>(i);
        }
    }
    return WordCount;
}

int32_t BadValue(IdleWord word, const char* value, char* error, size_t errorSize)
{
    const char* accepted = kWords[word].accepted != nullptr ? kWords[word].accepted : "no value";
    if (value == nullptr) {
        std::snprintf(error, errorSize, "-%s needs %s", kWords[word].word, accepted);
    } else {
        std::snprintf(error, errorSize, "-%s takes %s, not \"%s\"", kWords[word].word, accepted,
                      QuoteArgument(value).text);
    }
    return 1;
}

}  // namespace

int32_t ParseIdleOptions(int32_t argc, char** argv, IdleOptions* options, char* error,
                         size_t errorSize)
{
    *options = IdleOptions{kDefaultIdleTimeoutS, nullptr, false, false, false};
    if (errorSize > 0) error[0] = '\0';
    // -help wins over everything else given, right or wrong; -version over all but -help.
    for (int32_t i = 1; i < argc; ++i) {
        const char* value = nullptr;
        IdleWord word = MatchWord(argv[i], &value);
        // "-help=x" does not ask for the help; the second pass refuses it. Values are not told
        // apart here, so "-saver -help" does ask for it.
        if (value != nullptr) continue;
        options->help = options->help || word == WordHelp;
        options->version = options->version || word == WordVersion;
    }
    if (options->help || options->version) return 0;
    for (int32_t i = 1; i < argc; ++i) {
        const char* value = nullptr;
        IdleWord word = MatchWord(argv[i], &value);
        if (word == WordCount) {
            std::snprintf(error, errorSize, "unknown option \"%s\"", QuoteArgument(argv[i]).text);
            return 1;
        }
        bool takesValue = kWords[word].accepted != nullptr;
        if (takesValue && value == nullptr) {
            if (i + 1 >= argc) return BadValue(word, nullptr, error, errorSize);
            // The next argument is consumed whatever it looks like: "-saver -verbose" names a
            // program called "-verbose".
            value = argv[++i];
        } else if (!takesValue && value != nullptr) {
            return BadValue(word, value, error, errorSize);
        }
        switch (word) {
        case WordTimeout:
            // The limit passed is the upper one, so zero needs its own test.
            if (ParseWholeNumber(value, kMaxIdleTimeoutS, &options->timeoutS) != 0 ||
                options->timeoutS == 0) {
                return BadValue(word, value, error, errorSize);
            }
            break;
        case WordSaver:
            if (value[0] == '\0') return BadValue(word, value, error, errorSize);
            // Not copied: argv must outlive the options.
            options->saver = value;
            break;
        case WordVerbose:
            options->verbose = true;
            break;
        case WordHelp:
        case WordVersion:
        case WordCount:
            break;  // taken above
        }
    }
    return 0;
}
