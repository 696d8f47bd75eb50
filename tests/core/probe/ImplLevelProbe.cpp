// Prints the process's implementation level; with an argument, then sets the environment
// variable to it and prints the level again (which must not change).
#include <cstdio>
#include <cstdlib>

#include "core/ImplementationLevel.h"

int main(int argc, char** argv) {
    std::printf("%d", static_cast<int>(SelectImplementation()));
    if (argc > 1) {
        setenv(kImplementationEnvVar, argv[1], 1);
        std::printf(" %d", static_cast<int>(SelectImplementation()));
    }
    std::printf("\n");
    return 0;
}
