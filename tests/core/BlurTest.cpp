/*
 * Compares the box and Gaussian blurs with slow references computed straight from their
 * definitions. Random tiled images go through each instruction-set level, and the result must
 * match the reference inside the rectangle and leave the marker outside it. Further tests use the
 * public entry points for worked values on uniform images, in-place runs, copies at radius 0,
 * depth conversion and refusals. SamplesIn and both references list samples plane by plane, then
 * row by row, so whole vectors can be compared directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/BlurArithmetic.h"
#include "core/BoxBlur.h"
#include "core/GaussianBlur.h"
#include "core/TestImage.h"

namespace {

using test::TestImage;

// A random image whose 48-pixel tiles split every row, rows at odd addresses.
TestImage RandomImage(int colourType, int bytes, unsigned seed, int width = 200, int height = 40) {
    TestImage img = TestImage::Columns(width, height, colourType, bytes, 48, 3);
    // The fixed seed makes a failure repeatable. max + 1 is a power of two, so the remainder
    // favours no sample value.
    std::mt19937 gen(seed);
    const unsigned max = bytes == 1 ? 255u : 65535u;
    img.Fill([&](int, int, int) { return gen() % (max + 1); });
    return img;
}

constexpr unsigned kMarker = 77;  // what a destination holds where the blur must not write

// A one-tile destination over the whole image, every sample kMarker.
TestImage Destination(int colourType, int bytes, int width, int height) {
    TestImage img(width, height, colourType, bytes);
    img.Fill([](int, int, int) { return kMarker; });
    return img;
}

// The order of the loops is part of the contract: the references push their values in the same
// order, and GreyGaussianBlursTheOnePlane takes the first plane as a prefix.
std::vector<unsigned> SamplesIn(const TestImage& img, const TileRect& r) {
    std::vector<unsigned> out;
    for (int p = 0; p < img->channels; ++p)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) out.push_back(img.Get(x, y, p));
    return out;
}

// Samples outside the rectangle that differ from kMarker.
int WrittenOutside(const TestImage& img, const TileRect& r) {
    // An empty rectangle has no inside, so passing {0, 0, 0, 0} counts changes over the whole
    // image.
    int n = 0;
    for (int p = 0; p < img->channels; ++p)
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                n += !inside && img.Get(x, y, p) != kMarker;
            }
    return n;
}

// ---- Slow references: every value from its definition, clamped coordinates, no running sums.

// Plane p at (x, y) clamped to the image, at 16-bit scale when `wide`.
long long Working(const TestImage& src, int x, int y, int p, bool wide) {
    // Clamping repeats the border sample, so x = -3 reads column 0 and a margin may reach any
    // distance past the image.
    const unsigned v = src.Get(std::clamp(x, 0, src->width - 1), std::clamp(y, 0, src->height - 1), p);
    const int bytes = src->bitsPerPixel / 8 / src->channels;
    // Widening is a plain shift, so 8-bit white becomes 65280 rather than 65535. Narrowing by 8
    // bits later undoes it exactly.
    return bytes == 1 && wide ? v << 8 : v;
}

// One box pass over 2r + 1 neighbours. The result is 2r shorter than the input, and out[j] is
// centred on v[j + r]; the input must hold at least 2r + 1 values, or the unsigned size would
// wrap.
std::vector<long long> SlowPass(const std::vector<long long>& v, int r, int shift) {
    std::vector<long long> out(v.size() - 2 * r);
    for (std::size_t j = 0; j < out.size(); ++j) {
        long long sum = 0;
        for (int i = 0; i <= 2 * r; ++i) sum += v[j + i];
        // Shifting a 64-bit value by 64 or more is undefined in C++, so very large shifts are
        // answered with 0 directly.
        out[j] = shift < 63 ? sum >> shift : 0;
    }
    return out;
}

// Takes v by value because each pass replaces it. Three passes use up 3r values at either end,
// which is why callers gather a margin of 3r on both sides.
std::vector<long long> ThreeSlowPasses(std::vector<long long> v, int r, const int* shifts) {
    for (int k = 0; k < 3; ++k) v = SlowPass(v, r, shifts[k]);
    return v;
}

// The box blur of the rectangle, written at the destination's depth, plane by plane.
std::vector<unsigned> ReferenceBox(const TestImage& src, const TileRect& rect, double radius, int dstBytes) {
    const bool grey = src->colourType == kColourGrey;
    // One 16-bit side is enough to make the whole calculation run at 16-bit scale; only 8 bits to
    // 8 bits works on the samples as they are.
    const bool wide = src->bitsPerPixel / 8 / src->channels == 2 || dstBytes == 2;
    const GreyBoxShape gs = MakeGreyBoxShape(radius);
    // The colour shifts depend on the largest working sample as well as the radius, so this must
    // follow `wide` and not the source depth. The grey shape takes the radius alone.
    const ColorBoxShape cs = MakeColorBoxShape(radius, wide ? 65535 : 255);
    const int r = grey ? gs.r : cs.r;
    const int greyShifts[3] = {gs.c, gs.c, gs.c};
    const int* rowShifts = grey ? greyShifts : cs.shift;
    // The colour shape holds six shifts, the first three for the row passes and the last three for
    // the column passes. Grey uses its one shift in all six.
    const int* columnShifts = grey ? greyShifts : cs.shift + 3;
    std::vector<unsigned> out;
    for (int p = 0; p < src->channels; ++p) {
        std::vector<std::vector<long long>> rows;  // rows rect.y - 3r .. rect.y + h + 3r - 1
        // With r = 20 and a height of 30 this gathers 150 rows, and the column passes bring them
        // back to 30. The width shrinks in the same way within each row.
        for (int i = 0; i < rect.h + 6 * r; ++i) {
            std::vector<long long> v;
            for (int k = 0; k < rect.w + 6 * r; ++k) v.push_back(Working(src, rect.x - 3 * r + k, rect.y - 3 * r + i, p, wide));
            v = ThreeSlowPasses(v, r, rowShifts);
            // Grey applies its norm, which covers three passes, once here and once after the
            // columns. Colour carries the raw sums through, since its norm covers all six passes;
            // scaling it here would divide twice.
            if (grey)  // the grey family rounds back to samples between rows and columns
                for (long long& u : v) u = RoundToInt(u * gs.norm);
            rows.push_back(v);
        }
        std::vector<std::vector<long long>> columns;  // after their three passes: rows rect.y .. rect.y + h - 1
        for (int x = 0; x < rect.w; ++x) {
            std::vector<long long> column;
            for (const auto& row : rows) column.push_back(row[x]);
            // Each column enters with rect.h + 6r values and leaves with rect.h, so the index j
            // below counts from the top of the rectangle.
            columns.push_back(ThreeSlowPasses(column, r, columnShifts));
        }
        for (int j = 0; j < rect.h; ++j)
            for (int x = 0; x < rect.w; ++x) {
                const long long u = columns[x][j];
                // Grey rounds, colour truncates in single precision. For uniform 255 at r 20 the
                // last colour sum is 1182887228; times 1024 / 41^6 that falls just short of 255
                // and becomes 254. Doing this step in double, or rounding it, could give other
                // samples than the blurs write.
                long long v = grey ? RoundToInt(u * gs.norm) : static_cast<int>(static_cast<float>(u) * cs.norm);
                // Dropping the low byte is needed only when the work was done at 16-bit scale;
                // 8-bit work already ends in 8-bit samples.
                out.push_back(static_cast<unsigned>(dstBytes == 1 && wide ? v >> 8 : v));
            }
    }
    return out;
}

// The Gaussian blur of the rectangle in single precision, every product and sum rounded.
std::vector<unsigned> ReferenceGaussian(const TestImage& src, const TileRect& rect, double sigma, int dstBytes) {
    GaussianKernel k;
    MakeGaussianKernel(sigma, k);
    // A single pass per direction needs a margin of R on each side, against 3r for the box.
    const int R = k.radius;
    std::vector<unsigned> out;
    for (int p = 0; p < src->channels; ++p) {
        std::vector<std::vector<float>> rows;  // rows rect.y - R .. rect.y + h + R - 1
        for (int i = 0; i < rect.h + 2 * R; ++i) {
            std::vector<float> row;
            for (int x = 0; x < rect.w; ++x) {
                // The products are added from -R to R in float, and the sum is kept as float
                // between rows and columns. Float addition depends on its order, so folding the
                // symmetric pairs here could change a truncated sample and break the exact
                // comparison.
                float acc = 0.0f;
                for (int m = -R; m <= R; ++m)
                    acc = acc + static_cast<float>(Working(src, rect.x + x + m, rect.y - R + i, p, true)) * k.weights[std::abs(m)];
                row.push_back(acc);
            }
            rows.push_back(row);
        }
        for (int j = 0; j < rect.h; ++j)
            for (int x = 0; x < rect.w; ++x) {
                float acc = 0.0f;
                for (int m = -R; m <= R; ++m) acc = acc + rows[j + R + m][x] * k.weights[std::abs(m)];
                // The fraction is cut off first and the clamp comes after, because rounding can
                // bring the weights slightly above a total of 1 and push white past 65535.
                const int t = static_cast<int>(acc);
                out.push_back(static_cast<unsigned>(dstBytes == 1 ? std::clamp(t >> 8, 0, 255) : std::clamp(t, 0, 65535)));
            }
    }
    return out;
}

// ---- Every level against the reference, at every pair of sample depths.

enum class Service { kBoxGrey, kBoxColor, kGaussianGrey, kGaussianColor };

// One row of implementations to be tested together. There is one Gaussian entry for grey and
// colour alike, while the box has a separate function for each.
struct Level {
    const char* name;
    IPMResult (*boxGrey)(const BoxBlurArgs&);
    IPMResult (*boxColor)(const BoxBlurArgs&);
    IPMResult (*gaussian)(const GaussianBlurArgs&);
};
// The two AVX rows differ from the SSE2 row only in the Gaussian; their box entries are the SSE2
// ones again.
const Level kLevels[] = {{"plain", BoxBlurGreyPlain, BoxBlurColorPlain, GaussianBlurPlain},
                         {"sse", BoxBlurGreySse, BoxBlurColorSse, GaussianBlurSse},
                         {"sse2", BoxBlurGreySse2, BoxBlurColorSse2, GaussianBlurSse2},
                         {"sse2 avx2", BoxBlurGreySse2, BoxBlurColorSse2, GaussianBlurSse2Avx2},
                         {"sse2 avx-512", BoxBlurGreySse2, BoxBlurColorSse2, GaussianBlurSse2Avx512}};

// Calls the level's function directly, past BoxBlur and GaussianBlur, so the outcome does not
// depend on which level those would use. For the Gaussian services `radius` is the sigma.
IPMResult RunBlur(const Level& level, Service s, ImageBuffer* src, ImageBuffer* dst, double radius, const TileRect& rect) {
    switch (s) {
        case Service::kBoxGrey: return level.boxGrey({src, dst, radius, &rect});
        case Service::kBoxColor: return level.boxColor({src, dst, radius, &rect});
        // Both Gaussian services land here; the colour type of the images tells them apart.
        default: return level.gaussian({src, dst, radius, &rect});
    }
}

bool IsGrey(Service s) { return s == Service::kBoxGrey || s == Service::kGaussianGrey; }
bool IsBox(Service s) { return s == Service::kBoxGrey || s == Service::kBoxColor; }

using LevelParam = std::tuple<Service, int, int>;  // service, source bytes, destination bytes
class BlurLevels : public testing::TestWithParam<LevelParam> {};

TEST_P(BlurLevels, EveryLevelWritesTheReferenceIntoTheRectangleOnly) {
    const auto [service, srcBytes, dstBytes] = GetParam();
    const int colourType = IsGrey(service) ? kColourGrey : kColourRgb;
    // The seed differs for each pair of depths: 8, 9, 15 and 16.
    const TestImage src = RandomImage(colourType, srcBytes, 7 * srcBytes + dstBytes);
    // Box radii: identity width, shifts at 8 and 16 bits, the grey family's 16-bit overflow zone.
    // Gaussian sigmas: from R = 1 to a kernel taller than the image.
    const std::vector<double> radii = IsBox(service) ? std::vector<double>{0.9, 1, 3.5, 20, 25}
                                                     : std::vector<double>{0.5, 1, 2.7, 10};
    // The first rectangle lies inside the image and crosses tile edges, the second needs clamped
    // margins on all four sides, and the third is a 3 by 2 patch on the last two rows.
    const TileRect rects[] = {{5, 3, 190, 30}, {0, 0, 200, 40}, {97, 38, 3, 2}};
    for (double radius : radii)
        for (const TileRect& rect : rects) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << " rect " << rect.x << "," << rect.y);
            // The slow reference is computed once per radius and rectangle and shared by the
            // levels, which must therefore agree with each other to the last bit.
            const std::vector<unsigned> expected = IsBox(service) ? ReferenceBox(src, rect, radius, dstBytes)
                                                                  : ReferenceGaussian(src, rect, radius, dstBytes);
            for (const Level& level : kLevels) {
                SCOPED_TRACE(level.name);
                // A new destination for every level, so that a level which writes nothing cannot
                // pass on the samples left by the one before.
                TestImage dst = Destination(colourType, dstBytes, 200, 40);
                ASSERT_EQ(RunBlur(level, service, src.get(), dst.get(), radius, rect), IPM_OK);
                EXPECT_EQ(SamplesIn(dst, rect), expected);
                EXPECT_EQ(WrittenOutside(dst, rect), 0);
            }
        }
}

// GoogleTest accepts only letters, digits and underscores in these names, giving for example
// BoxGrey_8to16. kNames is indexed by the enum value, so its order must follow Service.
std::string LevelParamName(const testing::TestParamInfo<LevelParam>& info) {
    static const char* const kNames[] = {"BoxGrey", "BoxColor", "GaussianGrey", "GaussianColor"};
    const auto [service, srcBytes, dstBytes] = info.param;
    return std::string(kNames[static_cast<int>(service)]) + "_" + std::to_string(8 * srcBytes) + "to" +
           std::to_string(8 * dstBytes);
}

// Four services, two source depths and two destination depths make 16 instances.
INSTANTIATE_TEST_SUITE_P(AllServices, BlurLevels,
                         testing::Combine(testing::Values(Service::kBoxGrey, Service::kBoxColor, Service::kGaussianGrey,
                                                          Service::kGaussianColor),
                                          testing::Values(1, 2), testing::Values(1, 2)),
                         LevelParamName);

// ---- Worked values on uniform areas, through the services' own entry points.

struct UniformCase {
    const char* name;
    bool box;
    int colourType, bytes;
    double radius;
    unsigned in, out;
};
// The grey losses come from the shifts. At r 111 (width 223, shift 6) a sample of 1 goes 223 >> 6
// = 3, 669 >> 6 = 10, 2230 >> 6 = 34, and 34 * 2^18 / 223^3 is 0.80, which rounds to 1. At r 112
// (width 225, shift 7) each pass gives 225 >> 7 = 1, and 2^21 / 225^3 is 0.18, which rounds to 0.
// At r 600 even 255 * 1201 is below 2^37, so the first pass leaves 0.
const UniformCase kUniformCases[] = {
    {"colour 8-bit r 20: the shifts and the truncation lose one step", true, kColourRgb, 1, 20, 255, 254},
    {"colour 8-bit r 5 takes no shift", true, kColourRgb, 1, 5, 255, 255},
    {"colour 16-bit r 20", true, kColourRgb, 2, 20, 65535, 65534},
    {"colour 16-bit r 100 shifts after the first pass", true, kColourRgb, 2, 100, 65535, 65534},
    {"grey width 1 passes samples through the arithmetic", true, kColourGrey, 1, 0.9, 77, 77},
    {"grey 8-bit r 111 keeps 1", true, kColourGrey, 1, 111, 1, 1},
    {"grey 8-bit r 111 keeps 100", true, kColourGrey, 1, 111, 100, 100},
    {"grey 8-bit r 111 keeps 255", true, kColourGrey, 1, 111, 255, 255},
    {"grey 8-bit r 112 loses 1", true, kColourGrey, 1, 112, 1, 0},
    {"grey 8-bit r 112 turns 100 into 99", true, kColourGrey, 1, 112, 100, 99},
    {"grey 8-bit r 128 turns 255 into 249", true, kColourGrey, 1, 128, 255, 249},
    {"grey r 600 shifts by 37, which loses everything", true, kColourGrey, 1, 600, 255, 0},
    // Past 2^31 in the third pass: 32-bit sums would wrap here.
    {"grey 16-bit r 25 sums beyond 32 bits", true, kColourGrey, 2, 25, 65535, 65535},
    {"grey 16-bit r 31 sums beyond 32 bits", true, kColourGrey, 2, 31, 65535, 65535},
    {"grey 16-bit r 40 sums beyond 32 bits", true, kColourGrey, 2, 40, 65535, 65535},
    {"grey 16-bit r 47 sums beyond 32 bits", true, kColourGrey, 2, 47, 65535, 65535},
    {"Gaussian 16-bit sigma 10: weights short of 1 lose a step", false, kColourRgb, 2, 10, 65535, 65534},
    {"Gaussian 16-bit sigma 1: a sum above white is clamped", false, kColourRgb, 2, 1, 65535, 65535},
    {"Gaussian 8-bit sigma 10", false, kColourRgb, 1, 10, 255, 255},
    {"Gaussian grey 8-bit sigma 2", false, kColourGrey, 1, 2, 100, 100},
};

TEST(Blur, UniformAreas) {
    for (const UniformCase& c : kUniformCases) {
        SCOPED_TRACE(c.name);
        TestImage src = TestImage::Columns(11, 7, c.colourType, c.bytes, 4);
        // On a uniform image the clamped margin equals the interior, so one expected value fits
        // every position, even for a radius of 600 on an 11 by 7 image.
        src.Fill([&](int, int, int) { return c.in; });
        TestImage dst = Destination(c.colourType, c.bytes, 11, 7);
        const TileRect rect{1, 2, 9, 4};
        const IPMResult status = c.box ? BoxBlur(src.get(), dst.get(), c.radius, &rect)
                                       : GaussianBlur(src.get(), dst.get(), c.radius, &rect);
        ASSERT_EQ(status, IPM_OK);
        EXPECT_EQ(SamplesIn(dst, rect), std::vector<unsigned>(static_cast<std::size_t>(9 * 4 * dst->channels), c.out));
    }
}

// ---- In place, radius 0, conversions and refusals.

using Blur = IPMResult (*)(ImageBuffer*, ImageBuffer*, double, const TileRect*);
struct ServiceCase {
    const char* name;
    Blur blur;
    int colourType;
    double radius;
};
const ServiceCase kServiceCases[] = {
    {"box grey", BoxBlur, kColourGrey, 6.5}, {"box colour", BoxBlur, kColourRgb, 6.5},
    {"box colour, shifts taken", BoxBlur, kColourRgb, 30}, {"Gaussian colour", GaussianBlur, kColourRgb, 2.5},
    {"Gaussian grey", GaussianBlur, kColourGrey, 2.5},
};

// Blurs the same samples twice, once into a separate buffer and once onto themselves. The two
// agree only if the blur has read all the neighbours it needs before it overwrites them.
TEST(Blur, InPlaceEqualsIntoAWorkBuffer) {
    const TileRect rect{9, 4, 50, 20};
    for (const ServiceCase& c : kServiceCases)
        for (int bytes : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << 8 * bytes << "-bit");
            TestImage inPlace(80, 30, c.colourType, bytes);
            TestImage source = RandomImage(c.colourType, bytes, 3, 80, 30);
            inPlace.Fill([&](int x, int y, int p) { return source.Get(x, y, p); });
            // The work buffer covers just the rectangle, so its samples are addressed relative to
            // rect.x and rect.y, while FindTileForRect still takes image coordinates.
            ImageBuffer* work = NewWorkBuffer(source.get(), rect);
            ASSERT_EQ(c.blur(source.get(), work, c.radius, &rect), IPM_OK);
            ASSERT_EQ(c.blur(inPlace.get(), inPlace.get(), c.radius, &rect), IPM_OK);
            std::vector<unsigned> expected;
            for (int p = 0; p < source->channels; ++p)
                for (int y = rect.y; y < rect.y + rect.h; ++y)
                    for (int x = rect.x; x < rect.x + rect.w; ++x) {
                        const int i = FindTileForRect(work, {x, y, 1, 1});
                        // Reading through tileData[0] below is valid only if the one tile holds
                        // every pixel of the rectangle.
                        ASSERT_EQ(i, 0);
                        const std::uint8_t* s = work->tileData[0] + p * work->planeStrides[0] +
                                                (y - rect.y) * work->rowStrides[0] + (x - rect.x) * bytes;
                        // 16-bit samples are put together low byte first, so the read needs no
                        // aligned address.
                        expected.push_back(bytes == 1 ? *s : static_cast<unsigned>(s[0] | s[1] << 8));
                    }
            FreeWorkBuffer(work);
            EXPECT_EQ(SamplesIn(inPlace, rect), expected);
            // Outside the rectangle the image is the source still.
            TestImage check(80, 30, c.colourType, bytes);
            // Inside the rectangle this copies inPlace itself, which has just been compared, so
            // the comparison below can fail only on a sample outside it.
            check.Fill([&](int x, int y, int p) {
                const bool inside = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
                return inside ? inPlace.Get(x, y, p) : source.Get(x, y, p);
            });
            EXPECT_EQ(inPlace.Samples(), check.Samples());
        }
}

// A sigma of 0.3 belongs here because its kernel has radius 0. The exact equality also shows that
// no scaling or truncation touches the copied samples.
TEST(Blur, RadiusZeroCopiesTheRectangle) {
    struct Case { const char* name; Blur blur; int colourType; double radius; };
    const Case cases[] = {
        {"box radius 0 colour", BoxBlur, kColourRgb, 0.0}, {"box radius 0 grey", BoxBlur, kColourGrey, 0.0},
        {"Gaussian sigma 0.3", GaussianBlur, kColourRgb, 0.3}, {"Gaussian sigma 0", GaussianBlur, kColourRgb, 0.0},
        {"Gaussian grey sigma 0.3 copies its one plane", GaussianBlur, kColourGrey, 0.3},
    };
    const TileRect rect{3, 2, 20, 5};
    for (const Case& c : cases)
        for (int bytes : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << 8 * bytes << "-bit");
            const TestImage src = RandomImage(c.colourType, bytes, 11, 30, 9);
            TestImage dst = Destination(c.colourType, bytes, 30, 9);
            ASSERT_EQ(c.blur(src.get(), dst.get(), c.radius, &rect), IPM_OK);
            EXPECT_EQ(SamplesIn(dst, rect), SamplesIn(src, rect));
            EXPECT_EQ(WrittenOutside(dst, rect), 0);
            // Onto itself: nothing to do, nothing touched.
            const std::vector<unsigned> before = src.Samples();
            EXPECT_EQ(c.blur(src.get(), src.get(), c.radius, &rect), IPM_OK);
            EXPECT_EQ(src.Samples(), before);
        }
}

// A destination of the other depth gets the blur at its own depth: from 8 bits, the blur of
// the image at 16-bit scale; to 8 bits, the 16-bit blur without its low byte.
TEST(Blur, MixedDepthsConvertToTheDestination) {
    const TileRect rect{4, 1, 40, 12};
    for (const ServiceCase& c : kServiceCases) {
        SCOPED_TRACE(c.name);
        const TestImage src8 = RandomImage(c.colourType, 1, 5, 50, 14);
        TestImage src16 = TestImage::Columns(50, 14, c.colourType, 2, 48, 3);
        // This is the 8-bit image at the scale the blur works in, so blurring it must give the
        // same 16-bit result as starting from src8.
        src16.Fill([&](int x, int y, int p) { return src8.Get(x, y, p) << 8; });
        TestImage wide = Destination(c.colourType, 2, 50, 14);
        ASSERT_EQ(c.blur(src16.get(), wide.get(), c.radius, &rect), IPM_OK);

        TestImage from8 = Destination(c.colourType, 2, 50, 14);
        ASSERT_EQ(c.blur(src8.get(), from8.get(), c.radius, &rect), IPM_OK);
        EXPECT_EQ(SamplesIn(from8, rect), SamplesIn(wide, rect));

        TestImage to8 = Destination(c.colourType, 1, 50, 14);
        ASSERT_EQ(c.blur(src16.get(), to8.get(), c.radius, &rect), IPM_OK);
        // `wide` serves a second time as the reference: narrowing cuts the low byte without
        // rounding, so 0x12FF becomes 0x12.
        std::vector<unsigned> shifted = SamplesIn(wide, rect);
        for (unsigned& v : shifted) v >>= 8;
        EXPECT_EQ(SamplesIn(to8, rect), shifted);
    }
}

// The grey samples are put into all three colour planes, and the first blurred plane must equal
// the grey result. It is the first 60 * 20 = 1200 values of `all`.
TEST(Blur, GreyGaussianBlursTheOnePlane) {
    const TileRect rect{0, 0, 60, 20};
    const TestImage grey = RandomImage(kColourGrey, 2, 9, 60, 20);
    TestImage rgb(60, 20, kColourRgb, 2);
    rgb.Fill([&](int x, int y, int) { return grey.Get(x, y, 0); });
    TestImage greyOut = Destination(kColourGrey, 2, 60, 20);
    TestImage rgbOut = Destination(kColourRgb, 2, 60, 20);
    ASSERT_EQ(GaussianBlur(grey.get(), greyOut.get(), 3.0, &rect), IPM_OK);
    ASSERT_EQ(GaussianBlur(rgb.get(), rgbOut.get(), 3.0, &rect), IPM_OK);
    const std::vector<unsigned> all = SamplesIn(rgbOut, rect);
    EXPECT_EQ(greyOut.Samples(), std::vector<unsigned>(all.begin(), all.begin() + 60 * 20));
}

TEST(Blur, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        int srcType, srcBytes, dstType, dstBytes;
        TileRect rect;
        IPMResult status;
    };
    // The sixth case misses by one column: 15 + 6 = 21 in an image 20 wide.
    const Case cases[] = {
        {"CMYK source", kColourCmyk, 1, kColourRgb, 1, {0, 0, 10, 10}, IPM_UNSUPPORTED_DEPTH},
        {"16-bit CMYK source", kColourCmyk, 2, kColourCmyk, 2, {0, 0, 10, 10}, IPM_UNSUPPORTED_DEPTH},
        {"CMYK destination", kColourRgb, 1, kColourCmyk, 1, {0, 0, 10, 10}, IPM_UNSUPPORTED_DEPTH},
        {"grey source, colour destination", kColourGrey, 1, kColourRgb, 1, {0, 0, 10, 10}, IPM_UNSUPPORTED_DEPTH},
        {"colour source, grey destination", kColourRgb, 2, kColourGrey, 2, {0, 0, 10, 10}, IPM_UNSUPPORTED_DEPTH},
        {"rectangle past the right edge", kColourRgb, 1, kColourRgb, 1, {15, 0, 6, 10}, IPM_OUT_OF_BOUNDS},
        {"rectangle above the image", kColourGrey, 2, kColourGrey, 2, {0, -1, 5, 5}, IPM_OUT_OF_BOUNDS},
    };
    for (const Case& c : cases)
        for (double radius : {0.0, 4.0}) {
            SCOPED_TRACE(testing::Message() << c.name << ", radius " << radius);
            const TestImage src = RandomImage(c.srcType, c.srcBytes, 1, 20, 12);
            TestImage dst = Destination(c.dstType, c.dstBytes, 20, 12);
            EXPECT_EQ(BoxBlur(src.get(), dst.get(), radius, &c.rect), c.status);
            EXPECT_EQ(GaussianBlur(src.get(), dst.get(), radius, &c.rect), c.status);
            // The empty rectangle makes every sample count as outside, so this covers the whole
            // destination after both calls.
            EXPECT_EQ(WrittenOutside(dst, {0, 0, 0, 0}), 0);
        }
}

TEST(Blur, OddRadiiAreUsable) {
    const TileRect rect{2, 2, 30, 10};
    const TestImage src = RandomImage(kColourRgb, 1, 4, 40, 14);
    TestImage negative = Destination(kColourRgb, 1, 40, 14);
    TestImage positive = Destination(kColourRgb, 1, 40, 14);
    ASSERT_EQ(BoxBlur(src.get(), negative.get(), -3.0, &rect), IPM_OK);
    ASSERT_EQ(BoxBlur(src.get(), positive.get(), 3.0, &rect), IPM_OK);
    EXPECT_EQ(negative.Samples(), positive.Samples());  // a negative radius blurs by its magnitude
    TestImage nan = Destination(kColourRgb, 1, 40, 14);
    // Only the box blur turns NaN into a copy; the Gaussian refuses it, as the last test shows.
    ASSERT_EQ(BoxBlur(src.get(), nan.get(), std::nan(""), &rect), IPM_OK);
    EXPECT_EQ(SamplesIn(nan, rect), SamplesIn(src, rect));  // not a number: the copy of radius 0
}

}  // namespace

namespace {

// A sigma that is not a number or not finite names no kernel: the Gaussian blur refuses it at
// every level and both depths, and the destination keeps every sample.
TEST(Blur, GaussianRefusesANonFiniteSigmaAndWritesNothing) {
    const TileRect rect{2, 2, 30, 10};
    for (const int bytes : {1, 2})
        for (const double sigma : {std::nan(""), HUGE_VAL, -HUGE_VAL})
            for (const auto level : {GaussianBlurPlain, GaussianBlurSse, GaussianBlurSse2, GaussianBlurSse2Avx2,
                                     GaussianBlurSse2Avx512}) {
                SCOPED_TRACE(testing::Message() << bytes << " bytes, sigma " << sigma);
                const TestImage src = RandomImage(kColourRgb, bytes, 5, 40, 14);
                TestImage dst = Destination(kColourRgb, bytes, 40, 14);
                // The snapshot covers the whole destination, so a partial write inside the
                // rectangle would show too.
                const std::vector<unsigned> before = dst.Samples();
                EXPECT_EQ(level({src.get(), dst.get(), sigma, &rect}), IPM_NOT_SUPPORTED);
                EXPECT_EQ(dst.Samples(), before);
            }
}

}  // namespace
