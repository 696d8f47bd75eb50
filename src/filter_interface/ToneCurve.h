// Look-up table over the working sample scale that almost every filter maps its tones
// through. It also covers inputs below 0 and above 2047, so a kernel can look up an
// intermediate value that left the working range.
#pragma once

#include <memory>

class ToneCurve {
public:
    static constexpr int kMinInput = -2048;
    static constexpr int kMaxInput = 4094;
    static constexpr int kSize = kMaxInput - kMinInput + 1;  // 6143

    ToneCurve();  // the identity
    ToneCurve(const ToneCurve&) = delete;
    ToneCurve& operator=(const ToneCurve&) = delete;

    // Entry of input x, -2048 <= x <= 4094; no bounds check: kernels clamp first.
    int operator[](int x) const { return zero_[x]; }
    int& operator[](int x) { return zero_[x]; }

    void SetIdentity();
    void Clamp();                    // entries to 0..2047
    void Offset(int a);              // no clamp
    void SetLine(int a, int b);      // through (a, a) with slope b %, clamped to 0..2048
    void ScaleAround(int a, int b);  // by b % around the output a, clamped to 0..2048
    void ApplyGamma(int a);          // exponent a / 100 on (e + 50) / 2098
    void AddArch(int a);             // +a at 1024, 0 at 0 and 2048
    void AddSCurve(int a, int p);    // lower below the pivot p, raise above it
    void Smooth(int a);              // nine-tap mean of width a
    void SmoothUp(int a);            // ... never lowering an entry
    void SmoothDown(int a);          // ... never raising one

private:
    enum class Keep { kSmoothed, kMax, kMin };
    void SmoothInto(int a, Keep keep);

    std::unique_ptr<int[]> table_;
    int* zero_;  // entry of input 0
};

// SetLine(0, b) followed by Clamp, as arithmetic: floor((50 + b x) / 100) within 0..2047,
// for slopes 0..200 and every input of a curve. For kernels whose look-ups cost more than
// this (it vectorises to a multiply, an add, a shift and two clamps; a kernel that calls it
// with one slope throughout has the magic computed once, outside its loop).
// Why exact: floor((b x + 50) / 100) = floor((x m + 2^18) / 2^19) with m = ceil(b 2^19 / 100),
// as x (m - b 2^19 / 100) < x <= 4094 stays under the 2^19 / 100 that separates the
// fractions of a hundred; the unsigned sum stays below 2^32. Inputs below 0 give 0 either way.
inline int ClampedLineThroughZero(int x, int b) {
    const unsigned m = (static_cast<unsigned>(b) * 524288u + 99u) / 100u;
    const unsigned up = static_cast<unsigned>(x < 0 ? 0 : x);
    const int n = static_cast<int>((up * m + 262144u) >> 19);
    return n > 2047 ? 2047 : n;
}

// v x num / den truncated toward zero, as the division in `v * num / den` truncates, by a
// multiply and shift that vectorises (a signed division by a constant does not). Exact for
// |v| <= 2047, 1 <= den <= 256 and 0 <= num <= 2 den: the magic ceil(num 2^19 / den) errs by
// less than 2^19 / den per unit of |v|, below the gap between fractions of den; a negative
// product adds 2^19 - 1 before the (flooring) shift, so it rounds up, toward zero.
class TruncatedRatio {
public:
    constexpr TruncatedRatio(int num, int den)
        : magic_(static_cast<int>(((static_cast<long long>(num) << kShift) + den - 1) / den)) {}
    int operator()(int v) const { return (v * magic_ + ((v >> 31) & kRoundUp)) >> kShift; }

private:
    static constexpr int kShift = 19;
    static constexpr int kRoundUp = (1 << kShift) - 1;
    int magic_;
};

// The protect-slider recipe that several filters fold their "slider1adv" and "slider2adv"
// values into: a line through 0 with slope slopePct %, lifted by offset, then an arch
// that brings mid-grey back to 1024 (halfway with halfArch), clamped to the working scale.
// Each filter states its own slope and offset from the two protect values.
void BuildProtectCurve(ToneCurve& curve, int slopePct, int offset, bool halfArch);
