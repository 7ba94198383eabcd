// Parsing of the saver's command line into one SaverCommand.
#include "saver/command_line.h"

#include <cstddef>

#include "text/ascii_case.h"

namespace {

bool IsOptionPrefix(char c) { return c == '-' || c == '/'; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// A number with a sign or slash before it ("-1", "/5") is a value, never an option: no
// option word starts with a digit.
bool IsSignedNumber(const char* text) { return IsOptionPrefix(text[0]) && IsDecimalDigit(text[1]); }

int32_t Fail(SaverCommand* command, SaverCommandError error, const char* argument)
{
    command->error = error;
    command->errorArgument = argument;
    return 1;
}

// Long option words and the mode each selects. Words that take values belong here too.
struct LongOption {
    const char* word;
    SaverMode mode;
};
constexpr LongOption kLongOptions[] = {
    {"window", SaverModeWindow},
};

const LongOption* FindLongOption(const char* word)
{
    for (const LongOption& option : kLongOptions) {
        if (EqualIgnoringCase(word, option.word)) return &option;
    }
    return nullptr;
}

}  // namespace

int32_t ParseWindowHandle(const char* text, uint32_t* handle)
{
    if (text == nullptr) return 1;
    uint32_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0') return 1;
    uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        char c = LowerAscii(*text);
        uint32_t digit;
        if (IsDecimalDigit(c)) {
            digit = static_cast<uint32_t>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            return 1;
        }
        value = value * base + digit;
        if (value > 0xFFFFFFFFu) return 1;  // checked per digit, so it cannot wrap
    }
    if (value == 0) return 1;  // no platform has a window 0
    *handle = static_cast<uint32_t>(value);
    return 0;
}

int32_t ParseSaverCommandLine(int32_t argc, const char* const* argv, SaverCommand* command)
{
    *command = SaverCommand{};
    bool modeGiven = false;
    for (int32_t i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!IsOptionPrefix(argument[0]))
            return Fail(command, SaverCommandUnexpectedArgument, argument);
        if (modeGiven) return Fail(command, SaverCommandSecondMode, argument);
        modeGiven = true;

        const char* body = argument + 1;
        bool oneLetter = body[0] != '\0' && (body[1] == '\0' || body[1] == ':');
        if (!oneLetter) {
            if (argument[0] != '-') return Fail(command, SaverCommandUnknownOption, argument);
            const char* word = (body[0] == '-') ? body + 1 : body;
            const LongOption* option = FindLongOption(word);
            if (option == nullptr) return Fail(command, SaverCommandUnknownOption, argument);
            command->mode = option->mode;
            continue;
        }

        char letter = LowerAscii(body[0]);
        const char* handleText = (body[1] == ':') ? body + 2 : nullptr;
        bool handleRequired = false;
        switch (letter) {
        case 's':
            command->mode = SaverModeFullScreen;
            if (handleText != nullptr) {
                return Fail(command, SaverCommandFullScreenWindow, argument);
            }
            continue;
        case 'p':
        case 'l':
            command->mode = SaverModePreview;
            handleRequired = true;
            break;
        case 'c':
            command->mode = SaverModeConfigure;
            break;
        case 'a':
            command->mode = SaverModePassword;
            break;
        default:
            return Fail(command, SaverCommandUnknownOption, argument);
        }

        // The handle follows ":" or comes as the next argument; an optional one is taken
        // from the next argument only when that argument is a number. A signed number is
        // taken too, and refused as malformed.
        if (handleText == nullptr && i + 1 < argc) {
            const char* next = argv[i + 1];
            bool value = handleRequired ? !IsOptionPrefix(next[0]) : IsDecimalDigit(next[0]);
            if (value || IsSignedNumber(next)) {
                handleText = next;
                argument = next;
                ++i;
            }
        }
        if (handleText == nullptr || handleText[0] == '\0') {
            if (handleRequired) return Fail(command, SaverCommandMissingWindow, argument);
            continue;
        }
        if (ParseWindowHandle(handleText, &command->windowHandle) != 0) {
            return Fail(command, SaverCommandMalformedWindow, argument);
        }
    }
    return 0;
}
