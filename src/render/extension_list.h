// Extension lists as OpenGL and its window-system bindings give them: names separated
// by spaces. A plain substring search would find a name inside a longer one.
#pragma once

// True when list (null counts as empty) holds name as a whole, space-separated word.
bool ExtensionListHas(const char* list, const char* name);
