// The program's command line: photos to open, and the few options a terminal user expects.
// It is read before the toolkit starts and before a later start hands anything over, so
// that `--help` needs no display and an unknown option opens no window.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Open, Help, Version, Error };
    Action action = Action::Open;
    // The photos to open, as the command line's bytes (Open).
    std::vector<std::string> paths;
    // What was wrong, one line for the terminal (Error).
    std::string error;
};

// `args` without the program's name. Options stand anywhere before "--", which ends them;
// the first of --help, --version or a mistake decides. Anything else beginning with "-" is
// an unknown option, "-" alone included: it would name standard input, from which no photo
// is read. A name beginning with "-" is given after "--" (or as ./-name).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, and of --version: the program's name and the project's version.
std::string HelpText();
std::string VersionText();
// The lines after an error (the usage and where to read more).
std::string UsageHint();
