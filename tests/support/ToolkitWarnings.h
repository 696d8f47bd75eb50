// The toolkit's warnings on a program's terminal: GTK says a misuse of it (or a fault of its
// own) as a line "(program:pid): Gtk-CRITICAL **: ..." or "... Gtk-WARNING **: ...", which
// reaches the user's terminal. The window tests fail on any: the end-to-end tests read the
// real program's output, and the window tests' main hears the toolkit's own (GuiTestMain).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace tlv::test {

// Whether a line of output is one of the toolkit's warnings.
inline bool IsToolkitWarning(const std::string& line) {
    return line.find("Gtk-CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos;
}

// The toolkit's warning lines in `output`, one per line; empty when there are none.
inline std::string ToolkitWarnings(const std::string& output) {
    std::istringstream in(output);
    std::string warnings;
    for (std::string line; std::getline(in, line);)
        if (IsToolkitWarning(line)) warnings += line + "\n";
    return warnings;
}

// Fails the running test where the output a program left in the file `path` holds one.
inline void ExpectNoToolkitWarnings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string warnings = ToolkitWarnings(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(warnings, "") << "the program printed the toolkit's warnings on its terminal (" << path << ")";
}

}  // namespace tlv::test
