#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"
#include "platform/OwnFiles.h"

#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <dirent.h>
#include <fcntl.h>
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

// A path travels as raw bytes in a poke of this item; the answer to the last poke is
// then asked for with a request of the other, so the sender learns what became of it.
constexpr char kPathItem[] = "path";
constexpr char kResultItem[] = "result";
// The window asked for, with the token as the poke's bytes ("-" for none: a poke carries
// at least one byte).
constexpr char kPresentItem[] = "present";
constexpr char kNoToken[] = "-";
constexpr char kPresented[] = "presented";
// What the server hands each connection; both empty once the channel closes.
struct Handlers {
    InstanceChannel::Receiver receiver;
    InstanceChannel::Presenter presenter;
};
using SharedHandlers = std::shared_ptr<Handlers>;

class ServerConnection : public wxConnection {
public:
    explicit ServerConnection(SharedHandlers handlers) : handlers_(std::move(handlers)) {}

    bool OnPoke(const wxString&, const wxString& item, const void* data, size_t size, wxIPCFormat) override {
        if (item == kPresentItem) {
            std::string token = data ? std::string(static_cast<const char*>(data), size) : std::string();
            if (token == kNoToken || !IsPresentToken(token)) token.clear();
            if (handlers_->presenter) handlers_->presenter(token);
            last_ = kPresented;
            return true;
        }
        ForwardReply reply;
        reply.kind = ForwardReply::Failed;
        reply.code = 1;
        const char* bytes = static_cast<const char*>(data);
        // Only absolute paths of sane length, without NUL bytes, reach the image list.
        if (item == kPathItem && bytes && size > 1 && size <= kMaxForwardedPathBytes && bytes[0] == '/' &&
            std::memchr(bytes, '\0', size) == nullptr) {
            if (handlers_->receiver)
                reply = handlers_->receiver(std::string(bytes, size));
            else
                reply = {ForwardReply::Refused, int(Refusal::Closing)};  // the channel is closing
        }
        last_ = EncodeReply(reply);
        return true;
    }

    const void* OnRequest(const wxString&, const wxString& item, size_t* size, wxIPCFormat) override {
        if (item != kResultItem) return nullptr;
        answer_ = last_;
        *size = answer_.size();
        return answer_.data();
    }

private:
    SharedHandlers handlers_;
    std::string last_ = EncodeReply(ForwardReply{});
    std::string answer_;
};

class ClientConnection : public wxConnection {
public:
    // Adding an image reads its header on the receiver's GUI thread, which takes the other
    // starts' images one at a time and may be busy besides (decoding, a loaded machine).
    // Forward reads every answer itself: the toolkit's handler, which would read from the
    // same socket (and close it on a loss) from inside Forward's waits where an event loop
    // is active, gets no notifications.
    void Prepare(long replyTimeoutSeconds) {
        if (!m_sock) return;
        m_sock->SetTimeout(replyTimeoutSeconds);
        m_sock->Notify(false);
    }
    // The connection is owned by Forward, not deleted by the toolkit.
    bool OnDisconnect() override { return true; }
    // Deletes the connection, then closes its socket. The toolkit's destructor closes the
    // socket first and then flushes what is left unsent into it: where the first instance
    // has gone (its goodbye could not be sent), that write to the closed socket crashes.
    void Close() {
        wxSocketBase* socket = m_sock;
        m_sock = nullptr;
        if (socket) socket->SetClientData(nullptr);
        delete this;
        if (socket) socket->Destroy();
    }
};

struct CloseConnection {
    void operator()(ClientConnection* c) const { c->Close(); }
};
using ClientConnectionPtr = std::unique_ptr<ClientConnection, CloseConnection>;

class Client : public wxClient {
public:
    wxConnectionBase* OnMakeConnection() override { return new ClientConnection; }
};

}  // namespace

class InstanceChannel::Server : public wxServer {
public:
    Server(Receiver receiver, Presenter presenter)
        : handlers_(std::make_shared<Handlers>(Handlers{std::move(receiver), std::move(presenter)})) {}
    // Connections still open refuse from now on.
    ~Server() override { *handlers_ = Handlers{}; }

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        if (topic != kInstanceTopic) return nullptr;
        return new ServerConnection(handlers_);
    }

private:
    SharedHandlers handlers_;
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
        // Only a run that writes has an area to leave in sight.
        const std::string writing = "refused " + std::to_string(int(Refusal::Writing)) + " ";
        if (text.rfind(writing, 0) == 0) r.runArea = ParseRunArea(text.substr(writing.size()));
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

// Why a file the toolkit could not make in `folder` (the lock file, the socket) was not made:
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
    // A socket left by a killed first instance is replaced (the toolkit removes it): only the
    // lock holder gets here. Anything else by that name is not the program's, and stays.
    struct stat st;
    if (::lstat(socketPath_.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        if (message) *message = socketPath_ + " is no socket of the program's, and is left as it is";
        return false;
    }
    auto server = std::make_unique<Server>(std::move(receiver), std::move(presenter));
    bool made = false;
    {
        wxLogNull quiet;  // its failure is said below, with its cause
        made = server->Create(wxString::FromUTF8(socketPath_));
        if (!made) server.reset();
    }
    if (!made) {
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
    // The toolkit keeps the socket of a connection it is still making to itself, so the
    // connections are found among this process's descriptors by what they are connected to.
    struct stat instance;
    const bool socketThere = ::stat(socketPath_.c_str(), &instance) == 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const int fd = std::atoi(entry->d_name);
        struct stat st;
        if (fd == ::dirfd(fds) || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_un peer = {};
        socklen_t size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX ||
            size <= offsetof(sockaddr_un, sun_path))
            continue;
        const std::string path(peer.sun_path, ::strnlen(peer.sun_path, size - offsetof(sockaddr_un, sun_path)));
        struct stat there;
        const bool same = path == socketPath_ || (socketThere && ::stat(path.c_str(), &there) == 0 &&
                                                  there.st_dev == instance.st_dev && there.st_ino == instance.st_ino);
        if (same) ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(fds);
}

std::vector<ForwardReply> InstanceChannel::Forward(const std::vector<std::string>& paths, const std::string& token,
                                                   bool* presented, HandOverWait* wait) {
    std::vector<ForwardReply> replies(paths.size());
    if (presented) *presented = false;
    wxLogNull quiet;  // a refused connect is expected while the first instance starts or is busy
    Client client;
    ClientConnectionPtr conn;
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
    // connections not yet accepted is full (it is busy with others): tried again while it lives.
    const auto connect = [&] {
        for (int failed = 0;; ++failed) {
            if (stopped()) return HandOverLoss::Cancelled;
            waiting();
            conn.reset(static_cast<ClientConnection*>(
                client.MakeConnection("localhost", wxString::FromUTF8(socketPath_), kInstanceTopic)));
            if (conn) {
                conn->Prepare(kOneWaitSeconds);
                answered();
                return HandOverLoss::NotLost;
            }
            if (stopped()) return HandOverLoss::Cancelled;
            if (const HandOverLoss loss = LossAfter(See()); loss != HandOverLoss::NotLost) return loss;
            if (wait) wait->Pause(RetryPauseMs(failed));
            else wxMilliSleep(RetryPauseMs(failed));
        }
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
        size_t size = 0;
        const void* data = conn->Poke(kPathItem, absolute.data(), absolute.size(), wxIPC_PRIVATE)
                               ? conn->Request(kResultItem, &size, wxIPC_PRIVATE)
                               : nullptr;
        if (data) {
            const ForwardReply reply = DecodeReply(std::string(static_cast<const char*>(data), size));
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
        conn.reset();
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
    // Last, so that the window comes to the front with the images it took. Its answer is
    // waited for: a connection closed right after a poke may lose it.
    for (const ForwardReply& reply : replies)
        if (!reply.Taken()) return replies;
    if (stopped()) return replies;
    waiting();
    const std::string sentToken = token.empty() ? std::string(kNoToken) : token;
    size_t size = 0;
    const void* answer = conn->Poke(kPresentItem, sentToken.data(), sentToken.size(), wxIPC_PRIVATE)
                             ? conn->Request(kResultItem, &size, wxIPC_PRIVATE)
                             : nullptr;
    if (answer) answered();
    if (presented) *presented = answer && std::string(static_cast<const char*>(answer), size) == kPresented;
    return replies;
}

}  // namespace platform
