#include "platform/InstanceServer.h"

#include "platform/InstanceWire.h"

#include <wx/evtloop.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::instance {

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

// The handlers are the GUI thread's alone.
struct Server::Shared {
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
struct Server::Peer {
    int fd = -1;
    uint64_t id = 0;
    std::string in;
    bool asking = false;  // its request is with the GUI thread: nothing more is read meanwhile
    uint64_t heard = 0;   // when it last sent a byte or was answered, in the thread's count
};

Server::Server(int listening, std::string path, InstanceChannel::Receiver receiver,
               InstanceChannel::Presenter presenter)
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
        return;
    }
    ::pthread_setname_np(thread_.native_handle(), kServingThreadName);
}

bool Server::Listen() {
    if (!Ok() || ::listen(listening_, 16) != 0) return false;
    listens_ = true;
    shared_->Wake();
    return true;
}

Server::~Server() {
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

void Server::Answer(const std::shared_ptr<Shared>& shared, uint64_t peer, unsigned char kind, std::string body) {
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

bool Server::Read(Peer& peer) {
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

void Server::Accept(std::vector<Peer>& peers) {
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

void Server::Run() {
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    while (!stop_) {
        // A connection waiting in the queue is taken where there is room, or a peer to make room.
        const bool room = peers.size() < kMostPeers ||
                          std::any_of(peers.begin(), peers.end(), [](const Peer& p) { return !p.asking; });
        const bool accepting = listens_ && room && !acceptStalled_;
        fds.assign({{shared_->wake[0], POLLIN, 0}, {accepting ? listening_ : -1, POLLIN, 0}});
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

void Server::Requests::OnReadWaiting() {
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

namespace {

// Whether /proc names processes by this process's ids: in a sandbox with process ids of its own
// (a PID namespace) that kept the /proc of the system round it, an id names another process
// there, or none.
bool ProcIsOurs() {
    char self[32];
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    return std::strtol(self, nullptr, 10) == long(::getpid());
}

}  // namespace

std::optional<bool> ServesTheWire(long pid) {
    if (pid <= 0 || !ProcIsOurs()) return std::nullopt;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* const threads = ::opendir(tasks.c_str());
    if (!threads) return std::nullopt;
    const std::string named = std::string(kServingThreadName) + "\n";
    bool serves = false;
    while (const dirent* thread = ::readdir(threads)) {
        if (thread->d_name[0] == '.') continue;
        // A thread that ended meanwhile is none.
        const int fd = ::open((tasks + "/" + thread->d_name + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char name[32];
        const ssize_t n = ::read(fd, name, sizeof name);
        ::close(fd);
        serves = serves || (n > 0 && named.compare(0, std::string::npos, name, size_t(n)) == 0);
    }
    ::closedir(threads);
    return serves;
}

}  // namespace platform::instance
