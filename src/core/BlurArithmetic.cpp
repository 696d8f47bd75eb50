#include "core/BlurArithmetic.h"

#include <cmath>
#include <cstring>

int RoundToInt(double x) {
    const double shifted = x + 6755399441055744.0;  // 1.5 * 2^52
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int>(static_cast<std::uint32_t>(bits));
}

int FloorToInt(double x) { return RoundToInt(x - 0.499999985); }

namespace {

// A shift of 64 or more is undefined; every sum here is non-negative, so the answer is 0.
std::int64_t ShiftDown(std::int64_t sum, int shift) { return shift < 63 ? sum >> shift : 0; }

}  // namespace

void BoxSumPass(std::int32_t* v, int n, int r, int shift, std::ptrdiff_t stride) {
    const int a = 2 * r + 1;
    const int outputs = n - 2 * r;
    if (outputs <= 0) return;
    std::int64_t sum = 0;
    for (int i = 0; i < a; ++i) sum += v[i * stride];
    for (int j = 0; j < outputs; ++j) {
        // v[j] is read before out[j] replaces it.
        const std::int64_t next = j + a < n ? sum - v[j * stride] + v[(j + a) * stride] : 0;
        v[j * stride] = static_cast<std::int32_t>(ShiftDown(sum, shift));
        sum = next;
    }
}

GreyBoxShape MakeGreyBoxShape(double radius) {
    GreyBoxShape s;
    s.r = static_cast<int>(radius);
    s.a = 2 * s.r + 1;
    // The cube root of 32677, not 32767: c = a / 32 rounded down for every a below 1087.
    s.c = static_cast<int>(s.a / std::pow(32677.0, 1.0 / 3.0));
    s.norm = std::pow(2.0, 3 * s.c) / (static_cast<double>(s.a) * s.a * s.a);
    return s;
}

ColorBoxShape MakeColorBoxShape(double radius, int maxSample) {
    ColorBoxShape s;
    s.r = FloorToInt(radius);
    s.a = 2 * s.r + 1;
    const double a = s.a;
    // bound bounds every sum of the next pass; each shift brings it back below 2^31.
    double bound = maxSample * a;
    int total = 0;
    for (int k = 0; k < 5; ++k) {
        bound *= a;
        s.shift[k] = bound > 2147483647.0 ? FloorToInt(std::log(bound) / std::log(2.0)) - 30 : 0;
        bound /= std::pow(2.0, s.shift[k]);
        total += s.shift[k];
    }
    s.shift[5] = 0;
    s.norm = static_cast<float>(std::pow(2.0, total) / std::pow(a, 6));
    return s;
}

void MakeGaussianKernel(double sigma, GaussianKernel& kernel) {
    kernel.radius = 0;
    double total = 0.0;
    for (int i = 0; i <= kMaxGaussianRadius; ++i) {
        const double t = i == 0 ? 0.0 : i / sigma;  // the centre weighs 1 before normalising, even for sigma 0
        const float k = static_cast<float>(std::exp(-0.5 * (t * t)));
        if (k <= 1.0f / 256.0f) break;
        kernel.weights[i] = k;
        total += i == 0 ? k : 2.0 * k;
        kernel.radius = i;
    }
    const double norm = 1.0 / total;
    for (int i = 0; i <= kernel.radius; ++i)
        kernel.weights[i] = static_cast<float>(kernel.weights[i] * norm);
}
