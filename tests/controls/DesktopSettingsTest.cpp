// The desktop's settings as our controls read them: each follows the toolkit's live value, so a
// setting changed in the desktop's preferences while the program runs reaches our controls too.
#include <gtest/gtest.h>

#include <functional>

#include "DesktopSettingChange.h"
#include "controls/DesktopSettings.h"

namespace desktop_settings {

using ctltest::GtkSettingsObject;
using ctltest::SettingChange;

TEST(DesktopSettings, EachFollowsTheToolkitsLiveValue) {
    ASSERT_NE(GtkSettingsObject(), nullptr);
    struct Row {
        const char* name;
        std::function<int()> read;
        int a;
        int b;
    };
    const Row rows[] = {
        {"gtk-primary-button-warps-slider", [] { return int(DesktopSettings::PrimaryButtonWarpsSlider()); }, 0, 1},
        {"gtk-enable-primary-paste", [] { return int(DesktopSettings::PrimaryPasteEnabled()); }, 0, 1},
        {"gtk-cursor-blink", [] { return int(DesktopSettings::CursorBlinks()); }, 0, 1},
        {"gtk-cursor-blink-time", [] { return DesktopSettings::CursorBlinkTimeMs(); }, 700, 2500},
        {"gtk-cursor-blink-timeout", [] { return DesktopSettings::CursorBlinkTimeoutS(); }, 3, 30},
        {"gtk-double-click-time", [] { return DesktopSettings::DoubleClickTimeMs(); }, 250, 1000},
        {"gtk-double-click-distance", [] { return DesktopSettings::DoubleClickDistance(); }, 2, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int value : {row.a, row.b}) {
            SettingChange change(row.name, value);
            EXPECT_EQ(row.read(), value);
        }
    }
}

}  // namespace desktop_settings
