// The phrases of the saver command line's errors, in X11's words for a window.
#include "host/posix/command_line_errors.h"

const char* SaverCommandErrorText(SaverCommandError error)
{
    switch (error) {
    case SaverCommandNoError:
        return "no error";
    case SaverCommandUnexpectedArgument:
        return "unexpected argument";
    case SaverCommandUnknownOption:
        return "unknown option";
    case SaverCommandSecondMode:
        return "more than one mode given";
    case SaverCommandFullScreenWindow:
        return "full screen takes no window id";
    case SaverCommandMissingWindow:
        return "missing window id";
    case SaverCommandMalformedWindow:
        return "malformed window id";
    }
    return "unknown option";
}
