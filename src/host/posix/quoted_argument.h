// A command-line argument made fit to echo in an error line: control bytes become '?'
// and anything beyond 40 characters is cut with "...", so a huge or hostile argument
// gives a short, harmless line. Callers put the quotes around it.
#pragma once

#include <cstddef>

constexpr size_t kQuotedArgumentLimit = 40;

struct QuotedArgument {
    char text[kQuotedArgumentLimit + 4];  // the kept characters, "..." and the NUL
};

// A null argument gives an empty text.
QuotedArgument QuoteArgument(const char* argument);
