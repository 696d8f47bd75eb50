// One of the desktop's GTK settings changed as the desktop's preferences change it, for the
// life of the object: the toolkit's live value, which our controls read.
#pragma once

#include <dlfcn.h>
#include <glib-object.h>

namespace ctltest {

inline gpointer GtkSettingsObject() {
    using Getter = gpointer (*)();
    const auto get = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    return get != nullptr ? get() : nullptr;
}

class SettingChange {
public:
    SettingChange(const char* name, int value) : name_(name) {
        g_object_get(GtkSettingsObject(), name_, &old_, nullptr);
        g_object_set(GtkSettingsObject(), name_, value, nullptr);
    }
    ~SettingChange() { g_object_set(GtkSettingsObject(), name_, old_, nullptr); }
    SettingChange(const SettingChange&) = delete;
    SettingChange& operator=(const SettingChange&) = delete;

private:
    const char* name_;
    gint old_ = 0;
};

}  // namespace ctltest
