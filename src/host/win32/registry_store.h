// What the registry store (registry_store.cpp) tells beyond the platform's store
// operations: the registry's error of the last save that failed, for the dialog.
#pragma once

#include <cstdint>

// The system error code of this process's last failed save (ERROR_ACCESS_DENIED...);
// ERROR_SUCCESS (0) before any save and after one that succeeded.
uint32_t LastRegistrySaveError();
