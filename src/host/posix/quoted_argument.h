// A command-line argument made fit to echo in an error line: control bytes become '?'
// and anything beyond 40 characters is cut with "...", so a huge or hostile argument
// gives a short, harmless line. Callers put the quotes around it. A path that must be
// shown whole (a file that was not saved) is cleaned the same way without the cut.
#pragma once

#include <cstddef>

constexpr size_t kQuotedArgumentLimit = 40;

struct QuotedArgument {
    char text[kQuotedArgumentLimit + 4];  // the kept characters, "..." and the NUL
};

// A null argument gives an empty text.
QuotedArgument QuoteArgument(const char* argument);

// The text with control bytes as '?', whole, into out (cut only at outSize, always
// terminated). A null text gives an empty one.
void CleanArgumentInto(const char* text, char* out, size_t outSize);
