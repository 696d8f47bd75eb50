// One running instance per user. The first start holds a lock in the user's private
// runtime folder and serves a Unix-domain socket there (messages of its own, each with its
// kind and length before it); a later start hands its image paths to it, one at a time, and
// learns for each whether it was taken; then it asks the first to bring its window to the
// front. A later start waits for as long as the first holds its lock, however long it takes
// to start or however busy it is with other starts' images, or until the user stops it; only
// a hand-over that cannot succeed is given up: among them one to a window of another version of
// the program (left open across an update), which speaks another wire.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace instance {
class Server;
}

// A forwarded path is at most this long (PATH_MAX). A message longer than any a later start
// sends, or of a kind it never sends, is refused unread: its connection is closed.
inline constexpr size_t kMaxForwardedPathBytes = 4096;

// Why a later start stopped waiting for the first instance (the code of a Lost reply).
enum class HandOverLoss {
    NotLost = 0,     // it did not: it waits on
    FirstEnded = 1,  // the first instance ended (nobody holds the lock)
    NotServing = 2,  // the lock has long been held with no socket beside it: its holder cannot serve
    Cancelled = 3,   // the user stopped waiting before the path was handed over: it is not opened
    Unanswered = 4,  // the user stopped waiting after the path was handed over, before the answer:
                     // the first instance may still open it
    OtherVersion = 5,  // the lock's holder is a window of another version: no greeting came on
                       // the connection, and it has no thread that serves this wire
};
// The first instance serves its socket right after it takes the lock; a lock held this long
// with no socket beside it is one whose holder cannot serve (a start still on its way there,
// on a loaded machine, is waited for until then).
inline constexpr int kServeWithinSeconds = 30;
// One wait for an answer lasts at most this long; then the path goes again on a new
// connection and the later start waits on. Only the user ends the waiting.
inline constexpr int kOneWaitSeconds = 600;

// What a later start sees when a connect or an answer did not come.
struct HandOverSeen {
    bool lockHeld = false;       // a process holds the instance lock (the first instance lives)
    bool socketThere = false;    // a socket stands at the socket's name
    double lockAgeSeconds = 0;   // since the lock was taken
};
// Whether to wait on (NotLost) or why not.
HandOverLoss LossAfter(const HandOverSeen& seen);
// The pause before the next connect after `failed` failed ones: short at first (a first
// instance that is starting serves within moments), at most half a second while it stays busy.
int RetryPauseMs(int failed);

// Why the first instance takes no images now (the code of a Refused reply): its window is
// ending, after OK (writing its photos) or after a close. A first that does not say is Unsaid.
enum class Refusal {
    Unsaid = 0,
    Writing = 1,
    Closing = 2,
};

// A rectangle on the screen, in pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The first instance's answer for one path.
struct ForwardReply {
    enum Kind {
        Added,    // the image is in the list now
        Listed,   // the same file was in the list already
        Failed,   // the image cannot be added; `code` holds the reason (a load result)
        Refused,  // the running program takes no images now (it is ending); `code` holds the Refusal
        Lost,     // not handed over; `code` holds the HandOverLoss
    };
    Kind kind = Lost;
    int code = 0;
    // Refused while it writes its photos: where its run's progress shows, when it says, so that
    // a later start's waiting window leaves it in sight.
    std::optional<ScreenRect> runArea = std::nullopt;
    bool Taken() const { return kind == Added || kind == Listed; }
    HandOverLoss Loss() const { return kind == Lost ? HandOverLoss(code) : HandOverLoss::NotLost; }
    Refusal Why() const { return kind == Refused ? Refusal(code) : Refusal::Unsaid; }
};

// The reply as it travels ("added", "listed", "failed <code>", "refused [<code> [<x> <y> <width>
// <height>]]") and back. A start that knows no run area reads the code alone; a run area that is
// not four plain numbers of a size the screen may have is none.
std::string EncodeReply(const ForwardReply& r);
ForwardReply DecodeReply(const std::string& text);

// The socket lives beside the lock; its path must stay below the 108 bytes a Unix
// socket address holds.
std::string InstanceSocketPath(const std::string& runtimeFolder);
inline constexpr size_t kMaxSocketPathBytes = 107;

// What a later start hands over so that the running program's window may come to the
// front and take the keyboard past a desktop's focus-stealing prevention, as desktop
// programs that run once do: the startup-notification id the launcher gave the later start
// (DESKTOP_STARTUP_ID; a menu's names the moment of the click), else "_TIME<t>" with the
// display server's time now (a start typed in a terminal). A launcher id that is no such id
// (not printable ASCII, longer than kMaxPresentTokenBytes) is passed over. Empty where no X
// display answers.
std::string PresentToken(const std::string& launcherId);
inline constexpr size_t kMaxPresentTokenBytes = 256;
bool IsPresentToken(const std::string& token);
// The X server time a token names (its "_TIME" part); 0 when it names none.
uint32_t PresentTokenTime(const std::string& token);

// What a later start does while its hand-over waits for the first instance: it shows that it
// waits and lets the user stop. Called on the thread that forwards, the GUI thread. While the
// caller has an event loop active, the channel's waits for the socket let its events through,
// so a window of the caller stays alive (and its handlers run inside those waits).
class HandOverWait {
public:
    virtual ~HandOverWait() = default;
    // A wait for the first instance (process `firstPid`) begins: for a connection or an answer
    // about `paths`, those not answered yet (none: the request for the window). `interrupt`
    // breaks off the channel's wait under way; a handler that runs inside it may call it.
    virtual void Waiting(const std::vector<std::string>& paths, long firstPid, std::function<void()> interrupt) = 0;
    // The first instance answered that it takes no images now, for its window is ending (the
    // refusal's Why, and its run area): the later start waits for its end, for `paths`, asking
    // it nothing more meanwhile.
    virtual void Ending(const std::vector<std::string>& paths, long firstPid, const ForwardReply& refusal) {
        (void)refusal;
        Waiting(paths, firstPid, nullptr);
    }
    // The first instance answered.
    virtual void Answered() = 0;
    // Lets `ms` milliseconds pass between two connects.
    virtual void Pause(int ms) = 0;
    // Whether the user stopped waiting.
    virtual bool Stopped() const = 0;
};

class InstanceChannel {
public:
    // Called on the GUI thread for every path that arrives (absolute, as the sender made
    // it); answers what became of it.
    using Receiver = std::function<ForwardReply(const std::string& path)>;
    // Called on the GUI thread when a later start asks for the window, with its token
    // (empty when it had none).
    using Presenter = std::function<void(const std::string& token)>;

    // Takes the instance lock "<name>" in `runtimeFolder`, or "<name>.lock" where something
    // that is not the program's lock file stands under the first name (it is left as it is).
    // Null (with a message) when the folder is unusable, the lock cannot be checked, or both
    // names hold something else; the message names the file by its path, with the cause (a
    // full or read-only disk, a file size limit), in the program's words. Starts check the lock
    // one at a time. The lock held decides: a lock file whose lock no process holds is stale,
    // and one whose lock a process holds is never removed or replaced, whatever process id it
    // holds and whichever processes this start can see (a start in a sandbox of its own).
    // One channel per process and name. Without `waitForTurn` it does not wait for a start that
    // checks the lock meanwhile (a window that only looks whether the lock is free, now and then,
    // on its GUI thread): null then, with a message that says so.
    static std::unique_ptr<InstanceChannel> Open(const std::string& name, const std::string& runtimeFolder,
                                                 std::string* message, bool waitForTurn = true);
    ~InstanceChannel();  // stops serving (removing the socket) and lets go of the lock
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    bool IsFirst() const { return first_; }
    const std::string& SocketPath() const { return socketPath_; }
    // A later instance's: the process that held the lock when it was checked; 0 where it has
    // no id in this process's PID namespace (it runs outside this one's sandbox).
    long FirstPid() const { return firstPid_; }
    // Whether any process holds the lock now.
    bool LockHeldNow() const;
    // A later instance's: the process of the window of another version that Forward found
    // holding the lock (OtherVersion); 0 while it found none.
    long OtherVersionPid() const { return otherVersion_; }
    // A later instance's: whether the process that held the lock when it was checked holds it
    // still (not another start that took it after that one ended). Any holder counts where the
    // holder's id is not known.
    bool FirstHoldsLock() const;

    // First instance only: serve the socket; paths reach `receiver` and requests for the
    // window `presenter` from the event loop (also from inside a modal loop). False, with a
    // message as Open's, when the socket cannot be made; the program then runs alone.
    bool Serve(Receiver receiver, Presenter presenter, std::string* message);

    // Later instance only: connects, then hands over each path, made absolute, and waits for
    // its answer; a connect refused or a connection broken while the first instance lives is
    // tried again (RetryPauseMs apart), until LossAfter gives up or `wait` says that the user
    // stopped. Then, when every path was taken (with no path as well), asks for the window
    // with `token` (PresentToken) and says in `presented` whether that was answered. A caller
    // that says why a path was not taken asks for the window after that, with no path, so
    // that the window takes the keyboard when its message is gone. One reply per path, in
    // order; the paths not handed over are Lost with the reason. A path refused (the first's
    // window is ending) ends the hand-over: the paths after it are refused with it, unsent.
    // Without `wait` it waits in silence for as long as the first lives. A window of another
    // version is told within a second: the connection is closed at once (such a window waits on
    // it before it does anything else), every path is Lost as OtherVersion, and nothing more is
    // sent there, now or in a later call.
    std::vector<ForwardReply> Forward(const std::vector<std::string>& paths, const std::string& token,
                                      bool* presented = nullptr, HandOverWait* wait = nullptr);

    // Breaks off a wait of Forward under way: its connection to the socket is shut down, so the
    // wait ends at once. On the thread that forwards (from a handler that runs inside the wait).
    void Interrupt() const;

private:
    InstanceChannel();  // where the server is a whole type
    HandOverSeen See() const;
    // The lock's holder, where it is a window of another version that the connection `fd` went
    // to; 0 where it is none, or where that cannot be told.
    long OtherWireHolder(int fd) const;
    bool first_ = false;
    long firstPid_ = 0;
    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;  // the first's: its lock file, open (and locked) while the channel lives
    std::unique_ptr<instance::Server> server_;
    mutable int linkFd_ = -1;  // Forward's connection, while one is open
    long otherVersion_ = 0;    // OtherVersionPid
};

}  // namespace platform
