// The resources compiled into glimmerwing.scr, read back from the program itself: the
// configuration dialog 2003 against its table, control by control in template order,
// the saver's description string in each language table, the version (through the
// system's own version reader), the icon group and the application manifest.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "glimmerwing_build_info.h"
#include "host/win32/resource_ids.h"
#include "saver_module.h"
#include "settings/dialog_template.h"

namespace {

// A cursor over a template: little-endian words, UTF-16 strings, ordinals.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool overrun = false;

    uint32_t Take(size_t size)
    {
        uint32_t value = 0;
        if (at + size > bytes.size()) {
            overrun = true;
            return 0;
        }
        std::memcpy(&value, bytes.data() + at, size);
        at += size;
        return value;
    }
    uint16_t Word() { return static_cast<uint16_t>(Take(2)); }
    uint32_t Dword() { return Take(4); }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    // A text; ASCII is all the templates hold.
    std::string Text()
    {
        std::string text;
        for (uint16_t c = Word(); c != 0 && !overrun; c = Word()) {
            text += c < 128 ? static_cast<char>(c) : '?';
        }
        return text;
    }
    // A name or an ordinal (0xFFFF then the number), the ordinal written as "#N".
    std::string NameOrOrdinal()
    {
        size_t start = at;
        if (Word() == 0xFFFF) {
            return "#" + std::to_string(Word());
        }
        at = start;
        return Text();
    }
    void AlignDword() { at = (at + 3) & ~static_cast<size_t>(3); }
};

std::string Upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A control's class in one spelling: class names are case-insensitive, and the
// predefined classes may come as ordinals.
std::string ClassName(const std::string& raw)
{
    if (raw == "#128") return "BUTTON";
    if (raw == "#130") return "STATIC";
    if (raw == "#133") return "COMBOBOX";
    return Upper(raw);
}

struct ControlRow {
    int32_t id;
    const char* className;
    std::string text;
    DWORD style;  // beyond WS_CHILD | WS_VISIBLE
    DWORD exStyle;
    int16_t x, y, width, height;
};

std::vector<ControlRow> ExpectedControls()
{
    return {
        {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 50, 154, 50, 14},
        {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 112, 154, 50, 14},
        {1000, "msctls_trackbar32", "", TBS_AUTOTICKS | WS_TABSTOP, WS_EX_TRANSPARENT, 52, 87, 100,
         20},
        {-1, "STATIC", "Glimmerwing " GLIMMERWING_VERSION_TEXT, SS_LEFT | WS_GROUP, 0, 39, 15, 91,
         8},
        {-1, "STATIC", GLIMMERWING_CONTACT_TEXT, SS_CENTER | WS_GROUP, 0, 27, 24, 116, 8},
        {1010, "STATIC", "Butterflies:", SS_LEFT | WS_GROUP, 0, 16, 91, 36, 8},
        {1013, "STATIC", "Few", SS_LEFTNOWORDWRAP | WS_GROUP, 0, 54, 79, 15, 10},
        {1014, "STATIC", "Many", SS_LEFTNOWORDWRAP | WS_GROUP, 0, 134, 79, 18, 10},
        {1009, "BUTTON", "Reset", BS_PUSHBUTTON | WS_TABSTOP, 0, 59, 124, 50, 14},
        {1021, "BUTTON", "Glow", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 57, 65, 31, 10},
        {1011, "STATIC", "Colors:", SS_LEFT | WS_GROUP, 0, 28, 47, 24, 8},
        {1022, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 58, 45, 64, 86},
    };
}

class SaverResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadSaverModule();
        ASSERT_NE(module, nullptr) << "glimmerwing.scr not found next to the test";
    }
    void TearDown() override
    {
        if (module != nullptr) FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

TEST_F(SaverResources, DialogMatchesItsTableControlByControl)
{
    std::vector<uint8_t> bytes =
        LoadResourceBytes(module, RT_DIALOG, MAKEINTRESOURCEA(GLIMMERWING_DIALOG_CONFIG),
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_FALSE(bytes.empty()) << "no language-neutral dialog 2003";
    Reader in{bytes};

    // The extended template's header.
    EXPECT_EQ(in.Word(), 1);       // version
    EXPECT_EQ(in.Word(), 0xFFFF);  // extended signature
    EXPECT_EQ(in.Dword(), 0u);     // help id
    EXPECT_EQ(in.Dword(), 0u);     // extended style
    EXPECT_EQ(in.Dword(), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                             DS_SETFONT | DS_FIXEDSYS));
    uint16_t count = in.Word();
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), 169);
    EXPECT_EQ(in.Short(), 175);
    EXPECT_EQ(in.NameOrOrdinal(), "");  // no menu
    EXPECT_EQ(in.NameOrOrdinal(), "");  // the standard dialog class
    EXPECT_EQ(in.Text(), "Glimmerwing Setup");
    EXPECT_EQ(in.Word(), 8);    // points
    EXPECT_EQ(in.Word(), 400);  // weight
    EXPECT_EQ(in.Take(1), 0u);  // not italic
    EXPECT_EQ(in.Take(1), 1u);  // character set
    EXPECT_EQ(in.Text(), "MS Shell Dlg");

    std::vector<ControlRow> expected = ExpectedControls();
    ASSERT_EQ(count, expected.size());
    for (const ControlRow& row : expected) {
        SCOPED_TRACE("control " + std::to_string(row.id) + " \"" + row.text + "\"");
        in.AlignDword();
        EXPECT_EQ(in.Dword(), 0u);  // help id
        EXPECT_EQ(in.Dword(), row.exStyle);
        EXPECT_EQ(in.Dword(), WS_CHILD | WS_VISIBLE | row.style);
        EXPECT_EQ(in.Short(), row.x);
        EXPECT_EQ(in.Short(), row.y);
        EXPECT_EQ(in.Short(), row.width);
        EXPECT_EQ(in.Short(), row.height);
        EXPECT_EQ(static_cast<int32_t>(in.Dword()), row.id);
        EXPECT_EQ(ClassName(in.NameOrOrdinal()), Upper(row.className));
        EXPECT_EQ(in.NameOrOrdinal(), row.text);
        uint16_t extra = in.Word();
        EXPECT_EQ(extra, 0);  // no creation data
        in.at += extra;
    }
    EXPECT_FALSE(in.overrun);
    EXPECT_EQ((in.at + 3) & ~static_cast<size_t>(3), (bytes.size() + 3) & ~static_cast<size_t>(3))
        << "bytes left after the last control";
}

// The Linux dialog is laid out from the portable table: both must say the same.
TEST(SaverResourcesTable, AgreesWithThePortableLayoutTable)
{
    std::vector<ControlRow> rows = ExpectedControls();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kDialogControlCount));
    for (size_t i = 0; i < rows.size(); ++i) {
        const DialogControlTemplate& portable = kDialogControls[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(rows[i].id, portable.id);
        std::string text = portable.text == nullptr              ? ""
                           : portable.text == kDialogContactText ? GLIMMERWING_CONTACT_TEXT
                                                                 : portable.text;
        EXPECT_EQ(rows[i].text, text);
        EXPECT_EQ(rows[i].x, portable.x);
        EXPECT_EQ(rows[i].y, portable.y);
        EXPECT_EQ(rows[i].width, portable.width);
        EXPECT_EQ(rows[i].height, portable.height);
        EXPECT_EQ((rows[i].style & WS_TABSTOP) != 0, portable.tabStop);
    }
    EXPECT_STREQ(kDialogTitle, "Glimmerwing Setup");
    EXPECT_EQ(kDialogWidth, 169);
    EXPECT_EQ(kDialogHeight, 175);
}

// String n lives in block n / 16 + 1 as the (n % 16)th of sixteen counted strings.
std::string LoadStringIn(HMODULE module, uint32_t id, WORD language)
{
    std::vector<uint8_t> bytes =
        LoadResourceBytes(module, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), language);
    if (bytes.empty()) {
        return "(no table)";
    }
    Reader in{bytes};
    for (uint32_t i = 0; i < id % 16; ++i) {
        in.at += 2u * in.Word();
    }
    std::string text;
    for (uint16_t n = in.Word(); n > 0 && !in.overrun; --n) {
        text += static_cast<char>(in.Word());
    }
    return text;
}

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list)
{
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

// Every language table that holds the name, as the file has them, not only the ones
// written into this test: the Screen Saver list shows whichever matches the user.
TEST_F(SaverResources, DescriptionStringInEachLanguageTable)
{
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, RT_STRING,
                           MAKEINTRESOURCEA(GLIMMERWING_STRING_DESCRIPTION / 16 + 1), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    const WORD tables[] = {static_cast<WORD>(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
                           static_cast<WORD>(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)),
                           static_cast<WORD>(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT))};
    for (WORD expected : tables) {
        EXPECT_NE(std::find(languages.begin(), languages.end(), expected), languages.end())
            << "no string table for language " << std::hex << expected;
    }
    for (WORD language : languages) {
        EXPECT_EQ(LoadStringIn(module, GLIMMERWING_STRING_DESCRIPTION, language), "Glimmerwing")
            << "language " << std::hex << language;
    }
}

// The version resource as Windows reads it from the file: the fixed numbers and the
// texts, all from the project version.
TEST(SaverVersion, ProductFileDescriptionAndVersionFromTheProject)
{
    std::string path = SaverModulePath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << path;
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD major = GLIMMERWING_VERSION_MAJOR, minor = GLIMMERWING_VERSION_MINOR,
                patch = GLIMMERWING_VERSION_PATCH;
    EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Text {
        const char* name;
        const char* value;
    } texts[] = {
        {"ProductName", "Glimmerwing"},
        {"FileDescription", "Glimmerwing screen saver"},
        {"FileVersion", GLIMMERWING_VERSION_TEXT},
        {"ProductVersion", GLIMMERWING_VERSION_TEXT},
        {"OriginalFilename", "glimmerwing.scr"},
    };
    for (const Text& text : texts) {
        std::string query = std::string("\\StringFileInfo\\040904B0\\") + text.name;
        char* value = nullptr;
        UINT chars = 0;
        ASSERT_TRUE(
            VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars))
            << text.name;
        EXPECT_STREQ(value, text.value) << text.name;
    }
}

// The icon group that Explorer shows: every size of the generated icon, each a 32-bit
// image with alpha that is present in the file.
TEST_F(SaverResources, IconGroupOfThirtyTwoBitImages)
{
    std::vector<uint8_t> group =
        LoadResourceBytes(module, RT_GROUP_ICON, MAKEINTRESOURCEA(GLIMMERWING_ICON),
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_FALSE(group.empty()) << "no icon group " << GLIMMERWING_ICON;
    Reader in{group};
    EXPECT_EQ(in.Word(), 0);  // reserved
    EXPECT_EQ(in.Word(), 1);  // icons, not cursors
    uint16_t count = in.Word();
    std::vector<int> sizes;
    for (uint16_t i = 0; i < count && !in.overrun; ++i) {
        uint32_t width = in.Take(1), height = in.Take(1);
        in.Take(2);  // colours, reserved
        in.Word();   // planes
        EXPECT_EQ(in.Word(), 32) << "bits per pixel of image " << i;
        uint32_t bytes = in.Dword();
        uint16_t id = in.Word();
        EXPECT_EQ(width, height);
        sizes.push_back(static_cast<int>(width));
        std::vector<uint8_t> image = LoadResourceBytes(module, RT_ICON, MAKEINTRESOURCEA(id),
                                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        EXPECT_EQ(image.size(), bytes) << "icon image " << id;
    }
    EXPECT_FALSE(in.overrun);
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64}));
}

// The manifest the loader reads at start: the common controls of version 6, per-monitor
// DPI awareness, and the project version in the saver's own identity.
TEST_F(SaverResources, ManifestAsksForCommonControlsSixAndPerMonitorDpi)
{
    std::vector<uint8_t> bytes =
        LoadResourceBytes(module, RT_MANIFEST, MAKEINTRESOURCEA(GLIMMERWING_MANIFEST),
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_FALSE(bytes.empty()) << "no manifest resource " << GLIMMERWING_MANIFEST;
    std::string text(bytes.begin(), bytes.end());
    std::string version = std::string("version=\"") + GLIMMERWING_VERSION_TEXT + ".0\"";
    for (const std::string& wanted :
         {std::string("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
          std::string("publicKeyToken=\"6595b64144ccf1df\""), std::string(">true/pm</dpiAware>"),
          std::string(">PerMonitorV2, PerMonitor</dpiAwareness>"),
          std::string("name=\"Quelmark.Glimmerwing\" ") + version}) {
        EXPECT_NE(text.find(wanted), std::string::npos) << "the manifest lacks " << wanted;
    }
}

}  // namespace
