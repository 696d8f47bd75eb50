#include "platform/SettingsStore.h"

#include "platform/OwnFiles.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace platform {

namespace {

// What stands at `path` in the words of the terminal's line.
std::string WhatStandsAt(const std::string& path, size_t limit, bool followLink) {
    struct stat st;
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return "a file that cannot be read";
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (!S_ISREG(st.st_mode)) return "a device";
    if (uint64_t(st.st_size) > limit) return "larger than " + std::to_string(limit >> 20) + " MB";
    return "a file that cannot be read";
}

}  // namespace

bool SettingsFileUsable(const std::string& path, size_t limit, bool followLink) {
    if (CheckOwnFile(AT_FDCWD, path, limit, followLink) != OwnFile::NotOurs) return true;
    // Once for each file: a slot file is opened at every change of filter.
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(mutex);
    if (told.insert(path).second)
        std::cerr << "talvane: " << path << " is " << WhatStandsAt(path, limit, followLink)
                  << ", not a settings file of the program's: it is passed over, neither read nor written\n";
    return false;
}

SettingsFile::SettingsFile(const std::string& localPath, const std::string& globalPath, const wxMBConv& conv,
                           size_t limit)
    : wxFileConfig(wxString(), wxString(), wxString::FromUTF8(localPath), wxString::FromUTF8(globalPath),
                   (localPath.empty() ? 0 : wxCONFIG_USE_LOCAL_FILE) |
                       (globalPath.empty() ? 0 : wxCONFIG_USE_GLOBAL_FILE),
                   conv),
      path_(localPath),
      limit_(limit) {
    DisableAutoSave();  // the toolkit's destructor would write, and log its failure, itself
    written_ = Text();
}

SettingsFile::~SettingsFile() {
    // Nothing new since the last write that failed: that failure was answered already.
    if (path_.empty() || (failed_ && Text() == *failed_)) return;
    if (!Flush() && told_.empty())
        std::cerr << "talvane: " << path_ << " could not be written: " << WriteFailureWords(error_)
                  << "; the settings changed since it was last written are not kept\n";
}

std::string SettingsFile::Text() {
    wxMemoryOutputStream out;
    if (!Save(out, wxConvUTF8)) return written_;
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

bool SettingsFile::Flush(bool) {
    error_ = 0;
    if (path_.empty()) return true;
    const std::string text = Text();
    if (text == written_) return true;
    // Something else may have taken the file's name since the store was opened.
    error_ = SettingsFileUsable(path_, limit_) ? ReplaceOwnFile(path_, text) : EEXIST;
    if (error_ == 0) {
        written_ = text;
        failed_.reset();
    } else {
        failed_ = text;
    }
    return error_ == 0;
}

bool SettingsFile::FailureToTell(int lost) { return error_ != 0 && told_.insert(lost).second; }

std::unique_ptr<SettingsFile> OpenSettingsFile(const std::string& fileName, const std::string& userFolder,
                                               const std::string& machineFolder) {
    // A folder that cannot be made leaves a store that reads the defaults and fails to
    // save; the program runs on.
    MakeFolders(userFolder, 0700, nullptr);
    const std::string local = userFolder + "/" + fileName;
    const std::string global = machineFolder + "/" + fileName;
    // wxFileConfig reads its files itself as it is made (following links, whatever their
    // size). So each file is looked
    // at first, without waiting and, the user's, without following a link, and one that is
    // not a settings file is left out of the store: nothing reads, replaces or removes it.
    // (Should one be swapped for something else in the instant between the look and the
    // read, the toolkit's own check still reads only a regular file.) The machine-wide file
    // is the administrator's, and a link there is common in /etc: it is followed, but to a
    // regular file of a sane size only.
    return std::make_unique<SettingsFile>(SettingsFileUsable(local, kSettingsFileLimit) ? local : std::string(),
                                          SettingsFileUsable(global, kSettingsFileLimit, true) ? global : std::string(),
                                          wxConvUTF8);
}

bool LocaleLanguageRegion(std::string* language, std::string* region) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return false;
    const size_t underscore = locale.find('_');
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string lang = lower(locale.substr(0, underscore));
    if (lang.empty()) return false;
    *language = lang;
    *region = underscore == std::string::npos ? std::string() : lower(locale.substr(underscore + 1));
    return true;
}

}  // namespace platform
