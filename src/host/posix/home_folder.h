// The user's home folder, where the Linux programs find the files of the user's own
// settings: $HOME when it is an absolute path, else the user's entry in the password
// database.
#pragma once

// The folder, or null when neither gives an absolute path. The text belongs to the
// environment or to the password database: copy it before the next getpw* call.
const char* HomeFolder();
