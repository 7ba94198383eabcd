// A path split at its last slash into the folder that holds the name and the name.
#pragma once

#include <cstddef>

// Writes the folder of `path` into `folder` (`size` bytes): the part before the last
// '/', "/" when that part is empty, "." when the path has no '/'. Returns where the
// name starts within `path`, or nullptr (folder left empty) when the folder does not
// fit.
const char* SplitPath(const char* path, char* folder, size_t size);
