#include "platform/DisplayName.h"

#include <cstddef>
#include <string>

namespace platform {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at`, or 0. The second byte's range
// depends on the first, so that overlong forms, surrogates and values beyond U+10FFFF are
// refused like any other byte that is not UTF-8.
size_t SequenceAt(std::string_view s, size_t at) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - at < length || b(1) < low || b(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!Continuation(b(i))) return 0;
    return length;
}

}  // namespace

wxString DisplayName(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = SequenceAt(bytes, at);
        if (length == 0) {
            text += "\xEF\xBF\xBD";  // U+FFFD for this one byte; the next may begin a sequence
            ++at;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    // Valid UTF-8 by now, so the toolkit's conversion cannot refuse it.
    return wxString::FromUTF8(text.data(), text.size());
}

wxString FileDisplayName(std::string_view path) {
    // "shoot/", as a shell completes a folder's name, names the folder "shoot".
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return DisplayName(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace platform
