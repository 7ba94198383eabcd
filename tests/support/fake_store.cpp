// In-memory per-user store for the unit tests (fake_store.h).
#include "support/fake_store.h"

#include <map>

#include "platform.h"

// Keeps the store's values as byte vectors in a map, with a separate flag for whether the key
// exists. Opening hands out one of two static keys, which differ only in writable, so there is
// nothing to free and repeated opens give the same pointer. The Platform functions return 0 for
// success and 1 for failure, and log each call before deciding, so failed calls appear in the log
// too.
struct PlatformStoreKey {
    bool writable;
};

namespace {
bool gHasKey = false;
bool gFailRead = false;
bool gFailWrite = false;
bool gFailWrittenClose = false;
std::map<std::string, std::vector<uint8_t>> gValues;
std::string gLog;
PlatformStoreKey gReadKey{false};
PlatformStoreKey gWriteKey{true};
}  // namespace

void FakeStoreReset()
{
    gHasKey = false;
    gFailRead = false;
    gFailWrite = false;
    gFailWrittenClose = false;
    gValues.clear();
    gLog.clear();
}

void FakeStoreCreateKey() { gHasKey = true; }

void FakeStorePutBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    gHasKey = true;
    gValues[name] = bytes;
}

void FakeStorePutDword(const std::string& name, uint32_t value)
{
    // Stores the low byte first: 0x01020304 becomes 04 03 02 01.
    FakeStorePutBytes(
        name, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

// Removing the last value still leaves the key in existence.
void FakeStoreRemove(const std::string& name) { gValues.erase(name); }

bool FakeStoreGetDword(const std::string& name, uint32_t* value)
{
    auto found = gValues.find(name);
    if (found == gValues.end() || found->second.size() != 4) {
        return false;
    }
    // Each byte is widened to uint32_t before shifting, since a promoted int could overflow at the
    // shift by 24.
    const std::vector<uint8_t>& b = found->second;
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool FakeStoreHasKey() { return gHasKey; }
void FakeStoreFailOpenForRead(bool fail) { gFailRead = fail; }
void FakeStoreFailOpenForWrite(bool fail) { gFailWrite = fail; }
void FakeStoreFailWrittenClose(bool fail) { gFailWrittenClose = fail; }
std::string FakeStoreLog() { return gLog; }

int32_t PlatformStoreOpenForRead(PlatformStoreKey** key)
{
    gLog += "read;";
    if (!gHasKey || gFailRead) {
        return 1;
    }
    *key = &gReadKey;
    return 0;
}

int32_t PlatformStoreQueryDword(PlatformStoreKey*, const char* name, uint32_t* value)
{
    gLog += std::string(name) + "?;";
    auto found = gValues.find(name);
    if (found == gValues.end() || found->second.size() > 4) {
        return 1;
    }
    // Replaces only the bytes stored, so the caller must set *value beforehand: 0x11223344 with
    // stored bytes AA BB becomes 0x1122BBAA, and an empty value leaves it unchanged, still with
    // success.
    for (size_t i = 0; i < found->second.size(); ++i) {
        *value = (*value & ~(0xffu << (8 * i))) | uint32_t(found->second[i]) << (8 * i);
    }
    return 0;
}

int32_t PlatformStoreOpenForWrite(PlatformStoreKey** key)
{
    gLog += "write;";
    if (gFailWrite) {
        return 1;
    }
    // Opening for writing creates a missing key, but a forced failure returns before this.
    gHasKey = true;
    *key = &gWriteKey;
    return 0;
}

int32_t PlatformStoreSetDword(PlatformStoreKey* key, const char* name, uint32_t value)
{
    gLog += std::string(name) + "=" + std::to_string(value) + ";";
    if (!key->writable) {
        return 1;
    }
    FakeStorePutDword(name, value);
    return 0;
}

int32_t PlatformStoreClose(PlatformStoreKey* key)
{
    gLog += "close;";
    return key->writable && gFailWrittenClose ? 1 : 0;
}
