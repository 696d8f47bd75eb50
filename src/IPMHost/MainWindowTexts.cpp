/*
 * Composes the sentences shown for image information, failed loads and the OK button, from
 * translated templates whose placeholders are filled here. Most of it serves load failures:
 * LoadFailureReason turns a result code into a phrase, which the list lines, the single-file
 * message, the preview pane's text and the terminal line embed. LoadFailedMessage chooses between
 * one message for the whole batch, one for a single file and a list. Names that go into screen
 * texts pass through Isolated, while the terminal wording stays plain.
 */
#include "IPMHost/MainWindowTexts.h"

#include "IPMHost/ImageReading.h"
#include "IPMHost/OwnFileMessages.h"
#include "controls/Localization.h"
#include "platform/DisplayName.h"
#include "platform/SafeFile.h"

#include <optional>

namespace {

wxString ReplaceAll(wxString text, const wxString& what, const wxString& with) {
    text.Replace(what, with, true);
    return text;
}

}  // namespace

wxString FormatImageInfo(const wxString& isoText, const wxString& cameraText, const wxSize& size) {
    if (isoText.empty() && cameraText.empty()) return wxString::Format("(%d x %d)", size.x, size.y);
    // Both sides become double before the product, so a large image cannot overflow an int. 6000 x
    // 4000 gives 24000000 / 1000000 = 24.0.
    const double megapixels = static_cast<double>(size.x) * static_cast<double>(size.y) / 1000000.0;
    wxString text = wxString::Format("(%.1f", megapixels) + Translate("@CommonCtrl.Common.MPixAbbrev");
    if (!isoText.empty()) text << ", " << Translate("@CommonCtrl.Common.ISO") << " " << isoText;
    if (!cameraText.empty()) text << ", " << Isolated(cameraText);
    return text + ")";
}

wxString ImageInfoWithProfileNote(const wxString& info, imaging::ProfileLoss loss) {
    // Without a loss the information comes back unchanged, with no separator at its end.
    if (loss == imaging::ProfileLoss::None) return info;
    return info + wxString::FromUTF8(" \u00B7 ") +
           Translate(loss == imaging::ProfileLoss::Mismatched ? "@IPMHost.ImageInfo.ProfileMismatched"
                                                              : "@IPMHost.ImageInfo.ProfileDamaged");
}

namespace {

// Relies on the numeric order of the LoadResult codes: a new code counts here only if it lies
// after LoadAdded and up to LoadSizeLimit. The two codes taken out get the general phrase on the
// screen.
bool HasOwnReason(int result) {
    return result > LoadAdded && result <= LoadSizeLimit && result != LoadNoImagingComponent &&
           result != LoadNoWorkingFolder;
}

// The shell's word for `name`: quoted where a shell would split it or expand a character in it.
wxString ShellWord(const wxString& name) {
    // One of these characters anywhere in the name, or an empty name, leads to single quotes.
    // Inside them only the single quote itself needs care: it closes the quotes, adds an escaped
    // quote and opens them again, so it's becomes 'it'\''s'.
    static const wxString kSpecial = " \t\n'\"\\$`!*?[]{}()<>|&;#~^";
    bool plain = !name.empty();
    for (const wxUniChar c : name) plain = plain && kSpecial.Find(c) == wxNOT_FOUND;
    if (plain) return name;
    wxString quoted = name;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

// The command that opens the photos of the folder `folder`, as a shell takes it:
// "talvane shoot/*.jpg". A name that begins with '-' would be taken for an option.
wxString FolderCommand(const wxString& folder) {
    return "talvane " + ShellWord(folder.StartsWith("-") ? "./" + folder : folder) + "/*.jpg";
}

}  // namespace

wxString LoadFailureReason(int result, const wxString& fileName, Wording wording) {
    const bool screen = wording == Wording::Screen;
    const TextOfKey text = screen ? TextOfKey(Translate) : TerminalText;
    // Only the screen falls back to the general phrase; the terminal passes each code on as it is.
    const wxString reason =
        text(LoadResultReasonKey(screen && !HasOwnReason(result) ? LoadGeneral : static_cast<LoadResult>(result)));
    if (result == LoadFolder) {
        const wxString command = FolderCommand(fileName);
        return FillPlaceholders(reason, {{"%command", screen ? Isolated(command) : command}});
    }
    // The limit is asked for anew on each call and may be absent. Rounding down keeps the size
    // named from exceeding the real limit.
    if (const std::optional<uint64_t> limit = platform::FileSizeLimit())
        if (result == LoadSizeLimit || result == LoadNoWorkingFolderUnderLimit)
            return FillPlaceholders(reason, {{"%size", SizeText(*limit, Rounding::Down, text)}});
    return reason;
}

// These are the codes for which LoadFailedMessage returns before it looks at how many files
// failed.
bool SpeaksForAll(int result) {
    return result == LoadNoImagingComponent || result == LoadNoWorkingFolder || result == LoadNoWorkingFolderUnderLimit;
}

wxString LoadFailedListHead() {
    wxString head = Translate("@IPMHost.WarningsErrors.LoadFailed.GeneralMulti");
    // The placeholder goes together with its line break first; the second replacement catches a
    // translation that has no break before it. In the other order the break would stay behind.
    head.Replace("\n%fileList", "");
    head.Replace("%fileList", "");
    return head;
}

wxString LoadFailedListLine(const FileFailure& failure) {
    return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.ListLine"),
                            {{"%fileName", Isolated(failure.name)},
                             {"%reason", LoadFailureReason(failure.result, failure.name)}});
}

wxString LoadFailedMore(size_t more) {
    // One has a text of its own, as the counted one is worded for a number filled in.
    if (more == 1) return Translate("@IPMHost.WarningsErrors.LoadFailed.OneMore");
    return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.More"),
                            {{"%count", wxString::Format("%zu", more)}});
}

wxString LoadFailedMessage(const std::vector<FileFailure>& failures, const wxString& workingCopyRoot, size_t more) {
    // A full pass of its own, so that a missing image reader wins even when a folder failure
    // stands earlier in the list.
    for (const FileFailure& f : failures)
        if (f.result == LoadNoImagingComponent) return Translate("@IPMHost.WarningsErrors.LoadFailed.NoWIC");
    // Where the limit the program runs under refuses even the folder's mark, another folder
    // would not help: the limit is named instead.
    const std::optional<uint64_t> limit = platform::FileSizeLimit();
    for (const FileFailure& f : failures) {
        // Without a limit to name, this code falls through to the plain working-folder message
        // below.
        if (f.result == LoadNoWorkingFolderUnderLimit && limit)
            return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.NoWorkingFolderUnderLimit"),
                                    {{"%folder", Isolated(workingCopyRoot)},
                                     {"%size", SizeText(*limit, Rounding::Down)}});
        if (f.result == LoadNoWorkingFolder || f.result == LoadNoWorkingFolderUnderLimit)
            return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.NoWorkingFolder"),
                                    {{"%folder", Isolated(workingCopyRoot)}});
    }
    // A single named failure with others behind it still takes the list form, or the count in
    // `more` would be lost.
    if (failures.size() == 1 && more == 0) {
        const FileFailure& f = failures.front();
        if (f.result == LoadFolder)
            return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.Folder"),
                                    {{"%fileName", Isolated(f.name)}, {"%command", Isolated(FolderCommand(f.name))}});
        // The long-standing sentences for the reasons they know; ours say theirs after the name.
        if (f.result > LoadTransparency && HasOwnReason(f.result)) {
            return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.Reasoned"),
                                    {{"%fileName", Isolated(f.name)}, {"%reason", LoadFailureReason(f.result)}});
        }
        // A code outside the known ones (or 0) gets the general text.
        const bool known = f.result >= LoadGeneral && f.result <= LoadTransparency;
        // The cast happens only after the range check, so a stray number never becomes a
        // LoadResult.
        const char* key = LoadResultMessageKey(known ? static_cast<LoadResult>(f.result) : LoadGeneral);
        return FillPlaceholders(Translate(key), {{"%fileName", Isolated(f.name)}});
    }
    wxString list;
    // The break goes before each line but the first, so the list does not end in an empty line.
    for (std::size_t i = 0; i < failures.size(); ++i) list << (i ? "\n" : "") << LoadFailedListLine(failures[i]);
    if (more > 0) list << "\n" << LoadFailedMore(more);
    return FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.GeneralMulti"), {{"%fileList", list}});
}

std::string LoadFailureLine(const std::string& path, int result) {
    // A folder's command names it as given, but for the slashes that may end it.
    const size_t end = path.find_last_not_of('/');
    // "shoot//" becomes "shoot", which keeps doubled slashes out of the command. A path of nothing
    // but slashes has no other character to find and stays whole; cutting it would leave an empty
    // name.
    const std::string given = end == std::string::npos ? path : path.substr(0, end + 1);
    return "talvane: could not open " + path + ": " +
           LoadFailureReason(result, platform::DisplayName(given), Wording::Terminal).utf8_string() + "\n";
}

wxString UnreadableImageText(const wxString& fileName, int result) {
    // The general reason would add nothing after the file's name, so it shares the plain sentence
    // with the codes that have no reason of their own.
    if (!HasOwnReason(result) || result == LoadGeneral)
        return FillPlaceholders(Translate("@IPMHost.WarningsErrors.ReadFailed.PanePlain"),
                                {{"%fileName", Isolated(fileName)}});
    return FillPlaceholders(Translate("@IPMHost.WarningsErrors.ReadFailed.Pane"),
                            {{"%fileName", Isolated(fileName)}, {"%reason", LoadFailureReason(result)}});
}

OkButtonTexts OkButtonTextsFor(int imageCount) {
    // With no image the single-image texts still show, but the button is disabled.
    if (imageCount <= 1)
        return {Translate("@IPMHost.DialogButtons.SingleOK.Label"), Translate("@IPMHost.DialogButtons.SingleOK.Tooltip"),
                imageCount > 0};
    const wxString total = wxString::Format("%d", imageCount);
    return {ReplaceAll(Translate("@IPMHost.DialogButtons.MultiOK.Label"), "%total", total),
            ReplaceAll(Translate("@IPMHost.DialogButtons.MultiOK.Tooltip"), "%total", total), true};
}

wxString ImageNumberText(int current, int total) {
    // The order of the two replacements does not matter, since the filled-in numbers cannot
    // contain a placeholder.
    wxString text = ReplaceAll(Translate("@IPMHost.DialogButtons.ImageNrInfo"), "%total", wxString::Format("%d", total));
    return ReplaceAll(text, "%current", wxString::Format("%d", current));
}

wxString HelpPagePath(const wxString& programFolder) {
    // The replacement runs over the joined path, so backslashes in the program folder are turned
    // as well.
    return ReplaceAll(programFolder + "/Help/index.html", "\\", "/");
}
