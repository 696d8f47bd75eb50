// The window tests' main (support/GuiTestMain.cpp) fails the running test on a warning of
// GTK's, which would otherwise reach a user's terminal unseen by the tests: a critical from a
// misuse of GTK itself and a warning in its domain. Another library's warning does not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <glib.h>

TEST(GuiTestMain, AWarningOfTheToolkitsFailsTheTest) {
    // GTK's own check, as a misuse makes it fail: "gtk_widget_show: assertion ... failed".
    using Show = void (*)(void*);
    const auto show = reinterpret_cast<Show>(dlsym(RTLD_DEFAULT, "gtk_widget_show"));
    ASSERT_NE(show, nullptr);
    EXPECT_NONFATAL_FAILURE(show(nullptr), "Gtk-CRITICAL: gtk_widget_show");
    EXPECT_NONFATAL_FAILURE(g_log("Gtk", G_LOG_LEVEL_WARNING, "a warning of the toolkit's"),
                            "Gtk-WARNING: a warning of the toolkit's");
}

TEST(GuiTestMain, AnotherLibrarysWarningAndAMessageOfTheToolkitsDoNotFailTheTest) {
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter caught(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        g_log("Talvane-test", G_LOG_LEVEL_WARNING, "a warning of another library's");
        g_log("Gtk", G_LOG_LEVEL_MESSAGE, "a message of the toolkit's");
    }
    EXPECT_EQ(failures.size(), 0);
}
