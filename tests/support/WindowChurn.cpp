// tlv_window_churn: opens and closes a small window on $DISPLAY as fast as the server takes
// it, until it is killed, so that tests meet windows that vanish while they search the window
// tree (as the program's own short-lived windows do). Each window is a child of the root
// window, where every search walks, mapped off the visible screen and override-redirect: no
// window manager frames or focuses it, and no screenshot shows it. It is put at the bottom of
// the stack, so a walk meets it before the windows it looks for. One window is always there;
// each turn maps the next and destroys the last. Says "churning" on its output once
// the first turn is done (scripts/with-display.sh --churn waits for that).
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

Window OffScreenWindow(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window w = XCreateWindow(display, DefaultRootWindow(display), -64, -64, 8, 8, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XLowerWindow(display, w);
    XMapWindow(display, w);
    return w;
}

}  // namespace

int main() {
    // It ends with whoever started it: left behind by a killed script, it would keep its
    // display, which ends when its last client leaves, running for good.
    const pid_t parent = ::getppid();
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tlv_window_churn: cannot open the display\n");
        return 2;
    }
    Window last = OffScreenWindow(display);
    XSync(display, False);
    std::printf("churning\n");
    std::fflush(stdout);
    for (;;) {
        const Window next = OffScreenWindow(display);
        XDestroyWindow(display, last);
        last = next;
        // A round trip each turn: the server keeps up, and the windows live long enough for a
        // walk to list one and ask about it after it is gone.
        XSync(display, False);
    }
}
