// What the settings file's store (settings_store.cpp) tells beyond the platform's store
// operations: why the last save failed, for the dialog that shows it to the user.
#pragma once

#include <climits>

// The last save's failure, as its line on stderr gives it: "settings not saved to PATH:
// REASON", both cleaned of control bytes.
struct SettingsSaveFailure {
    char path[PATH_MAX];
    char reason[PATH_MAX + 256];
};

// The failure of this process's last save; empty texts before any save and after one
// that succeeded.
const SettingsSaveFailure* LastSettingsSaveFailure();
