// The Windows host under Wine with a real display: the pixel format chosen from what the
// device describes, the rendering context with its swap interval, and the dialog procedure running
// the real template 2003 over the real registry (and its message when the registry refuses).
#include <windows.h>
#include <commctrl.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/win32/saver_library.h"
#include "platform.h"
#include "saver_module.h"
#include "settings/dialog_logic.h"

// Exercises the Windows host on live windows, a live OpenGL driver and the current user's
// registry. The first two tests go from a window to its device context, to the chosen pixel format
// and, in the second, on to a rendering context that swaps frames. The dialog tests share a
// fixture: Store seeds the settings key, Open builds the dialog from the saver module's template,
// Send and Press drive it by messages, and Stored reads the outcome back. The fixture deletes the
// settings key before and after each of its tests, so these tests must not run at the same time as
// one another.
int32_t ChooseDevicePixelFormat(HDC deviceContext, int32_t wantedColorBits, int32_t wantedDepthBits,
                                int32_t wantedDoubleBuffer, int32_t wantedAcceleration);

namespace {
const char kKey[] = "Software\\Quelmark\\Glimmerwing";
// The parent of kKey. RegDeleteKeyA refuses a key that still has subkeys, so kKey has to be
// deleted before this one.
const char kVendorKey[] = "Software\\Quelmark";

TEST(WindowsPixelFormat, ChosenFormatDrawsOpenGlDoubleBufferedToAWindow)
{
    WNDCLASSA windowClass{};
    // Gives the window one private device context for its whole life, the usual arrangement for
    // OpenGL.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GlimmerwingPixelFormatTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 64, 64, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);

    PIXELFORMATDESCRIPTOR descriptor{};
    // The return value is the highest format index, whichever format is asked about. Indices start
    // at 1, so count is the inclusive upper bound for the choice below.
    int count = DescribePixelFormat(dc, 1, sizeof descriptor, &descriptor);
    ASSERT_GT(count, 0) << "the display offers no pixel format";
    int32_t index = ChooseDevicePixelFormat(dc, -1, -1, 1, 1);
    ASSERT_GE(index, 1);
    ASSERT_LE(index, count);
    // Overwrites the description of format 1 with that of the chosen format, which is the one the
    // flags are checked on.
    DescribePixelFormat(dc, index, sizeof descriptor, &descriptor);
    const DWORD wanted = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    // The mask demands all three flags and ignores whatever others the format carries.
    EXPECT_EQ(descriptor.dwFlags & wanted, wanted);
    EXPECT_EQ(descriptor.iPixelType, PFD_TYPE_RGBA);

    ReleaseDC(window, dc);
    DestroyWindow(window);
}

using SwapIntervalFunction = BOOL(WINAPI*)(int);
using GetSwapIntervalFunction = int(WINAPI*)();

// Needs a current rendering context, because wglGetProcAddress returns null without one. Null also
// means that the driver lacks the function, so callers must test the result before calling it.
template <typename Function>
Function WglFunction(const char* name)
{
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// Where the driver offers WGL_EXT_swap_control the context asks for one frame per
// vertical blank; where it does not, the context draws and swaps all the same. The
// window's interval is first set to 0 by a context of the test's own (Wine keeps it
// per window), so the interval of 1 seen later is the saver's request, not the default.
TEST(WindowsRenderingContext, AsksForSwapIntervalOneWhereOffered)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GlimmerwingSwapIntervalTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 64,
                                  64, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    // The saver's own format, set once, with an interval of 0 on the window.
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    int32_t index = ChooseDevicePixelFormat(dc, -1, -1, 1, 1);
    // Windows lets a window's pixel format be set only once, so PlatformCreateRenderingContext
    // meets this same format further down. The index decides the format; the descriptor is only
    // recorded, so its size and version are enough here.
    ASSERT_TRUE(SetPixelFormat(dc, index, &descriptor));
    HGLRC primer = wglCreateContext(dc);
    ASSERT_NE(primer, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, primer));
    // Looked up while primer is current. Such pointers belong to a pixel format rather than to one
    // context, so getInterval still works with the saver's context on the same window.
    auto setInterval = WglFunction<SwapIntervalFunction>("wglSwapIntervalEXT");
    auto getInterval = WglFunction<GetSwapIntervalFunction>("wglGetSwapIntervalEXT");
    bool offered = setInterval != nullptr && getInterval != nullptr;
    if (offered) {
        setInterval(0);
        EXPECT_EQ(getInterval(), 0);
    }
    // Leaves no context current, so the wglGetCurrentContext check below can only be met by the
    // context that PlatformCreateRenderingContext makes current itself.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(primer);
    ReleaseDC(window, dc);

    auto* platformWindow = reinterpret_cast<PlatformWindow*>(window);
    PlatformDrawable* drawable = nullptr;
    PlatformRenderContext* context = nullptr;
    PlatformCreateRenderingContext(platformWindow, &drawable, &context);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), reinterpret_cast<HGLRC>(context));
    if (offered) {
        std::printf("WGL_EXT_swap_control offered: swap interval %d\n", getInterval());
        EXPECT_EQ(getInterval(), 1);
    } else {
        std::printf("WGL_EXT_swap_control not offered: the swap interval is the driver's\n");
    }
    for (int frame = 0; frame < 3; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        PlatformSwapBuffers(drawable);
    }
    // OpenGL keeps an error recorded until it is read, so one check after the loop covers all
    // three frames. It has to come before the teardown, since glGetError needs a current context.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    PlatformDestroyRenderingContext(platformWindow, drawable, context);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    DestroyWindow(window);
}

// The dialog as the library shows it, but modeless, so that the test can look at it.
class ConfigDialog : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but not TearDown, which is why TearDown copes with
    // a null module and a null dialog.
    void SetUp() override
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        module = LoadSaverModule();
        ASSERT_NE(module, nullptr);
        dialogTemplate = LoadResourceBytes(module, RT_DIALOG, MAKEINTRESOURCEA(2003),
                                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        ASSERT_FALSE(dialogTemplate.empty());
    }
    void TearDown() override
    {
        Close();
        if (module != nullptr) FreeLibrary(module);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kVendorKey);  // a volatile one made below, too
    }

    // WM_INITDIALOG is handled before the create call returns, so Store has to come before Open,
    // and the controls can be read straight after it. Closing the previous dialog first lets a
    // test open several in turn.
    void Open(HWND owner = nullptr)
    {
        Close();
        dialog = CreateDialogIndirectParamA(
            GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data()),
            owner, ScreenSaverConfigureDialog, 0);
        ASSERT_NE(dialog, nullptr);
    }
    // Ending a modeless dialog with EndDialog only hides it, so the window still has to be
    // destroyed after OK or Cancel. Clearing the handle makes a second call harmless.
    void Close()
    {
        if (dialog != nullptr) DestroyWindow(dialog);
        dialog = nullptr;
    }
    LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
    }
    // Sends the dialog the command a click would send, without touching the button itself. The
    // call returns once the dialog has handled it, so the registry can be checked on the next
    // line.
    void Press(int id)
    {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    void ExpectControls(int position, int selection, int check)
    {
        EXPECT_EQ(Send(kIdQuantityTrackbar, TBM_GETPOS), position);
        EXPECT_EQ(Send(kIdColorList, CB_GETCURSEL), selection);
        EXPECT_EQ(Send(kIdGlowCheckBox, BM_GETCHECK), check);
    }
    // Takes the values in the order in which Stored lists them: Store(53, 2, 0) reads back as "53
    // 2 0".
    static void Store(DWORD quantity, DWORD color, DWORD glow)
    {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        RegSetValueExA(key, "Quantity", 0, REG_DWORD, reinterpret_cast<BYTE*>(&quantity), 4);
        RegSetValueExA(key, "Color", 0, REG_DWORD, reinterpret_cast<BYTE*>(&color), 4);
        RegSetValueExA(key, "Glow", 0, REG_DWORD, reinterpret_cast<BYTE*>(&glow), 4);
        RegCloseKey(key);
    }
    // "Quantity Color Glow" as stored, or "none" without the key.
    static std::string Stored()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return "none";
        }
        std::string text;
        for (const char* name : {"Quantity", "Color", "Glow"}) {
            // The query overwrites size with the length it found, so it is set afresh for each
            // value.
            DWORD value = 0, size = sizeof value;
            LONG result = RegQueryValueExA(key, name, nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(&value), &size);
            // A value that cannot be read keeps its place as a dash: with only Color stored as 4
            // the text is "- 4 -".
            text += (text.empty() ? "" : " ") +
                    (result == ERROR_SUCCESS ? std::to_string(value) : std::string("-"));
        }
        RegCloseKey(key);
        return text;
    }

    HMODULE module = nullptr;
    std::vector<uint8_t> dialogTemplate;
    HWND dialog = nullptr;
};

TEST_F(ConfigDialog, OpensWithTheStoredSettingsAndTheSevenSchemesInOrder)
{
    Store(53, 2, 0);
    Open();
    ExpectControls(53, 2, BST_UNCHECKED);
    EXPECT_EQ(Send(kIdQuantityTrackbar, TBM_GETRANGEMIN), 0);
    EXPECT_EQ(Send(kIdQuantityTrackbar, TBM_GETRANGEMAX), 100);
    // The position in the list is the number stored as Color, so 2 is Amber and 6 is Cycle. A
    // changed order would give stored settings another meaning.
    const char* names[] = {"Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle"};
    ASSERT_EQ(Send(kIdColorList, CB_GETCOUNT), 7);
    for (int i = 0; i < 7; ++i) {
        // CB_GETLBTEXT is told no buffer size, so the array must have room for the longest name
        // and its terminator.
        char text[32] = {};
        Send(kIdColorList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, names[i]);
    }
}

TEST_F(ConfigDialog, OkWithoutChangesStoresTheSameValues)
{
    // 0 and 100 are the ends of the trackbar. 53 is held as the fraction 0.53 in the settings
    // record and must come back as a whole number.
    for (DWORD quantity : {0u, 53u, 100u}) {
        Store(quantity, 4, 1);
        Open();
        Press(IDOK);
        EXPECT_EQ(Stored(), std::to_string(quantity) + " 4 1");
    }
}

TEST_F(ConfigDialog, WithoutStoredSettingsOpensAtTheDefaults)
{
    Open();
    ExpectControls(50, 6, BST_CHECKED);
    EXPECT_EQ(Stored(), "none");
}

TEST_F(ConfigDialog, ResetShowsTheDefaultsAndStoresNothingUntilOk)
{
    Store(10, 1, 0);
    Open();
    Press(kIdReset);
    ExpectControls(50, 6, BST_CHECKED);
    EXPECT_EQ(Stored(), "10 1 0");
    Press(IDCANCEL);
    EXPECT_EQ(Stored(), "10 1 0");

    // A fresh dialog reads the registry again, so it starts from 10 1 0 and the stored defaults
    // can only come from Reset followed by OK.
    Open();
    Press(kIdReset);
    Press(IDOK);
    EXPECT_EQ(Stored(), "50 6 1");
}

TEST_F(ConfigDialog, OkStoresWhatTheControlsShow)
{
    Open();
    // These three messages set the controls without notifying the dialog, so the stored values
    // show that OK reads the controls themselves.
    Send(kIdQuantityTrackbar, TBM_SETPOS, TRUE, 77);
    Send(kIdColorList, CB_SETCURSEL, 3);
    Send(kIdGlowCheckBox, BM_SETCHECK, BST_UNCHECKED);
    Press(IDOK);
    EXPECT_EQ(Stored(), "77 3 0");
}

// The message boxes a failed OK shows, answered with OK from a timer that runs inside
// the box's own loop, their texts noted.
std::vector<std::string> gMessages;

void CALLBACK AnswerSaveFailure(HWND, UINT, UINT_PTR, DWORD)
{
    // #32770 is the window class of every standard dialog, the settings dialog included, so the
    // title tells the message box apart. If the title here and the one the host uses differ, the
    // box goes unanswered and Press does not return.
    HWND box = FindWindowA("#32770", "Settings not saved");
    // A box that is not up yet is left for the next tick.
    if (box == nullptr || !IsWindowVisible(box)) return;
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message box's text
    gMessages.push_back(text);
    SendMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_F(ConfigDialog, OkThatCannotSaveSaysWhyAndStaysOpenForAnotherOk)
{
    // The registry refuses a lasting key under a volatile one.
    HKEY vendor = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kVendorKey, 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &vendor, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(vendor);
    Open();
    ShowWindow(dialog, SW_SHOWNOACTIVATE);  // EndDialog would hide it
    Send(kIdQuantityTrackbar, TBM_SETPOS, TRUE, 77);
    gMessages.clear();
    // Set before Press, which blocks while the box is open. Without a window the timer calls back
    // through whichever message loop the thread is running, here the box's own, and the returned
    // id is needed to stop it.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerSaveFailure);
    Press(IDOK);  // back once the message box is answered
    KillTimer(nullptr, timer);
    ASSERT_EQ(gMessages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason that follows the colon is left open.
    EXPECT_EQ(gMessages[0].rfind("The settings could not be saved to "
                                 "HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing: ",
                                 0),
              0u)
        << gMessages[0];
    EXPECT_NE(gMessages[0].find("press OK again"), std::string::npos) << gMessages[0];
    EXPECT_TRUE(IsWindowVisible(dialog));
    // The 77 set above survives the failed save; 6 and the checked box are the defaults, as
    // nothing was stored.
    ExpectControls(77, 6, BST_CHECKED);

    // The cause put right, OK stores what the dialog shows and ends it.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kVendorKey), ERROR_SUCCESS);
    Press(IDOK);
    EXPECT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(Stored(), "77 6 1");
    EXPECT_FALSE(IsWindowVisible(dialog));
}

// The centre of a window's rectangle, doubled to stay in whole pixels.
POINT DoubledCentre(const RECT& rect) { return {rect.left + rect.right, rect.top + rect.bottom}; }

TEST_F(ConfigDialog, OpensCentredOnItsOwnerOrOnTheScreen)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GlimmerwingDialogOwner";
    RegisterClassA(&windowClass);
    // A large and a small owner; without one, the work area of the screen.
    struct Case {
        int x, y, width, height;
    } cases[] = {{20, 30, 500, 400}, {300, 200, 120, 90}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("owner at " + std::to_string(c.x) + "," + std::to_string(c.y));
        HWND owner = nullptr;
        RECT around{};
        // A width of 0 marks the case without an owner.
        if (c.width > 0) {
            owner = CreateWindowExA(0, windowClass.lpszClassName, "Owner", WS_POPUP | WS_VISIBLE,
                                    c.x, c.y, c.width, c.height, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
            ASSERT_NE(owner, nullptr);
            GetWindowRect(owner, &around);
        } else {
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
        }
        Open(owner);
        RECT placed{};
        GetWindowRect(dialog, &placed);
        // The owner at 20,30 sized 500 by 400 spans 20 to 520 and 30 to 430, so its doubled centre
        // is 540,460.
        POINT want = DoubledCentre(around), got = DoubledCentre(placed);
        // One doubled unit is half a pixel, which is lost when the widths differ by an odd number.
        // A dialog 201 wide on that owner would span 169 to 370, which gives 539 against 540.
        EXPECT_LE(std::abs(got.x - want.x), 1) << "dialog x " << placed.left;
        EXPECT_LE(std::abs(got.y - want.y), 1) << "dialog y " << placed.top;
        // Destroying an owner destroys the windows it owns, so the dialog goes first, while its
        // handle is still valid.
        Close();
        if (owner != nullptr) DestroyWindow(owner);
    }
}

TEST_F(ConfigDialog, CommandsOfOtherControlsAreLeftToThePlatform)
{
    Open();
    // Called directly to see the return value: FALSE tells the dialog manager to carry on with its
    // default handling.
    EXPECT_EQ(ScreenSaverConfigureDialog(dialog, WM_COMMAND, MAKEWPARAM(kIdColorList, 1), 0),
              FALSE);
    EXPECT_EQ(ScreenSaverConfigureDialog(dialog, WM_PAINT, 0, 0), FALSE);
    EXPECT_EQ(Stored(), "none");
}

}  // namespace
