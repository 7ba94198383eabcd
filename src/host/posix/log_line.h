// The one way a Linux program of the project writes a line on stderr: the program's
// name, ": ", the text, a newline, in one write so that lines of two processes never mix.
#pragma once

// printf-style; the text should not end with a newline (one is added).
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a finished text, async-signal-safe: for the ends that come from a
// signal handler (no formatting, no stdio, no lock).
void LogLineSafely(const char* text);
