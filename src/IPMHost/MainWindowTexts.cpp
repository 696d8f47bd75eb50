#include "IPMHost/MainWindowTexts.h"

#include "IPMHost/ImageReading.h"
#include "controls/Localization.h"

namespace {

wxString ReplaceAll(wxString text, const wxString& what, const wxString& with) {
    text.Replace(what, with, true);
    return text;
}

}  // namespace

wxString FormatImageInfo(const wxString& isoText, const wxString& cameraText, const wxSize& size) {
    if (isoText.empty() && cameraText.empty()) return wxString::Format("(%d x %d)", size.x, size.y);
    const double megapixels = static_cast<double>(size.x) * static_cast<double>(size.y) / 1000000.0;
    wxString text = wxString::Format("(%.1f", megapixels) + Translate("@CommonCtrl.Common.MPixAbbrev");
    if (!isoText.empty()) text << ", " << Translate("@CommonCtrl.Common.ISO") << " " << isoText;
    if (!cameraText.empty()) text << ", " << cameraText;
    return text + ")";
}

wxString LoadFailedMessage(int result, const std::vector<wxString>& fileNames) {
    if (result == LoadNoImagingComponent) return Translate("@IPMHost.WarningsErrors.LoadFailed.NoWIC");
    if (fileNames.size() == 1) {
        // A code outside the known ones (or 0) gets the general text.
        const bool known = result >= LoadGeneral && result <= LoadTransparency;
        const char* key = LoadResultMessageKey(known ? static_cast<LoadResult>(result) : LoadGeneral);
        return ReplaceAll(Translate(key), "%fileName", fileNames.front());
    }
    wxString list;
    for (std::size_t i = 0; i < fileNames.size(); ++i) list << (i ? "\n" : "") << fileNames[i];
    return ReplaceAll(Translate("@IPMHost.WarningsErrors.LoadFailed.GeneralMulti"), "%fileList", list);
}

OkButtonTexts OkButtonTextsFor(int imageCount) {
    if (imageCount <= 1)
        return {Translate("@IPMHost.DialogButtons.SingleOK.Label"), Translate("@IPMHost.DialogButtons.SingleOK.Tooltip"),
                imageCount > 0};
    const wxString total = wxString::Format("%d", imageCount);
    return {ReplaceAll(Translate("@IPMHost.DialogButtons.MultiOK.Label"), "%total", total),
            ReplaceAll(Translate("@IPMHost.DialogButtons.MultiOK.Tooltip"), "%total", total), true};
}

wxString ImageNumberText(int current, int total) {
    wxString text = ReplaceAll(Translate("@IPMHost.DialogButtons.ImageNrInfo"), "%total", wxString::Format("%d", total));
    return ReplaceAll(text, "%current", wxString::Format("%d", current));
}

wxString HelpPagePath(const wxString& programFolder) {
    return ReplaceAll(programFolder + "/Help/index.html", "\\", "/");
}
