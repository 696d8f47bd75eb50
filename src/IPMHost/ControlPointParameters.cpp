/*
 * Keeps a filter's control points as numbered parameters beside a count and a base value. The
 * points in use are numbered from 0 to count - 1 without gaps: new ones take the count as their
 * number, and deleting moves the survivors down. The count has to be raised before a new point is
 * finished, because finishing accepts only the last number. The questions put to the user before a
 * deletion stand apart from this and change no point.
 */
#include "IPMHost/ControlPointParameters.h"

#include "controls/Localization.h"
#include "core/DynamicParameters.h"

#include <algorithm>

#include <wx/config.h>

namespace {

// Copies the names out first, because the callers remove or rename those very parameters, which
// must not happen under a running iterator.
std::vector<wxString> NamesStartingWith(const DynamicParameters& p, const wxString& prefix) {
    std::vector<wxString> names;
    for (ParamIterator it = p.GetPrefixIterator(prefix); it != p.GetEndIterator(); ++it) names.push_back(it.GetName());
    return names;
}

}  // namespace

wxString ControlPointParameters::PointPrefix(const wxString& filter, int n) {
    // The closing bracket and dot keep the prefix of point 1 from also matching point 10.
    return filter + wxString::Format(".ControlPoint[%d].", n);
}

int ControlPointParameters::Count(const wxString& filter) const {
    int n = 0;
    // A filter without a count has no points. A stored negative number is returned as it is, so
    // callers that use it as a number or a size clamp it to 0.
    return params_->ReadInt(CountName(filter), &n) ? n : 0;
}

int ControlPointParameters::AddSelectionPoint(const wxString& filter, const wxPoint& pos, int opacity,
                                              const wxSize& imageSize) {
    // The count, not the number of overlay objects: a list that lost an object must not
    // give a new point the number of one that still has parameters.
    const int n = std::max(0, Count(filter));
    const wxString p = PointPrefix(filter, n);
    params_->SetString(p + "type", "selection", false);
    params_->SetDouble(p + "size", 0.3, false);
    params_->SetInt(p + "opacity", opacity, false);
    params_->SetPoint(p + "pos", pos, false);
    // Raised before FinishNewPoint, which would otherwise refuse the point.
    params_->SetInt(CountName(filter), n + 1, false);
    if (n == 0) {
        params_->BindControl(CountName(filter), nullptr, false);
        int base = 0;
        const bool has = params_->ReadInt(BaseName(filter), &base);
        // The first point settles the base: a missing one, 0 or 100 becomes the complement of the
        // point's opacity, so opacity 30 gives 70. Any other base is taken as chosen and stays.
        // Later points never touch it.
        if (!has || base == 0 || base == 100) params_->SetInt(BaseName(filter), 100 - opacity, true);
    }
    FinishNewPoint(filter, n, pos, imageSize);
    return n;
}

bool ControlPointParameters::FinishNewPoint(const wxString& filter, int n, const wxPoint& pos, const wxSize& imageSize) {
    // Only the newest point may be finished: with a count of 3 that is number 2, and any other
    // number is refused with nothing written.
    if (Count(filter) != n + 1) return false;
    const wxString p = PointPrefix(filter, n);
    params_->SetPoint(p + "pos", pos, false);
    params_->SetPoint(p + "OrigPos", pos, false);
    params_->SetPoint(p + "ImgSize", wxPoint(imageSize.x, imageSize.y), false);
    return true;
}

// Copies point a to the end of the list and returns the new number. A source without type or
// position gives -1 before anything is written, so the count cannot grow for a point that does not
// exist.
int ControlPointParameters::DuplicatePoint(const wxString& filter, int a, int offset, const wxRect& imageRect,
                                           const std::vector<ControlPointSlider>& sliders, const wxSize& imageSize) {
    const wxString from = PointPrefix(filter, a);
    wxString type;
    wxPoint pos;
    if (!params_->ReadString(from + "type", &type) || !params_->ReadPoint(from + "pos", &pos)) return -1;
    const int n = std::max(0, Count(filter));
    const wxString to = PointPrefix(filter, n);
    params_->SetInt(CountName(filter), n + 1, false);
    params_->SetString(to + "type", type, false);
    if (offset != 0) {
        // GetRight and GetBottom are the last coordinates inside the rectangle. With x from 0 and
        // a width of 100, a point at 95 moved by 10 lands on 99, not 105.
        pos.x = std::min(pos.x + offset, imageRect.GetRight());
        pos.y = std::min(pos.y + offset, imageRect.GetBottom());
    }
    double size = 0;
    if (params_->ReadDouble(from + "size", &size)) params_->SetDouble(to + "size", size, false);
    // Only the values the source really has are copied, so a missing slider value stays missing in
    // the copy instead of turning into a 0.
    for (const ControlPointSlider& s : sliders) {
        if (s.integer) {
            int v = 0;
            if (params_->ReadInt(from + s.name, &v)) params_->SetInt(to + s.name, v, false);
        } else {
            double v = 0;
            if (params_->ReadDouble(from + s.name, &v)) params_->SetDouble(to + s.name, v, false);
        }
    }
    wxPoint placed;
    if (params_->ReadPoint(from + "OrigPos", &placed)) params_->SetPoint(to + "OrigPos", placed, false);
    if (params_->ReadPoint(from + "ImgSize", &placed)) params_->SetPoint(to + "ImgSize", placed, false);
    FinishNewPoint(filter, n, pos, imageSize);
    return n;
}

void ControlPointParameters::RemovePointParameters(const wxString& filter, int n) {
    for (const wxString& name : NamesStartingWith(*params_, PointPrefix(filter, n))) params_->Remove(name);
}

void ControlPointParameters::RenumberPointParameters(const wxString& filter, int from, int to) {
    if (from == to) return;
    const wxString oldPrefix = PointPrefix(filter, from), newPrefix = PointPrefix(filter, to);
    // Mid keeps what follows the old prefix, so "F.ControlPoint[4].size" moved to 2 becomes
    // "F.ControlPoint[2].size".
    for (const wxString& name : NamesStartingWith(*params_, oldPrefix))
        params_->Rename(name, newPrefix + name.Mid(oldPrefix.length()));
}

// Deletes the given points and returns, for each new number, the old one, so that a caller can
// reorder its own list alike. With five points and numbers 1, 3, 3 and 9, the repeated 3 and the
// unknown 9 are ignored, the count drops to 3, and the result is 0, 2, 4: old 2 is now 1 and old 4
// is now 2.
std::vector<int> ControlPointParameters::DeletePoints(const wxString& filter, const std::vector<int>& numbers) {
    const int count = std::max(0, Count(filter));
    std::vector<bool> gone(size_t(count), false);
    int deleting = 0;
    for (int n : numbers)
        if (n >= 0 && n < count && !gone[size_t(n)]) {
            gone[size_t(n)] = true;
            ++deleting;
        }
    params_->SetInt(CountName(filter), count - deleting, false);
    for (int n = 0; n < count; ++n)
        if (gone[size_t(n)]) RemovePointParameters(filter, n);
    // The survivors keep their order and close the gaps; renaming upwards never meets a
    // name still in use.
    std::vector<int> oldOf;
    for (int n = 0; n < count; ++n)
        if (!gone[size_t(n)]) {
            RenumberPointParameters(filter, n, int(oldOf.size()));
            oldOf.push_back(n);
        }
    int base = 0;
    // With the last point gone, a base of 0 goes to 100; other values, or a missing base, are left
    // alone.
    if (oldOf.empty() && params_->ReadInt(BaseName(filter), &base) && base == 0)
        params_->SetInt(BaseName(filter), 100, true);
    return oldOf;
}

void ControlPointParameters::DeleteAllPoints() {
    // The filters are collected before anything is deleted, since DeletePoints changes the
    // parameters this loop walks over.
    std::vector<wxString> filters;
    for (ParamIterator it = params_->GetIterator(); it != params_->GetEndIterator(); ++it) {
        const wxString& name = it.GetName();
        if (name.EndsWith(".ControlPointCount")) filters.push_back(name.BeforeLast('.'));
    }
    for (const wxString& f : filters) {
        std::vector<int> all(size_t(std::max(0, Count(f))));
        for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        DeletePoints(f, all);
        // Parameters of numbers the count no longer covered go as well.
        for (const wxString& name : NamesStartingWith(*params_, f + ".ControlPoint[")) params_->Remove(name);
    }
}

bool ControlPointParameters::WriteDraggedPoint(const wxString& listFilter, const wxString& currentFilter, int n,
                                               const wxPoint& pos, double relativeSize, const wxSize& imageSize) {
    // A drag is written only when the overlay's list belongs to the current filter and the number
    // is still in use; otherwise a stale overlay could write into another filter's points.
    if (listFilter != currentFilter || n < 0 || n >= Count(currentFilter)) return false;
    const wxString p = PointPrefix(currentFilter, n);
    double size = 0;
    // Unchanged values are not written again. Size and position are compared apart, so a pure
    // resize leaves OrigPos and ImgSize as they were.
    if (!params_->ReadDouble(p + "size", &size) || size != relativeSize) params_->SetDouble(p + "size", relativeSize, false);
    wxPoint old;
    if (!params_->ReadPoint(p + "pos", &old) || old != pos) {
        params_->SetPoint(p + "pos", pos, false);
        params_->SetPoint(p + "OrigPos", pos, false);
        params_->SetPoint(p + "ImgSize", wxPoint(imageSize.x, imageSize.y), false);
    }
    return true;
}

int AskQuestion(wxConfigBase* settings, const wxString& message, const wxString& flagKey, bool show,
                const std::function<int(const wxString& message, bool withFlag)>& ask) {
    // Starts as true, so without settings, a key or a stored value the question is asked.
    bool flag = true;
    if (settings && !flagKey.empty()) settings->Read(flagKey, &flag, true);
    // Nothing to ask counts as consent: the caller goes ahead just as after a Yes.
    if (!show || !flag || !ask) return kAnswerYes;
    const int answer = ask(message, !flagKey.empty());
    if (answer == kAnswerYesRemember || answer == kAnswerNoRemember) {
        if (settings && !flagKey.empty()) settings->Write(flagKey, false);
        // The remembering answers are folded into plain Yes and No, so callers need to handle only
        // those for them.
        return answer == kAnswerYesRemember ? kAnswerYes : kAnswerNo;
    }
    return answer;
}

int AskBeforeDeleting(wxConfigBase* settings, int toDelete, bool all,
                      const std::function<int(const wxString& message, bool withFlag)>& ask) {
    const wxString message = Translate(all ? "@IPMHost.WarningsErrors.WarningResetCP" : "@IPMHost.WarningsErrors.WarningDelCP");
    // The question is shown only for more than one point; deleting a single one goes ahead at
    // once, even when it is all there is.
    return AskQuestion(settings, message, all ? "ShowWarningResetCP" : "ShowWarningDelCP", toDelete > 1, ask);
}
