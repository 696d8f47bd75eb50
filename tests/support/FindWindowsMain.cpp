// tlv_find_windows [--pid N] [--name TITLE] [--geometry]: the tests' window search
// (support/WindowFinder.h) for shell tests. Prints each visible window of process N titled
// TITLE (at least one of the two given), one a line: its id in decimal, as xdotool prints and
// takes it, and with --geometry its screen rectangle, "ID X Y WIDTH HEIGHT". No line when there
// is none; exit status 0 then too, 2 when the arguments are wrong or no display answers.
#include "support/WindowFinder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    unsigned long pid = 0;
    std::optional<std::string> title;
    bool geometry = false, understood = true;
    for (int i = 1; i < argc && understood; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--pid") == 0 && hasValue) {
            char* end = nullptr;
            pid = std::strtoul(argv[++i], &end, 10);
            understood = *end == '\0' && pid != 0;
        } else if (std::strcmp(argv[i], "--name") == 0 && hasValue) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--geometry") == 0) {
            geometry = true;
        } else {
            understood = false;
        }
    }
    if (!understood || (pid == 0 && !title)) {
        std::fprintf(stderr, "usage: tlv_find_windows [--pid N] [--name TITLE] [--geometry]\n");
        return 2;
    }
    const tlv::test::WindowSearch search = tlv::test::FindWindows(pid, title);
    if (!search.connected) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "tlv_find_windows: cannot open display %s\n", name ? name : "(none set)");
        return 2;
    }
    for (const tlv::test::ShownWindow& w : search.windows) {
        if (geometry)
            std::printf("%lu %d %d %d %d\n", w.id, w.x, w.y, w.width, w.height);
        else
            std::printf("%lu\n", w.id);
    }
    return 0;
}
