#include "controls/ToolTipPlacement.h"

#include <wx/display.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <glib-object.h>

#include <algorithm>

namespace controls {

wxRect PlaceInside(const wxRect& shown, const wxRect& area) {
    wxRect placed = shown;
    placed.x = std::max(std::min(shown.x, area.GetRight() + 1 - shown.width), area.x);
    placed.y = std::max(std::min(shown.y, area.GetBottom() + 1 - shown.height), area.y);
    return placed;
}

namespace {

// GTK and GDK are loaded with the toolkit; looked up at run time so that no GTK header is needed.
struct Gtk {
    using TypeFn = GType (*)();
    using TypeHintFn = int (*)(gpointer);
    using WindowFn = gpointer (*)(gpointer);
    using MoveFn = void (*)(gpointer, int, int);
    TypeFn widgetType = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_type"));
    TypeFn windowType = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_type"));
    TypeHintFn typeHint = reinterpret_cast<TypeHintFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_type_hint"));
    WindowFn gdkWindow = reinterpret_cast<WindowFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    MoveFn move = reinterpret_cast<MoveFn>(dlsym(RTLD_DEFAULT, "gdk_window_move"));
    bool Complete() const { return widgetType && windowType && typeHint && gdkWindow && move; }
};

constexpr int kTooltipHint = 10;  // GDK_WINDOW_TYPE_HINT_TOOLTIP
// GdkEventConfigure, as the signal hands it over: where the display server has the window.
struct ConfigureEvent {
    int type;
    gpointer window;
    gint8 sendEvent;
    int x, y, width, height;
};

// Runs at every "configure-event" of every GTK widget: the display server tells a tooltip
// window's place and size each time they change, however the toolkit changed them. The toolkit
// places a tooltip for the size it had before its new text, and sets it flush with the screen's
// edge where it fits; a tooltip shown again at the same size takes no new size, so only the
// server's word on where it stands catches every placing.
gboolean OnConfigure(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    const Gtk& gtk = *static_cast<const Gtk*>(data);
    if (count < 2) return TRUE;
    const gpointer widget = g_value_get_object(&values[0]);
    const auto* event = static_cast<const ConfigureEvent*>(g_value_get_boxed(&values[1]));
    if (!widget || !event || !g_type_check_instance_is_a(static_cast<GTypeInstance*>(widget), gtk.windowType()) ||
        gtk.typeHint(widget) != kTooltipHint)
        return TRUE;
    const gpointer window = gtk.gdkWindow(widget);
    if (!window || window != event->window) return TRUE;
    const wxRect shown(event->x, event->y, event->width, event->height);
    int display = wxDisplay::GetFromPoint(shown.GetTopLeft());
    if (display == wxNOT_FOUND) display = wxDisplay::GetFromPoint(shown.GetBottomRight());
    const wxRect area = wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
    const wxRect placed = PlaceInside(shown, wxRect(area).Deflate(kToolTipMargin));
    // The server's answer to the move comes back here, inside: the end of it.
    if (placed != shown) gtk.move(window, placed.x, placed.y);
    return TRUE;  // stays for every later tooltip
}

bool Install() {
    if (wxGetDisplayInfo().type != wxDisplayX11) return false;
    static const Gtk gtk;
    if (!gtk.Complete()) return false;
    const guint signal = g_signal_lookup("configure-event", gtk.widgetType());
    if (signal == 0) return false;
    g_signal_add_emission_hook(signal, 0, OnConfigure, const_cast<Gtk*>(&gtk), nullptr);
    return true;
}

}  // namespace

void KeepToolTipsInWorkArea() {
    [[maybe_unused]] static const bool installed = Install();
}

}  // namespace controls
