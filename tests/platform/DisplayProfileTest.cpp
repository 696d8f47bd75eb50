// The display profile without a display server to ask: sRGB, and said so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ColorTransform.h"
#include "platform/DisplayProfile.h"

// Checks the per-monitor atom name, where index 0 gives the bare name and a higher one its number
// as suffix, and the profile returned when no server can be reached.
TEST(DisplayProfile, EachMonitorHasItsOwnPropertyName) {
    EXPECT_STREQ(imaging::DisplayProfileAtom(0), "_ICC_PROFILE");
    EXPECT_STREQ(imaging::DisplayProfileAtom(1), "_ICC_PROFILE_1");
    EXPECT_STREQ(imaging::DisplayProfileAtom(12), "_ICC_PROFILE_12");
}

TEST(DisplayProfile, WithoutADisplayServerTheDisplayIsSrgb) {
    const char* old = std::getenv("DISPLAY");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("DISPLAY", "unix:/nonexistent-display:77", 1);
    // Starts true, so the check below passes only if the call clears it.
    bool fromDisplay = true;
    const std::vector<uint8_t> icc = imaging::ReadDisplayProfile(0, &fromDisplay);
    if (old) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
    EXPECT_FALSE(fromDisplay);
    EXPECT_EQ(icc, imaging::SrgbProfile());
    EXPECT_EQ(imaging::GetProfileSpace(icc), imaging::ProfileSpace::Rgb);
}
