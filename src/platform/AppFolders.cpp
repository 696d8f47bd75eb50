#include "platform/AppFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Home() {
    const std::string h = Env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

// A base folder from its variable, else the default under $HOME.
std::string XdgBase(const char* variable, const char* fallbackUnderHome) {
    const std::string v = Env(variable);
    if (!v.empty() && v[0] == '/') return v;
    return Home() + "/" + fallbackUnderHome;
}

bool IsFolder(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string UserConfigFolder() { return XdgBase("XDG_CONFIG_HOME", ".config") + "/" + kAppFolderName; }

std::string UserDataFolder() { return XdgBase("XDG_DATA_HOME", ".local/share") + "/" + kAppFolderName; }

std::string UserCacheFolder() { return XdgBase("XDG_CACHE_HOME", ".cache") + "/" + kAppFolderName; }

std::string MachineConfigFolder() {
    std::string dirs = Env("XDG_CONFIG_DIRS");
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first[0] != '/') first = "/etc/xdg";
    return first + "/" + kAppFolderName;
}

bool MakeFolders(const std::string& path, int mode, std::string* message) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), i == path.size() ? mode_t(mode) : 0755) != 0 && errno != EEXIST) {
            if (message) *message = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!IsFolder(path)) {
        if (message) *message = path + " is not a folder";
        return false;
    }
    return true;
}

bool EnsurePrivateFolder(const std::string& path, std::string* message) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (message) *message = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (message) *message = path + " is not a folder";
        return false;
    }
    if (st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
        if (message) *message = path + " is not private to this user";
        return false;
    }
    return true;
}

std::string RuntimeFolder(std::string* message) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/' && IsFolder(runtime)) {
        const std::string p = runtime + "/" + kAppFolderName;
        if (EnsurePrivateFolder(p, message)) return p;
    }
    const std::string p = "/tmp/" + std::string(kAppFolderName) + "-" + std::to_string(::getuid());
    return EnsurePrivateFolder(p, message) ? p : std::string();
}

std::string ProgramFolder(const std::string& exePath) {
    std::string exe = exePath;
    if (exe.empty()) {
        std::vector<char> buf(PATH_MAX + 1);
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0) exe.assign(buf.data(), size_t(n));
    }
    const size_t slash = exe.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    const std::string share = folder + "/../share/" + kAppFolderName;
    if (!IsFolder(share)) return folder;
    // Without "bin/.." in it: the path is shown to the user (Help names the guide's place).
    std::vector<char> resolved(PATH_MAX + 1);
    return ::realpath(share.c_str(), resolved.data()) ? std::string(resolved.data()) : share;
}

std::vector<std::string> CopyIntoNewFolder(const std::string& source, const std::string& parent,
                                           const std::string& prefix, std::string* folder, std::string* message) {
    namespace fs = std::filesystem;
    const auto fail = [&](const std::string& why) {
        if (message) *message = why;
        return std::vector<std::string>();
    };
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return fail("cannot read " + source + ": " + ec.message());
    if (files.empty()) return fail(source + " holds no file");
    std::sort(files.begin(), files.end());

    if (!MakeFolders(parent, 0755, message)) return {};
    std::string made = parent + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(made.data())) return fail("cannot create a folder in " + parent + ": " + std::strerror(errno));
    std::vector<std::string> copies;
    for (const fs::path& file : files) {
        const fs::path copy = fs::path(made) / file.filename();
        if (!fs::copy_file(file, copy, ec)) break;
        // Installed samples may be read-only; OK writes over their copies.
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        if (ec) break;
        copies.push_back(copy.string());
    }
    if (ec) {
        const std::string why = "cannot copy " + source + " into " + made + ": " + ec.message();
        fs::remove_all(made, ec);
        return fail(why);
    }
    if (folder) *folder = made;
    return copies;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::vector<char> cwd(PATH_MAX + 1);
    if (!::getcwd(cwd.data(), cwd.size())) return path;
    std::string out = cwd.data();
    // "." parts go; ".." stays for the kernel to resolve, since a linked folder's parent is
    // not the text before it.
    size_t i = 0;
    while (i <= path.size()) {
        const size_t j = std::min(path.find('/', i), path.size());
        const std::string part = path.substr(i, j - i);
        if (!part.empty() && part != ".") out += (out.back() == '/' ? "" : "/") + part;
        i = j + 1;
    }
    return out;
}

}  // namespace platform
