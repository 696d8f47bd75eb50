#include "controls/DesktopSettings.h"

#include <dlfcn.h>
#include <glib-object.h>

#include <algorithm>

namespace {

// GTK and GDK are loaded with the toolkit; looked up at run time so that no GTK header is needed.
// GtkSettings exists only once GDK has a display: before, each setting answers GTK's default.
gpointer Settings() {
    using Getter = gpointer (*)();
    static const auto display = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto settings = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    if (display == nullptr || settings == nullptr || display() == nullptr) return nullptr;
    return settings();
}

bool BoolSetting(const char* name, bool fallback) {
    gpointer settings = Settings();
    if (settings == nullptr) return fallback;
    gboolean value = fallback;
    g_object_get(settings, name, &value, nullptr);
    return value != FALSE;
}

int IntSetting(const char* name, int fallback) {
    gpointer settings = Settings();
    if (settings == nullptr) return fallback;
    gint value = fallback;
    g_object_get(settings, name, &value, nullptr);
    return value;
}

}  // namespace

namespace DesktopSettings {

double TextResolution() {
    using Screen = gpointer (*)();
    using Resolution = gdouble (*)(gpointer);
    static const auto screen = reinterpret_cast<Screen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto resolution = reinterpret_cast<Resolution>(dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
    // GtkSettings keeps the screen's resolution at gtk-xft-dpi times GDK_DPI_SCALE as either changes.
    if (Settings() == nullptr || screen == nullptr || resolution == nullptr || screen() == nullptr) return 96.0;
    const double dpi = resolution(screen());
    return dpi > 0 ? dpi : 96.0;  // -1: no resolution set, GTK's 96
}

double TextScale() { return std::max(1.0, TextResolution() / 96.0); }


bool PrimaryButtonWarpsSlider() { return BoolSetting("gtk-primary-button-warps-slider", true); }
bool PrimaryPasteEnabled() { return BoolSetting("gtk-enable-primary-paste", true); }
bool CursorBlinks() { return BoolSetting("gtk-cursor-blink", true); }
int CursorBlinkTimeMs() { return IntSetting("gtk-cursor-blink-time", 1200); }
int CursorBlinkTimeoutS() { return IntSetting("gtk-cursor-blink-timeout", 10); }
int DoubleClickTimeMs() { return IntSetting("gtk-double-click-time", 400); }
int DoubleClickDistance() { return IntSetting("gtk-double-click-distance", 5); }

}  // namespace DesktopSettings
