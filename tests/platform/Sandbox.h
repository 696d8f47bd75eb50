// A sandbox or a container with process ids of its own that shares the user's runtime folder, as
// the tests play it: the program run in a new PID namespace with its own /proc (unshare; root
// only, and CI runs as root).
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

// Whether this process may start programs in PID namespaces of their own.
inline bool CanMakePidNamespaces() {
    static const bool can = std::system("unshare -p -f --mount-proc true >/dev/null 2>&1") == 0;
    return can;
}

// A process id that no process has now: the highest free one, which ids reach last.
inline long UnusedPid() {
    long most = 32768;
    std::ifstream("/proc/sys/kernel/pid_max") >> most;
    struct stat st;
    for (long pid = most - 1; pid > 300; --pid)
        if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return pid;
    return 0;
}

// The command a program runs under in such a sandbox (its own arguments follow): its process id
// there is `id`. A window's is best one that names no process outside (`UnusedPid`): the id in
// its lock file then names none for a start outside either. The sandbox ends with the command.
inline std::vector<std::string> InASandbox(long id = 2) {
    return {"/usr/bin/unshare", "-p", "-f", "--mount-proc", "--kill-child", "sh", "-c",
            "echo \"$0\" > /proc/sys/kernel/ns_last_pid && { \"$@\" & wait $!; }", std::to_string(id - 1)};
}

}  // namespace fixtures
