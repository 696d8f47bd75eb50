/*
 * Turns the program's arguments into a single action with its photos or error line, and holds the
 * texts the terminal may show. Parsing only fills a value: it prints nothing and opens nothing, so
 * the caller acts on the result. Paths gathered so far are dropped as soon as an option or a
 * mistake decides the action.
 */
#include "IPMHost/CommandLine.h"

// The build gives the project's version to this file alone.
#ifndef TLV_VERSION
#error "TLV_VERSION is set by src/IPMHost/CMakeLists.txt"
#endif

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool options = true;
    for (const std::string& arg : args) {
        // The empty test also guards arg[0]; an empty argument is kept as a path. After "--"
        // everything lands here, so "a.jpg -- --help" gives the two paths "a.jpg" and "--help".
        if (!options || arg.empty() || arg[0] != '-') {
            line.paths.push_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help" || arg == "--version") {
            line.action = arg == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            line.paths.clear();
            return line;
        } else {
            line.action = CommandLine::Action::Error;
            line.paths.clear();
            line.error = arg == "-"
                             ? "'-' would be standard input, which takes no photo; a file named '-' goes after '--'"
                             : "unknown option '" + arg + "' (a photo whose name begins with '-' goes after '--')";
            return line;
        }
    }
    return line;
}

std::string HelpText() {
    return "Usage: talvane [OPTION]... [PHOTO]...\n"
           "Applies photographic filters to JPEG, PNG, TIFF and BMP photos. OK writes\n"
           "each filtered photo over its own file; Cancel leaves every file as it was.\n"
           "Without photos, copies of the sample photographs open. While a window is\n"
           "open, a later start hands its photos to that window.\n"
           "\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "  --         end the options: every argument after it is a photo, even one\n"
           "             whose name begins with '-'\n";
}

// The pieces are joined by the preprocessor's literal concatenation, so TLV_VERSION must be
// defined as a quoted string.
std::string VersionText() { return "talvane " TLV_VERSION "\n"; }

std::string UsageHint() {
    return "Usage: talvane [--help | --version] [--] [PHOTO]...\n"
           "Try 'talvane --help' for more.\n";
}
