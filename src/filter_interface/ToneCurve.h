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
// this (it vectorises to a few multiplies and shifts).
inline int ClampedLineThroughZero(int x, int b) {
    int n = 50 + b * x;
    n = n < 0 ? 0 : n > 204799 ? 204799 : n;  // from 204700 on the result is 2047
    // n / 100 as (n / 4) / 25, the last by a multiply and shift: exact up to 204799
    return static_cast<int>((static_cast<unsigned>(n) >> 2) * 83887u >> 21);
}

// The protect-slider recipe that several filters fold their "slider1adv" and "slider2adv"
// values into: a line through 0 with slope slopePct %, lifted by offset, then an arch
// that brings mid-grey back to 1024 (halfway with halfArch), clamped to the working scale.
// Each filter states its own slope and offset from the two protect values.
void BuildProtectCurve(ToneCurve& curve, int slopePct, int offset, bool halfArch);
