// The parameter side of control points: every filter's points live in the parameter set
// as "<filter>.ControlPoint[n].<field>" with "<filter>.ControlPointCount" and
// "<filter>.SliderBaseEffect". The main window keeps its overlay objects in step with
// these; the numbers here are always 0 .. count - 1 without gaps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class DynamicParameters;
class wxConfigBase;

// One slider of a control-point type: the parameter field it is stored in.
struct ControlPointSlider {
    wxString name;
    bool integer = true;
};

class ControlPointParameters {
public:
    explicit ControlPointParameters(DynamicParameters* parameters) : params_(parameters) {}

    static wxString PointPrefix(const wxString& filter, int n);
    static wxString CountName(const wxString& filter) { return filter + ".ControlPointCount"; }
    static wxString BaseName(const wxString& filter) { return filter + ".SliderBaseEffect"; }

    // The count parameter; 0 when it is missing.
    int Count(const wxString& filter) const;

    // A "selection" point (size 0.3, the opacity given) at `pos`. Its number is the count
    // parameter. The first point of a filter sets a base effect of 100 (or a missing or 0
    // one) to 100 - opacity: a 100 % point makes it 0, a 0 % point 100; any other stays.
    // Answers the new point's number.
    int AddSelectionPoint(const wxString& filter, const wxPoint& pos, int opacity, const wxSize& imageSize);

    // Completes a new point n once the count shows it: position, placed position and the
    // image size it was placed on. False (and nothing written) when the filter refused it.
    bool FinishNewPoint(const wxString& filter, int n, const wxPoint& pos, const wxSize& imageSize);

    // A copy of point `a` as the next number, moved by (offset, offset) and kept inside
    // `imageRect` when the offset is not 0. Answers the new number, or -1 without a point a.
    int DuplicatePoint(const wxString& filter, int a, int offset, const wxRect& imageRect,
                       const std::vector<ControlPointSlider>& sliders, const wxSize& imageSize);

    // Removes the points `numbers` (of 0 .. count - 1) with their parameters and numbers
    // the rest 0, 1, 2 ... in their order, each with its own parameters. Answers the old
    // number of every point left, by its new number. With no point left a base effect of 0
    // becomes 100.
    std::vector<int> DeletePoints(const wxString& filter, const std::vector<int>& numbers);
    // Every point of every filter in the set (switching images; silent).
    void DeleteAllPoints();

    // A point's geometry after a drag. `listFilter` is the filter whose overlay list
    // reported the change: only the current filter's list writes. Answers whether it wrote.
    bool WriteDraggedPoint(const wxString& listFilter, const wxString& currentFilter, int n, const wxPoint& pos,
                           double relativeSize, const wxSize& imageSize);

    void RemovePointParameters(const wxString& filter, int n);
    void RenumberPointParameters(const wxString& filter, int from, int to);

private:
    DynamicParameters* params_;
};

// Deleting points asks first when more than one is to go, unless the user said not to ask
// again. `ask` shows the question (message key, with the "don't ask again" box) and
// answers 5103 yes, 5104 no, 5113 yes and don't ask again, 5114 no and don't ask again.
inline constexpr int kAnswerYes = 5103, kAnswerNo = 5104, kAnswerYesRemember = 5113, kAnswerNoRemember = 5114;
int AskQuestion(wxConfigBase* settings, const wxString& message, const wxString& flagKey, bool show,
                const std::function<int(const wxString& message, bool withFlag)>& ask);
// The question before deleting `toDelete` points (all: the reset command).
int AskBeforeDeleting(wxConfigBase* settings, int toDelete, bool all,
                      const std::function<int(const wxString& message, bool withFlag)>& ask);
