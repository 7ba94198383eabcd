// Opening glimmerwing.scr's resources for the host tests.
#include "saver_module.h"

#include <string>

std::string SaverModulePath()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    // With no separator, find_last_of gives npos; npos + 1 wraps to 0, the whole name is erased
    // and the bare file name is returned.
    name.erase(name.find_last_of("\\/") + 1);
    return name + "glimmerwing.scr";
}

HMODULE LoadSaverModule()
{
    std::string name = SaverModulePath();
    return LoadLibraryExA(name.c_str(), nullptr,
                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

std::vector<uint8_t> LoadResourceBytes(HMODULE module, LPCSTR type, LPCSTR name, WORD language)
{
    HRSRC found = FindResourceExA(module, type, name, language);
    // A resource missing in this language ends here, before LoadResource is given a null handle.
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    // Copied, so the bytes do not depend on the module staying loaded.
    return std::vector<uint8_t>(data, data + SizeofResource(module, found));
}
