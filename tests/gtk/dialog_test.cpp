// The configuration dialog's real GTK widgets in a private Xvfb: what it opens with,
// what "Reset", OK, Cancel and the close button store, a failed OK's message, the list,
// the layout in dialog units, the tab order, a click on the trackbar's track and the
// transient parent.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <ftw.h>
#include <gdk/gdkx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "glimmerwing_build_info.h"
#include "host/gtk/config_dialog_gtk.h"
#include "xvfb_launcher.h"

namespace {

// Drives the configuration dialog inside the test process and checks it from two sides, the
// widgets on screen and the settings file on disk. Each test gets its own temporary folder as
// XDG_CONFIG_HOME, may write a file there with Store, brings the dialog up with Open, acts through
// Click, SendKey or real X events, then compares with ExpectControls and Stored. No gtk_main runs
// here, so nothing in the dialog moves on until a helper pumps events. One ConfigDialog serves a
// whole test and has to be destroyed before it is opened again. Main starts the server and GTK
// once for all tests.
const char kHeader[] = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n";

// The nftw callback: remove deletes files and empty folders alike, and a nonzero result from it
// stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

// Checks the condition before each turn of the event loop, so a condition that already holds
// returns at once; false means that the time ran out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // FALSE makes the call return when nothing is pending, so the deadline is looked at again
        // even if no event ever comes.
        if (!gtk_main_iteration_do(FALSE)) {
            usleep(2000);
        }
    }
    return true;
}

// Handles only what is already queued. An effect that must first travel through the X server needs
// PumpUntil instead.
void Pump()
{
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/gwdialog-XXXXXX";
        // mkdtemp writes the folder's real name over the XXXXXX in place, which is why it gets the
        // string's own buffer and root is copied only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Only the path is set here. The file stays missing until Store or a successful OK writes
        // it, and tests of the defaults depend on that.
        file = root + "/Quelmark/Glimmerwing.reg";
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override
    {
        // Some tests end with the dialog already destroyed, and one that fails early may never
        // have created it.
        if (dialog.window != nullptr) {
            DestroyConfigDialog(&dialog);
        }
        // FTW_DEPTH visits a folder after its contents, so it is empty when remove reaches it;
        // FTW_PHYS keeps the walk from following links out of the temporary folder.
        nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    void Store(const std::string& values)
    {
        // The result is ignored because a test may call Store repeatedly, and the folder then
        // exists from the first call.
        mkdir((root + "/Quelmark").c_str(), 0700);
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before a dialog reads it.
        std::ofstream(file, std::ios::binary) << kHeader << values;
    }
    // Gives the file byte for byte, or an empty string when there is no file.
    std::string Stored() const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool StoreExists() const { return access(file.c_str(), F_OK) == 0; }

    // A failed ASSERT in here leaves only this function, not the calling test.
    void Open(unsigned long parent = 0)
    {
        ASSERT_EQ(CreateConfigDialog(&dialog), 0);
        ShowConfigDialog(&dialog, parent);
        // Tests read allocations, the GdkWindow and screen positions, which are settled only once
        // the window is mapped.
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(dialog.window) != 0; }));
        Pump();
    }
    // Emits the button's clicked signal directly, with no pointer involved, then lets the work it
    // queued finish.
    void Click(GtkWidget* button)
    {
        gtk_button_clicked(GTK_BUTTON(button));
        Pump();
    }
    // A key press as GTK receives it from the X server: through the window, to our
    // handler first and then to the focused widget's bindings.
    void SendKey(guint keyval, guint state = 0)
    {
        for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
            // The press alone may end the dialog, as Return and Escape do, and then there is no
            // window left to take the release.
            if (dialog.window == nullptr || !gtk_widget_get_visible(dialog.window)) {
                break;
            }
            GdkEvent* event = gdk_event_new(type);
            // gdk_event_free drops a reference to the event's window, so the event has to hold one
            // of its own.
            event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog.window)));
            event->key.send_event = TRUE;
            event->key.time = GDK_CURRENT_TIME;
            event->key.keyval = keyval;
            event->key.state = state;
            GdkDisplay* display = gdk_display_get_default();
            GdkKeymapKey* keys = nullptr;
            gint count = 0;
            if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval,
                                                  &keys, &count) &&
                count > 0) {
                // GTK matches key bindings by hardware keycode as well as by keyval, so a keyval
                // alone would not reach the focused widget's bindings.
                event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
            }
            g_free(keys);
            // An event made by hand carries no device, and GTK looks at the device when it routes
            // input.
            gdk_event_set_device(event,
                                 gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
            gtk_main_do_event(event);
            gdk_event_free(event);
            Pump();
        }
    }
    // Reads the live widgets, so it tells what the user would see, not what is stored. The
    // selection is a zero-based index into the list.
    void ExpectControls(int32_t position, int32_t selection, int32_t check)
    {
        DialogControls c = ReadDialogWidgets(&dialog);
        EXPECT_EQ(c.trackbarPosition, position);
        EXPECT_EQ(c.listSelection, selection);
        EXPECT_EQ(c.checkState, check);
    }

    std::string root, file;
    // Zeroed, so window is null until Open and TearDown can tell whether there is anything to
    // destroy.
    ConfigDialog dialog{};
};

TEST_F(Dialog, OpensWithTheStoredSettingsOrTheDefaults)
{
    Open();
    // With no file the defaults show: 50, index 6 (Cycle) and a checked box.
    ExpectControls(50, 6, kChecked);
    EXPECT_STREQ(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(dialog.list)), "Cycle");
    DestroyConfigDialog(&dialog);

    Store("\"Quantity\"=dword:00000035\n\"Color\"=dword:00000002\n\"Glow\"=dword:00000000\n");
    Open();
    // Hexadecimal 35 is 53, and every stored value differs from its default, so none can pass by
    // being ignored.
    ExpectControls(53, 2, kUnchecked);
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(dialog.trackbar)), 53.0);
}

TEST_F(Dialog, ResetThenCancelStoresNothing)
{
    const std::string values =
        "\"Quantity\"=dword:00000035\n\"Color\"=dword:00000002\n\"Glow\"=dword:00000000\n";
    Store(values);
    Open();
    Click(dialog.reset);
    ExpectControls(50, 6, kChecked);
    EXPECT_EQ(dialog.outcome, DialogStaysOpen);
    Click(dialog.cancel);
    EXPECT_EQ(dialog.outcome, DialogEndsWithCancel);
    // The whole file is compared, so a rewrite with any other value would show too.
    EXPECT_EQ(Stored(), kHeader + values);
}

TEST_F(Dialog, ResetThenOkStoresTheDefaults)
{
    Store("\"Quantity\"=dword:00000035\n\"Color\"=dword:00000002\n\"Glow\"=dword:00000000\n");
    Open();
    Click(dialog.reset);
    Click(dialog.ok);
    EXPECT_EQ(dialog.outcome, DialogEndsWithOk);
    // 50 is written as hexadecimal 32. The comparison also fixes the order of the three lines and
    // their eight-digit form.
    EXPECT_EQ(Stored(), std::string(kHeader) +
                            "\"Quantity\"=dword:00000032\n\"Color\"=dword:00000006\n"
                            "\"Glow\"=dword:00000001\n");
}

TEST_F(Dialog, OkWithoutChangesStoresTheSameQuantity)
{
    // Settings hold the quantity as a fraction, and not every percentage survives that exactly:
    // 0.53f * 100 in float is about 52.999996, which truncation would turn into 52.
    for (int q : {0, 1, 29, 53, 57, 99, 100}) {
        char value[64];
        snprintf(value, sizeof value, "\"Quantity\"=dword:%08x\n", q);
        Store(value);
        Open();
        Click(dialog.ok);
        // Only this line is searched for, because OK also writes the two values that the file did
        // not have.
        EXPECT_NE(Stored().find(value), std::string::npos) << q;
        DestroyConfigDialog(&dialog);
    }
}

TEST_F(Dialog, TheCloseButtonStoresNothing)
{
    Open();
    Click(dialog.reset);
    // What a window manager sends when its close button is pressed.
    GdkWindow* window = gtk_widget_get_window(dialog.window);
    // A second connection makes the message arrive through the server, as one from another client
    // would.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gdk_x11_window_get_xid(window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
    // Delivery is asynchronous, so a single Pump could run before the message arrives.
    ASSERT_TRUE(PumpUntil([&] { return dialog.outcome != DialogStaysOpen; }));
    EXPECT_EQ(dialog.outcome, DialogEndsWithCancel);
    EXPECT_FALSE(StoreExists());
}

// OK on a read-only settings file: a modal message over the dialog gives the reason
// the line on stderr gives, and the dialog stays open with the user's choices.
void ExpectSaveFailureShown(const ConfigDialog* dialog, const std::string& file)
{
    ASSERT_NE(dialog->saveFailure, nullptr);
    GtkWindow* message = GTK_WINDOW(dialog->saveFailure);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(message)) != 0; }));
    EXPECT_STREQ(gtk_window_get_title(message), "Settings not saved");
    EXPECT_TRUE(gtk_window_get_modal(message));
    EXPECT_EQ(gtk_window_get_transient_for(message), GTK_WINDOW(dialog->window));
    gchar* headline = nullptr;
    gchar* details = nullptr;
    // g_object_get hands out copies of both strings, which the caller frees.
    g_object_get(message, "text", &headline, "secondary-text", &details, nullptr);
    EXPECT_STREQ(headline, "Settings not saved");
    EXPECT_NE(std::string(details != nullptr ? details : "").find(file + ": it is read-only."),
              std::string::npos)
        << details;
    g_free(headline);
    g_free(details);
    EXPECT_EQ(dialog->outcome, DialogStaysOpen);
    EXPECT_TRUE(gtk_widget_get_mapped(dialog->window));
}

TEST_F(Dialog, AFailedOkSaysWhyAndKeepsTheChoicesForAnotherOk)
{
    const std::string values =
        "\"Quantity\"=dword:00000035\n\"Color\"=dword:00000002\n\"Glow\"=dword:00000000\n";
    Store(values);
    // The owner can still read the file, so the dialog opens with 53, 2 and unchecked. After Reset
    // the choices differ from the file, which shows that a failed save neither reloads the widgets
    // nor writes anything.
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    Open();
    Click(dialog.reset);
    Click(dialog.ok);
    ExpectSaveFailureShown(&dialog, file);
    ExpectControls(50, 6, kChecked);
    EXPECT_EQ(Stored(), kHeader + values);

    // The message answered and the cause put right, OK saves what the dialog shows.
    gtk_dialog_response(GTK_DIALOG(dialog.saveFailure), GTK_RESPONSE_OK);
    Pump();
    EXPECT_EQ(dialog.saveFailure, nullptr);
    EXPECT_EQ(dialog.outcome, DialogStaysOpen);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    // Reset is not pressed again, so the defaults stored now can only come from what the widgets
    // kept.
    Click(dialog.ok);
    EXPECT_EQ(dialog.outcome, DialogEndsWithOk);
    EXPECT_EQ(Stored(), std::string(kHeader) +
                            "\"Quantity\"=dword:00000032\n\"Color\"=dword:00000006\n"
                            "\"Glow\"=dword:00000001\n");
}

TEST_F(Dialog, TheListHoldsTheSevenChoicesInOrder)
{
    Open();
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(dialog.list));
    std::vector<std::string> items;
    GtkTreeIter it;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &it); more;
         more = gtk_tree_model_iter_next(model, &it)) {
        gchar* text = nullptr;
        // Column 0 holds the visible text; -1 ends the argument list, and the string is a copy to
        // free.
        gtk_tree_model_get(model, &it, 0, &text, -1);
        items.push_back(text);
        g_free(text);
    }
    // The position in this list is the number stored as Color: 2 is Amber, 6 is Cycle.
    EXPECT_EQ(items, (std::vector<std::string>{"Emerald", "Lapis", "Amber", "Amethyst", "Ruby",
                                               "Random", "Cycle"}));
}

TEST_F(Dialog, LayoutInDialogUnitsAndTabOrder)
{
    Open();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog.window)), "Glimmerwing Setup");
    // Character sizes depend on the font in use, so only lower bounds are checked, and the
    // positions below go through the dialog's own conversion.
    EXPECT_GT(dialog.charWidth, 3);
    EXPECT_GT(dialog.charHeight, 8);
    for (int32_t i = 0; i < kDialogControlCount; ++i) {
        const DialogControlTemplate& control = kDialogControls[i];
        GtkAllocation at;
        gtk_widget_get_allocation(dialog.controls[i], &at);
        SCOPED_TRACE(i);
        EXPECT_EQ(at.x, DialogUnitsToPixelsX(&dialog, control.x));
        EXPECT_EQ(at.y, DialogUnitsToPixelsY(&dialog, control.y));
        // Position must match the template exactly, but a widget may be wider than its template
        // entry.
        EXPECT_GE(at.width, DialogUnitsToPixelsX(&dialog, control.width));
        EXPECT_TRUE(gtk_widget_get_visible(dialog.controls[i]));
    }
    // Controls 3 and 4 are the product and contact labels by their place in the template, so
    // reordering it changes these indices.
    GtkWidget* product = dialog.controls[3];
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(product)), "Glimmerwing " GLIMMERWING_VERSION_TEXT);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(dialog.controls[4])), GLIMMERWING_CONTACT_TEXT);
    GtkAdjustment* range = gtk_range_get_adjustment(GTK_RANGE(dialog.trackbar));
    EXPECT_EQ(gtk_adjustment_get_lower(range), 0.0);
    EXPECT_EQ(gtk_adjustment_get_upper(range), 100.0);

    // The focus starts on OK, the default button, and Tab follows the template order.
    GtkWindow* window = GTK_WINDOW(dialog.window);
    EXPECT_EQ(gtk_window_get_focus(window), dialog.ok);
    EXPECT_TRUE(gtk_widget_has_default(dialog.ok));
    GtkWidget* expected[] = {dialog.cancel, dialog.trackbar, dialog.reset,
                             dialog.glow,   dialog.list,     dialog.ok};
    for (GtkWidget* next : expected) {
        SCOPED_TRACE(G_OBJECT_TYPE_NAME(next));
        SendKey(GDK_KEY_Tab);
        GtkWidget* focus = gtk_window_get_focus(window);
        // The list's focus sits on a child inside the combo box, so a descendant of the expected
        // widget counts too.
        EXPECT_TRUE(focus == next || gtk_widget_is_ancestor(focus, next))
            << G_OBJECT_TYPE_NAME(focus) << " "
            << (GTK_IS_BUTTON(focus) ? gtk_button_get_label(GTK_BUTTON(focus)) : "");
    }
}

TEST_F(Dialog, KeyboardTabSpaceEnterAndEscape)
{
    Store("\"Quantity\"=dword:00000035\n\"Color\"=dword:00000002\n\"Glow\"=dword:00000000\n");
    Open();
    GtkWindow* window = GTK_WINDOW(dialog.window);
    SendKey(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);  // backwards from OK wraps to the list
    EXPECT_TRUE(gtk_widget_is_ancestor(gtk_window_get_focus(window), dialog.list));
    // Three tabs from the list: OK, Cancel, trackbar.
    SendKey(GDK_KEY_Tab);
    SendKey(GDK_KEY_Tab);
    SendKey(GDK_KEY_Tab);
    EXPECT_EQ(gtk_window_get_focus(window), dialog.trackbar);
    // The trackbar's keys: 53 +1 +1 -1 -1 (Up goes down) +20 -20 +1 (Down goes up).
    for (guint key : {GDK_KEY_Right, GDK_KEY_Right, GDK_KEY_Left, GDK_KEY_Up, GDK_KEY_Page_Down,
                      GDK_KEY_Page_Up, GDK_KEY_Down}) {
        // Step by step the position runs 54, 55, 54, 53, 73, 53, 54.
        SendKey(key);
    }
    EXPECT_EQ(ReadDialogWidgets(&dialog).trackbarPosition, 54);
    SendKey(GDK_KEY_End);
    // A page beyond the end must stop at 100, as Up below must stop at 0.
    SendKey(GDK_KEY_Page_Down);
    EXPECT_EQ(ReadDialogWidgets(&dialog).trackbarPosition, 100);
    SendKey(GDK_KEY_Home);
    SendKey(GDK_KEY_Up);
    EXPECT_EQ(ReadDialogWidgets(&dialog).trackbarPosition, 0);
    // Starting from 0, 54 single steps give 54, hexadecimal 36 in the file.
    for (int i = 0; i < 54; ++i) {
        SendKey(GDK_KEY_Right);
    }
    SendKey(GDK_KEY_Tab);
    SendKey(GDK_KEY_Tab);
    EXPECT_EQ(gtk_window_get_focus(window), dialog.glow);
    SendKey(GDK_KEY_space);
    ExpectControls(54, 2, kChecked);
    SendKey(GDK_KEY_Return);  // Enter on the check box is OK
    EXPECT_EQ(dialog.outcome, DialogEndsWithOk);
    EXPECT_EQ(Stored(), std::string(kHeader) +
                            "\"Quantity\"=dword:00000036\n\"Color\"=dword:00000002\n"
                            "\"Glow\"=dword:00000001\n");
    DestroyConfigDialog(&dialog);

    // Enter on a focused push button presses that button; Escape is Cancel.
    Open();
    SendKey(GDK_KEY_Tab);
    SendKey(GDK_KEY_Tab);
    SendKey(GDK_KEY_Tab);
    // The earlier window was destroyed, so the pointer is taken afresh before it is used.
    EXPECT_EQ(gtk_window_get_focus(window = GTK_WINDOW(dialog.window)), dialog.reset);
    SendKey(GDK_KEY_Return);
    EXPECT_EQ(dialog.outcome, DialogStaysOpen);
    ExpectControls(50, 6, kChecked);
    SendKey(GDK_KEY_Escape);
    EXPECT_EQ(dialog.outcome, DialogEndsWithCancel);
    // Reset had put 50 on the trackbar, so finding 54 still stored shows that Escape saved
    // nothing.
    EXPECT_NE(Stored().find("dword:00000036"), std::string::npos);
}

// The pointer at a share of the trackbar's track (0 left end, 1 right end), on the
// track's middle row, as xdotool moves it on the X server; then the given buttons.
void PointAtTrack(const ConfigDialog* dialog, double share, const std::string& then)
{
    GdkRectangle track{};
    gtk_range_get_range_rect(GTK_RANGE(dialog->trackbar), &track);
    int x = 0, y = 0;
    // The track's rectangle is relative to the trackbar; this makes it relative to the window, and
    // the window's origin then turns it into screen coordinates.
    gtk_widget_translate_coordinates(dialog->trackbar, dialog->window,
                                     track.x + static_cast<int>(track.width * share),
                                     track.y + track.height / 2, &x, &y);
    int left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(dialog->window), &left, &top);
    std::string command = "xdotool mousemove --sync " + std::to_string(left + x) + " " +
                          std::to_string(top + y) + " " + then;
    // The GTK loop stands still while the command runs, so its events are handled only when the
    // caller pumps afterwards.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(Dialog, AClickOnTheTrackMovesTheKnobThereAndDragsOn)
{
    // Whatever the desktop says a click on a range's track does (GTK's own default
    // warps, some desktops page instead), the knob goes where the track is clicked.
    for (gboolean desktopWarps : {gboolean{TRUE}, gboolean{FALSE}}) {
        SCOPED_TRACE(desktopWarps ? "the desktop warps" : "the desktop pages");
        g_object_set(gtk_settings_get_default(), "gtk-primary-button-warps-slider", desktopWarps,
                     nullptr);
        Store("\"Quantity\"=dword:00000035\n");
        Open();
        PointAtTrack(&dialog, 0.75, "click 1");
        auto position = [&] { return ReadDialogWidgets(&dialog).trackbarPosition; };
        // The result is not checked: on a timeout the comparison below fails and prints the
        // position.
        PumpUntil([&] { return position() != 53; }, 2000);
        EXPECT_NEAR(position(), 75, 3);
        // Pressed on the track, the knob follows the pointer while the button is held
        // (a press past the double-click time, as a new gesture).
        PumpUntil([] { return false; }, 600);
        PointAtTrack(&dialog, 0.5, "mousedown 1");
        // 60 lies between the 75 left by the click and the 50 now pressed; 40 below likewise
        // separates 50 from 25.
        PumpUntil([&] { return position() < 60; }, 2000);
        // The move comes before the release in the same command, so the pointer travels with the
        // button still held.
        PointAtTrack(&dialog, 0.25, "mouseup 1");
        PumpUntil([&] { return position() < 40; }, 2000);
        // Read once, so that the file is compared with the same number that was checked, whatever
        // pixel rounding made of it.
        int32_t dragged = position();
        EXPECT_NEAR(dragged, 25, 3);
        Click(dialog.ok);
        char stored[64];
        snprintf(stored, sizeof stored, "\"Quantity\"=dword:%08x\n", dragged);
        EXPECT_NE(Stored().find(stored), std::string::npos) << Stored();
        DestroyConfigDialog(&dialog);
    }
}

TEST_F(Dialog, TransientForTheGivenWindow)
{
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(x, parent);
    // The parent belongs to another connection, so the server must have created it before the
    // dialog names it.
    XSync(x, False);
    Open(parent);
    Window transientFor = 0;
    XSync(x, False);
    ASSERT_TRUE(XGetTransientForHint(
        x, gdk_x11_window_get_xid(gtk_widget_get_window(dialog.window)), &transientFor));
    EXPECT_EQ(transientFor, parent);
    DestroyConfigDialog(&dialog);

    // A window that does not exist: the dialog still opens, on its own.
    Open(0x7fffff0);
    EXPECT_TRUE(gtk_widget_get_mapped(dialog.window));
    XDestroyWindow(x, parent);
    XCloseDisplay(x);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display, so no server is started for it.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    XvfbProcess server{};
    if (!StartXvfbProcess(&server, 1024, 768)) {
        return 1;
    }
    // Must come before GTK starts; XOpenDisplay(nullptr) and xdotool take the display from here as
    // well.
    setenv("DISPLAY", server.display.c_str(), 1);
    int status = 1;
    // Returns false when the display cannot be opened, where gtk_init would end the process and
    // skip stopping the server.
    if (gtk_init_check(&argc, &argv)) {
        status = RUN_ALL_TESTS();
    } else {
        std::fprintf(stderr, "cannot open the Xvfb display\n");
    }
    StopXvfbProcess(&server);
    return status;
}
