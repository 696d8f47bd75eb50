// How every message puts a name (a file's, a folder's, a slot's, a camera's) among its words:
// after the messages' own direction mark (U+200E), in a first-strong isolate (U+2068 ...
// U+2069), so that nothing in the name turns the message's words around. Spelt out here
// rather than taken from the code under test.
#pragma once

#include <string>

#include <wx/string.h>

namespace tlv::test {

inline wxString Named(const wxString& name) { return name.empty() ? name : L"\u200e\u2068" + name + L"\u2069"; }

inline std::string NamedUtf8(const std::string& name) {
    return name.empty() ? name : "\xe2\x80\x8e\xe2\x81\xa8" + name + "\xe2\x81\xa9";
}

}  // namespace tlv::test
