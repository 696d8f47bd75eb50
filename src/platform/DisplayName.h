// How a path or file name, which on Linux is bytes in no particular encoding, is shown.
#pragma once

#include <string_view>

#include <wx/string.h>

namespace platform {

// `bytes` as text for the user: valid UTF-8 as it is, and each byte that begins no valid
// UTF-8 sequence as one U+FFFD, as file managers show such names ("caf\xe9.jpg" reads
// "caf\uFFFD.jpg"). For showing only: the text cannot be turned back into the path, so a
// path that opens or compares a file stays in its bytes.
wxString DisplayName(std::string_view bytes);

// The name of the file at `path` as the user reads it: the bytes after the last '/' (slashes
// that end the path left out), then DisplayName. On Linux nothing else separates a path: a
// backslash, or a byte 0x5C inside a Shift-JIS letter, is part of the name. The pane and every
// message name a file this way.
wxString FileDisplayName(std::string_view path);

}  // namespace platform
