/*
 * Checks how the level of the copy routines is chosen from an environment variable and from the
 * processor's features. The choice is made once per process, so cases that depend on the
 * environment start a separate probe program and compare its printed output. Cases that depend on
 * features alone call the choosing function directly with a made-up mask.
 */
#include "core/ImplementationLevel.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// environ: declared by <unistd.h> (the compiler defines _GNU_SOURCE).

namespace {

// Runs the probe in a child whose environment holds only `env` (when given) and returns what
// it printed.
std::string RunProbe(const char* env, const char* laterEnv = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; it has no use for the read
    // end, which is closed next.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::string setting = std::string(kImplementationEnvVar) + "=" + (env ? env : "");
    std::vector<char*> childEnv;
    // Any inherited setting is left out, so that "unset" really means unset. The prefix includes
    // the equals sign, which keeps variables whose names merely start the same way.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(std::string(kImplementationEnvVar) + "=", 0) != 0) childEnv.push_back(*e);
    if (env) childEnv.push_back(setting.data());
    childEnv.push_back(nullptr);

    // posix_spawn takes non-const character pointers, so the path and the argument live in local
    // strings that must outlast the call.
    std::string probe = TLV_IMPL_LEVEL_PROBE;
    std::vector<char*> argv{probe.data()};
    std::string later = laterEnv ? laterEnv : "";
    if (laterEnv) argv.push_back(later.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), childEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading; with it open, read would
    // never report end of file and the loop would hang.
    close(pipeFds[1]);
    std::string out;
    if (rc == 0) {
        char buf[64];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        int status = 0;
        // Waiting after the pipe is drained collects the child and lets a crash or non-zero exit
        // show up in the returned text.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (probe failed)";
    } else {
        out = "spawn failed";
    }
    close(pipeFds[0]);
    return out;
}

// The level this machine gets without a usable name, in the form the probe prints it, so the
// expectations hold on any processor.
std::string ProcessorLevel() {
    return std::to_string(static_cast<int>(ChooseImplementation(nullptr, CpuFeatureMask()))) + "\n";
}

TEST(ImplementationLevel, EnvironmentNamesTheLevelExactly) {
    struct Case {
        const char* env;  // null: unset
        std::string expected;
    };
    // Names match exactly: lower case, a leading space, an empty value or an unknown name all fall
    // back to the processor's level.
    const Case cases[] = {
        {"ANSIC", "1\n"},          {"SSE", "2\n"},
        {"SSE2", "3\n"},           {"ALTIVEC", "4\n"},
        {"sse2", ProcessorLevel()}, {"", ProcessorLevel()},
        {"SSE3", ProcessorLevel()}, {" SSE", ProcessorLevel()},
        {nullptr, ProcessorLevel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? std::string("env='") + c.env + "'" : "env unset");
        EXPECT_EQ(RunProbe(c.env), c.expected);
    }
}

TEST(ImplementationLevel, FirstChoiceSurvivesAnEnvironmentChange) {
    // The second value goes to the probe as an argument, and the probe prints two levels; both
    // must be the one named at start.
    EXPECT_EQ(RunProbe("ANSIC", "SSE2"), "1 1\n");
    EXPECT_EQ(RunProbe("SSE", "ANSIC"), "2 2\n");
}

TEST(ImplementationLevel, ProcessorFeaturesDecideWithoutAName) {
    struct Case {
        int mask;
        ImplementationLevel expected;
    };
    const Case cases[] = {
        {kCpuFeatureSse | kCpuFeatureSse2, kImplSse2},
        {kCpuFeatureSse, kImplSse},
        {0, kImplAnsiC},  // no extension, or no CPUID at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(ChooseImplementation(nullptr, c.mask), c.expected);
        EXPECT_EQ(ChooseImplementation("bogus", c.mask), c.expected);
    }
    // A recognised name wins over the features, even when it asks for less than the processor
    // offers.
    EXPECT_EQ(ChooseImplementation("ANSIC", kCpuFeatureSse | kCpuFeatureSse2), kImplAnsiC);
}

TEST(ImplementationLevel, X86_64ProcessorHasSse2) {
#if defined(__x86_64__)
    EXPECT_EQ(CpuidAvailable(), 1);
    EXPECT_EQ(CpuFeatureMask(), kCpuFeatureSse | kCpuFeatureSse2);
#else
    GTEST_SKIP() << "SSE2 is only guaranteed on x86-64";
#endif
}

}  // namespace
