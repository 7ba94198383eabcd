// The configuration dialog in GTK 3: the layout table placed on a GtkFixed in pixels
// of the dialog font (dialog units, as the platform defines them), the template order
// as the tab order, OK as the default button, Cancel on Escape and on the close
// button. What the buttons do is the shared dialog logic; RunConfigDialog runs it
// under the watches of dialog_watches.h.
#include "host/gtk/config_dialog.h"

#include <gdk/gdkx.h>

#include <cmath>

#include "color/color_scheme.h"
#include "host/gtk/config_dialog_gtk.h"
#include "host/gtk/dialog_watches.h"
#include "host/posix/log_line.h"
#include "host/posix/settings_store.h"
#include "host/posix/signals.h"

#include "glimmerwing_build_info.h"  // generated: the contact line

namespace {

// Average character width and height of the widget's font, as the platform measures
// a dialog font: the width of the 52 letters, halved and rounded over 26.
void MeasureDialogFont(GtkWidget* widget, int32_t* width, int32_t* height)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, letters);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    g_object_unref(layout);

    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    int lineHeight = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) +
                                       pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);

    *width = (textWidth / 26 + 1) / 2;
    *height = lineHeight > 0 ? lineHeight : textHeight;
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

int32_t MulDivRounded(int32_t value, int32_t numerator, int32_t denominator)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// The run's end: the window hidden, the run loop destroys it.
void EndWith(ConfigDialog* dialog, DialogOutcome outcome)
{
    dialog->outcome = outcome;
    gtk_widget_hide(dialog->window);
}

// A failed OK said over the dialog, which stays open with the user's choices: a modal
// message with the reason of the line on stderr. It runs in no loop of its own, so a
// signal still ends the dialog like Cancel, and goes with the dialog's window.
void SaySaveFailed(ConfigDialog* dialog)
{
    if (dialog->saveFailure != nullptr) gtk_widget_destroy(dialog->saveFailure);
    const SettingsSaveFailure* failure = LastSettingsSaveFailure();
    GtkWidget* message =
        gtk_message_dialog_new(GTK_WINDOW(dialog->window),
                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", kSaveFailedTitle);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message),
                                             "They could not be saved to %s: %s.\n\n%s",
                                             failure->path, failure->reason, kSaveFailedAdvice);
    gtk_window_set_title(GTK_WINDOW(message), kSaveFailedTitle);
    dialog->saveFailure = message;
    g_signal_connect(message, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog->saveFailure);
    g_signal_connect_swapped(message, "response", G_CALLBACK(gtk_widget_destroy), message);
    gtk_window_present(GTK_WINDOW(message));
}

void RunCommand(ConfigDialog* dialog, int32_t id)
{
    if (dialog->outcome != DialogStaysOpen) {
        return;
    }
    DialogControls controls = ReadDialogWidgets(dialog);
    DialogOutcome outcome = RunDialogCommand(id, &controls, &dialog->settings);
    if (outcome == DialogStaysOpen) {
        ShowDialogControls(dialog, &controls);
    } else if (outcome == DialogSaveFailed) {
        SaySaveFailed(dialog);
    } else if (outcome != DialogIgnored) {
        EndWith(dialog, outcome);
    }
}

void OnOk(GtkButton*, gpointer data) { RunCommand(static_cast<ConfigDialog*>(data), kIdOk); }
void OnCancel(GtkButton*, gpointer data)
{
    RunCommand(static_cast<ConfigDialog*>(data), kIdCancel);
}
void OnReset(GtkButton*, gpointer data) { RunCommand(static_cast<ConfigDialog*>(data), kIdReset); }

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    RunCommand(static_cast<ConfigDialog*>(data), kIdCancel);
    return TRUE;  // the run loop destroys the window
}

// Tab and Shift+Tab go round the controls that take the focus, in template order.
void MoveFocus(ConfigDialog* dialog, bool backwards)
{
    int32_t stops[kDialogControlCount];
    int32_t count = 0;
    int32_t current = -1;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->window));
    for (int32_t i = 0; i < kDialogControlCount; ++i) {
        if (!kDialogControls[i].tabStop) continue;
        GtkWidget* widget = dialog->controls[i];
        if (focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget))) {
            current = count;
        }
        stops[count++] = i;
    }
    int32_t next =
        current < 0 ? (backwards ? count - 1 : 0) : (current + (backwards ? count - 1 : 1)) % count;
    gtk_widget_grab_focus(dialog->controls[stops[next]]);
}

// The trackbar's keys, as the platform's trackbar has them: Left and Up go down by one,
// Right and Down up by one, Page Up and Page Down by a fifth of the range, Home and End
// to the ends. Returns false for any other key.
bool MoveTrackbar(ConfigDialog* dialog, guint keyval)
{
    const double page = (kTrackbarMax - kTrackbarMin) / 5.0;
    GtkRange* range = GTK_RANGE(dialog->trackbar);
    double value = gtk_range_get_value(range);
    switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        value -= 1;
        break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        value += 1;
        break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        value -= page;
        break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        value += page;
        break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        value = kTrackbarMin;
        break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        value = kTrackbarMax;
        break;
    default:
        return false;
    }
    gtk_range_set_value(range, value);  // clamped to the range
    return true;
}

// Escape is Cancel wherever the focus is. Enter presses the focused push button, and
// OK from any other control (a check box or the closed list included).
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    ConfigDialog* dialog = static_cast<ConfigDialog*>(data);
    if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) {
        return FALSE;
    }
    if (gtk_window_get_focus(GTK_WINDOW(dialog->window)) == dialog->trackbar &&
        (event->state & GDK_SHIFT_MASK) == 0 && MoveTrackbar(dialog, event->keyval)) {
        return TRUE;
    }
    switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        MoveFocus(dialog,
                  event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0);
        return TRUE;
    case GDK_KEY_Escape:
        RunCommand(dialog, kIdCancel);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->window));
        if (focus == dialog->cancel || focus == dialog->reset) {
            return FALSE;  // the button's own activation
        }
        RunCommand(dialog, kIdOk);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

GtkWidget* MakeLabel(const char* text, float xalign)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), xalign);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
    return label;
}

GtkWidget* MakeTrackbar()
{
    GtkWidget* scale =
        gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, kTrackbarMin, kTrackbarMax, 1);
    // No number beside it: "Few" and "Many" name its ends, and a percent of the range
    // would read as a count of butterflies.
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    gtk_range_set_round_digits(GTK_RANGE(scale), 0);
    // Arrow keys move by one and page keys by a fifth of the range, as a trackbar does.
    gtk_range_set_increments(GTK_RANGE(scale), 1, (kTrackbarMax - kTrackbarMin) / 5.0);
    for (int32_t tick = kTrackbarMin; tick <= kTrackbarMax; tick += kTrackbarTickEvery) {
        gtk_scale_add_mark(GTK_SCALE(scale), tick, GTK_POS_BOTTOM, nullptr);
    }
    // A click on the track puts the knob there, and holding the button drags it on,
    // whatever the desktop's own choice for ranges (a click that pages instead): the
    // dialog's process has no other range.
    g_object_set(gtk_widget_get_settings(scale), "gtk-primary-button-warps-slider", TRUE, nullptr);
    return scale;
}

GtkWidget* MakeList()
{
    GtkWidget* list = gtk_combo_box_text_new();
    for (int32_t i = 0; i < kColorChoiceCount; ++i) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(list), kColorSchemeNames[i]);
    }
    return list;
}

GtkWidget* MakeControl(const DialogControlTemplate& control)
{
    const char* text = control.text == kDialogContactText ? GLIMMERWING_CONTACT_TEXT : control.text;
    switch (control.kind) {
    case DialogDefaultButton:
    case DialogPushButton:
        return gtk_button_new_with_label(text);
    case DialogTrackbar:
        return MakeTrackbar();
    case DialogLabelLeft:
    case DialogLabelNoWrap:
        return MakeLabel(text, 0.0f);
    case DialogLabelCenter:
        return MakeLabel(text, 0.5f);
    case DialogCheckBox:
        return gtk_check_button_new_with_label(text);
    case DialogDropDownList:
        return MakeList();
    }
    return nullptr;
}

void RememberControl(ConfigDialog* dialog, int32_t id, GtkWidget* widget)
{
    switch (id) {
    case kIdOk:
        dialog->ok = widget;
        break;
    case kIdCancel:
        dialog->cancel = widget;
        break;
    case kIdReset:
        dialog->reset = widget;
        break;
    case kIdQuantityTrackbar:
        dialog->trackbar = widget;
        break;
    case kIdGlowCheckBox:
        dialog->glow = widget;
        break;
    case kIdColorList:
        dialog->list = widget;
        break;
    default:
        break;
    }
}

// The top-level window with a dialog's title, size and font, holding the GtkFixed the
// controls go on. Returns 0, or 1 when GTK gives no window.
int32_t MakeWindow(ConfigDialog* dialog)
{
    dialog->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (dialog->window == nullptr) {
        return 1;
    }
    GtkWindow* window = GTK_WINDOW(dialog->window);
    gtk_window_set_title(window, kDialogTitle);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    MeasureDialogFont(dialog->window, &dialog->charWidth, &dialog->charHeight);

    dialog->layout = gtk_fixed_new();
    gtk_widget_set_size_request(dialog->layout, DialogUnitsToPixelsX(dialog, kDialogWidth),
                                DialogUnitsToPixelsY(dialog, kDialogHeight));
    gtk_container_add(GTK_CONTAINER(window), dialog->layout);
    return 0;
}

// Every control of the template made and put at its place, in template order.
void PlaceControls(ConfigDialog* dialog)
{
    for (int32_t i = 0; i < kDialogControlCount; ++i) {
        const DialogControlTemplate& control = kDialogControls[i];
        GtkWidget* widget = MakeControl(control);
        dialog->controls[i] = widget;
        RememberControl(dialog, control.id, widget);
        // A drop-down list's height is that of its open list; closed, it takes the
        // height of one line.
        int32_t height =
            control.kind == DialogDropDownList ? -1 : DialogUnitsToPixelsY(dialog, control.height);
        gtk_widget_set_size_request(widget, DialogUnitsToPixelsX(dialog, control.width), height);
        gtk_fixed_put(GTK_FIXED(dialog->layout), widget, DialogUnitsToPixelsX(dialog, control.x),
                      DialogUnitsToPixelsY(dialog, control.y));
        gtk_widget_set_can_focus(widget, control.tabStop);
    }
}

void MakeOkTheDefault(ConfigDialog* dialog)
{
    GtkWindow* window = GTK_WINDOW(dialog->window);
    gtk_widget_set_can_default(dialog->ok, TRUE);
    gtk_window_set_default(window, dialog->ok);
    gtk_window_set_focus(window, dialog->ok);
}

// The buttons, the window's close button and the keys run the dialog's commands.
void ConnectCommands(ConfigDialog* dialog)
{
    g_signal_connect(dialog->ok, "clicked", G_CALLBACK(OnOk), dialog);
    g_signal_connect(dialog->cancel, "clicked", G_CALLBACK(OnCancel), dialog);
    g_signal_connect(dialog->reset, "clicked", G_CALLBACK(OnReset), dialog);
    g_signal_connect(dialog->window, "delete-event", G_CALLBACK(OnDelete), dialog);
    g_signal_connect(dialog->window, "key-press-event", G_CALLBACK(OnKeyPress), dialog);
}

// The dialog transient for a window of another program, when that window exists.
void SetForeignParent(ConfigDialog* dialog, unsigned long parentWindow)
{
    GdkDisplay* display = gtk_widget_get_display(dialog->window);
    if (!GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, parentWindow);
    if (parent == nullptr) {
        LogLine("no window 0x%lx to show the settings dialog on; showing it alone", parentWindow);
        return;
    }
    gdk_window_set_transient_for(gtk_widget_get_window(dialog->window), parent);
    g_object_unref(parent);
}

}  // namespace

int32_t DialogUnitsToPixelsX(const ConfigDialog* dialog, int32_t x)
{
    return MulDivRounded(x, dialog->charWidth, 4);
}

int32_t DialogUnitsToPixelsY(const ConfigDialog* dialog, int32_t y)
{
    return MulDivRounded(y, dialog->charHeight, 8);
}

DialogControls ReadDialogWidgets(const ConfigDialog* dialog)
{
    DialogControls controls{};
    controls.trackbarPosition =
        static_cast<int32_t>(std::lround(gtk_range_get_value(GTK_RANGE(dialog->trackbar))));
    controls.listSelection = gtk_combo_box_get_active(GTK_COMBO_BOX(dialog->list));
    GtkToggleButton* glow = GTK_TOGGLE_BUTTON(dialog->glow);
    controls.checkState = gtk_toggle_button_get_inconsistent(glow) ? kIndeterminate
                          : gtk_toggle_button_get_active(glow)     ? kChecked
                                                                   : kUnchecked;
    return controls;
}

void ShowDialogControls(ConfigDialog* dialog, const DialogControls* controls)
{
    gtk_range_set_value(GTK_RANGE(dialog->trackbar), controls->trackbarPosition);
    int32_t selection = controls->listSelection;
    gtk_combo_box_set_active(GTK_COMBO_BOX(dialog->list),
                             selection >= 0 && selection < kColorChoiceCount ? selection : -1);
    GtkToggleButton* glow = GTK_TOGGLE_BUTTON(dialog->glow);
    gtk_toggle_button_set_inconsistent(glow, controls->checkState == kIndeterminate);
    gtk_toggle_button_set_active(glow, controls->checkState != kUnchecked);
}

int32_t CreateConfigDialog(ConfigDialog* dialog)
{
    *dialog = ConfigDialog{};
    dialog->outcome = DialogStaysOpen;
    DialogControls controls{};
    OpenSettingsDialog(&dialog->settings, &controls);
    if (MakeWindow(dialog) != 0) {
        return 1;
    }
    PlaceControls(dialog);
    MakeOkTheDefault(dialog);
    ShowDialogControls(dialog, &controls);
    ConnectCommands(dialog);
    return 0;
}

void ShowConfigDialog(ConfigDialog* dialog, unsigned long parentWindow)
{
    gtk_widget_show_all(dialog->layout);
    gtk_widget_realize(dialog->window);
    // A dialog frame: title and close button, no minimising or maximising.
    GdkWindow* window = gtk_widget_get_window(dialog->window);
    gdk_window_set_decorations(
        window, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gdk_window_set_functions(window, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    if (parentWindow != 0) {
        SetForeignParent(dialog, parentWindow);
    }
    gtk_window_present(GTK_WINDOW(dialog->window));
    // The focus starts on OK, and Tab goes on from there.
    gtk_widget_grab_focus(dialog->ok);
    gtk_container_set_focus_child(GTK_CONTAINER(dialog->window), dialog->layout);
    gtk_container_set_focus_child(GTK_CONTAINER(dialog->layout), dialog->ok);
}

void DestroyConfigDialog(ConfigDialog* dialog)
{
    if (dialog->window != nullptr) {
        gtk_widget_destroy(dialog->window);
        dialog->window = nullptr;
    }
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

void CancelConfigDialog(ConfigDialog* dialog)
{
    if (dialog->outcome == DialogStaysOpen) {
        EndWith(dialog, DialogEndsWithCancel);
    }
}

int RunConfigDialog(unsigned long parentWindow)
{
    // SIGTERM, SIGINT and SIGHUP end it like Cancel: nothing stored, status 0; handled
    // from the start, so that one during the opening of the display is not lost either.
    if (InstallSignalHandlers() != 0) {
        LogLine("cannot install the signal handlers");
        return 1;
    }
    if (ConnectToDisplay() != 0) {
        return 1;
    }
    if (SignalArrived()) return 0;  // cancelled before it was shown
    ConfigDialog dialog{};
    if (CreateConfigDialog(&dialog) != 0) {
        return 1;
    }
    CreateSignalWatch(&dialog);
    ShowConfigDialog(&dialog, parentWindow);
    while (dialog.outcome == DialogStaysOpen) {
        gtk_main_iteration();
    }
    DestroySignalWatch(&dialog);
    DestroyConfigDialog(&dialog);
    return 0;
}
