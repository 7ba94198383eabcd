// Files in a test's own temporary folder: making and removing the folder, listing it,
// reading and writing whole files.
#pragma once

#include <string>
#include <vector>

// A fresh folder under $TMPDIR (or /tmp) named prefix-XXXXXX; empty when none was made.
std::string MakeTempFolder(const char* prefix);
// Removes the folder and everything in it, never following a link out of it.
void RemoveTree(const std::string& folder);
// The names in folder, sorted, without "." and "..".
std::vector<std::string> ListFolder(const std::string& folder);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
