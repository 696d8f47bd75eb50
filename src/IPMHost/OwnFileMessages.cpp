#include "IPMHost/OwnFileMessages.h"

#include "controls/Localization.h"
#include "dialogs/MessageDialog.h"
#include "platform/DisplayName.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

namespace {

// The message of each loss: on the screen in the language loaded, on the terminal in English.
const char* KeyOf(NotKept what) {
    switch (what) {
    case NotKept::ViewAndFavorites: return "@IPMHost.WarningsErrors.SettingsNotSaved";
    case NotKept::WindowPlace: return "@IPMHost.WarningsErrors.WindowPlaceNotSaved";
    case NotKept::SettingsChoices: return "@IPMHost.WarningsErrors.SettingsChoicesNotSaved";
    case NotKept::QuickSaveSlot: return "@IPMHost.WarningsErrors.SlotNotSaved";
    }
    return "@IPMHost.WarningsErrors.SettingsNotSaved";
}

}  // namespace

wxString OwnFileWriteReason(int error, TextOfKey words) {
    switch (error) {
    case ENOSPC: return words("@IPMHost.WarningsErrors.WriteReason.NoSpace");
    case EDQUOT: return words("@IPMHost.WarningsErrors.WriteReason.Quota");
    case EFBIG: {
        // The same error for a file past the largest its file system holds and past the limit
        // the program was started under (ulimit -f, a service's LimitFSIZE): where there is
        // such a limit, it is the likelier cause and the one the user can change.
        if (const std::optional<uint64_t> limit = platform::FileSizeLimit())
            return FillPlaceholders(words("@IPMHost.WarningsErrors.WriteReason.SizeLimit"),
                                    {{"%size", SizeText(*limit, Rounding::Down, words)}});
        return words("@IPMHost.WarningsErrors.WriteReason.TooLarge");
    }
    case EIO: return words("@IPMHost.WarningsErrors.WriteReason.InputOutput");
    case EROFS: return words("@IPMHost.WarningsErrors.WriteReason.ReadOnly");
    case EACCES:
    case EPERM: return words("@IPMHost.WarningsErrors.WriteReason.Access");
    case ENOTDIR: return words("@IPMHost.WarningsErrors.WriteReason.NotFolder");
    default: break;
    }
    return FillPlaceholders(words("@IPMHost.WarningsErrors.WriteReason.Other"),
                            {{"%error", wxString::FromUTF8(std::strerror(error))}});
}

wxString TerminalText(const char* key) {
    LocalizationTable english("en", "us", true);
    english.Load(GetBuiltInHostLocalization(), "@IPMHost");
    return wxString::FromUTF8(english.Lookup(key));
}

wxString SizeText(uint64_t bytes, Rounding rounding, TextOfKey words) {
    const auto divide = [rounding](uint64_t n, uint64_t d) {
        return n / d + (rounding == Rounding::Up && n % d != 0 ? 1 : 0);
    };
    const auto text = [words](const char* key, const std::string& number) {
        return FillPlaceholders(words(key), {{"%size", wxString(number)}});
    };
    // What a disk or a limit holds, below a kilobyte, is said exactly: "0 kB" would read as a
    // rounding, and a limit of 0 bytes is one. None and one have words of their own, as each
    // language counts them ("1 byte"; French "0 octet").
    if (rounding == Rounding::Down && bytes < 1000) {
        if (bytes <= 1)
            return words(bytes == 0 ? "@IPMHost.WarningsErrors.Size.NoBytes" : "@IPMHost.WarningsErrors.Size.OneByte");
        return text("@IPMHost.WarningsErrors.Size.Bytes", std::to_string(bytes));
    }
    const uint64_t kilobytes = divide(bytes, 1000);
    if (kilobytes < 1000) return text("@IPMHost.WarningsErrors.Size.Kilobytes", std::to_string(kilobytes));
    const char* const keys[] = {"@IPMHost.WarningsErrors.Size.Megabytes", "@IPMHost.WarningsErrors.Size.Gigabytes"};
    uint64_t unit = 1000000;
    for (const char* key : keys) {
        // The decimal point is the one the program's other numbers show ("12.3 MP").
        if (const uint64_t tenths = divide(bytes, unit / 10); tenths < 100)
            return text(key, std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
        if (const uint64_t whole = divide(bytes, unit); whole < 1000 || key == keys[1])
            return text(key, std::to_string(whole));
        unit *= 1000;
    }
    return wxString();
}

wxString OwnFileNotWrittenText(const std::string& path, int error, NotKept what, const wxString& slotName) {
    return FillPlaceholders(Translate(KeyOf(what)), {{"%name", Isolated(slotName)},
                                                     {"%file", Isolated(platform::DisplayName(path))},
                                                     {"%reason", OwnFileWriteReason(error)}});
}

std::string OwnFileNotWrittenLine(const std::string& path, int error, NotKept what, const wxString& slotName) {
    // The message's English, one line that begins in lower case as the terminal's others do. The
    // file is named by its own bytes, which may be no UTF-8: they go in last.
    const std::string file = "\x01";
    std::string line = FillPlaceholders(TerminalText(KeyOf(what)), {{"%name", slotName},
                                                                    {"%file", wxString(file)},
                                                                    {"%reason", OwnFileWriteReason(error, TerminalText)}})
                           .utf8_string();
    if (const size_t at = line.find(file); at != std::string::npos) line.replace(at, file.size(), path);
    if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') line[0] = char(line[0] - 'A' + 'a');
    return "talvane: " + line + "\n";
}

void ShowOwnFileNotWritten(wxWindow* parent, const wxString& text, NotKept what) {
    const wxString title = Translate(what == NotKept::QuickSaveSlot ? "@IPMHost.WarningsErrors.TitleError"
                                                                    : "@IPMHost.WarningsErrors.TitleWarning");
    MessageDialog dialog(parent, title, text, 0);
    dialog.ShowModal();
}

void TellOwnFileNotWritten(wxWindow* parent, const std::string& path, int error, NotKept what,
                           const wxString& slotName) {
    std::cerr << OwnFileNotWrittenLine(path, error, what, slotName);
    std::cerr.flush();
    if (parent) ShowOwnFileNotWritten(parent, OwnFileNotWrittenText(path, error, what, slotName), what);
}
