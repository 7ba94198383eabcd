// Test double for the per-user store: an in-memory key whose values are raw data bytes
// of any length, switches that make opening or a written key's close fail, and a log of
// the calls made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// No key at all, nothing failing, an empty log.
void FakeStoreReset();
void FakeStoreCreateKey();
void FakeStorePutBytes(const std::string& name, const std::vector<uint8_t>& bytes);
void FakeStorePutDword(const std::string& name, uint32_t value);
void FakeStoreRemove(const std::string& name);
// True when the key holds the value as exactly 4 bytes.
bool FakeStoreGetDword(const std::string& name, uint32_t* value);
bool FakeStoreHasKey();
void FakeStoreFailOpenForRead(bool fail);
void FakeStoreFailOpenForWrite(bool fail);
// The close of a key opened for writing fails (its values are stored all the same).
void FakeStoreFailWrittenClose(bool fail);
// The calls since the last reset, e.g. "read;Quantity?;Color?;Glow?;close;".
std::string FakeStoreLog();
