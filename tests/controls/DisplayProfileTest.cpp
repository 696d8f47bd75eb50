// The display's profile as the X server announces it on the root window, read at start-up
// into the colour state. One test: the property is shared by everything on the server.
#include <gtest/gtest.h>

#include "controls/BitmapHelperWin.h"
#include "controls/ColourManagement.h"
#include "controls/ColourTestSupport.h"
#include "controls/TestProfiles.h"
#include "platform/ColorTransform.h"
#include "platform/DisplayProfile.h"

// Last: Xlib's macros (None, Status, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace tlv::test;

TEST(DisplayColourProfile, TheProfileOnTheRootWindowIsFoundAndAnythingButRgbIsSrgb) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const Atom atom = XInternAtom(display, "_ICC_PROFILE", False);
    auto announce = [&](const std::vector<uint8_t>& icc) {
        XChangeProperty(display, root, atom, XA_CARDINAL, 8, PropModeReplace, icc.data(), int(icc.size()));
        XSync(display, False);
    };
    const std::vector<uint8_t> linear = tlv::test::LinearSrgbProfile();
    announce(linear);
    bool fromDisplay = false;
    EXPECT_EQ(imaging::ReadDisplayProfile(0, &fromDisplay), linear);
    EXPECT_TRUE(fromDisplay);
    // The start-up call sets it as the display context: untagged grey 128 shows as 55.
    InitDisplayColorContext(nullptr);
    BitmapHelperWin helper;
    EXPECT_NEAR(Through(helper, 128, 128, 128).r, 55, 1);

    const std::pair<const char*, std::vector<uint8_t>> unusable[] = {
        {"garbage", std::vector<uint8_t>(2000, 0xa5)},
        {"grey profile", tlv::test::GreyProfile()},
        {"cut short", std::vector<uint8_t>(linear.begin(), linear.begin() + 200)},
    };
    for (const auto& [name, icc] : unusable) {
        SCOPED_TRACE(name);
        announce(icc);
        EXPECT_EQ(imaging::ReadDisplayProfile(0, &fromDisplay), imaging::SrgbProfile());
        EXPECT_FALSE(fromDisplay);
    }
    // Another monitor reads its own property; one nobody set is sRGB.
    const Atom second = XInternAtom(display, "_ICC_PROFILE_1", False);
    XChangeProperty(display, root, second, XA_CARDINAL, 8, PropModeReplace, linear.data(), int(linear.size()));
    XDeleteProperty(display, root, atom);
    XSync(display, False);
    EXPECT_EQ(imaging::ReadDisplayProfile(1, &fromDisplay), linear);
    EXPECT_TRUE(fromDisplay);
    EXPECT_EQ(imaging::ReadDisplayProfile(0, &fromDisplay), imaging::SrgbProfile());
    EXPECT_FALSE(fromDisplay);
    XDeleteProperty(display, root, second);
    XCloseDisplay(display);
    SetDisplayColorContext(nullptr);
}
