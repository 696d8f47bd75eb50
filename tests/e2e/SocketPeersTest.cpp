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
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e_starts;

// A connection made as another program makes one, which sends `bytes` at once.
class Peer {
public:
    Peer(const std::string& socketPath, const std::string& bytes) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        sent_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Sent() const { return sent_; }
    // Whether the window ended the connection (what it sent before is passed over) within the
    // hang guard.
    bool Ended() const {
        const auto end = Clock::now() + tlv::test::kHangGuard;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
            char chunk[256];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return true;
        }
    }

private:
    int fd_ = -1;
    bool sent_ = false;
};

// The toolkit's own IPC, as another program speaks it: it connects, then sends one message of
// `kind` whose data is declared `size` bytes long (lengths least significant byte first).
std::string ToolkitIpc(char kind, const std::string& item, uint32_t size, const std::string& data) {
    const auto length = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    return std::string{10} + length(8) + "instance" + std::string{kind} +
           (item.empty() ? "" : length(uint32_t(item.size())) + item) + std::string{20} + length(size) + data;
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
    // A path of no bytes and one declared 2 GB long, in the toolkit's IPC, are refused.
    for (const std::string& bytes : {ToolkitIpc(3, "path", 0, ""), ToolkitIpc(3, "path", 0x80000000u, "/p/")}) {
        Peer refused(socket, bytes);
        ASSERT_TRUE(refused.Sent());
        EXPECT_TRUE(refused.Ended()) << "the window did not refuse it";
    }
    // Half a message, and silence: the window is not held by it.
    Peer silent(socket, std::string{'P', 0, 0, 0, 8} + "/p/");
    ASSERT_TRUE(silent.Sent());

    Started later(dir, TLV_PROGRAM, "photo-1.png", dir.File("later.txt"));
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output();
    EXPECT_EQ(later.status(), 0);
    EXPECT_EQ(later.Output(), "talvane: handed 1 image to the window already open\n");
    EXPECT_EQ(first.Windows().size(), 1u) << "the main window alone:" << titles();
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
