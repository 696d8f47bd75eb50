#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceServer.h"
#include "platform/InstanceWire.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef TLV_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

// A first of this program's wire greets a later start's connection as soon as its serving thread
// takes it, however busy its window is; one that has not by then is looked at.
constexpr int kGreetingWithinMs = 500;

}  // namespace

bool IsPresentToken(const std::string& token) {
    return !token.empty() && token.size() <= kMaxPresentTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
}

uint32_t PresentTokenTime(const std::string& token) {
    const size_t at = token.rfind("_TIME");
    if (at == std::string::npos) return 0;
    const std::string digits = token.substr(at + 5);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), digit)) return 0;
    const unsigned long long t = std::stoull(digits);
    return t <= UINT32_MAX ? uint32_t(t) : 0;
}

namespace {

// The X server's time now, read as X clients read it: from the event that a change of a
// property of our own window causes. 0 without an X display.
uint32_t ServerTimeNow() {
#ifdef TLV_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom stamp = XInternAtom(display, "_TALVANE_TIME", False);
    const unsigned char byte = 't';
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeReplace, &byte, 1);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    const uint32_t time = uint32_t(event.xproperty.time);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return time;
#else
    return 0;
#endif
}

}  // namespace

std::string PresentToken(const std::string& launcherId) {
    if (IsPresentToken(launcherId)) return launcherId;
    const uint32_t now = ServerTimeNow();
    return now ? "_TIME" + std::to_string(now) : std::string();
}

std::string InstanceSocketPath(const std::string& runtimeFolder) { return runtimeFolder + "/instance.sock"; }

HandOverLoss LossAfter(const HandOverSeen& seen) {
    if (!seen.lockHeld) return HandOverLoss::FirstEnded;
    if (!seen.socketThere && seen.lockAgeSeconds >= kServeWithinSeconds) return HandOverLoss::NotServing;
    return HandOverLoss::NotLost;
}

int RetryPauseMs(int failed) { return failed < 4 ? 25 << failed : 500; }

InstanceChannel::InstanceChannel() = default;

InstanceChannel::~InstanceChannel() {
    server_.reset();  // removes the socket file while the lock is still held
    if (lockFd_ >= 0) instance::DropLock(lockPath_, lockFd_);
}

bool InstanceChannel::Serve(Receiver receiver, Presenter presenter, std::string* message) {
    if (!first_) return false;
    // Its requests are handled as the event loop's events.
    if (!wxTheApp) {
        if (message) *message = "the socket " + socketPath_ + " cannot be served without an event loop";
        return false;
    }
    // A socket left by a killed first instance is replaced: only the lock holder gets here.
    // Anything else by that name is not the program's, and stays.
    struct stat st;
    if (::lstat(socketPath_.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        if (message) *message = socketPath_ + " is no socket of the program's, and is left as it is";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size());  // shorter than the field (Open)
    const bool bound = fd >= 0 && (::unlink(socketPath_.c_str()) == 0 || errno == ENOENT) &&
                       ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    std::unique_ptr<instance::Server> server;
    if (bound && ::chmod(socketPath_.c_str(), 0600) == 0) {
        server = std::make_unique<instance::Server>(fd, socketPath_, std::move(receiver), std::move(presenter));
        if (!server->Listen()) server.reset();  // closes the socket and removes it
    } else if (fd >= 0) {
        if (bound) ::unlink(socketPath_.c_str());
        ::close(fd);
    }
    if (!server) {
        const std::string folder = socketPath_.substr(0, socketPath_.rfind('/'));
        if (message) *message = instance::NotMade("the socket", socketPath_, instance::WhyNoFileIn(folder));
        return false;
    }
    server_ = std::move(server);
    return true;
}

HandOverSeen InstanceChannel::See() const {
    HandOverSeen seen;
    seen.lockHeld = instance::LockHeld(lockPath_, &seen.lockAgeSeconds);
    struct stat st;
    // Only a socket can be served: the first refuses anything else under its name.
    seen.socketThere = ::lstat(socketPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    return seen;
}

long InstanceChannel::OtherWireHolder(int fd) const {
    long holder = 0;
    if (!instance::LockHeld(lockPath_, nullptr, &holder) || instance::ServesTheWire(holder) != false) return 0;
    // Only while the connection stands was that process the one it went to: a first of this
    // wire closes its connections before it lets go of its lock, and the next first may not
    // serve yet.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR))) return 0;
    char byte;
    if ((p.revents & POLLIN) && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return 0;
    return holder;
}

void InstanceChannel::Interrupt() const {
    if (linkFd_ >= 0) ::shutdown(linkFd_, SHUT_RDWR);
}

std::vector<ForwardReply> InstanceChannel::Forward(const std::vector<std::string>& paths, const std::string& token,
                                                   bool* presented, HandOverWait* wait) {
    using namespace instance;
    std::vector<ForwardReply> replies(paths.size());
    if (presented) *presented = false;
    if (otherVersion_) {
        std::fill(replies.begin(), replies.end(), ForwardReply{ForwardReply::Lost, int(HandOverLoss::OtherVersion)});
        return replies;
    }
    // The connection to the first, open while one is; Interrupt shuts it down.
    struct Link {
        int& shown;
        int fd = -1;
        void Reset(int next = -1) {
            if (fd >= 0) ::close(fd);
            fd = shown = next;
        }
        ~Link() { Reset(); }
    } link{linkFd_};
    const auto inOneWait = [] { return Clock::now() + std::chrono::seconds(kOneWaitSeconds); };
    size_t next = 0;  // the first path without its answer
    // Whether each path went out without its answer coming back: a first instance that lives
    // may still take it when it reads what waits in its socket.
    std::vector<bool> sent(paths.size(), false);
    const auto stopped = [&] { return wait && wait->Stopped(); };
    const auto waiting = [&] {
        if (wait)
            wait->Waiting(std::vector<std::string>(paths.begin() + std::ptrdiff_t(next), paths.end()), firstPid_,
                          [this] { Interrupt(); });
    };
    const auto answered = [&] {
        if (wait) wait->Answered();
    };
    // A first greets a connection as soon as its serving thread takes it; one that is stopped,
    // or too busy to take it, still has that thread. A connection that no greeting follows within
    // moments, to a lock holder without it, went to a window of another version: it is closed
    // at once, for such a window waits on it (for minutes) before it does anything else.
    const auto greeted = [&] {
        std::string greeting;
        if (Receive(link.fd, kGreeting, 0, &greeting, Clock::now() + std::chrono::milliseconds(kGreetingWithinMs)))
            return true;
        if (stopped()) return false;
        otherVersion_ = OtherWireHolder(link.fd);
        return !otherVersion_ && Receive(link.fd, kGreeting, 0, &greeting, inOneWait());
    };
    // A connect fails at once while the first has no socket yet and while its queue of
    // connections not yet taken is full (it is busy with others): tried again while it lives.
    // A first that is stopped has its connections queued by the system but greets none: that
    // wait is the user's to end.
    const auto connect = [&] {
        for (int failed = 0;; ++failed) {
            if (stopped()) return HandOverLoss::Cancelled;
            waiting();
            link.Reset(ConnectTo(socketPath_));
            if (link.fd >= 0 && greeted()) {
                answered();
                return HandOverLoss::NotLost;
            }
            link.Reset();
            if (stopped()) return HandOverLoss::Cancelled;
            if (otherVersion_) return HandOverLoss::OtherVersion;
            if (const HandOverLoss loss = LossAfter(See()); loss != HandOverLoss::NotLost) return loss;
            if (wait) wait->Pause(RetryPauseMs(failed));
            else wxMilliSleep(RetryPauseMs(failed));
        }
    };
    // Sends a request and reads its answer, within one wait.
    const auto ask = [&](Kind kind, const std::string& body, std::string* answer) {
        const Clock::time_point until = inOneWait();
        return Send(link.fd, Message(kind, body), until) && Receive(link.fd, kAnswer, kMostAnswerBytes, answer, until);
    };
    HandOverLoss loss = connect();
    while (loss == HandOverLoss::NotLost && next < paths.size()) {
        if (stopped()) {
            loss = HandOverLoss::Cancelled;
            break;
        }
        const std::string absolute = AbsolutePath(paths[next]);
        if (absolute.size() > kMaxForwardedPathBytes) {
            replies[next++] = {ForwardReply::Failed, 1};
            continue;
        }
        waiting();
        sent[next] = true;
        std::string answer;
        if (ask(kPath, absolute, &answer)) {
            const ForwardReply reply = DecodeReply(answer);
            replies[next++] = reply;
            answered();
            // A window that is ending takes none of the others either: they are not sent.
            if (reply.kind == ForwardReply::Refused)
                for (; next < paths.size(); ++next) replies[next] = reply;
            continue;
        }
        // No answer within one wait, the connection broke, or the user stopped waiting: while
        // the first lives, this path goes again on a new connection (one it took already is
        // "listed" then).
        link.Reset();
        loss = stopped() ? HandOverLoss::Cancelled : LossAfter(See());
        if (loss == HandOverLoss::NotLost) loss = connect();
    }
    if (loss != HandOverLoss::NotLost) {
        for (size_t i = next; i < paths.size(); ++i) {
            const bool mayOpen = loss == HandOverLoss::Cancelled && sent[i];
            replies[i] = {ForwardReply::Lost, int(mayOpen ? HandOverLoss::Unanswered : loss)};
        }
        return replies;
    }
    // Last, so that the window comes to the front with the images it took.
    for (const ForwardReply& reply : replies)
        if (!reply.Taken()) return replies;
    if (stopped()) return replies;
    waiting();
    std::string answer;
    const bool asked = ask(kWindow, IsPresentToken(token) ? token : std::string(), &answer);
    if (asked) answered();
    if (presented) *presented = asked && answer == kPresented;
    return replies;
}

}  // namespace platform
