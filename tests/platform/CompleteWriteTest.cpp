#include "platform/CompleteWrite.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using fixtures::TempDir;

namespace {

// A descriptor closed with the test.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

TEST(CompleteWrite, EveryFailureSaysWhyInErrno) {
    // A disk that takes nothing.
    const Fd full{::open("/dev/full", O_WRONLY | O_CLOEXEC)};
    ASSERT_GE(full.fd, 0);
    const char bytes[] = "photo";
    errno = 0;
    EXPECT_FALSE(platform::WriteAll(full.fd, bytes, sizeof bytes));
    EXPECT_EQ(errno, ENOSPC);

    // A source shorter than the bytes asked of it: the copy fails with its own reason, not
    // with whatever errno held before.
    TempDir dir;
    const std::string from = dir.File("from"), to = dir.File("to");
    fixtures::WriteBytes(from, std::vector<uint8_t>(1000, 7));
    const Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    const Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    ASSERT_GE(in.fd, 0);
    ASSERT_GE(out.fd, 0);
    errno = 0;
    EXPECT_FALSE(platform::SendAll(out.fd, in.fd, 200, 1000));
    EXPECT_EQ(errno, ENODATA);
    // What was there arrived.
    EXPECT_EQ(fixtures::ReadBytes(to), std::vector<uint8_t>(800, 7));

    const Fd again{::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
    EXPECT_TRUE(platform::SendAll(again.fd, in.fd, 0, 1000));
    EXPECT_EQ(fixtures::ReadBytes(to), std::vector<uint8_t>(1000, 7));
}
