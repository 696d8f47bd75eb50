#include "platform/DisplayProfile.h"

#include "platform/ColorTransform.h"

#include <string>

#ifdef TLV_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace imaging {

const char* DisplayProfileAtom(int monitor) {
    thread_local std::string name;
    name = "_ICC_PROFILE";
    if (monitor > 0) name += "_" + std::to_string(monitor);
    return name.c_str();
}

namespace {

// The property's bytes, or nothing when there is no display or no such property.
std::vector<uint8_t> ReadRootProperty(const char* atomName) {
    std::vector<uint8_t> bytes;
#ifdef TLV_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (!display) return bytes;
    const Atom atom = XInternAtom(display, atomName, True);
    if (atom != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Profiles are a few kilobytes; 16 MB (in 4-byte units) is far above any real one.
        if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 4L << 20, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            // Only 8-bit data is a byte string; the library widens 16- and 32-bit items to longs.
            if (format == 8 && after == 0) bytes.assign(data, data + count);
            XFree(data);
        }
    }
    XCloseDisplay(display);
#else
    (void)atomName;
#endif
    return bytes;
}

}  // namespace

std::vector<uint8_t> ReadDisplayProfile(int monitor, bool* fromDisplay) {
    std::vector<uint8_t> icc = ReadRootProperty(DisplayProfileAtom(monitor < 0 ? 0 : monitor));
    const bool usable = !icc.empty() && GetProfileSpace(icc) == ProfileSpace::Rgb &&
                        ColorTransform::Create(icc, PixelFormat::Rgb24, {}, PixelFormat::Rgb24) != nullptr;
    if (fromDisplay) *fromDisplay = usable;
    return usable ? icc : SrgbProfile();
}

}  // namespace imaging
