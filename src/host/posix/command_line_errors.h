// The Linux program's words for what the saver's command line refuses: its windows are
// X window ids.
#pragma once

#include "saver/command_line.h"

// The short phrase for error, printed before the argument at fault.
const char* SaverCommandErrorText(SaverCommandError error);
