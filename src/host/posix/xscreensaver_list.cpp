// The programs list of ~/.xscreensaver: its resource found line by line (a line ending
// in a backslash runs on into the next), its entries split at each "\n", and the one
// insertion that appends Glimmerwing's entry.
#include "host/posix/xscreensaver_list.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The words of Glimmerwing's entry around its command.
const char kProgramsEntryVisual[] = "GL:";
const char kProgramsEntryName[] = "\"Glimmerwing\"";
const char kProgramsEntryArguments[] = "-root";

const char kResourceName[] = "programs";
const char kOurCommand[] = "glimmerwing";
// XScreenSaver's settings program writes each entry as "[-]  VISUAL: " then tabs to
// column 32, the command, tabs to column 72, four spaces and "\n\".
constexpr size_t kCommandColumn = 32;
constexpr size_t kEndColumn = 72;
constexpr size_t kTabWidth = 8;

// One physical line: [start, end) without its line end, which runs to next.
struct Line {
    size_t start, end, next;
};

Line LineAt(const char* file, size_t size, size_t start)
{
    const char* found = static_cast<const char*>(std::memchr(file + start, '\n', size - start));
    Line line{start, found != nullptr ? static_cast<size_t>(found - file) : size, 0};
    line.next = found != nullptr ? line.end + 1 : size;
    if (line.end > start && file[line.end - 1] == '\r') --line.end;
    return line;
}

bool Continues(const char* file, const Line& line)
{
    return line.end > line.start && file[line.end - 1] == '\\';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsVisualByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// The resource a line names, "NAME:" after optional blanks; a comment ('#' or '!')
// names none. Sets *value to just after the colon.
bool NamesResource(const char* file, const Line& line, const char* name, size_t* value)
{
    size_t at = line.start;
    while (at < line.end && IsBlank(file[at])) ++at;
    const size_t length = std::strlen(name);
    if (line.end - at < length || std::memcmp(file + at, name, length) != 0) return false;
    at += length;
    while (at < line.end && IsBlank(file[at])) ++at;
    if (at == line.end || file[at] != ':') return false;
    *value = at + 1;
    return true;
}

// One entry's text, its escapes resolved, kept only as far as its command word needs.
struct Entry {
    char text[PATH_MAX + 64];
    size_t size;
};

void Append(Entry* entry, char c)
{
    if (entry->size + 1 < sizeof entry->text) entry->text[entry->size++] = c;
}

enum EntryKind { EntryOther, EntryOurs, EntryUnclosedQuote };

// Whether the entry runs glimmerwing: past "-", a visual and a "NAME", its first word
// is glimmerwing or a path ending in /glimmerwing.
EntryKind ClassifyEntry(Entry* entry)
{
    entry->text[entry->size] = '\0';
    const char* at = entry->text;
    while (IsBlank(*at)) ++at;
    if (*at == '-') ++at;
    while (IsBlank(*at)) ++at;
    const char* word = at;
    while (IsVisualByte(*word)) ++word;
    if (word != at && *word == ':') at = word + 1;
    while (IsBlank(*at)) ++at;
    if (*at == '"') {
        at = std::strchr(at + 1, '"');
        if (at == nullptr) return EntryUnclosedQuote;
        ++at;
    }
    while (IsBlank(*at)) ++at;
    const size_t length = std::strcspn(at, " \t");
    const char* last = at;
    for (const char* c = at; c < at + length; ++c) {
        if (*c == '/') last = c + 1;
    }
    const size_t ours = sizeof kOurCommand - 1;
    return static_cast<size_t>(at + length - last) == ours &&
                   std::memcmp(last, kOurCommand, ours) == 0
               ? EntryOurs
               : EntryOther;
}

// The value's lines, from the one naming the resource to the first that does not
// continue (or the file's last).
struct Resource {
    size_t value;  // just after the colon
    Line first, last;
    Line beforeLast;  // the line before last (last itself when the value has one line)
};

// Reads the entries of the value; returns EntryOurs when one runs glimmerwing,
// EntryUnclosedQuote when one cannot be read, else EntryOther.
EntryKind ReadEntries(const char* file, size_t size, const Resource& resource)
{
    Entry entry{};
    EntryKind found = EntryOther;
    auto finish = [&]() {
        EntryKind kind = ClassifyEntry(&entry);
        if (kind == EntryUnclosedQuote || found == EntryOther) found = kind;
        entry.size = 0;
    };
    Line line = resource.first;
    size_t at = resource.value;
    for (;;) {
        for (; at < line.end; ++at) {
            if (file[at] != '\\' || at + 1 == line.end) {
                if (file[at] != '\\') Append(&entry, file[at]);
                continue;
            }
            ++at;  // an escape: "\n" ends the entry, another is the byte itself
            if (file[at] == 'n') {
                finish();
            } else {
                Append(&entry, file[at]);
            }
        }
        if (line.start == resource.last.start) break;
        line = LineAt(file, size, line.next);
        at = line.start;
    }
    finish();
    return found;
}

// Appends text to the insertion; returns false when it does not fit.
bool Add(ProgramsInsertion* insertion, const char* text, size_t length)
{
    if (insertion->size + length >= sizeof insertion->text) return false;
    std::memcpy(insertion->text + insertion->size, text, length);
    insertion->size += length;
    insertion->text[insertion->size] = '\0';
    return true;
}

bool Add(ProgramsInsertion* insertion, const char* text)
{
    return Add(insertion, text, std::strlen(text));
}

// Tabs from column to the first tab stop at or past target, one at least.
bool AddTabs(ProgramsInsertion* insertion, size_t column, size_t target)
{
    do {
        column = (column / kTabWidth + 1) * kTabWidth;
        if (!Add(insertion, "\t")) return false;
    } while (column < target);
    return true;
}

// Glimmerwing's entry, ending in "\n" and, when continues, the backslash after it.
bool AddEntry(ProgramsInsertion* insertion, const char* command, bool continues)
{
    char words[PATH_MAX + 64];
    const int length = std::snprintf(words, sizeof words, "%s %s %s", kProgramsEntryName, command,
                                     kProgramsEntryArguments);
    if (length < 0 || static_cast<size_t>(length) >= sizeof words) return false;
    char visual[16];
    const int visualLength = std::snprintf(visual, sizeof visual, "  %s ", kProgramsEntryVisual);
    return Add(insertion, visual) &&
           AddTabs(insertion, static_cast<size_t>(visualLength), kCommandColumn) &&
           Add(insertion, words) &&
           AddTabs(insertion, kCommandColumn + static_cast<size_t>(length), kEndColumn) &&
           Add(insertion, "    \\n") && (!continues || Add(insertion, "\\"));
}

bool EndsWithNewlineEscape(const char* file, size_t from, const Line& line)
{
    size_t end = line.end;
    while (end > from && IsBlank(file[end - 1])) --end;
    return end >= from + 2 && file[end - 2] == '\\' && file[end - 1] == 'n';
}

bool IsBlankRange(const char* file, size_t from, size_t to)
{
    for (size_t at = from; at < to; ++at) {
        if (!IsBlank(file[at])) return false;
    }
    return true;
}

// The line end of a line, or of the line before it when it has none (the file's end),
// or "\n".
const char* LineEndOf(const char* file, const Line& line, const Line& before)
{
    for (const Line* l : {&line, &before}) {
        if (l->next > l->end) return file[l->end] == '\r' ? "\r\n" : "\n";
    }
    return "\n";
}

// The insertion at the end of the list. The settings program's own files end the list
// with a blank line after an entry's "\n\": the entry goes in before that line. A list
// that runs on to the file's end gets the entry after its last line. A last line that
// ends the list itself gets a backslash (and the "\n" it lacks), so the entry follows
// it and ends the list in its place.
bool PlanInsertion(const char* file, const Resource& r, const char* command,
                   ProgramsInsertion* insertion)
{
    insertion->size = 0;
    insertion->text[0] = '\0';
    const Line& last = r.last;
    const char* lineEnd = LineEndOf(file, last, r.beforeLast);
    const bool single = last.start == r.first.start;
    const size_t from = single ? r.value : last.start;
    if (Continues(file, last)) {
        insertion->offset = last.next;
        return (last.next > last.end || Add(insertion, lineEnd)) &&
               AddEntry(insertion, command, true) &&
               (last.next == last.end || Add(insertion, lineEnd));
    }
    const bool blank = IsBlankRange(file, from, last.end);
    if (blank && !single) {
        insertion->offset = last.start;
        return AddEntry(insertion, command, true) && Add(insertion, lineEnd);
    }
    insertion->offset = last.end;
    const char* join = blank || EndsWithNewlineEscape(file, from, last) ? "\\" : "\\n\\";
    return Add(insertion, join) && Add(insertion, lineEnd) && AddEntry(insertion, command, false);
}

}  // namespace

ProgramsListing PlanGlimmerwingEntry(const char* file, size_t size, const char* command,
                                     ProgramsInsertion* insertion, const char** reason)
{
    *reason = "";
    if (std::memchr(file, '\0', size) != nullptr) {
        *reason = "it holds a NUL byte: it is not a text file";
        return ProgramsUnreadable;
    }
    Resource resource{};
    bool found = false;
    for (size_t start = 0; start < size;) {
        Line line = LineAt(file, size, start);
        size_t value = 0;
        const bool ours = NamesResource(file, line, kResourceName, &value);
        if (ours && found) {
            *reason = "it has two programs: lists";
            return ProgramsUnreadable;
        }
        Line before = line;
        const Line first = line;
        while (Continues(file, line) && line.next < size) {
            before = line;
            line = LineAt(file, size, line.next);
        }
        if (ours) {
            found = true;
            resource = Resource{value, first, line, before};
        }
        start = line.next;
    }
    if (!found) return ProgramsNotFound;
    switch (ReadEntries(file, size, resource)) {
    case EntryOurs:
        return ProgramsAlreadyListed;
    case EntryUnclosedQuote:
        *reason = "an entry of its programs: list has an unclosed quote";
        return ProgramsUnreadable;
    case EntryOther:
        break;
    }
    if (!PlanInsertion(file, resource, command, insertion)) {
        *reason = "the command's path is too long";
        return ProgramsUnreadable;
    }
    return ProgramsEntryPlanned;
}
