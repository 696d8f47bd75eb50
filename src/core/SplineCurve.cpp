/*
 * Keeps an editable list of control points and fits a natural cubic spline through them, to be
 * evaluated at one x or sampled into a table. points_ holds the used points first, in ascending x
 * for the fit, and spare nodes behind them; usedCount_ marks the border. Editing does not refit:
 * ComputeCoefficients must run after a change and before Evaluate or SampleTable, which read
 * segments_. selected_ is a plain index into points_, so inserting or erasing nodes can change
 * which point it names.
 */
#include "core/SplineCurve.h"

#include <cmath>

// Grows the list with default nodes up to i but leaves usedCount_ alone, so SetPointCount has to
// follow before the points take part in the curve. The returned pointer lasts until the list next
// grows or shrinks.
SplinePoint* SplineCurve::SetPoint(int i, double x, double y) {
    if (i < 0) return nullptr;
    while (static_cast<int>(points_.size()) <= i) points_.push_back(SplinePoint{});
    SplinePoint& point = points_[std::size_t(i)];
    point.x = x;
    point.y = y;
    return &point;
}

void SplineCurve::SetPointCount(int n) {
    if (n < 0 || n == usedCount_) return;
    while (static_cast<int>(points_.size()) < n) InsertNode(SplinePoint{}, false);
    // Lowering the count erases nothing: the nodes past it become spares with their coordinates
    // intact, and raising it again brings them back.
    usedCount_ = n;
}

int SplineCurve::GetPointCount(bool withSpare) const {
    return withSpare ? static_cast<int>(points_.size()) : usedCount_;
}

SplinePoint* SplineCurve::GetPoint(int i) {
    return i >= 0 && i < static_cast<int>(points_.size()) ? &points_[std::size_t(i)] : nullptr;
}

const SplinePoint* SplineCurve::GetPoint(int i) const {
    return i >= 0 && i < static_cast<int>(points_.size()) ? &points_[std::size_t(i)] : nullptr;
}

int SplineCurve::InsertPoint(double x, double y, int flag, bool sorted, bool removeNear) {
    // The span is inclusive: inserting at x = 10 first removes points from 7 to 13.
    if (removeNear) RemovePointsNear(x, 3.0);
    return InsertNode(SplinePoint{x, y, flag}, sorted);
}

int SplineCurve::InsertNode(const SplinePoint& point, bool sorted) {
    if (sorted) {
        for (int i = 0; i < usedCount_; ++i) {
            // Strictly greater, so a point with an equal x goes behind the existing one: adding 5
            // to 0, 5, 9 returns index 2. With no larger x the point is appended below.
            if (points_[std::size_t(i)].x > point.x) {
                points_.insert(points_.begin() + i, point);
                ++usedCount_;
                return i;
            }
        }
    }
    const int index = usedCount_;
    if (index < static_cast<int>(points_.size())) points_[std::size_t(index)] = point;  // reuse a spare node
    else points_.push_back(point);
    ++usedCount_;
    return index;
}

int SplineCurve::RemovePointsNear(double x, double distance) {
    int removed = 0;
    for (int i = 0; i < static_cast<int>(points_.size());) {
        const double px = points_[std::size_t(i)].x;
        if (px >= x - distance && px <= x + distance) {
            // Spare nodes in range are erased too, but only a used one lowers the count. i stays
            // put after an erase because the next node slides into its place.
            if (i < usedCount_) --usedCount_;
            points_.erase(points_.begin() + i);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

void SplineCurve::DeletePoint(int i) {
    if (i < 0 || i >= static_cast<int>(points_.size())) return;
    points_.erase(points_.begin() + i);
    if (i < usedCount_) --usedCount_;
}

void SplineCurve::Clear() {
    // Spares go as well. segments_ keeps the old fit, but Evaluate tests usedCount_ first and
    // returns 0.
    points_.clear();
    usedCount_ = 0;
}

int SplineCurve::GetSelectedFlag() const {
    const SplinePoint* point = selected_ >= 0 ? GetPoint(selected_) : nullptr;
    return point != nullptr ? point->flag : 0;
}

bool SplineCurve::CanMoveSelectedTo(double x) const {
    const SplinePoint* point = selected_ >= 0 ? GetPoint(selected_) : nullptr;
    if (point == nullptr) return false;
    // The bounds are exclusive, which keeps the points in order: with x at 0, 4, 9 and the middle
    // one selected, x must lie between 0 and 9. The first and last points are free on their outer
    // side.
    if (x > point->x) return selected_ >= usedCount_ - 1 || x < points_[std::size_t(selected_ + 1)].x;
    return selected_ == 0 || x > points_[std::size_t(selected_ - 1)].x;
}

bool SplineCurve::IsXFree(double x) const {
    // Compares exactly, because neighbouring points with equal x leave an interval of zero width,
    // for which ComputeCoefficients clears valid_.
    for (int i = 0; i < usedCount_; ++i)
        if (points_[std::size_t(i)].x == x) return false;
    return true;
}

bool SplineCurve::MoveSelectedPoint(double x, double y) {
    if (selected_ < 0 || selected_ >= usedCount_) return false;
    // Works on a copy, since the node is erased and inserted again to keep the order. selected_ is
    // not updated, so it surely still names this point only if x stays strictly between the
    // neighbours, as CanMoveSelectedTo tests.
    SplinePoint point = points_[std::size_t(selected_)];
    if (point.flag == kSplinePointFixed) return false;
    if (point.flag == kSplinePointVertical) x = point.x;
    const bool changed = point.x != x || point.y != y;
    point.x = x;
    point.y = y;
    points_.erase(points_.begin() + selected_);
    --usedCount_;
    InsertNode(point, true);
    return changed;
}

void SplineCurve::DeleteSelectedPoint(bool keepSelection) {
    if (selected_ < 0 || GetSelectedFlag() != kSplinePointFree) return;
    points_.erase(points_.begin() + selected_);
    if (selected_ < usedCount_) --usedCount_;
    // With keepSelection the previous point becomes selected. At index 0 the index stays and names
    // the point that slid in, unless no used point is left.
    if (!keepSelection) selected_ = -1;
    else if (selected_ > 0) --selected_;
    else if (usedCount_ <= 0) selected_ = -1;
}

int SplineCurve::HitTest(double x, double y, double radius, bool skipSelected) const {
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < usedCount_; ++i) {
        if (skipSelected && i == selected_) continue;
        const SplinePoint& p = points_[std::size_t(i)];
        const double distance = std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
        // The radius is inclusive, and on equal distances the lower index wins.
        if (distance <= radius && (best < 0 || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// q[k] is the quadratic coefficient at point k; q[0] and q[n-1] stay 0 (natural ends).
void SplineCurve::SolveQuadratics(std::vector<double>& q, const std::vector<double>& delta) {
    const int n = usedCount_;
    auto x = [&](int i) { return points_[std::size_t(i)].x; };
    if (n <= 2) return;
    if (n == 3) {
        const double d = x(2) - x(0);
        // One inner point leaves one equation. For (0,0), (1,1), (2,0) the slopes are 1 and -1, so
        // q[1] = 3 * -2 / 4 = -1.5.
        if (d == 0) valid_ = false;
        else q[1] = 3 * (delta[1] - delta[0]) / (2 * d);
        return;
    }
    if (n == 4) {
        const double u = x(2) - x(1), v = x(3) - x(1), w = x(2) - x(0);
        const double r1 = 3 * (delta[1] - delta[0]), r2 = 3 * (delta[2] - delta[1]);
        if (v == 0 || w == 0 || u * u - 2 * v * w == 0 || (2 * w) * (2 * v) - u * u == 0) {
            valid_ = false;
            return;
        }
        // Solves 2w*q1 + u*q2 = r1 and u*q1 + 2v*q2 = r2 by eliminating q1. With x = 0, 1, 2, 3
        // and y = 0, 1, 0, 1, r1 = -6 and r2 = 6 give q2 = 2 and q1 = -2.
        q[2] = (r1 / (2 * w) - r2 / u) / (u / (2 * w) - 2 * v / u);
        q[1] = r2 / u - (2 * v / u) * q[2];
        return;
    }
    // Tridiagonal system, one row per inner point k = 1 .. n-2 (row r = k - 1).
    const int rows = n - 2;
    const auto size = static_cast<std::size_t>(rows);
    std::vector<double> below(size, 0.0), diag(size, 0.0), above(size, 0.0), rhs(size, 0.0);
    for (int r = 0; r < rows; ++r) {
        const int k = r + 1;
        const auto i = std::size_t(r);
        diag[i] = 2 * (x(k + 1) - x(k - 1));
        // The first row has no below element and the last no above element, because the end
        // coefficients they would multiply are 0.
        if (r > 0) below[i] = x(k) - x(k - 1);
        if (r < rows - 1) above[i] = x(k + 1) - x(k);
        if (x(k) == x(k - 1) || x(k) == x(k + 1)) {
            rhs[i] = 0;
            valid_ = false;
        } else {
            rhs[i] = 3 * (delta[std::size_t(k)] - delta[std::size_t(k - 1)]);
        }
    }
    for (int r = 0; r < rows; ++r) {
        const auto i = std::size_t(r);
        if (r > 0) {
            const double s = below[i];
            if (s == 0) {
                valid_ = false;
                break;
            }
            // Scale the row so its below element is 1, then take away the row above
            // (whose diagonal is 1): the below element vanishes.
            diag[i] = diag[i] / s - above[i - 1];
            above[i] /= s;
            rhs[i] = rhs[i] / s - rhs[i - 1];
            below[i] = 0;
        }
        const double p = diag[i];
        if (p == 0) {
            valid_ = false;
            break;
        }
        // The next row's elimination relies on this diagonal being 1.
        diag[i] = 1;
        above[i] /= p;
        rhs[i] /= p;
    }
    // Back substitution from the bottom up turns rhs into the coefficients. It also runs after a
    // break above, with valid_ already false.
    for (int r = rows - 2; r >= 0; --r) rhs[std::size_t(r)] -= above[std::size_t(r)] * rhs[std::size_t(r + 1)];
    for (int r = 0; r < rows; ++r) q[std::size_t(r + 1)] = rhs[std::size_t(r)];
}

void SplineCurve::ComputeCoefficients() {
    const int n = usedCount_;
    // One point counts as valid and gives no segments, so Evaluate returns a constant. Evaluate
    // itself does not consult valid_.
    valid_ = n != 0;
    if (n == 0) return;
    segments_.assign(std::size_t(n - 1), SplineSegment{});
    std::vector<double> delta(std::size_t(n), 0.0), q(std::size_t(n), 0.0);
    for (int i = 0; i + 1 < n; ++i) {
        const SplinePoint& a = points_[std::size_t(i)];
        const SplinePoint& b = points_[std::size_t(i + 1)];
        segments_[std::size_t(i)].constant = a.y;
        if (b.x != a.x) delta[std::size_t(i)] = (b.y - a.y) / (b.x - a.x);
    }
    SolveQuadratics(q, delta);
    for (int i = 0; i + 1 < n; ++i) {
        SplineSegment& s = segments_[std::size_t(i)];
        const double h = points_[std::size_t(i + 1)].x - points_[std::size_t(i)].x;
        const double qi = q[std::size_t(i)];
        const double dq = (i + 1 < n - 1 ? q[std::size_t(i + 1)] : 0.0) - qi;
        s.quadratic = qi;
        if (h != 0) {
            s.cubic = dq / (3 * h);
            // Chosen so that the segment reaches the next point at t = h. With slope 1, h = 1, qi
            // = 0 and dq = -1.5, cubic is -0.5 and linear 1.5, which add up to 1.
            s.linear = delta[std::size_t(i)] - dq * h / 3 - h * qi;
        } else {
            valid_ = false;  // two points share an x: the interval has no cubic
        }
    }
}

double SplineCurve::EvaluateSegment(double t, double cubic, double quadratic, double linear, double constant) const {
    const double s = cubic * t * t * t + quadratic * t * t + linear * t + constant;
    // A negative limit switches that clamp off, while 0 is a working limit.
    if (lowClamp_ >= 0 && s < lowClamp_) return lowClamp_;
    if (highClamp_ >= 0 && s > highClamp_) return highClamp_;
    return s;
}

double SplineCurve::Evaluate(double x) const {
    if (usedCount_ <= 0) return 0.0;
    const SplinePoint& first = points_[0];
    const bool extrapolate = !clampEnds_ && !segments_.empty();
    if (x < first.x) return extrapolate ? EvaluateSegment(x - first.x, 0, 0, segments_[0].linear, first.y) : first.y;
    // Bounded by both counts, since the points may have changed since the last fit.
    const int segments = std::min(static_cast<int>(segments_.size()), usedCount_ - 1);
    for (int i = 0; i < segments; ++i) {
        const SplinePoint& a = points_[std::size_t(i)];
        if (x == a.x) return a.y;
        if (x > a.x && x < points_[std::size_t(i + 1)].x) {
            const SplineSegment& s = segments_[std::size_t(i)];
            return EvaluateSegment(x - a.x, s.cubic, s.quadratic, s.linear, s.constant);
        }
    }
    const SplinePoint& last = points_[std::size_t(usedCount_ - 1)];
    if (!extrapolate || usedCount_ < 2) return last.y;
    // Follow the tangent at the last point.
    const SplineSegment& s = segments_.back();
    const double h = last.x - points_[std::size_t(usedCount_ - 2)].x;
    // Derivative of the last cubic at its right end, t = h.
    const double slope = 3 * s.cubic * h * h + 2 * s.quadratic * h + s.linear;
    // The finished value goes in as t with linear 1, so this call only applies the clamps.
    return EvaluateSegment((x - last.x) * slope + last.y, 0, 0, 1, 0);
}

void SplineCurve::SampleTable(int count, double* table, double* minOut, double* maxOut, double width,
                              double height) const {
    if (count <= 0 || table == nullptr) return;
    const double step = count > 1 ? width / (count - 1) : 0.0;
    double x = 0.0;
    double low = 0.0, high = 0.0;
    for (int k = 0; k < count; ++k, x += step) {
        // Flips and normalises y, so height must not be 0: with height 160, y = 0 gives 1, 40
        // gives 0.75 and 160 gives 0.
        const double value = (height - Evaluate(x)) / height;
        table[k] = value;
        if (k == 0) low = high = value;
        else if (value > high) high = value;
        else if (value < low) low = value;
    }
    if (minOut != nullptr) *minOut = low;
    if (maxOut != nullptr) *maxOut = high;
}

void ComputeSplineTable(int n, const double* points, int size, double* table) {
    SplineCurve curve(-1.0, -1.0);
    curve.SetClampEnds(true);
    // points holds x, y pairs, which must come in ascending x because SetPoint does not sort.
    for (int i = 0; i < n; ++i) curve.SetPoint(i, points[2 * i], points[2 * i + 1]);
    curve.SetPointCount(n);
    curve.ComputeCoefficients();
    curve.SampleTable(size, table, nullptr, nullptr, 160.0, 160.0);
}
