#include "support/GuiTest.h"
#include "support/PumpUntil.h"
#include "support/WindowFinder.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/rawbmp.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tlv::test {
namespace {
std::vector<std::function<void()>>& StartHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

GuiStartHook::GuiStartHook(std::function<void()> start) { StartHooks().push_back(std::move(start)); }

void RunGuiStartHooks() {
    wxInitAllImageHandlers();
    for (auto& hook : StartHooks()) hook();
}

void PumpPending() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return;
    for (int i = 0; i < 1000 && loop->Pending(); ++i) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    loop->DispatchTimeout(0);
    wxTheApp->ProcessIdle();
}


namespace {

using tlv::test::FindWindows;
using tlv::test::ShownWindow;

// The sizes the server gives this process's top-level windows at `at`, each a child of the
// root window (none under a window manager, whose frames hold them instead).
std::vector<wxSize> ServerSizesAt(Display* display, const wxPoint& at) {
    std::vector<wxSize> sizes;
    for (const ShownWindow& w : FindWindows(display, static_cast<unsigned long>(::getpid())).windows)
        if (w.underRoot && w.x == at.x && w.y == at.y) sizes.emplace_back(w.width, w.height);
    return sizes;
}

// The toolkit takes a new size at once, the server once it has applied it: until then the
// screen holds the window at its old size and layout. A window the server has at none of its
// sizes (under a window manager) is taken as it is. False when the wait hung.
bool WaitForServerSize(Display* display, wxWindow* window) {
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top) return true;
    const wxPoint at = top->GetScreenPosition();
    const bool held = PumpUntil([&] {
        const std::vector<wxSize> sizes = ServerSizesAt(display, at);
        return sizes.empty() || std::find(sizes.begin(), sizes.end(), top->GetSize()) != sizes.end();
    });
    if (!held)
        std::fprintf(stderr, "capture: the server never showed %s at %dx%d\n", top->GetName().utf8_string().c_str(),
                     top->GetSize().x, top->GetSize().y);
    return held;
}

// Notes that its window was painted, and lets the window paint as it does.
struct PaintWatch : wxEvtHandler {
    bool painted = false;
    bool ProcessEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT) painted = true;
        return wxEvtHandler::ProcessEvent(event);
    }
};

}  // namespace

wxImage CaptureWindow(wxWindow* window) {
    if (!window || !window->IsShownOnScreen()) return wxImage();
    if (Display* display = XOpenDisplay(nullptr)) {
        const bool held = WaitForServerSize(display, window);
        XCloseDisplay(display);
        if (!held) return wxImage();
    }
    // Painted anew: the toolkit paints at its next frame, not within Refresh or Update.
    PaintWatch watch;
    window->PushEventHandler(&watch);
    window->Refresh();
    window->Update();
    const bool painted = PumpUntil([&] { return watch.painted; });
    window->PopEventHandler();
    if (!painted) {
        std::fprintf(stderr, "capture: %s was never painted\n", window->GetName().utf8_string().c_str());
        return wxImage();
    }
    return CaptureAsShown(window);
}

namespace {

// The root window's pixels in `rect`: every window shown there, top-level ones of other
// clients and tooltips included.
wxImage CaptureRoot(Display* display, const wxRect& rect) {
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                             rect.height, AllPlanes, ZPixmap);
    wxImage image;
    if (shot) {
        image.Create(rect.width, rect.height, false);
        unsigned char* out = image.GetData();
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                *out++ = (pixel >> 16) & 0xFF;
                *out++ = (pixel >> 8) & 0xFF;
                *out++ = pixel & 0xFF;
            }
        XDestroyImage(shot);
    }
    return image;
}

}  // namespace

wxImage CaptureAsShown(wxWindow* window) {
    if (!window || !window->IsShownOnScreen()) return wxImage();
    PumpPending();
    const wxRect rect(window->GetScreenPosition(), window->GetSize());
    if (rect.IsEmpty()) return wxImage();
    // A connection of our own: the toolkit's has flushed its drawing by now, and the
    // server renders requests in order, so the root window holds what is shown.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    XSync(display, False);
    if (!WaitForServerSize(display, window)) {
        XCloseDisplay(display);
        return wxImage();
    }
    wxImage image = CaptureRoot(display, rect);
    XCloseDisplay(display);
    return image;
}

wxImage CaptureScreen(const wxRect& rect) {
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    const wxRect inside = rect.Intersect(screen);
    if (inside.IsEmpty()) return wxImage();
    PumpPending();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    XSync(display, False);
    wxImage image = CaptureRoot(display, inside);
    XCloseDisplay(display);
    return image;
}

void MovePointer(const wxPoint& at) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, at.x, at.y);
    XSync(display, False);
    XCloseDisplay(display);
}

void PointerToTheStart() {
    const wxSize screen = wxGetDisplaySize();
    MovePointer(wxPoint(screen.x / 2, screen.y / 2));
}

std::vector<wxRect> ServerRects(const wxString& title) {
    std::vector<wxRect> rects;
    for (const ShownWindow& w : FindWindows(static_cast<unsigned long>(::getpid()), title.utf8_string()).windows)
        rects.emplace_back(w.x, w.y, w.width, w.height);
    return rects;
}

bool ServerShowsAtItsRect(wxTopLevelWindow* window) {
    const std::vector<wxRect> shown = ServerRects(window->GetTitle());
    return std::find(shown.begin(), shown.end(), window->GetScreenRect()) != shown.end();
}

std::string SaveScreenshot(const wxImage& image, const std::string& name) {
    const wxString folder = TLV_SCREENSHOT_DIR;
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    const wxString path = folder + "/" + wxString::FromUTF8(name) + ".png";
    if (!image.IsOk() || !image.SaveFile(path, wxBITMAP_TYPE_PNG)) return std::string();
    return path.utf8_string();
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    return SaveScreenshot(CaptureWindow(window), name);
}

wxImage OverChecker(const wxBitmap& bitmap, int zoom) {
    wxImage picture = bitmap.ConvertToImage();
    if (!picture.IsOk()) return picture;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    wxImage out(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int back = ((x / 4 + y / 4) % 2) ? 200 : 150;
            const int a = picture.HasAlpha() ? picture.GetAlpha(x, y) : 255;
            auto over = [&](int c) { return (c * a + back * (255 - a) + 127) / 255; };
            out.SetRGB(x, y, over(picture.GetRed(x, y)), over(picture.GetGreen(x, y)),
                       over(picture.GetBlue(x, y)));
        }
    if (zoom > 1) out.Rescale(w * zoom, h * zoom, wxIMAGE_QUALITY_NEAREST);
    return out;
}

void DestroyLeftoverWindows() {
    for (wxWindow* top : wxTopLevelWindows) top->Destroy();
    PumpPending();
}

}  // namespace tlv::test
