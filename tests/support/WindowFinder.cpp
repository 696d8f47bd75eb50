#include "support/WindowFinder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tlv::test {
namespace {

// Xlib's error handler is one for the whole process, and takes no data of ours: while a walk
// runs, errors on its own connection are counted there, and the others go to the handler that
// was in place. Walks run one at a time (a handler set by two at once would be lost).
struct Walk {
    Display* display = nullptr;
    XErrorHandler previous = nullptr;
    int errors = 0;
};
Walk* gWalk = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    if (!gWalk) return 0;
    if (display == gWalk->display) {
        // Every request of the walk asks about one window: an error there (BadWindow, or
        // BadDrawable for its geometry) says that window is gone.
        ++gWalk->errors;
        return 0;
    }
    return gWalk->previous ? gWalk->previous(display, error) : 0;
}

// Installs OnXError for the life of the object; the errors counted are the walk's.
class ErrorsCounted {
public:
    explicit ErrorsCounted(Display* display) {
        walk_.display = display;
        gWalk = &walk_;
        walk_.previous = XSetErrorHandler(OnXError);
    }
    ~ErrorsCounted() {
        XSetErrorHandler(walk_.previous);
        gWalk = nullptr;
    }
    ErrorsCounted(const ErrorsCounted&) = delete;
    ErrorsCounted& operator=(const ErrorsCounted&) = delete;
    int Count() const { return walk_.errors; }

private:
    Walk walk_;
};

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

std::string WindowTitle(Display* display, Window window, Atom nameAtom, Atom utf8Atom) {
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, nameAtom, 0, 1024, False, utf8Atom, &type, &format, &items, &after,
                           &data) == Success &&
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

struct Criteria {
    unsigned long pid;
    const std::optional<std::string>& title;
    Atom pidAtom, nameAtom, utf8Atom;
};

// Depth first through the viewable windows under `parent`. A window not viewable has no
// viewable child, so its subtree is left out.
void Visit(Display* display, Window root, Window parent, const Criteria& c, std::vector<ShownWindow>* out) {
    Window treeRoot = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &treeRoot, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        const Window w = children[i];
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
        ShownWindow s;
        s.id = w;
        s.pid = c.pidAtom ? WindowPid(display, w, c.pidAtom) : 0;
        bool match = c.pid == 0 || s.pid == c.pid;
        if (match) {
            s.title = WindowTitle(display, w, c.nameAtom, c.utf8Atom);
            match = !c.title || s.title == *c.title;
        }
        if (match) {
            s.width = a.width;
            s.height = a.height;
            s.underRoot = parent == root;
            if (s.underRoot) {
                s.x = a.x;
                s.y = a.y;
            } else {
                Window child = 0;
                match = XTranslateCoordinates(display, w, root, 0, 0, &s.x, &s.y, &child);
            }
        }
        if (match) out->push_back(std::move(s));
        Visit(display, root, w, c, out);
    }
    if (children) XFree(children);
}

}  // namespace

WindowSearch FindWindows(Display* display, unsigned long pid, const std::optional<std::string>& title) {
    WindowSearch search;
    if (!display) return search;
    search.connected = true;
    // Only if it exists: a server where no client ever named it has no window with a process id.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid != 0 && pidAtom == 0) return search;
    const Criteria criteria{pid, title, pidAtom, XInternAtom(display, "_NET_WM_NAME", False),
                            XInternAtom(display, "UTF8_STRING", False)};
    XSync(display, False);  // errors of earlier requests are not the walk's
    const ErrorsCounted errors(display);
    const Window root = DefaultRootWindow(display);
    Visit(display, root, root, criteria, &search.windows);
    XSync(display, False);
    search.vanished = errors.Count();
    return search;
}

WindowSearch FindWindows(unsigned long pid, const std::optional<std::string>& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return WindowSearch();
    WindowSearch search = FindWindows(display, pid, title);
    XCloseDisplay(display);
    return search;
}

}  // namespace tlv::test
