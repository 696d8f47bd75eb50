// The wire between starts, both ends this program: each message is one byte naming its kind,
// its body's length in four bytes (most significant first), then the body. A message of a
// kind the reader does not expect there, or longer than any start sends, is refused unread:
// the connection is closed. The channel's own; callers use SingleInstance.h.
#pragma once

#include "platform/SingleInstance.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::instance {

using Clock = std::chrono::steady_clock;

inline constexpr size_t kHeaderBytes = 5;
enum Kind : unsigned char {
    kGreeting = 'G',  // the first's, as it takes a connection: a later start speaks only after it
    kPath = 'P',      // a path for the window
    kWindow = 'W',    // the window asked for, with the token (empty for none)
    kAnswer = 'A',    // the first's answer to either
};
inline constexpr char kPresented[] = "presented";
// "refused 1 -32767 -32767 32767 32767" with room to spare.
inline constexpr size_t kMostAnswerBytes = 128;
// The longest body a later start sends of `kind`; nullopt for a kind it never sends.
std::optional<size_t> MostRequestBytes(unsigned char kind);

std::string Message(unsigned char kind, const std::string& body);
// The body's length that a whole header names.
uint32_t BodyLength(const std::string& header);

// Sends a whole message without waiting (a message is far smaller than a socket's buffer, and
// a peer only sends its next after it read the answer): false when it cannot go at once.
bool SendNow(int fd, const std::string& message);

// Waits until `fd` is ready for `events` (or has ended, or failed), or `until` has passed. On
// the GUI thread, while an event loop is active, its events go through meanwhile: a window of
// the caller stays alive, and its handlers may break the wait off (InstanceChannel::Interrupt).
bool WaitFor(int fd, short events, Clock::time_point until);
// A later start's side: sends a whole message, waiting while the socket's buffer is full.
bool Send(int fd, const std::string& message, Clock::time_point until);
// A later start's side: reads one message of `kind` whose body is at most `most` bytes into
// `body`, waiting for it until `until`. False when anything else comes, the connection ends, or
// nothing came in time.
bool Receive(int fd, unsigned char kind, size_t most, std::string* body, Clock::time_point until);
// A connection to the socket at `path`, made without waiting: -1 while nobody serves there, or
// while the queue of connections not yet taken is full.
int ConnectTo(const std::string& path);

}  // namespace platform::instance
