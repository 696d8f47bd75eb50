// The first instance serves its socket on a thread of its own, which alone reads and writes the
// connections: a message that is cut short, stalls or is of any size never holds the window.
// Each whole request goes to the GUI thread through a pipe its event loop watches, and becomes
// an event there (handled inside modal loops too); its answer goes back to the thread. The
// thread makes plain system calls only: the toolkit is the GUI thread's. The connections still
// open close with the channel. The channel's own; callers use SingleInstance.h.
#pragma once

#include "platform/SingleInstance.h"

#include <wx/event.h>
#include <wx/evtloopsrc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace platform::instance {

// The serving thread's name, by which a later start knows a window that speaks this wire
// (ServesTheWire): a change of the wire renames it.
inline constexpr char kServingThreadName[] = "talvane-serve";

// Whether process `pid` has a thread of that name; nullopt where its threads cannot be listed
// (no such process, no /proc, or a /proc that is not of this process's PID namespace).
std::optional<bool> ServesTheWire(long pid);

class Server {
public:
    // Will serve `listening` (bound to `path`), which it then owns, once it listens.
    Server(int listening, std::string path, InstanceChannel::Receiver receiver, InstanceChannel::Presenter presenter);
    // Removes the socket, if it is still the one it made.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // False when it has no thread (or no pipe to wake it): the channel is not served then.
    bool Ok() const { return thread_.joinable(); }
    // Lets connections come, once the thread bears its name: a later start whose connection is
    // not greeted takes a lock holder without that thread for a window of another version.
    bool Listen();

private:
    // What the thread and the GUI thread share.
    struct Shared;
    // One connection, as the thread reads it.
    struct Peer;
    // Connections served at once. Beyond them the oldest that is sending (or silent) goes for
    // a new one, so that peers that stall cannot shut later starts out; while every one waits for
    // the window, the others wait in the socket's queue.
    static constexpr size_t kMostPeers = 32;

    // On the GUI thread: what becomes of one request.
    static void Answer(const std::shared_ptr<Shared>& shared, uint64_t peer, unsigned char kind, std::string body);
    // Reads what has come of a peer's message, never past its end; a whole request goes to the
    // GUI thread. False when the peer is to go: it ended, failed, or sent what no start sends.
    bool Read(Peer& peer);
    // Takes a waiting connection, greeting it; another process's is refused.
    void Accept(std::vector<Peer>& peers);
    void Run();

    const int listening_;
    const std::string path_;
    std::optional<std::pair<dev_t, ino_t>> made_;
    std::shared_ptr<Shared> shared_;
    // On the GUI thread: the requests that came, each made an event of the loop's.
    class Requests : public wxEventLoopSourceHandler {
    public:
        explicit Requests(Server& server) : server_(server) {}
        void OnReadWaiting() override;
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
    std::atomic<bool> listens_{false};
    // The thread's own.
    uint64_t lastId_ = 0, reads_ = 0;
    bool acceptStalled_ = false;
    std::thread thread_;
};

}  // namespace platform::instance
