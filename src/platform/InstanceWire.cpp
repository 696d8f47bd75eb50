#include "platform/InstanceWire.h"

#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/thread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::instance {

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

bool SendNow(int fd, const std::string& message) {
    ssize_t n;
    do n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(message.size());
}

// Watched by the event loop, a descriptor that is ready ends the loop's wait for events; the
// wait for the descriptor itself then sees it.
class WakesTheLoop : public wxEventLoopSourceHandler {
public:
    void OnReadWaiting() override {}
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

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

bool Send(int fd, const std::string& message, Clock::time_point until) {
    for (size_t at = 0; at < message.size();) {
        const ssize_t n = ::send(fd, message.data() + at, message.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) at += size_t(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
        else if (n < 0 && errno == EAGAIN && !WaitFor(fd, POLLOUT, until)) return false;
    }
    return true;
}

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

}  // namespace platform::instance

namespace platform {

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
            r.runArea = instance::ParseRunArea(text.substr(known.size()));
    } else if (text.rfind("failed ", 0) == 0) {
        r.kind = ForwardReply::Failed;
        // The reason is the window's: the start tells the ones it knows and takes any other
        // (a newer window's) as a general failure.
        r.code = std::max(std::atoi(text.c_str() + 7), 1);
    }
    return r;
}

}  // namespace platform
