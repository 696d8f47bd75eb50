// A window of another version of the program, left open across an update, as the tests play it:
// the test holds the instance lock and listens on the socket, but speaks another wire. It greets
// nobody, and waits on a connection it took for a first message of its own before it does
// anything else.
#pragma once

#include "platform/AppFolders.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fixtures {

class OtherVersionWindow {
public:
    // Its lock `lockName` and its socket in `runtime`.
    OtherVersionWindow(const std::string& runtime, const std::string& lockName) {
        std::string why;
        EXPECT_TRUE(platform::EnsurePrivateFolder(runtime, &why)) << why;
        lock_ = platform::InstanceChannel::Open(lockName, runtime, &why);
        EXPECT_TRUE(lock_ && lock_->IsFirst()) << why;
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, platform::InstanceSocketPath(runtime).c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listening_, 16), 0);
    }
    ~OtherVersionWindow() { ::close(listening_); }
    OtherVersionWindow(const OtherVersionWindow&) = delete;
    OtherVersionWindow& operator=(const OtherVersionWindow&) = delete;
    // The next connection a start made, taken once one has come within `limit` (the caller's to
    // close); -1 when none came.
    int Take(std::chrono::milliseconds limit) const {
        pollfd p{listening_, POLLIN, 0};
        if (::poll(&p, 1, int(limit.count())) <= 0) return -1;
        return ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    std::unique_ptr<platform::InstanceChannel> lock_;
    int listening_ = -1;
};

}  // namespace fixtures
