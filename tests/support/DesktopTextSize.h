// The desktop's text size as a desktop sets it, for window tests: GtkSettings' gtk-xft-dpi (what
// Xft.dpi and the desktop's "large text" set), which GTK multiplies by GDK_DPI_SCALE into the
// screen's resolution. The old value comes back at the end of the scope.
#pragma once

#include <dlfcn.h>
#include <glib-object.h>

#include <cmath>

namespace tlv::test {

class DesktopTextSize {
public:
    // `dpi`: the desktop's Xft.dpi (96 is GTK's 100 %).
    explicit DesktopTextSize(double dpi) {
        if (Settings() == nullptr) return;
        g_object_get(Settings(), "gtk-xft-dpi", &old_, nullptr);
        g_object_set(Settings(), "gtk-xft-dpi", gint(std::lround(dpi * 1024)), nullptr);
    }
    ~DesktopTextSize() {
        if (Settings() != nullptr) g_object_set(Settings(), "gtk-xft-dpi", old_, nullptr);
    }
    DesktopTextSize(const DesktopTextSize&) = delete;
    DesktopTextSize& operator=(const DesktopTextSize&) = delete;

    // The window scale GDK draws at (GDK_SCALE), for tests that tell a doubled desktop apart.
    static int WindowScale() {
        using Get = int (*)(gpointer);
        using Screen = gpointer (*)();
        const auto display = reinterpret_cast<Screen>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
        const auto monitor = reinterpret_cast<gpointer (*)(gpointer, int)>(dlsym(RTLD_DEFAULT, "gdk_display_get_monitor"));
        const auto scale = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "gdk_monitor_get_scale_factor"));
        if (!display || !monitor || !scale || !display()) return 1;
        gpointer first = monitor(display(), 0);
        return first ? scale(first) : 1;
    }

private:
    static gpointer Settings() {
        using Getter = gpointer (*)();
        const auto get = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
        return get != nullptr ? get() : nullptr;
    }
    gint old_ = 0;
};

}  // namespace tlv::test
