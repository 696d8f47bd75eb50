// The settings files that stand in for a registry: one wxFileConfig per store, written to
// the user's config folder, with the machine-wide file of the same name read first so a
// value the user has not set comes from there.
#pragma once

#include "platform/XdgFolders.h"

#include <wx/fileconf.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform {

inline constexpr char kSettingsFileName[] = "settings.conf";
inline constexpr char kFavoritesFileName[] = "favorites.conf";

// How long a settings file and a filter's quick-save slot file may be. The program writes a
// few kilobytes to either (the window's place, the choices and favourites; up to 100 slots of
// one filter's parameters); 1 MB and 4 MB are far beyond that. A longer file is none of ours.
inline constexpr size_t kSettingsFileLimit = size_t(1) << 20;
inline constexpr size_t kSlotFileLimit = size_t(4) << 20;

// Whether the settings file at `path` may be read and later written over: when it is
// missing, or a regular file of at most `limit` bytes reached without a symbolic link (the
// last part of the path; through one with `followLink`). Anything else in its place is not
// the program's file (a named pipe would hold the program up for good, a link would be read
// and written through): it is passed over, neither read, replaced nor removed, and the
// terminal is told so once for each path.
bool SettingsFileUsable(const std::string& path, size_t limit, bool followLink = false);

// A store of the program's own (the settings, a quick-save slot file): read as wxFileConfig
// reads its files, written only by Flush, through ReplaceOwnFile (OwnFiles.h). The toolkit
// never writes it: its own write says nothing of the cause and logs its failure in a box of
// its own. Flush writes only when the text differs from the file's; a failed write
// leaves the file as it was and keeps the values in the store. The destructor writes what
// changed since the last write it tried, and the terminal hears of its failure unless one of
// this file's failures was told already.
class SettingsFile : public wxFileConfig {
public:
    // `localPath` empty: no file of the user's, nothing to write (the machine-wide file alone,
    // or none, is read). Either path is read only when it was checked to be a settings file
    // (SettingsFileUsable, with `limit`).
    SettingsFile(const std::string& localPath, const std::string& globalPath, const wxMBConv& conv,
                 size_t limit = kSettingsFileLimit);
    ~SettingsFile() override;

    bool Flush(bool currentOnly = false) override;
    // The user's file; empty when there is none to write.
    const std::string& Path() const { return path_; }
    // Why the last Flush could not write (an errno: ENOSPC, EROFS, EACCES, EPERM, ENOTDIR, or
    // EEXIST where something else took the file's name); 0 after one that wrote or had nothing
    // to write.
    int WriteError() const { return error_; }
    // Whether the last Flush failed and the user has not yet been told that such a failure
    // loses `lost` (the caller's own tag for what goes unkept: the settings chosen, the
    // window's place, ...; a file that keeps one thing alone needs none); true once for each
    // tag. Whoever tells the user asks, so that a loss told once is not told again, while a
    // failure that loses something not told yet is told.
    bool FailureToTell(int lost = 0);

private:
    std::string Text();

    std::string path_;
    size_t limit_;
    std::string written_;  // the text as read, then as last written
    std::optional<std::string> failed_;  // the text of the last write, when it failed
    int error_ = 0;
    std::set<int> told_;  // the losses the user was told of
};

// Opens `fileName` in `userFolder` (created 0700 when missing; the file is written 0600)
// over the machine-wide `machineFolder`/`fileName`. Either file may be missing; either is
// left out when it is not a settings file (SettingsFileUsable): the store then reads the
// defaults, and without the user's file it writes nothing.
std::unique_ptr<SettingsFile> OpenSettingsFile(const std::string& fileName,
                                               const std::string& userFolder = UserConfigFolder(),
                                               const std::string& machineFolder = MachineConfigFolder());

// Language and region of the user's locale, lower case: LC_ALL, else LC_MESSAGES, else
// LANG ("de_AT.UTF-8" gives "de" and "at"; a locale without a region gives an empty
// region). False for the "C" and "POSIX" locales and when none is set.
bool LocaleLanguageRegion(std::string* language, std::string* region);

}  // namespace platform
