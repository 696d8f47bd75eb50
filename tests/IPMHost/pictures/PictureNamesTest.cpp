// Every picture name, fixed or composed from a family's part, resolves to a picture the
// program paints: a name whose text drifts from its painter's would compile and draw nothing.
#include "controls/PictureNames.h"
#include "controls/SkinArt.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PictureNames, EveryConstantNamesAPaintedPicture) {
    ASSERT_TRUE(SkinArt::IsBuilt());
    std::set<std::string> seen;
    for (const PictureName name : pictures::kAll) {
        EXPECT_TRUE(seen.insert(name.String()).second) << "two constants name " << name.String();
        const SkinPicture* picture = SkinArt::Find(name);
        ASSERT_NE(picture, nullptr) << "no picture " << name.String();
        EXPECT_TRUE(picture->image.IsOk()) << name.String();
        EXPECT_GT(picture->image.GetWidth() * picture->image.GetHeight(), 0) << name.String();
        EXPECT_TRUE(SkinArt::Bitmap(name).IsOk()) << name.String();
    }
    EXPECT_EQ(seen.size(), std::size(pictures::kAll));
}

// Every name of every part, in every skin and entry the part declares, is painted: the
// controls take their ranges from the same parts, and a number outside them asserts.
TEST(PictureNames, EveryComposedNameOfEveryPartNamesAPaintedPicture) {
    ASSERT_TRUE(SkinArt::IsBuilt());
    std::set<std::string> seen;
    for (const PictureName name : pictures::kAll) seen.insert(name.String());
    std::size_t composed = 0;
    for (const PicturePart& part : pictures::kAllParts)
        part.ForEachName([&](const ComposedName& name) {
            ++composed;
            EXPECT_TRUE(seen.insert(name.String()).second) << "named twice: " << name.String();
            const SkinPicture* picture = SkinArt::Find(name);
            ASSERT_NE(picture, nullptr) << "no picture " << name.String();
            EXPECT_GT(picture->image.GetWidth() * picture->image.GetHeight(), 0) << name.String();
        });
    // Each part has at least one picture: a part whose ranges were all lost would pass above.
    for (const PicturePart& part : pictures::kAllParts) {
        int names = 0;
        part.ForEachName([&](const ComposedName&) { ++names; });
        EXPECT_GT(names, 0) << part.Family().Name() << "." << part.Part();
    }
    EXPECT_GT(composed, std::size(pictures::kAllParts));
}

// The composed names keep the spelling the pictures were always known by: one family with
// numbered skins, one with named skins, one without skins, unnumbered parts.
TEST(PictureNames, ComposedNamesSpellFamilySkinPartAndEntry) {
    namespace p = pictures;
    const struct {
        ComposedName name;
        const char* text;
    } cases[] = {
        {p::TextualButton::left(4, 7), "TextualButton.4.left.7"},
        {p::BigIconicButton::middle(p::BigIconicButton::kLarge, 2), "BigIconicButton.large.middle.2"},
        {p::ScrollBarSP::thumbGrip(2), "ScrollBarSP.thumbGrip.2"},
        {p::RoundEdgeControl::lowerMask.OfSkin(3), "RoundEdgeControl.lastSelectedTab.lowerMask"},
        {p::FoldPanelArea::bottomRight.OfSkin(2), "FoldPanelArea.2.bottomRight"},
        {p::QuickSaveSlotPanel::middle.OfSkin(1), "QuickSaveSlotPanel.hover.middle"},
        // Families and parts spelt with dots of their own.
        {p::Preview::gapCapLeft.OfSkin(1), "Preview.1.gap.cap.3.left"},
        {p::Preview::framePaneEdge(2, 3), "Preview.2.frame.pane.edge.3"},
        {p::Preview::separatorEndSide(1), "Preview.separator.end.side.1"},
        {p::PreviewControlPanel::toolHighlighted.OfSkin(2), "PreviewControlPanel.tool.hand.highlighted"},
        {p::ControlPointArea::smallDisabled.OfSkin(p::ControlPointArea::kNoOpacity),
         "ControlPointArea.add0.small.disabled"},
        {p::FilterPanel::on.OfSkin(p::FilterPanel::kCoordinatePicker), "FilterPanel.coordinatePicker.on"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name.String(), c.text);
}

// A control asking for a skin or a state its family does not paint is told so where it
// asks, instead of drawing nothing.
TEST(PictureNames, ANumberOutsideThePartsRangesAsserts) {
    namespace p = pictures;
    EXPECT_NONFATAL_FAILURE(p::TextualButton::left(1, 3), "no such skin picture");  // pressed shows "on"
    EXPECT_NONFATAL_FAILURE(p::TextualButton::left(5, 0), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::ComboBox::arrow(0, 3), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::DialogButton::middle(0, 9), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::CenteredTabControl::middle(4), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::ScrollBarSP::trackTop(-1), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::RoundEdgeControl::lowerMask.OfSkin(0), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::FoldPanelArea::top.OfSkin(1), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::Preview::toggle(3, 0), "no such skin picture");  // appearances 0 to 2
    EXPECT_NONFATAL_FAILURE(p::Preview::gapGradient(0, 1), "no such skin picture");
    EXPECT_NONFATAL_FAILURE(p::FilterPanel::hover.OfSkin(5), "no such skin picture");
    // A numbered part asked for without its number, and the other way round.
    EXPECT_NONFATAL_FAILURE(p::TextualButton::left(2), "without its skin");
    EXPECT_NONFATAL_FAILURE(p::QuickSaveSlotPanel::left(0, 1), "unnumbered");
}
