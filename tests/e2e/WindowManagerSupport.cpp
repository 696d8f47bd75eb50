/*
 * Runs openbox as a child process, asks it by X messages to act on windows, and reads back what
 * the server and openbox record about them. Each request or query opens an X connection of its own
 * and closes it before returning, so no X state is kept between calls; without a display it
 * answers false or empty. Requests go through Send to the root window, except the two at the end,
 * which reach the window directly. A true answer means sent, not carried out: a caller has to
 * watch for the effect, for instance with Placed or HasState.
 */
#include "WindowManagerSupport.h"

#include "support/HangGuard.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace e2e_wm {
namespace {

using Clock = std::chrono::steady_clock;

// Whether a window manager says on the root window that it runs (its check window, which names
// itself too).
bool Managed(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None and no items, so the type and the
    // count decide. One item is asked for, since the property holds a single window id.
    const bool there = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return there;
}

// A client message about `window` to the root window, where the window manager hears it; the
// source is a pager (2), whose requests the window manager carries out as the user's.
bool Send(unsigned long window, const char* name, const long (&data)[5]) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, name, False);
    // With format 32, Xlib takes the five values from longs and sends 32 bits of each.
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    // The two masks choose who receives the event: clients that selected either of them on the
    // root, as a window manager must. The destination is the root, so a `window` that has gone
    // meanwhile raises no X error here.
    const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Waits until the server has processed the event, before the connection closes. The window
    // manager may still not have acted on it.
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

}  // namespace

WindowManager::WindowManager() {
    // If the fork fails, pid_ stays -1 and the code goes on as the parent; ready_ then depends
    // only on what the root window says.
    pid_ = ::fork();
    if (pid_ == 0) {
        // Sends the child's stdout and stderr to /dev/null, to keep openbox's messages out of the
        // test's output.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("openbox", "openbox", "--sm-disable", nullptr);
        ::_exit(127);
    }
    // Opened after the fork, so the child shares no X connection with the test.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // Polls every 20 ms until the root window names a window manager; once the guard time has
    // passed, ready_ stays false.
    for (const auto start = Clock::now(); !ready_ && Clock::now() - start < tlv::test::kHangGuard;) {
        ready_ = Managed(display);
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
}

WindowManager::~WindowManager() {
    // A failed fork leaves -1 here, and kill(-1) would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // waitpid with WNOHANG returns 0 while the child runs and its pid once it has been reaped, so
    // the loop ends without leaving a zombie.
    for (const auto start = Clock::now(); ::waitpid(pid_, nullptr, WNOHANG) != pid_;) {
        if (Clock::now() - start > tlv::test::kHangGuard) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // SIGKILL can't be caught or ignored, so the blocking wait before this ends.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool MoveResize(unsigned long window, const wxRect& rect) {
    // North-west gravity; x, y, width and height given; from a pager.
    const long flags = 1 | 1 << 8 | 1 << 9 | 1 << 10 | 1 << 11 | 2 << 12;
    // The flags come to 0x2F01: gravity 1 in the low byte, bits 8 to 11 marking all four values as
    // given, and source 2 from bit 12.
    return Send(window, "_NET_MOVERESIZE_WINDOW", {flags, rect.x, rect.y, rect.width, rect.height});
}

bool FullScreen(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Atoms belong to the server, not to a connection, so the value still holds in Send, which
    // opens another.
    const long fullScreen = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    XCloseDisplay(display);
    // One state is changed, so the slot for a second is 0; the 2 after it is the source.
    return Send(window, "_NET_WM_STATE", {1 /* add */, fullScreen, 0, 2, 0});
}

bool Maximise(unsigned long window, bool on) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const long tall = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    const long wide = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    XCloseDisplay(display);
    // Both directions travel in one message, so they change together.
    return Send(window, "_NET_WM_STATE", {on ? 1 : 0 /* add, remove */, tall, wide, 2, 0});
}

bool Minimise(unsigned long window) { return Send(window, "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0}); }

bool Close(unsigned long window) { return Send(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0, 0, 0}); }

std::optional<wxRect> Placed(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    // A window that goes meanwhile is an error the default handler would end the test for.
    const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::optional<wxRect> placed;
    Window root = 0, child = 0;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // Under a window manager the parent is usually a frame, and XGetGeometry's x and y are
    // relative to it. So the window's own corner is translated to the root: a client at 1,20
    // inside a frame at 100,50 gives 101,70. Either call returns zero if the window has gone.
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) &&
        XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child))
        placed = wxRect(rootX, rootY, int(width), int(height));
    // Brings in any error still on its way while the quiet handler is set. The handler belongs to
    // the whole process, not to this display, so the earlier one has to be put back afterwards.
    XSync(display, False);
    XSetErrorHandler(quiet);
    XCloseDisplay(display);
    return placed;
}

bool HasState(unsigned long window, const char* state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom wanted = XInternAtom(display, state, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool has = false;
    // Reads up to 64 atoms. A property that is missing or of another type gives a count of 0, so
    // the loop below finds nothing.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) has = has || atoms[i] == wanted;
    }
    if (data) XFree(data);
    XSync(display, False);
    XSetErrorHandler(quiet);
    XCloseDisplay(display);
    return has;
}

namespace {

// The 32-bit items of a property of `window` (atoms, cardinals); empty where it has none.
std::vector<long> Property(Display* display, unsigned long window, const char* name, Atom type) {
    std::vector<long> items;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const long*>(data);
        // A missing property has format 0 and never gets here; one of another type arrives with a
        // count of 0 and leaves the list empty. This helper sets no error handler, so a caller
        // whose window may go sets one first.
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

}  // namespace

bool Allows(unsigned long window, const char* action) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const long wanted = long(XInternAtom(display, action, False));
    const std::vector<long> actions = Property(display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM);
    XSync(display, False);
    XSetErrorHandler(quiet);
    XCloseDisplay(display);
    // False too when the window has gone or carries no such list.
    return std::find(actions.begin(), actions.end(), wanted) != actions.end();
}

SizeHints HintsOf(unsigned long window) {
    SizeHints hints;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return hints;
    const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSizeHints* asked = XAllocSizeHints();
    long supplied = 0;
    if (asked && XGetWMNormalHints(display, window, asked, &supplied)) {
        // The flags tell which fields the client filled in; without its flag, a size means nothing
        // and stays unset.
        if (asked->flags & PMinSize) hints.least = wxSize(asked->min_width, asked->min_height);
        if (asked->flags & PMaxSize) hints.greatest = wxSize(asked->max_width, asked->max_height);
    }
    if (asked) XFree(asked);
    XSync(display, False);
    XSetErrorHandler(quiet);
    XCloseDisplay(display);
    return hints;
}

std::optional<wxRect> ShapeOf(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::optional<wxRect> shape;
    int event = 0, error = 0;
    Bool shaped = False, clipShaped = False;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned width = 0, height = 0, cw = 0, ch = 0;
    // The extension is checked before it is used. An unshaped window answers with its full
    // rectangle, so `shaped` needs no look; the clip values are asked for only because the call
    // requires places for them.
    if (XShapeQueryExtension(display, &event, &error) &&
        XShapeQueryExtents(display, window, &shaped, &x, &y, &width, &height, &clipShaped, &cx, &cy, &cw, &ch))
        shape = wxRect(x, y, int(width), int(height));
    XSync(display, False);
    XSetErrorHandler(quiet);
    XCloseDisplay(display);
    return shape;
}

std::optional<wxRect> WorkArea() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    // The root window outlasts the call, so no quiet error handler is needed.
    const std::vector<long> area = Property(display, DefaultRootWindow(display), "_NET_WORKAREA", XA_CARDINAL);
    XCloseDisplay(display);
    // The property holds four numbers for each desktop: with two desktops there are eight, and the
    // first four are used. A missing property gives none and ends here.
    if (area.size() < 4) return std::nullopt;
    return wxRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

}  // namespace e2e_wm

namespace e2e_wm {

bool NotifyPlace(unsigned long window, const wxRect& rect) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event = {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = rect.x;
    event.xconfigure.y = rect.y;
    event.xconfigure.width = rect.width;
    event.xconfigure.height = rect.height;
    event.xconfigure.above = 0;
    event.xconfigure.override_redirect = False;
    // Goes to the clients that selected structure events on the window, which must still exist.
    // The server marks it as sent by a client, and the real geometry does not change.
    const Status sent = XSendEvent(display, window, False, StructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

bool AskToClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty mask the server delivers the event to the client that created the window,
    // whatever events it selected. The window must still exist.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

}  // namespace e2e_wm
