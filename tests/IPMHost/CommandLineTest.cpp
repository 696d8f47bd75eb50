// The command line: photos, --help and --version, "--" ending the options, and the mistakes
// that open no window.
#include "IPMHost/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, OptionsPhotosAndMistakes) {
    using A = CommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        A action;
        std::vector<std::string> paths;
        std::string error;  // a piece of the error line
    };
    const Case cases[] = {
        {{}, A::Open, {}, ""},
        {{"a.jpg", "/x/b.png", "c d.tif"}, A::Open, {"a.jpg", "/x/b.png", "c d.tif"}, ""},
        {{"--help"}, A::Help, {}, ""},
        {{"--version"}, A::Version, {}, ""},
        // Options stand among the photos; the first option that decides, decides.
        {{"a.jpg", "--help"}, A::Help, {}, ""},
        {{"--version", "--help"}, A::Version, {}, ""},
        {{"--help", "--bogus"}, A::Help, {}, ""},
        {{"--bogus", "--help"}, A::Error, {}, "unknown option '--bogus'"},
        {{"a.jpg", "-x"}, A::Error, {}, "unknown option '-x'"},
        {{"-help"}, A::Error, {}, "unknown option '-help'"},
        {{"--help=all"}, A::Error, {}, "unknown option '--help=all'"},
        {{"---"}, A::Error, {}, "unknown option '---'"},
        {{"-"}, A::Error, {}, "standard input"},
        // "--" ends the options: what follows is a photo, whatever it begins with.
        {{"--", "--help"}, A::Open, {"--help"}, ""},
        {{"a.jpg", "--", "-", "--", "-x.jpg"}, A::Open, {"a.jpg", "-", "--", "-x.jpg"}, ""},
        {{"--"}, A::Open, {}, ""},
        // Not options: an empty argument, a path with a dash inside, bytes that are no UTF-8.
        {{"", "./-x.jpg", "caf\xe9.jpg"}, A::Open, {"", "./-x.jpg", "caf\xe9.jpg"}, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " [" + a + "]";
        SCOPED_TRACE("talvane" + shown);
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.paths, c.paths);
        if (c.error.empty())
            EXPECT_EQ(line.error, "");
        else
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
}

// The version comes from the build's project: one line, "talvane" and a version.
TEST(CommandLine, VersionLine) {
    const std::string version = VersionText();
    EXPECT_EQ(version.rfind("talvane ", 0), 0u) << version;
    EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line: " << version;
    EXPECT_GT(version.size(), std::string("talvane \n").size()) << "a version is named";
}

// --help names every container the program opens (it left BMP out), and stays inside 80 columns.
TEST(CommandLine, HelpNamesEveryFormatTheProgramOpens) {
    const std::string help = HelpText();
    for (const char* format : {"JPEG", "PNG", "TIFF", "BMP"}) EXPECT_NE(help.find(format), std::string::npos) << format;
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}
