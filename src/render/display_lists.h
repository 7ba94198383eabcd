// The two wing display lists.
#pragma once

#include <cstdint>

struct DisplayListSet {
    uint32_t baseList;   // nonzero when the lists exist; never called
    uint32_t leftWing;   // baseList + 1
    uint32_t rightWing;  // baseList + 2
};

void CreateDisplayLists(DisplayListSet* lists);
