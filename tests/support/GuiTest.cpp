#include "support/GuiTest.h"
#include "support/PumpUntil.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/rawbmp.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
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

// The sizes the server gives this process's top-level windows at `at`, each a child of the
// root window (none under a window manager, whose frames hold them instead).
std::vector<wxSize> ServerSizesAt(Display* display, const wxPoint& at) {
    std::vector<wxSize> sizes;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (pidAtom == 0 || !XQueryTree(display, root, &root, &parent, &children, &count)) return sizes;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.x != at.x || a.y != at.y)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == (unsigned long)::getpid())
            sizes.emplace_back(a.width, a.height);
        if (data) XFree(data);
    }
    if (children) XFree(children);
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

// The process id a window carries (_NET_WM_PID), 0 when it carries none.
unsigned long WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0, pid = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return pid;
}

// A window's title: its UTF-8 name, else its plain one.
std::string WindowTitle(Display* display, Window window) {
    std::string title;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type,
                           &format, &items, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), items);
    if (data) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) title = name;
        if (name) XFree(name);
    }
    return title;
}

// Walks the shown windows under `parent`: a window with a process id is a client's
// top-level window (its children are the client's own); one without may be a window
// manager's frame around one.
void CollectShown(Display* display, Window parent, Atom pidAtom, const std::string& title, std::vector<wxRect>* out) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        const unsigned long pid = WindowPid(display, children[i], pidAtom);
        if (pid == 0) {
            CollectShown(display, children[i], pidAtom, title, out);
        } else if (pid == (unsigned long)::getpid() && WindowTitle(display, children[i]) == title) {
            int x = 0, y = 0;
            Window child = 0;
            if (XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child))
                out->emplace_back(x, y, a.width, a.height);
        }
    }
    if (children) XFree(children);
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
    XCloseDisplay(display);
    return image;
}

std::vector<wxRect> ServerRects(const wxString& title) {
    std::vector<wxRect> rects;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return rects;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom != 0) CollectShown(display, DefaultRootWindow(display), pidAtom, title.utf8_string(), &rects);
    XCloseDisplay(display);
    return rects;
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
