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
    using PositionFn = void (*)(gpointer, int*, int*);
    using MoveFn = void (*)(gpointer, int, int);
    TypeFn widgetType = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_type"));
    TypeFn windowType = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_type"));
    TypeHintFn typeHint = reinterpret_cast<TypeHintFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_type_hint"));
    WindowFn gdkWindow = reinterpret_cast<WindowFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    PositionFn position = reinterpret_cast<PositionFn>(dlsym(RTLD_DEFAULT, "gdk_window_get_position"));
    MoveFn move = reinterpret_cast<MoveFn>(dlsym(RTLD_DEFAULT, "gdk_window_move"));
    bool Complete() const { return widgetType && windowType && typeHint && gdkWindow && position && move; }
};

constexpr int kTooltipHint = 10;  // GDK_WINDOW_TYPE_HINT_TOOLTIP
// GtkAllocation, as the signal hands it over.
struct Allocation {
    int x, y, width, height;
};

// Runs at every "size-allocate" of every GTK widget: a tooltip window's new size is final
// here, and where GTK placed it for its old size shows in its window's position.
gboolean OnSizeAllocate(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    const Gtk& gtk = *static_cast<const Gtk*>(data);
    if (count < 2) return TRUE;
    const gpointer widget = g_value_get_object(&values[0]);
    const auto* allocation = static_cast<const Allocation*>(g_value_get_boxed(&values[1]));
    if (!widget || !allocation || !g_type_check_instance_is_a(static_cast<GTypeInstance*>(widget), gtk.windowType()) ||
        gtk.typeHint(widget) != kTooltipHint)
        return TRUE;
    const gpointer window = gtk.gdkWindow(widget);
    if (!window) return TRUE;
    wxRect shown(0, 0, allocation->width, allocation->height);
    gtk.position(window, &shown.x, &shown.y);
    int display = wxDisplay::GetFromPoint(shown.GetTopLeft());
    if (display == wxNOT_FOUND) display = wxDisplay::GetFromPoint(shown.GetBottomRight());
    const wxRect area = wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
    const wxRect placed = PlaceInside(shown, wxRect(area).Deflate(kToolTipMargin));
    if (placed != shown) gtk.move(window, placed.x, placed.y);
    return TRUE;  // stays for every later tooltip
}

bool Install() {
    if (wxGetDisplayInfo().type != wxDisplayX11) return false;
    static const Gtk gtk;
    if (!gtk.Complete()) return false;
    const guint signal = g_signal_lookup("size-allocate", gtk.widgetType());
    if (signal == 0) return false;
    g_signal_add_emission_hook(signal, 0, OnSizeAllocate, const_cast<Gtk*>(&gtk), nullptr);
    return true;
}

}  // namespace

void KeepToolTipsInWorkArea() {
    [[maybe_unused]] static const bool installed = Install();
}

}  // namespace controls
