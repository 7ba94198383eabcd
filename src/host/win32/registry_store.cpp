// The settings store on the real registry: the one key kSettingsSubkey of
// HKEY_CURRENT_USER, read and written as 32-bit REG_DWORD values; a save's first
// refusal is kept for the dialog (registry_store.h).
#include "host/win32/registry_store.h"

#include <windows.h>

#include <cstring>

#include "platform.h"
#include "settings/settings.h"

namespace {

LONG gSaveError = ERROR_SUCCESS;

// A write's result, the first failure of a save kept. Returns 0, or 1 for a failure.
int32_t KeepSaveResult(LONG result)
{
    if (result == ERROR_SUCCESS) return 0;
    if (gSaveError == ERROR_SUCCESS) gSaveError = result;
    return 1;
}

// The store's key handle is the registry's own HKEY, never dereferenced by the core.
HKEY ToHkey(PlatformStoreKey* key) { return reinterpret_cast<HKEY>(key); }
PlatformStoreKey* FromHkey(HKEY key) { return reinterpret_cast<PlatformStoreKey*>(key); }
}  // namespace

int32_t PlatformStoreOpenForRead(PlatformStoreKey** key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubkey, 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS) {
        return 1;
    }
    *key = FromHkey(opened);
    return 0;
}

int32_t PlatformStoreQueryDword(PlatformStoreKey* key, const char* name, uint32_t* value)
{
    // The data lands over the current value, so a shorter value replaces only its low
    // bytes; the registry type is not looked at.
    BYTE bytes[4];
    std::memcpy(bytes, value, sizeof bytes);
    DWORD size = sizeof bytes;
    if (RegQueryValueExA(ToHkey(key), name, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) {
        return 1;
    }
    std::memcpy(value, bytes, sizeof bytes);
    return 0;
}

uint32_t LastRegistrySaveError() { return static_cast<uint32_t>(gSaveError); }

int32_t PlatformStoreOpenForWrite(PlatformStoreKey** key)
{
    gSaveError = ERROR_SUCCESS;  // a save begins
    HKEY opened = nullptr;
    if (KeepSaveResult(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsSubkey, 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &opened,
                                       nullptr)) != 0) {
        return 1;
    }
    *key = FromHkey(opened);
    return 0;
}

int32_t PlatformStoreSetDword(PlatformStoreKey* key, const char* name, uint32_t value)
{
    BYTE bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);  // REG_DWORD is little-endian, as is x86
    return KeepSaveResult(RegSetValueExA(ToHkey(key), name, 0, REG_DWORD, bytes, sizeof bytes));
}

int32_t PlatformStoreClose(PlatformStoreKey* key)
{
    // A read key's close is never a save's: nothing is kept for it.
    return RegCloseKey(ToHkey(key)) == ERROR_SUCCESS ? 0 : 1;
}
