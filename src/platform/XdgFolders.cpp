/*
 * Turns environment variables into the program's settings, data and cache paths, and makes folders
 * on disk. A user path is the XDG variable's value when that is absolute, else a default under the
 * home folder, with the program's folder name added. Building a path touches no disk; MakeFolders
 * does that when called.
 */
#include "platform/XdgFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace platform {

std::string EnvironmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

std::string Home() {
    const std::string h = EnvironmentValue("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

// A base folder from its variable, else the default under $HOME.
std::string XdgBase(const char* variable, const char* fallbackUnderHome) {
    const std::string v = EnvironmentValue(variable);
    if (!v.empty() && v[0] == '/') return v;
    return Home() + "/" + fallbackUnderHome;
}

}  // namespace

std::string UserConfigFolder() { return XdgBase("XDG_CONFIG_HOME", ".config") + "/" + kAppFolderName; }

std::string UserDataFolder() { return XdgBase("XDG_DATA_HOME", ".local/share") + "/" + kAppFolderName; }

std::string UserCacheFolder() { return XdgBase("XDG_CACHE_HOME", ".cache") + "/" + kAppFolderName; }

// With no colon, find gives npos and the whole value is taken; "/a:/b" gives "/a", and ":/b" gives
// an empty first entry, so /etc/xdg.
std::string MachineConfigFolder() {
    std::string dirs = EnvironmentValue("XDG_CONFIG_DIRS");
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first[0] != '/') first = "/etc/xdg";
    return first + "/" + kAppFolderName;
}

bool MakeFolders(const std::string& path, int mode, std::string* message) {
    if (path.empty()) return false;
    // Starting at 1 skips a leading slash: "/a/b" makes "/a" with 0755, then "/a/b" with `mode`.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), i == path.size() ? mode_t(mode) : 0755) != 0 && errno != EEXIST) {
            if (message) *message = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST also comes back for a plain file, so the end result is checked here.
    if (!IsFolder(path)) {
        if (message) *message = path + " is not a folder";
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace platform
