// Writes the sample photographs into a folder: `make_samples <folder> [small|run]`.
// "small" (the default) is the end-to-end test's set, "run" the one scripts/run.sh opens.
#include "SampleImages.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "small") && std::strcmp(argv[2], "run"))) {
        std::fprintf(stderr, "usage: %s <folder> [small|run]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);
    const bool run = argc == 3 && !std::strcmp(argv[2], "run");
    int failures = 0;
    for (const samples::Sample& s : run ? samples::RunSet() : samples::SmallSet()) {
        const std::string error = samples::Write(s, folder);
        if (!error.empty()) {
            std::fprintf(stderr, "make_samples: %s\n", error.c_str());
            ++failures;
        } else {
            std::printf("%s/%s\n", folder.c_str(), s.name.c_str());
        }
    }
    return failures ? 1 : 0;
}
