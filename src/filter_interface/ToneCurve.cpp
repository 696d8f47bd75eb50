/*
 * Builds and reshapes a table of ints indexed by inputs from -2048 to 4094. Each method rewrites
 * the entries in place, so a curve is the outcome of its calls in order. Steps that depend on the
 * input go through zero_; the others walk table_ from 0. Offset, AddArch and AddSCurve do not
 * bound their results, which is why BuildProtectCurve ends with Clamp.
 */
#include "filter_interface/ToneCurve.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
int ClampInt(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// table_ is declared before zero_, so the array exists when zero_ is set 2048 entries into it.
ToneCurve::ToneCurve() : table_(new int[kSize]), zero_(table_.get() - kMinInput) { SetIdentity(); }

void ToneCurve::SetIdentity() {
    for (int x = kMinInput; x <= kMaxInput; ++x) zero_[x] = x;
}

void ToneCurve::Clamp() {
    for (int i = 0; i < kSize; ++i) table_[i] = ClampInt(table_[i], 0, 2047);
}

void ToneCurve::Offset(int a) {
    for (int i = 0; i < kSize; ++i) table_[i] += a;
}

void ToneCurve::SetLine(int a, int b) {
    // Incremental and exact: n = 50 + b (x - a) for each x in turn.
    int n = 50 - b * (a - kMinInput);
    for (int x = kMinInput; x <= kMaxInput; ++x, n += b) zero_[x] = ClampInt(a + n / 100, 0, 2048);
}

void ToneCurve::ScaleAround(int a, int b) {
    for (int i = 0; i < kSize; ++i) table_[i] = ClampInt(a + ((table_[i] - a) * b + 50) / 100, 0, 2048);
}

void ToneCurve::ApplyGamma(int a) {
    const double e = a / 100.0;
    for (int i = 0; i < kSize; ++i) {
        const double p = std::pow((table_[i] + 50) / 2098.0, e);
        // A negative base with a fractional exponent has no real power: the most negative
        // int, which the Clamp that filters call next turns into 0.
        table_[i] = std::isnan(p) ? INT_MIN : static_cast<int>(std::floor(p * 2048 + 0.5));
    }
}

void ToneCurve::AddArch(int a) {
    for (int x = kMinInput; x <= kMaxInput; ++x) {
        // Outside 0..2048 the parabola turns negative: at x = -2048, t is -3 and the entry changes
        // by -8a.
        const double t = (x - 1024) / 1024.0;
        zero_[x] += static_cast<int>(std::floor((1 - t * t) * a + 0.5));
    }
}

void ToneCurve::AddSCurve(int a, int p) {
    for (int x = kMinInput; x <= kMaxInput; ++x) {
        // The strict bounds leave the entries at 0, p and 2048 unchanged and keep both divisors
        // above zero. With p = 1024 the full a is subtracted at 512 and added at 1536.
        if (0 < x && x < p) {
            const double t = 2 * (x - p / 2.0) / p;
            zero_[x] -= static_cast<int>(std::floor(0.5 + a * (1 - t * t)));
        } else if (p < x && x < 2048) {
            const double t = 2 * (x - (p + 2048) / 2.0) / (2048 - p);
            zero_[x] += static_cast<int>(std::floor(0.5 + a * (1 - t * t)));
        }
    }
}

void ToneCurve::Smooth(int a) { SmoothInto(a, Keep::kSmoothed); }
void ToneCurve::SmoothUp(int a) { SmoothInto(a, Keep::kMax); }
void ToneCurve::SmoothDown(int a) { SmoothInto(a, Keep::kMin); }

void ToneCurve::SmoothInto(int a, Keep keep) {
    auto sum = std::make_unique<int[]>(kSize);
    int* s = sum.get() - kMinInput;
    auto in = [](int x) { return ClampInt(x, kMinInput, kMaxInput); };
    // The sums need their own buffer, because the next loop overwrites zero_ while later entries
    // still depend on the old values. Taps beyond either end repeat the end entry.
    for (int x = kMinInput; x <= kMaxInput; ++x) s[x] = zero_[in(x + a)] + zero_[in(x - a)] + zero_[x];
    for (int x = kMinInput; x <= kMaxInput; ++x) {
        const int u = in((2 * x + a + 1) / 2), l = in((2 * x - a + 1) / 2);
        const int smoothed = (s[u] + s[l] + s[x] + 4) / 9;
        zero_[x] = keep == Keep::kMax ? std::max(zero_[x], smoothed)
                 : keep == Keep::kMin ? std::min(zero_[x], smoothed)
                                      : smoothed;
    }
}

void BuildProtectCurve(ToneCurve& curve, int slopePct, int offset, bool halfArch) {
    curve.SetIdentity();
    curve.SetLine(0, slopePct);
    curve.Offset(offset);
    // Measured after Offset, so the arch makes up for slope and offset together. Slope 80 and
    // offset 100 give 819 + 100 = 919 at 1024, so lift is 105; the half arch adds 52 and ends at
    // 971.
    const int lift = 1024 - curve[1024];
    curve.AddArch(halfArch ? lift / 2 : lift);  // truncates toward zero
    curve.Clamp();
}
