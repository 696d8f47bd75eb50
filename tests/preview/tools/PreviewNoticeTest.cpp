// The preview's notifications decoded from an event's integer, extra number and client
// data, and the rule of a rectangle selection.
#include <gtest/gtest.h>

#include "preview/PreviewNotice.h"

namespace T = PreviewTools;

TEST(PreviewNotice, EachCodeCarriesItsOwnPayload) {
    int zoom[2] = {1, 4};
    wxRect band(10, 20, 30, 40);
    wxPoint point(7, -3);
    PreviewChildObject* slot = nullptr;

    const PreviewNotice fitted = DecodePreviewNotice(T::kNotifyZoom, PreviewGeometry::kFitZoom, zoom);
    EXPECT_EQ(fitted.zoom, (PreviewGeometry::Zoom{1, 4}));
    EXPECT_TRUE(fitted.fit);
    EXPECT_FALSE(DecodePreviewNotice(T::kNotifyZoom, PreviewGeometry::kFreeZoom, zoom).fit);

    const PreviewNotice select = DecodePreviewNotice(T::kNotifyRectSelect, T::kShift, &band);
    EXPECT_EQ(select.band, band);
    EXPECT_FALSE(select.alt);
    EXPECT_TRUE(select.shift);
    EXPECT_TRUE(DecodePreviewNotice(T::kNotifyRectSelect, T::kAlt, &band).alt);

    EXPECT_EQ(DecodePreviewNotice(T::kNotifyMoveSelected, 0, &point).offset, point);

    for (const int code : {T::kNotifyRightDown, T::kNotifyCustomDown, T::kNotifyCustomDrag, T::kNotifyCustomUp}) {
        SCOPED_TRACE(code);
        const PreviewNotice on = DecodePreviewNotice(code, 1, &point);
        EXPECT_EQ(on.imagePoint, point);
        EXPECT_TRUE(on.onImage);
        EXPECT_FALSE(DecodePreviewNotice(code, 0, &point).onImage);
        EXPECT_FALSE(DecodePreviewNotice(code, 1, nullptr).imagePoint);
    }

    // The duplicate's client data is the preview's slot, not the object itself.
    EXPECT_EQ(DecodePreviewNotice(T::kNotifyDuplicate, 0, &slot).dragged, &slot);

    // Without client data, or with a code that carries none, nothing is read.
    for (const int code : {T::kNotifyZoom, T::kNotifyRectSelect, T::kNotifyMoveSelected}) {
        const PreviewNotice empty = DecodePreviewNotice(code, 0, nullptr);
        EXPECT_FALSE(empty.zoom || empty.band || empty.offset) << code;
    }
    const PreviewNotice other = DecodePreviewNotice(T::kNotifyHandUp, 5, &point);
    EXPECT_EQ(other.code, T::kNotifyHandUp);
    EXPECT_FALSE(other.zoom || other.band || other.offset || other.imagePoint || other.dragged);
}

TEST(PreviewNotice, RectangleSelectionTable) {
    using C = BandChange;
    const struct {
        bool inside, alt, shift;
        C change;
    } cases[] = {
        {true, false, false, C::Select},   {true, false, true, C::Select},  // plain or adding
        {true, true, false, C::Keep},      {true, true, true, C::Deselect},  // Alt alone, Alt and Shift
        {false, false, false, C::Deselect}, {false, false, true, C::Keep},
        {false, true, false, C::Keep},     {false, true, true, C::Keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectangleSelection(c.inside, c.alt, c.shift), c.change)
            << c.inside << " alt " << c.alt << " shift " << c.shift;
}
