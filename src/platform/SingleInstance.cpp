#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"
#include "platform/OwnFiles.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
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

// The wire between starts, both ends this program: each message is one byte naming its kind,
// its body's length in four bytes (most significant first), then the body. A message of a
// kind the reader does not expect there, or longer than any start sends, is refused unread:
// the connection is closed.
constexpr size_t kHeaderBytes = 5;
enum Kind : unsigned char {
    kGreeting = 'G',  // the first's, as it takes a connection: a later start speaks only after it
    kPath = 'P',      // a path for the window
    kWindow = 'W',    // the window asked for, with the token (empty for none)
    kAnswer = 'A',    // the first's answer to either
};
constexpr char kPresented[] = "presented";
// "refused 1 -32767 -32767 32767 32767" with room to spare.
constexpr size_t kMostAnswerBytes = 128;
// The longest body a later start sends of `kind`; nullopt for a kind it never sends.
std::optional<size_t> MostRequestBytes(unsigned char kind) {
    if (kind == kPath) return kMaxForwardedPathBytes;
    if (kind == kWindow) return kMaxPresentTokenBytes;
    return std::nullopt;
}

std::string Message(unsigned char kind, const std::string& body) {
    const uint32_t n = uint32_t(body.size());
    std::string m{char(kind), char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return m + body;
}

uint32_t BodyLength(const std::string& header) {
    const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(header[i])); };
    return byte(1) << 24 | byte(2) << 16 | byte(3) << 8 | byte(4);
}

// Sends a whole message without waiting (a message is far smaller than a socket's buffer, and
// a peer only sends its next after it read the answer): false when it cannot go at once.
bool SendNow(int fd, const std::string& message) {
    ssize_t n;
    do n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(message.size());
}

using Clock = std::chrono::steady_clock;

// Watched by the event loop, a descriptor that is ready ends the loop's wait for events; the
// wait for the descriptor itself then sees it.
class WakesTheLoop : public wxEventLoopSourceHandler {
public:
    void OnReadWaiting() override {}
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

// Waits until `fd` is ready for `events` (or has ended, or failed), or `until` has passed. On
// the GUI thread, while an event loop is active, its events go through meanwhile: a window of
// the caller stays alive, and its handlers may break the wait off (InstanceChannel::Interrupt).
bool WaitFor(int fd, short events, Clock::time_point until) {
    wxEventLoopBase* const loop = wxThread::IsMain() ? wxEventLoopBase::GetActive() : nullptr;
    WakesTheLoop wakes;
    const int watched = (events & POLLOUT ? wxEVENT_SOURCE_OUTPUT : wxEVENT_SOURCE_INPUT) | wxEVENT_SOURCE_EXCEPTION;
    const std::unique_ptr<wxEventLoopSource> source(loop ? wxEventLoopBase::AddSourceForFD(fd, &wakes, watched)
                                                         : nullptr);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        const int ms = int(std::clamp<decltype(left)>(left, 0, 1000));
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, loop ? 0 : ms);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
        if (left <= 0) return false;
        // At most a second at a time, so that a wake-up the loop did not pass on costs no more.
        if (loop) loop->DispatchTimeout((unsigned long)ms);
    }
}

// A later start's side: sends a whole message, waiting while the socket's buffer is full.
bool Send(int fd, const std::string& message, Clock::time_point until) {
    for (size_t at = 0; at < message.size();) {
        const ssize_t n = ::send(fd, message.data() + at, message.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) at += size_t(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
        else if (n < 0 && errno == EAGAIN && !WaitFor(fd, POLLOUT, until)) return false;
    }
    return true;
}

// A later start's side: reads one message of `kind` whose body is at most `most` bytes into
// `body`, waiting for it until `until`. False when anything else comes, the connection ends, or
// nothing came in time.
bool Receive(int fd, unsigned char kind, size_t most, std::string* body, Clock::time_point until) {
    std::string in;
    size_t whole = kHeaderBytes;
    while (in.size() < whole) {
        if (!WaitFor(fd, POLLIN, until)) return false;
        char chunk[kHeaderBytes + kMostAnswerBytes];
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, whole - in.size()), MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        in.append(chunk, size_t(n));
        if (in.size() == kHeaderBytes) {
            if (static_cast<unsigned char>(in[0]) != kind || BodyLength(in) > most) return false;
            whole += BodyLength(in);
        }
    }
    *body = in.substr(kHeaderBytes);
    return true;
}

// A connection to the socket at `path`, made without waiting: -1 while nobody serves there, or
// while the queue of connections not yet taken is full.
int ConnectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A later start's request, as the first's thread hands it to its GUI thread.
struct Request {
    uint64_t peer = 0;  // the connection it came on
    unsigned char kind = 0;
    std::string body;
};

// What the first's GUI thread calls for each request; both empty once the channel closes.
struct Handlers {
    InstanceChannel::Receiver receiver;
    InstanceChannel::Presenter presenter;
};

}  // namespace

// The first instance serves its socket on a thread of its own, which alone reads and writes the
// connections: a message that is cut short, stalls or is of any size never holds the window.
// Each whole request goes to the GUI thread through a pipe its event loop watches, and becomes
// an event there (handled inside modal loops too); its answer goes back to the thread. The
// thread makes plain system calls only: the toolkit is the GUI thread's. The connections still
// open close with the channel.
class InstanceChannel::Server {
public:
    // Serves `listening` (bound to `path`, listening), which it then owns.
    Server(int listening, std::string path, Receiver receiver, Presenter presenter)
        : listening_(listening), path_(std::move(path)), shared_(std::make_shared<Shared>()), requests_(*this) {
        shared_->handlers = {std::move(receiver), std::move(presenter)};
        struct stat st;
        if (::stat(path_.c_str(), &st) == 0) made_ = {st.st_dev, st.st_ino};
        if (shared_->wake[1] < 0 || shared_->toGui[1] < 0) return;
        source_.reset(wxEventLoopBase::AddSourceForFD(shared_->toGui[0], &requests_, wxEVENT_SOURCE_INPUT));
        if (!source_) return;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }
    // Removes the socket, if it is still the one it made.
    ~Server() {
        source_.reset();
        shared_->handlers = Handlers{};
        stop_ = true;
        shared_->Wake();
        if (thread_.joinable()) thread_.join();
        ::close(listening_);
        struct stat st;
        if (made_ && ::stat(path_.c_str(), &st) == 0 && st.st_dev == made_->first && st.st_ino == made_->second)
            ::unlink(path_.c_str());
    }
    // False when it has no thread (or no pipe to wake it): the channel is not served then.
    bool Ok() const { return thread_.joinable(); }

private:
    // What the thread and the GUI thread share. The handlers are the GUI thread's alone.
    struct Shared {
        Shared() {
            for (int* pipe : {wake, toGui})
                if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) pipe[0] = pipe[1] = -1;
        }
        ~Shared() {
            for (int fd : {wake[0], wake[1], toGui[0], toGui[1]})
                if (fd >= 0) ::close(fd);
        }
        // A full pipe wakes its reader all the same.
        static void Poke(int fd) {
            const char byte = 'w';
            while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
            }
        }
        static void Drain(int fd) {
            char drain[64];
            while (::read(fd, drain, sizeof drain) > 0) {
            }
        }
        void Wake() const { Poke(wake[1]); }
        // The thread's: a whole request of connection `peer`, for the GUI thread.
        void Ask(Request request) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(std::move(request));
            }
            Poke(toGui[1]);
        }
        // The GUI thread's answer for connection `peer`.
        void Post(uint64_t peer, std::string answer) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                answers.emplace_back(peer, std::move(answer));
            }
            Wake();
        }
        int wake[2] = {-1, -1};   // to the thread
        int toGui[2] = {-1, -1};  // to the GUI thread
        std::mutex mutex;
        std::vector<std::pair<uint64_t, std::string>> answers;  // guarded by `mutex`
        std::vector<Request> requests;                          // guarded by `mutex`
        Handlers handlers;
    };

    // One connection: the message it is sending, read up to its end and no further.
    struct Peer {
        int fd = -1;
        uint64_t id = 0;
        std::string in;
        bool asking = false;  // its request is with the GUI thread: nothing more is read meanwhile
        uint64_t heard = 0;   // when it last sent a byte or was answered, in the thread's count
    };
    // Connections served at once. Beyond them the oldest that is sending (or silent) goes for
    // a new one, so that peers that stall cannot shut later starts out; while every one waits for
    // the window, the others wait in the socket's queue.
    static constexpr size_t kMostPeers = 32;

    // On the GUI thread: what becomes of one request.
    static void Answer(const std::shared_ptr<Shared>& shared, uint64_t peer, unsigned char kind, std::string body) {
        const Handlers handlers = shared->handlers;  // the channel may close while one of them runs
        if (kind == kWindow) {
            if (!IsPresentToken(body)) body.clear();
            if (handlers.presenter) handlers.presenter(body);
            shared->Post(peer, kPresented);
            return;
        }
        ForwardReply reply{ForwardReply::Failed, 1};
        // Only absolute paths without NUL bytes reach the image list.
        if (body.size() > 1 && body[0] == '/' && body.find('\0') == std::string::npos)
            reply = handlers.receiver ? handlers.receiver(body)
                                      : ForwardReply{ForwardReply::Refused, int(Refusal::Closing)};
        shared->Post(peer, EncodeReply(reply));
    }

    // Reads what has come of a peer's message, never past its end; a whole request goes to the
    // GUI thread. False when the peer is to go: it ended, failed, or sent what no start sends.
    bool Read(Peer& peer) {
        for (;;) {
            const size_t whole = kHeaderBytes + (peer.in.size() < kHeaderBytes ? 0 : BodyLength(peer.in));
            if (peer.in.size() == whole) break;
            char chunk[kHeaderBytes + kMaxForwardedPathBytes];
            const ssize_t n = ::recv(peer.fd, chunk, std::min(sizeof chunk, whole - peer.in.size()), MSG_DONTWAIT);
            if (n == 0) return false;
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno == EAGAIN;
            }
            peer.in.append(chunk, size_t(n));
            peer.heard = ++reads_;
            if (peer.in.size() == kHeaderBytes) {
                const std::optional<size_t> most = MostRequestBytes(static_cast<unsigned char>(peer.in[0]));
                if (!most || BodyLength(peer.in) > *most) return false;
            }
        }
        shared_->Ask(Request{peer.id, static_cast<unsigned char>(peer.in[0]), peer.in.substr(kHeaderBytes)});
        peer.in.clear();
        peer.asking = true;
        return true;
    }

    // Takes a waiting connection, greeting it; another process's is refused.
    void Accept(std::vector<Peer>& peers) {
        if (peers.size() >= kMostPeers) {
            auto oldest = peers.end();
            for (auto p = peers.begin(); p != peers.end(); ++p)
                if (!p->asking && (oldest == peers.end() || p->heard < oldest->heard)) oldest = p;
            if (oldest == peers.end()) return;
            ::close(oldest->fd);
            peers.erase(oldest);
        }
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            acceptStalled_ = errno != EAGAIN && errno != EINTR && errno != ECONNABORTED;
            return;
        }
        ucred peerCred = {};
        socklen_t size = sizeof peerCred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peerCred, &size) != 0 || peerCred.uid != ::geteuid() ||
            !SendNow(fd, Message(kGreeting, {}))) {
            ::close(fd);
            return;
        }
        peers.push_back(Peer{fd, ++lastId_, {}, false, ++reads_});
    }

    void Run() {
        std::vector<Peer> peers;
        std::vector<pollfd> fds;
        while (!stop_) {
            // A connection waiting in the queue is taken where there is room, or a peer to make room.
            const bool room = peers.size() < kMostPeers ||
                              std::any_of(peers.begin(), peers.end(), [](const Peer& p) { return !p.asking; });
            fds.assign({{shared_->wake[0], POLLIN, 0}, {room && !acceptStalled_ ? listening_ : -1, POLLIN, 0}});
            for (const Peer& p : peers) fds.push_back({p.asking ? -1 : p.fd, POLLIN, 0});
            // Out of descriptors, it tries again after a while, or as soon as a connection ends.
            const int polled = ::poll(fds.data(), fds.size(), acceptStalled_ ? 1000 : -1);
            acceptStalled_ = false;
            if (polled < 0) {
                if (errno == EINTR) continue;
                break;
            }
            std::vector<bool> going(peers.size(), false);
            if (fds[0].revents) {
                Shared::Drain(shared_->wake[0]);
                std::vector<std::pair<uint64_t, std::string>> answers;
                {
                    std::lock_guard<std::mutex> lock(shared_->mutex);
                    answers.swap(shared_->answers);
                }
                // A peer that went meanwhile gets none. One that does not read its answers and
                // keeps asking fills its buffer, and goes.
                for (const auto& [id, text] : answers)
                    for (size_t i = 0; i < peers.size(); ++i)
                        if (peers[i].id == id) {
                            peers[i].asking = false;
                            peers[i].heard = ++reads_;
                            going[i] = !SendNow(peers[i].fd, Message(kAnswer, text));
                        }
            }
            for (size_t i = 0; i < peers.size(); ++i)
                if (!going[i] && !peers[i].asking && fds[i + 2].revents) going[i] = !Read(peers[i]);
            for (size_t i = peers.size(); i-- > 0;)
                if (going[i]) {
                    ::close(peers[i].fd);
                    peers.erase(peers.begin() + std::ptrdiff_t(i));
                }
            if (fds[1].revents & POLLIN) Accept(peers);
        }
        for (const Peer& p : peers) ::close(p.fd);
    }

    const int listening_;
    const std::string path_;
    std::optional<std::pair<dev_t, ino_t>> made_;
    std::shared_ptr<Shared> shared_;
    // On the GUI thread: the requests that came, each made an event of the loop's.
    class Requests : public wxEventLoopSourceHandler {
    public:
        explicit Requests(Server& server) : server_(server) {}
        void OnReadWaiting() override {
            const std::shared_ptr<Shared>& shared = server_.shared_;
            Shared::Drain(shared->toGui[0]);
            std::vector<Request> requests;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                requests.swap(shared->requests);
            }
            for (Request& r : requests)
                server_.events_.CallAfter([shared, r = std::move(r)]() mutable {
                    Answer(shared, r.peer, r.kind, std::move(r.body));
                });
        }
        void OnWriteWaiting() override {}
        void OnExceptionWaiting() override {}

    private:
        Server& server_;
    };
    // Its events are dropped with it.
    wxEvtHandler events_;
    Requests requests_;
    std::unique_ptr<wxEventLoopSource> source_;
    std::atomic<bool> stop_{false};
    // The thread's own.
    uint64_t lastId_ = 0, reads_ = 0;
    bool acceptStalled_ = false;
    std::thread thread_;
};

namespace {

// The run area after a refusal's code: four numbers, each a plain decimal (a place may be
// negative), one blank apart, of a size an X screen may have. Anything else is no area: the
// first instance is another process, and its words are read as any outside input.
std::optional<ScreenRect> ParseRunArea(const std::string& text) {
    constexpr long kMost = 32767;  // X coordinates and sizes are 16-bit
    long v[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != ' ')) return std::nullopt;
        const bool negative = at < text.size() && text[at] == '-' && i < 2;
        if (negative) ++at;
        const size_t digits = at;
        long value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digits < 5; ++at)
            value = value * 10 + (text[at] - '0');
        if (at == digits || value > kMost) return std::nullopt;
        v[i] = negative ? -value : value;
    }
    if (at != text.size() || v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return ScreenRect{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

}  // namespace

std::string EncodeReply(const ForwardReply& r) {
    switch (r.kind) {
    case ForwardReply::Added: return "added";
    case ForwardReply::Listed: return "listed";
    case ForwardReply::Failed: return "failed " + std::to_string(r.code);
    case ForwardReply::Refused: {
        if (!r.runArea) return r.code == 0 ? "refused" : "refused " + std::to_string(r.code);
        const ScreenRect& a = *r.runArea;
        return "refused " + std::to_string(r.code) + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
               std::to_string(a.width) + " " + std::to_string(a.height);
    }
    case ForwardReply::Lost: break;
    }
    return "lost";
}

ForwardReply DecodeReply(const std::string& text) {
    ForwardReply r;
    if (text == "added") {
        r.kind = ForwardReply::Added;
    } else if (text == "listed") {
        r.kind = ForwardReply::Listed;
    } else if (text == "refused" || text.rfind("refused ", 0) == 0) {
        // A reason this start does not know (a newer first's) is no reason.
        r.kind = ForwardReply::Refused;
        const int why = text.size() > 8 ? std::atoi(text.c_str() + 8) : 0;
        r.code = why == int(Refusal::Writing) || why == int(Refusal::Closing) ? why : int(Refusal::Unsaid);
        // A window that writes or closes has an area to leave in sight: its run's progress, or
        // the question or note it asks before it goes.
        const std::string known = "refused " + std::to_string(r.code) + " ";
        if (r.code != int(Refusal::Unsaid) && text.rfind(known, 0) == 0)
            r.runArea = ParseRunArea(text.substr(known.size()));
    } else if (text.rfind("failed ", 0) == 0) {
        r.kind = ForwardReply::Failed;
        r.code = std::atoi(text.c_str() + 7);
        if (r.code < 1 || r.code > 7) r.code = 1;
    }
    return r;
}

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

namespace {

// The file a start holds (flock) while it checks or takes the lock "<name>".
std::string CheckGuardPath(const std::string& runtimeFolder, const std::string& name) {
    return runtimeFolder + "/" + name + ".starting";
}

// A lock file is what the toolkit makes: this user's regular file, mode 0600, one link, holding
// its maker's process id as decimal digits and a NUL, or nothing yet (a start killed before it
// wrote its id). Anything else under the name is not the program's: it is never waited on,
// read, followed or removed.
constexpr size_t kLockFileBytes = 12;  // ten digits and a NUL, one byte more than any id

bool IsLockText(const char* text, size_t size) {
    if (size == 0) return true;
    if (size < 2 || size > kLockFileBytes || text[size - 1] != '\0') return false;
    return std::all_of(text, text + size - 1, [](char c) { return c >= '0' && c <= '9'; });
}

enum class LockState {
    Missing,  // nothing under the name
    Held,     // the program's lock file, locked by a process
    Stale,    // the program's lock file, locked by none: its first instance was killed
    NotOurs,  // anything else
};

struct LockLook {
    LockState state = LockState::NotOurs;
    struct stat st = {};  // the file as it was looked at (Held, Stale)
    long holder = 0;      // the process that holds it (Held)
};

// What stands under the lock file's name at `lockPath`, looked at without waiting for a writer
// (a named pipe) and without following a link. The toolkit's lock is an fcntl lock on the whole
// file, held by the first instance from before it writes its id there until it has removed the
// file. Never asked about a lock this process holds: closing the file here would release it.
LockLook LookAtLock(const std::string& lockPath) {
    LockLook look;
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) look.state = LockState::Missing;
        return look;
    }
    struct stat& st = look.st;
    char text[kLockFileBytes + 1];
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Checked before a byte is read: a mode of 0 or a size of gigabytes is a user's file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1 &&
        (st.st_mode & 07777) == 0600 && uint64_t(st.st_size) <= kLockFileBytes &&
        ::pread(fd, text, sizeof text, 0) == ssize_t(st.st_size) && IsLockText(text, size_t(st.st_size)) &&
        ::fcntl(fd, F_GETLK, &lock) == 0) {
        look.state = lock.l_type != F_UNLCK ? LockState::Held : LockState::Stale;
        if (look.state == LockState::Held) look.holder = long(lock.l_pid);
    }
    ::close(fd);
    return look;
}

// Whether another process holds the program's lock file at `lockPath`, how old the file is and
// which process holds it.
bool LockHeld(const std::string& lockPath, double* ageSeconds = nullptr, long* holder = nullptr) {
    const LockLook look = LookAtLock(lockPath);
    const bool held = look.state == LockState::Held;
    if (ageSeconds && held) *ageSeconds = std::difftime(std::time(nullptr), look.st.st_mtime);
    if (holder) *holder = look.holder;
    return held;
}

// Where something that is not the program's stands under the lock file's name, the lock is
// taken under this one beside it.
constexpr char kSecondLockSuffix[] = ".lock";

// Why a file that could not be made in `folder` (the lock file, the socket) was not made:
// the errno of making and writing one there now (ENOSPC: the folder's disk is full; EROFS: it
// is read-only), 0 where that works. The toolkit's own failure says only that it failed, in
// lines of its own, or with the errno of a later step (a failed create read as "no such file").
int WhyNoFileIn(const std::string& folder) {
    std::string path = folder + "/.probe-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    const char bytes[kLockFileBytes] = {};
    const int error = ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes) ? 0 : (errno ? errno : ENOSPC);
    ::unlink(path.c_str());
    ::close(fd);
    return error;
}

// "could not make `what` `path`", with the cause where one is known.
std::string NotMade(const std::string& what, const std::string& path, int error) {
    return "could not make " + what + " " + path + (error ? std::string(": ") + std::strerror(error) : std::string());
}

}  // namespace

HandOverLoss LossAfter(const HandOverSeen& seen) {
    if (!seen.lockHeld) return HandOverLoss::FirstEnded;
    if (!seen.socketThere && seen.lockAgeSeconds >= kServeWithinSeconds) return HandOverLoss::NotServing;
    return HandOverLoss::NotLost;
}

int RetryPauseMs(int failed) { return failed < 4 ? 25 << failed : 500; }

std::unique_ptr<InstanceChannel> InstanceChannel::Open(const std::string& name, const std::string& runtimeFolder,
                                                       std::string* message) {
    if (!EnsurePrivateFolder(runtimeFolder, message)) return nullptr;
    std::unique_ptr<InstanceChannel> ch(new InstanceChannel);
    ch->socketPath_ = InstanceSocketPath(runtimeFolder);
    if (ch->socketPath_.size() > kMaxSocketPathBytes) {
        if (message) *message = "the runtime folder's path is too long for a socket: " + runtimeFolder;
        return nullptr;
    }
    // Starts that come at once check the lock one at a time. The toolkit makes the lock file
    // first and writes its holder's id into it after: a start reading it in between would
    // find no id and run alone, and two starts replacing a stale file could each remove the
    // other's new one and both be first.
    const std::string guardPath = CheckGuardPath(runtimeFolder, name);
    const int guard = ::open(guardPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    int locked = guard < 0 ? -1 : ::flock(guard, LOCK_EX);
    while (locked != 0 && guard >= 0 && errno == EINTR) locked = ::flock(guard, LOCK_EX);
    if (locked != 0) {
        const int error = errno;
        struct stat st;
        // A link or a folder under its name (the open neither follows nor writes one).
        const bool notOurs = guard < 0 && ::lstat(guardPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        if (message)
            *message = notOurs ? guardPath + " is not the program's file, and is left as it is"
                               : (guard < 0 ? NotMade("the file", guardPath, error)
                                            : "could not lock " + guardPath + ": " + std::strerror(error));
        if (guard >= 0) ::close(guard);
        return nullptr;
    }
    // The lock is the program's lock file under its name, or, where something else stands
    // there, under the second name; the toolkit is given neither a name that holds something else
    // (it would follow a link and remove it, and take a user's file for a broken lock) nor one
    // whose lock nobody holds. Such a lock file was left by a first instance that was killed: the
    // id in it may name another process by now, or none. It goes, while it is the file looked at.
    const std::string names[] = {name, name + kSecondLockSuffix};
    LockLook looks[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) looks[i] = LookAtLock(runtimeFolder + "/" + names[i]);
    // A first instance holds its lock under one name or the other: the one a start took when
    // the first name held something else, which may have gone since.
    size_t chosen = std::size(names);
    for (size_t i = 0; i < std::size(names) && chosen == std::size(names); ++i)
        if (looks[i].state == LockState::Held) chosen = i;
    for (size_t i = 0; i < std::size(names) && chosen == std::size(names); ++i) {
        if (looks[i].state == LockState::Stale && RemoveOwnFile(AT_FDCWD, runtimeFolder + "/" + names[i], looks[i].st))
            looks[i].state = LockState::Missing;
        if (looks[i].state == LockState::Missing) chosen = i;
    }
    if (chosen == std::size(names)) {
        if (message)
            *message = runtimeFolder + "/" + names[0] + " and " + runtimeFolder + "/" + names[1] +
                       " are not the program's lock files, and are left as they are";
        ::close(guard);
        return nullptr;
    }
    ch->lockPath_ = runtimeFolder + "/" + names[chosen];
    bool checked = false;
    {
        // The toolkit's failure is said below, with its cause, in the program's words.
        wxLogNull quiet;
        ch->checker_ = std::make_unique<wxSingleInstanceChecker>();
        checked = ch->checker_->Create(wxString::FromUTF8(names[chosen]), wxString::FromUTF8(runtimeFolder));
        if (!checked) ch->checker_.reset();  // it would try to remove a lock file it never made
    }
    ch->first_ = checked && !ch->checker_->IsAnotherRunning();
    if (checked && !ch->first_) LockHeld(ch->lockPath_, nullptr, &ch->firstPid_);
    if (!checked && message) *message = NotMade("the lock file", ch->lockPath_, WhyNoFileIn(runtimeFolder));
    ::close(guard);
    if (!checked) return nullptr;
    return ch;
}

InstanceChannel::~InstanceChannel() {
    server_.reset();  // removes the socket file while the lock is still held
    checker_.reset();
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
    std::unique_ptr<Server> server;
    if (bound && ::chmod(socketPath_.c_str(), 0600) == 0 && ::listen(fd, 16) == 0) {
        server = std::make_unique<Server>(fd, socketPath_, std::move(receiver), std::move(presenter));
        if (!server->Ok()) server.reset();  // closes the socket and removes it
    } else if (fd >= 0) {
        if (bound) ::unlink(socketPath_.c_str());
        ::close(fd);
    }
    if (!server) {
        const std::string folder = socketPath_.substr(0, socketPath_.rfind('/'));
        if (message) *message = NotMade("the socket", socketPath_, WhyNoFileIn(folder));
        return false;
    }
    server_ = std::move(server);
    return true;
}

HandOverSeen InstanceChannel::See() const {
    HandOverSeen seen;
    seen.lockHeld = LockHeld(lockPath_, &seen.lockAgeSeconds);
    struct stat st;
    // Only a socket can be served: the first refuses anything else under its name.
    seen.socketThere = ::lstat(socketPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    return seen;
}

bool InstanceChannel::LockHeldNow() const { return LockHeld(lockPath_); }

bool InstanceChannel::FirstHoldsLock() const {
    long holder = 0;
    if (!LockHeld(lockPath_, nullptr, &holder)) return false;
    return firstPid_ <= 0 || holder <= 0 || holder == firstPid_;
}

void InstanceChannel::Interrupt() const {
    if (linkFd_ >= 0) ::shutdown(linkFd_, SHUT_RDWR);
}

std::vector<ForwardReply> InstanceChannel::Forward(const std::vector<std::string>& paths, const std::string& token,
                                                   bool* presented, HandOverWait* wait) {
    std::vector<ForwardReply> replies(paths.size());
    if (presented) *presented = false;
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
    // A connect fails at once while the first has no socket yet and while its queue of
    // connections not yet taken is full (it is busy with others): tried again while it lives.
    // A first that is stopped has its connections queued by the system but greets none: that
    // wait is the user's to end.
    const auto connect = [&] {
        for (int failed = 0;; ++failed) {
            if (stopped()) return HandOverLoss::Cancelled;
            waiting();
            link.Reset(ConnectTo(socketPath_));
            std::string greeting;
            if (link.fd >= 0 && Receive(link.fd, kGreeting, 0, &greeting, inOneWait())) {
                answered();
                return HandOverLoss::NotLost;
            }
            link.Reset();
            if (stopped()) return HandOverLoss::Cancelled;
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
