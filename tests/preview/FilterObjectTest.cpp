/*
 * Checks the rules that tie an image mode number to its colour space, channels and sample depth,
 * and how a filter object uses them. The mode functions, the buffers' summary and the filter's own
 * derived fields are run through tables of known and unknown numbers. A bare subclass with stub
 * bodies shows what the filter base class answers by itself. The last test joins a source buffer,
 * a filter and a colour converter, and follows the links that filtered buffers hold on their
 * source until they are destroyed.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "PreviewTestSupport.h"
#include "controls/ColourConverter.h"

namespace {

using tlv::test::OffsetFilter;

TEST(FilterObject, RegionMinusOneIsTheWholeImageAnyOtherIsKept) {
    OffsetFilter whole(640, 480, kModeRGB);
    EXPECT_EQ(whole.GetRegion(), wxRect(0, 0, 640, 480));
    // The region reaches past the 10 by 10 image on three sides and is still kept as given,
    // without clipping.
    OffsetFilter other(10, 10, kModeRGB, wxRect(-5, 20, 100, 100));
    EXPECT_EQ(other.GetRegion(), wxRect(-5, 20, 100, 100));
}

// The one rule of what an image mode holds, over every mode and numbers that are none.
TEST(ImageModes, EachModeHoldsItsColourSpaceChannelsAndDepth) {
    struct Case {
        int mode;
        bool known;
        ColourSpace space;
        int channels, bytes;
    };
    const Case cases[] = {
        {1, true, kSpaceGrey, 1, 1},  {3, true, kSpaceRGB, 3, 1},   {4, true, kSpaceCMYK, 4, 1},
        {9, true, kSpaceLab, 3, 1},   {10, true, kSpaceGrey, 1, 2}, {11, true, kSpaceRGB, 3, 2},
        {12, true, kSpaceLab, 3, 2},  {13, true, kSpaceCMYK, 4, 2},
        // No mode: read as 8-bit RGB.
        {0, false, kSpaceRGB, 3, 1},  {2, false, kSpaceRGB, 3, 1},  {5, false, kSpaceRGB, 3, 1},
        {14, false, kSpaceRGB, 3, 1}, {-1, false, kSpaceRGB, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(IsImageMode(c.mode), c.known);
        EXPECT_EQ(ColourSpaceOf(c.mode), c.space);
        EXPECT_EQ(ChannelsOf(c.mode), c.channels);
        EXPECT_EQ(BytesPerSampleOf(c.mode), c.bytes);
        // Each mode is the one of its colour space and depth.
        if (c.known) {
            // Holds for real modes alone: an unknown number such as 5 reads as 8-bit RGB, which
            // would lead back to 3.
            EXPECT_EQ(ImageModeFor(c.space, c.bytes), c.mode);
        }
        // The buffers' summary agrees, and knows no mode that the rule does not.
        int space = -7, channels = -7, bytes = -7;
        EXPECT_EQ(PreviewBuffer::GetModeInfo(c.mode, &space, &channels, &bytes), c.known);
        if (c.known) {
            // The extra parentheses keep the preprocessor from splitting the macro's arguments at
            // the commas inside the braces.
            EXPECT_EQ((std::array{space, channels, bytes}), (std::array{int(c.space), c.channels, c.bytes}));
        }
    }
    // A depth that is neither 1 nor 2 bytes reads as 1.
    EXPECT_EQ(ImageModeFor(kSpaceGrey, 0), kModeGrey);
    EXPECT_EQ(ImageModeFor(kSpaceCMYK, 4), kModeCMYK);
}

TEST(FilterObject, PixelTypeDerivesChannelsBytesAndSpace) {
    struct Case {
        int mode, channels, bytes, space;
    };
    // The unknown numbers -1, 2 and 14 give one channel here, not the three of ChannelsOf. 2
    // follows the four-channel mode 13, so a value left over from the mode before would be
    // noticed.
    const Case cases[] = {{12, 3, 2, 3}, {13, 4, 2, 1}, {2, 1, 1, 0},  {-1, 1, 1, 0}, {1, 1, 1, 2},
                          {3, 3, 1, 0},  {4, 4, 1, 1},  {9, 3, 1, 3},  {10, 1, 2, 2}, {11, 3, 2, 0}, {14, 1, 1, 0}};
    OffsetFilter filter(10, 10, 3);
    for (const Case& c : cases) {
        // The call returns 0 for unknown numbers too, and the number is kept as given.
        EXPECT_EQ(filter.SetPixelType(c.mode), 0);
        EXPECT_EQ(filter.GetPixelType(), c.mode);
        EXPECT_EQ(filter.GetChannels(), c.channels) << c.mode;
        EXPECT_EQ(filter.GetBytesPerSample(), c.bytes) << c.mode;
        EXPECT_EQ(filter.GetColourSpace(), c.space) << c.mode;
    }
}

TEST(FilterObject, DefaultsSupportNothingAndCheckTheKindField) {
    // Adds nothing but stub bodies, so the answers checked below come from the base class.
    struct Plain : FilterObjectPreview {
        Plain() : FilterObjectPreview(nullptr, 8, 8, -1, -1, -1, -1, 3) {}
        int ProcessRect(int, const wxRect&, int, int, int, const void*, const wxRect&, int, int, int, void*,
                        FilterData*) override {
            return 0;
        }
        int FillBuffer(PreviewBufferFiltered*, FilterData*) override { return 0; }
        int EstimateCost(FilterData*) override { return 1; }
    } plain;
    for (int mode : {1, 3, 4, 9, 10, 11, 12, 13}) {
        EXPECT_FALSE(plain.IsPixelTypeSupported(mode));
        plain.SelectPixelType(mode);
        // Selecting an unsupported mode leaves -1, even for mode 3, which the constructor was
        // given.
        EXPECT_EQ(plain.GetPixelType(), -1);
    }
    EXPECT_EQ(plain.CheckKind(0), 0);
    EXPECT_EQ(plain.CheckKind(5), -1);
    EXPECT_EQ(plain.GetBufferScale(4), 4);
    EXPECT_EQ(plain.CreateFilterData(2), nullptr);
    wxRect out;
    EXPECT_EQ(plain.GetSourceRect(out, wxRect(1, 2, 3, 4), 8), wxRect(1, 2, 3, 4));
    // Any non-null start value will do: the call must replace it with null. The 7s and the true
    // below likewise differ from the expected results.
    wxRect* regions = reinterpret_cast<wxRect*>(&out);
    int scale = 7, count = 7;
    bool tileable = true;
    EXPECT_EQ(plain.GetRequiredRegions(8, 1, &regions, &scale, &count, &tileable), 0);
    EXPECT_EQ(regions, nullptr);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(tileable);

    FilterData byName;
    EXPECT_EQ(byName.GetId(), 1);
    // Creates the object from its class name through the wxWidgets run-time class table. An
    // unregistered name gives null, hence the ASSERT before it is used.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("FilterData"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(FilterData)));
}

TEST(FilterObject, FilteredBufferGetsASecondPlaneOnlyForAnotherMode) {
    ColourConverterSimple converter;
    OffsetFilter filter(16, 16, kModeRGB);
    tlv::test::PatternBuffer source(wxRect(0, 0, 16, 16), 1, 0, kModeGrey);
    std::unique_ptr<PreviewBuffer> same(
        filter.CreateFilteredBuffer(wxRect(0, 0, 16, 16), 1, kModeRGB, wxRect(0, 0, 16, 16), &source, nullptr, &converter));
    // The requested mode is the filter's own, so one plane is enough although the source is grey.
    EXPECT_FALSE(same->HasSecondPlane());
    EXPECT_EQ(source.GetLinkCount(), 1);  // the filtered buffer counts on its source
    std::unique_ptr<PreviewBuffer> grey(
        filter.CreateFilteredBuffer(wxRect(0, 0, 16, 16), 1, kModeGrey, wxRect(0, 0, 16, 16), &source, nullptr, &converter));
    EXPECT_TRUE(grey->HasSecondPlane());
    // With true the buffer reports the mode the filter works in, with false the mode that was
    // requested.
    EXPECT_EQ(grey->GetImageMode(true), kModeRGB);
    EXPECT_EQ(grey->GetImageMode(false), kModeGrey);
    // Both filtered buffers are destroyed while the source still exists, and only then must its
    // link count be back at zero.
    grey.reset();
    same.reset();
    EXPECT_FALSE(source.IsLinked());
}

}  // namespace
