// Prints what Windows shows of a program file, one line each, for the setup checks to
// compare between the .scr, the setup program and its uninstaller: the version
// resource's fixed numbers ("fixed FILE PRODUCT"), its texts ("text NAME VALUE", in the
// first language it lists), and the images of its first icon group ("icon SIZE BITS HASH", the
// FNV-1a hash of the image's bytes), and the elevation its manifest asks for, if any
// ("level requireAdministrator"). Exits 1 when the file has no version or no icon.
// Usage: file_resources FILE
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Resource(HMODULE module, LPCSTR type, LPCSTR name)
{
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) {
        return {};
    }
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    return std::vector<uint8_t>(data, data + SizeofResource(module, found));
}

// Keeps the bytes of the first icon group (the one Explorer shows) and stops.
BOOL CALLBACK KeepFirstGroup(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR group)
{
    *reinterpret_cast<std::vector<uint8_t>*>(group) = Resource(module, type, name);
    return FALSE;
}

uint32_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

bool PrintVersion(const char* path)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) {
        return false;
    }
    std::vector<uint8_t> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) {
        return false;
    }
    std::printf("fixed %d.%d.%d.%d %d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS), HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                LOWORD(fixed->dwProductVersionLS));
    // The texts of the first language and code page the file lists.
    const WORD* translation = nullptr;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(const_cast<WORD**>(&translation)), &length) ||
        length < 2 * sizeof(WORD)) {
        return false;
    }
    for (const char* name : {"CompanyName", "FileVersion", "ProductName", "ProductVersion"}) {
        char query[80];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                      translation[1], name);
        char* value = nullptr;
        UINT chars = 0;
        if (VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&value), &chars)) {
            std::printf("text %s %s\n", name, value);
        }
    }
    return true;
}

// The group's entries: width, height, colours, reserved, planes, bits, bytes, id.
bool PrintIcons(const char* path)
{
    HMODULE module =
        LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return false;
    }
    std::vector<uint8_t> group;
    EnumResourceNamesA(module, RT_GROUP_ICON, KeepFirstGroup, reinterpret_cast<LONG_PTR>(&group));
    const size_t kHeader = 6, kEntry = 14;
    size_t count = group.size() >= kHeader ? group[4] | group[5] << 8 : 0;
    bool whole = count > 0;
    for (size_t i = 0; i < count && kHeader + (i + 1) * kEntry <= group.size(); ++i) {
        const uint8_t* entry = &group[kHeader + i * kEntry];
        int width = entry[0] == 0 ? 256 : entry[0];
        int bits = entry[6] | entry[7] << 8;
        int id = entry[12] | entry[13] << 8;
        std::vector<uint8_t> image = Resource(module, RT_ICON, MAKEINTRESOURCEA(id));
        std::printf("icon %d %d %08x\n", width, bits, static_cast<unsigned>(Fnv1a(image)));
        whole = whole && !image.empty();
    }
    FreeLibrary(module);
    return whole;
}

void PrintElevation(const char* path)
{
    HMODULE module =
        LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return;
    }
    std::vector<uint8_t> bytes = Resource(module, RT_MANIFEST, MAKEINTRESOURCEA(1));
    FreeLibrary(module);
    std::string manifest(bytes.begin(), bytes.end());
    size_t element = manifest.find("requestedExecutionLevel");
    size_t level = manifest.find("level=\"", element);
    if (element != std::string::npos && level != std::string::npos) {
        level += 7;
        std::printf("level %s\n",
                    manifest.substr(level, manifest.find('"', level) - level).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_resources FILE\n");
        return 2;
    }
    bool version = PrintVersion(argv[1]);
    bool icons = PrintIcons(argv[1]);
    PrintElevation(argv[1]);
    return version && icons ? 0 : 1;
}
