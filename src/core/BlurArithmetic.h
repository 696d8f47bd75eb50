// The integer and floating-point arithmetic shared by the host's box and Gaussian blurs:
// rounding helpers, the running-sum pass, box shapes with their shifts and norms, and the
// sampled Gaussian kernel. Pure functions; no pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// Nearest integer, halves to even (valid for |x| < 2^31): adding 1.5 * 2^52 leaves the
// rounded value in the low 32 bits, whatever the rounding mode of the float unit says.
int RoundToInt(double x);
// x rounded down, except that a fraction above 0.999999985 rounds up.
int FloorToInt(double x);

// One box pass of width 2r + 1 over v[0], v[stride], ... v[(n - 1) * stride], in place:
// out[j] = (v[j] + ... + v[j + 2r]) >> shift for the n - 2r outputs, out[j] over v[j].
// The sum is 64 bits wide: the grey family's shift does not keep 16-bit sums in 32 bits.
void BoxSumPass(std::int32_t* v, int n, int r, int shift, std::ptrdiff_t stride);

// Grey family: r = trunc(radius), a = 2r + 1, shift c after every pass, norm = 2^(3c) / a^3.
struct GreyBoxShape {
    int r = 0;
    int a = 1;
    int c = 0;
    double norm = 1.0;
};
GreyBoxShape MakeGreyBoxShape(double radius);

// Colour family: r = FloorToInt(radius); shift[0..2] after the row passes, shift[3..5] after
// the column passes, chosen from a bound so that no 32-bit sum overflows for samples up to
// maxSample; norm = 2^(sum of shifts) / a^6 in single precision.
struct ColorBoxShape {
    int r = 0;
    int a = 1;
    int shift[6] = {};
    float norm = 1.0f;
};
ColorBoxShape MakeColorBoxShape(double radius, int maxSample);

// Sampled Gaussian cut where a weight falls to 1/256, renormalised: weights[i] is the weight of
// the taps at -i and +i, for i = 0 .. radius. radius 0 means the blur is a copy.
inline constexpr int kMaxGaussianRadius = 599;
struct GaussianKernel {
    int radius = 0;
    float weights[kMaxGaussianRadius + 1] = {};
};
void MakeGaussianKernel(double sigma, GaussianKernel& kernel);
