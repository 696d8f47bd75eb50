// Any process of the user may connect to the open window's socket and write what it likes there:
// what no start sends puts up no window of the toolkit's over the program's, and the window goes
// on taking later starts' photos as they come.
#include "Starts.h"
#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e_starts;

// A connection made as another program makes one, which sends `bytes` at once. Its connect
// waits while the socket's queue is full, as long as the hang guard: a window that stopped making
// room fails the test, and does not hang it.
class Peer {
public:
    Peer(const std::string& socketPath, const std::string& bytes) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval guard{long(tlv::test::kHangGuard.count()), 0};
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        sent_ = fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard) == 0 &&
                ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Sent() const { return sent_; }
    // The body of the window's answer, after its greeting; empty when none came within the hang
    // guard.
    std::string Answer() {
        for (;;) {
            if (in_.size() >= 5 && in_.compare(0, 5, std::string{'G', 0, 0, 0, 0}) == 0) in_.erase(0, 5);
            if (in_.size() >= 5) {
                const size_t length = size_t(uint8_t(in_[1])) << 24 | size_t(uint8_t(in_[2])) << 16 |
                                      size_t(uint8_t(in_[3])) << 8 | size_t(uint8_t(in_[4]));
                if (in_[0] != 'A') return "not an answer";
                if (in_.size() >= 5 + length) return in_.substr(5, length);
            }
            pollfd p{fd_, POLLIN, 0};
            char chunk[256];
            if (::poll(&p, 1, tlv::test::kHangGuardMs) <= 0) return {};
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return {};
            in_.append(chunk, size_t(n));
        }
    }
    // How the window ended the connection, seen without waiting (what it sent before is passed
    // over): "refused unread" where bytes sent were left unread, "closed" where all were read,
    // "open" where it has not ended it.
    std::string End() const {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return "open";
            char chunk[256];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0) return "closed";
            if (n < 0) return errno == ECONNRESET ? "refused unread" : std::strerror(errno);
        }
    }

private:
    int fd_ = -1;
    bool sent_ = false;
    std::string in_;
};

// A message of the program's: its kind, its length (four bytes, most significant first), and
// `body`, which may be a part of that length only.
std::string Framed(char kind, uint32_t length, const std::string& body) {
    return std::string{kind, char(length >> 24), char(length >> 16), char(length >> 8), char(length)} + body;
}

TEST(SocketPeers, WhatNoStartSendsShowsNoBoxAndTheWindowTakesTheNextStartsPhoto) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::vector<std::string> made = Photos(dir, 2);
    const std::set<std::string> photos(made.begin(), made.end());
    const std::string shown = dir.File("shown"), done = dir.File("done"), log = dir.File("driver.log");
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + shown + "; waitfile " + done +
                       "; waittext IPMHostDialog OK (2 images); click #5101",
                   "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_DUMP=" + dir.File("dump"),
                   "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return fs::exists(shown) || first.Ended(); }) && first.running())
        << "the first window did not open: " << first.Output() << Text(log);
    // The pointer off the window, in the screen's far corner: a tooltip it raised would be a
    // window of the program's too. (Once the window holds the display: a display of the tests'
    // own ends when its last client leaves.)
    std::istringstream size(fixtures::RunTool("xdotool getdisplaygeometry"));
    int width = 0, height = 0;
    ASSERT_TRUE(size >> width >> height);
    fixtures::RunTool("xdotool mousemove " + std::to_string(width - 1) + " " + std::to_string(height - 1));
    const auto titles = [&] {
        std::string listed;
        for (const auto& w : first.Windows()) listed += " \"" + w.title + "\"";
        return listed;
    };
    ASSERT_TRUE(Until([&] { return first.Windows().size() == 1; })) << "the main window alone:" << titles();

    const std::string socket = dir.File("runtime/talvane/instance.sock");
    // Paths the window never looks up (of no bytes, relative) are answered as failed, and show
    // nothing; a path declared 2 GB long and a message of a kind no start sends are refused unread.
    for (const std::string& bytes : {Framed('P', 0, ""), Framed('P', 7, "p/x.png")}) {
        Peer answered(socket, bytes);
        ASSERT_TRUE(answered.Sent());
        EXPECT_EQ(answered.Answer(), "failed 1");
    }
    std::vector<std::unique_ptr<Peer>> refused;
    for (const std::string& bytes : {Framed('P', 0x80000000u, "/p/"), Framed('A', 5, "added")}) {
        refused.push_back(std::make_unique<Peer>(socket, bytes));
        ASSERT_TRUE(refused.back()->Sent());
    }
    // Half a message, and silence: the window is not held by it.
    Peer silent(socket, Framed('P', 8, "/p/"));
    ASSERT_TRUE(silent.Sent());

    Started later(dir, TLV_PROGRAM, "photo-1.png", dir.File("later.txt"));
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output();
    EXPECT_EQ(later.status(), 0);
    EXPECT_EQ(later.Output(), "talvane: handed 1 image to the window already open\n");
    EXPECT_EQ(first.Windows().size(), 1u) << "the main window alone:" << titles();
    // The window reads what came on the connections before it took the start's: by the time the
    // start was answered each was refused, or is seen to stay open, without a wait.
    for (const auto& peer : refused) EXPECT_EQ(peer->End(), "refused unread");
    EXPECT_EQ(silent.End(), "open");
    fixtures::WriteBytes(done, {'\n'});
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << Text(log);
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(log);
    EXPECT_EQ(first.Output().find("internal check failed"), std::string::npos) << first.Output();
    std::set<std::string> dumped;
    for (int i = 0; fs::exists(dir.File("dump/" + std::to_string(i) + ".path")); ++i) {
        std::string path = Text(dir.File("dump/" + std::to_string(i) + ".path"));
        if (!path.empty() && path.back() == '\n') path.pop_back();
        dumped.insert(path);
    }
    EXPECT_EQ(dumped, photos);
}

}  // namespace
