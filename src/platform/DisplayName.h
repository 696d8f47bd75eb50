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

}  // namespace platform
