// Looking up one name in a space-separated extension list.
#include "render/extension_list.h"

#include <cstring>

// Steps through the substring matches of name until one is bounded on both sides by a space or an
// end of list.
bool ExtensionListHas(const char* list, const char* name)
{
    if (list == nullptr || name == nullptr || name[0] == '\0') return false;
    size_t length = std::strlen(name);
    // A match is never empty here, so at + 1 reaches the terminator at most.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // Testing for the start first keeps at[-1] from reading before list.
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}
