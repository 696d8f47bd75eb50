// The tone-curve model: a natural cubic spline through ordered control points, in the
// editor's box coordinates (y grows downwards), evaluated anywhere, sampled into tables
// that grow upwards, and edited point by point.
#pragma once

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/SplineTable.h"

// What the editor may do with a point.
enum SplinePointFlag : int { kSplinePointFree = 1, kSplinePointVertical = 2, kSplinePointFixed = 3 };

struct SplinePoint {
    double x = 0.0;
    double y = 0.0;
    int flag = kSplinePointFree;
};

// The interval from point i to i + 1: with t = x - x_i, cubic t^3 + quadratic t^2 + linear t + constant.
struct SplineSegment {
    double cubic = 0.0;
    double quadratic = 0.0;
    double linear = 0.0;
    double constant = 0.0;
};

class SplineCurve {
public:
    // A negative clamp means no bound.
    explicit SplineCurve(double lowClamp = -1.0, double highClamp = -1.0)
        : lowClamp_(lowClamp), highClamp_(highClamp) {}

    // ---- Points: the first GetPointCount() nodes are the curve, in ascending x; nodes
    // after them are spare and reused by appends.
    // Adds spare nodes until node i exists, then sets it; the used count stays.
    SplinePoint* SetPoint(int i, double x, double y);
    void SetPointCount(int n);
    int GetPointCount(bool withSpare = false) const;
    // Node i, used or spare; null beyond the list. Valid until the list changes.
    SplinePoint* GetPoint(int i);
    const SplinePoint* GetPoint(int i) const;
    std::vector<SplinePoint>::iterator GetPointIterator(int i) { return points_.begin() + i; }
    SplinePoint* GetLastPoint() { return GetPoint(usedCount_ - 1); }
    // Index of the new point. With removeNear, points within 3 of x go first.
    int InsertPoint(double x, double y, int flag, bool sorted, bool removeNear);
    int InsertNode(const SplinePoint& point, bool sorted);
    // Deletes used and spare nodes with x in [x - distance, x + distance]; returns how many.
    int RemovePointsNear(double x, double distance);
    void DeletePoint(int i);
    // Deletes every node; segments and selection stay.
    void Clear();

    // ---- Selection and editing
    void SetSelectedIndex(int i) { selected_ = i; }
    int GetSelectedIndex() const { return selected_; }
    int GetSelectedFlag() const;
    // Whether the selected point may move to x without passing a neighbour.
    bool CanMoveSelectedTo(double x) const;
    bool IsXFree(double x) const;
    // A fixed point stays, a vertical-only one keeps its x. Returns whether it changed.
    bool MoveSelectedPoint(double x, double y);
    // Only free points can be deleted.
    void DeleteSelectedPoint(bool keepSelection);
    // The nearest used point within radius (the lower index on a tie), or -1.
    int HitTest(double x, double y, double radius, bool skipSelected) const;

    // ---- Computation: call ComputeCoefficients after every change of points.
    void ComputeCoefficients();
    double Evaluate(double x) const;
    // The cubic at t, held within the clamps.
    double EvaluateSegment(double t, double cubic, double quadratic, double linear, double constant) const;
    // table[k] = (height - S(x_k)) / height for count samples from x = 0 to width.
    void SampleTable(int count, double* table, double* minOut, double* maxOut, double width, double height) const;
    void FreeSegments() { segments_.clear(); }

    bool IsValid() const { return valid_; }
    bool GetClampEnds() const { return clampEnds_; }
    // Flat outside the outer points instead of following their tangents.
    void SetClampEnds(bool clamp) { clampEnds_ = clamp; }
    int GetSegmentCount() const { return static_cast<int>(segments_.size()); }
    const SplineSegment& GetSegment(int i) const { return segments_[std::size_t(i)]; }

private:
    void SolveQuadratics(std::vector<double>& q, const std::vector<double>& delta);

    bool valid_ = true;
    bool clampEnds_ = false;
    int usedCount_ = 0;
    int selected_ = -1;
    std::vector<SplinePoint> points_;
    std::vector<SplineSegment> segments_;
    double lowClamp_;
    double highClamp_;
};


// A named curve of the curve editor, with integer forms of the editing operations.
class SplineChannel : public SplineCurve {
public:
    SplineChannel(const wxString& name, double lowClamp, double highClamp)
        : SplineCurve(lowClamp, highClamp), name_(name) {}

    wxString GetName() const { return name_; }
    void SetName(const wxString& name) { name_ = name; }
    bool CanMoveSelectedTo(int x) const { return SplineCurve::CanMoveSelectedTo(x); }
    bool IsXFree(int x) const { return SplineCurve::IsXFree(x); }
    SplinePoint* SetPoint(int i, const wxPoint& point) { return SplineCurve::SetPoint(i, point.x, point.y); }
    bool MoveSelectedPoint(int x, int y) { return SplineCurve::MoveSelectedPoint(x, y); }
    int InsertPoint(int x, int y, int flag, bool sorted, bool removeNear) {
        return SplineCurve::InsertPoint(x, y, flag, sorted, removeNear);
    }
    int HitTest(int x, int y, int radius, bool skipSelected) const {
        return SplineCurve::HitTest(x, y, radius, skipSelected);
    }
    // For channels the editor's list made with new.
    void DeleteSelf() { delete this; }

private:
    wxString name_;
};
