// Control-point types: slider lookup by index and name, the shared size slider, the
// built-in selection type, and which texts are translated.
#include <gtest/gtest.h>

#include "controls/Localization.h"
#include "preview/ControlPointType.h"

namespace {
// Loads the built-in English host texts under the prefix that the "@IPMHost" keys start with. A
// test that expects translated words calls this before it makes its type.
void LoadHostTexts() {
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
}
}  // namespace

TEST(ControlPointType, SlidersByIndexAndName) {
    ControlPointType empty("empty", "tip");
    EXPECT_EQ(empty.GetSlider(-1), &SizeSliderSpec());  // even without sliders
    EXPECT_EQ(empty.GetSlider(0), nullptr);
    EXPECT_EQ(empty.GetSlider(-2), nullptr);

    ControlPointType type("warmth", "Warmth point");
    type.AddSlider("strength", "Strength", "", 0, 100, "%", "", "", 1, 0);
    // This slider can be reached by its index, 1, but not by name, because "size" leads to the
    // shared slider.
    type.AddSliderWithProposedRange("size", "Own size", "", 0, 50, 10, 20, "", "", "", 0, 0.5);
    type.AddIconSlider("strength", wxImage(7, 7), "", -50, 50, "", "", "", 1, 0);
    // Stops the test on a wrong count, since the lines below dereference the sliders at 0 to 2.
    ASSERT_EQ(type.GetSliderCount(), 3);
    EXPECT_EQ(type.GetSlider(3), nullptr);
    EXPECT_EQ(type.GetSlider(-1), &SizeSliderSpec());
    // "size" is always the shared slider; "Size" is an ordinary name.
    EXPECT_EQ(type.GetSliderByName("size"), &SizeSliderSpec());
    EXPECT_EQ(type.GetSliderByName("Size"), nullptr);
    // A repeated name maps to the newest slider; the older stays in the list.
    EXPECT_EQ(type.GetSliderByName("strength"), type.GetSlider(2));
    EXPECT_EQ(type.GetSlider(0)->label, "Strength");
    EXPECT_EQ(type.GetSlider(2)->label, "");
    EXPECT_TRUE(type.GetSlider(2)->icon.IsOk());
    EXPECT_EQ(type.GetSliderByName("nosuch"), nullptr);
    // Proposed ranges: given, or the range itself.
    EXPECT_TRUE(type.GetSlider(1)->hasProposedRange);
    EXPECT_EQ(type.GetSlider(1)->proposedMinimum, 10);
    EXPECT_EQ(type.GetSlider(1)->proposedMaximum, 20);
    EXPECT_FALSE(type.GetSlider(0)->hasProposedRange);
    // Without a proposed range of its own, the slider's proposed maximum repeats its maximum of
    // 100.
    EXPECT_EQ(type.GetSlider(0)->proposedMaximum, 100);
    EXPECT_EQ(type.GetName(), "warmth");
    EXPECT_EQ(type.GetTooltip(), "Warmth point");
}

TEST(ControlPointType, TranslatesAtTextsAndKeepsOthers) {
    LoadHostTexts();
    ControlPointType type("t", "");
    // The same key is given as name, label and unit, and without its leading @ as tooltip. Only
    // the label and the unit should change, which shows that both the @ and the field decide.
    type.AddSlider("@IPMHost.SelectionCP.Opacity.Tooltip", "@IPMHost.SelectionCP.Opacity.Tooltip",
                   "IPMHost.SelectionCP.Opacity.Tooltip", 0, 1, "@IPMHost.SelectionCP.Opacity.Tooltip", "", "", 0,
                   0);
    const ControlPointSliderSpec* s = type.GetSlider(0);
    EXPECT_EQ(s->name, "@IPMHost.SelectionCP.Opacity.Tooltip");  // names are never translated
    EXPECT_EQ(s->label, "Opacity");
    EXPECT_EQ(s->unit, "Opacity");
    EXPECT_EQ(s->tooltip, "IPMHost.SelectionCP.Opacity.Tooltip");
}

TEST(ControlPointType, SelectionTypeAndSizeSlider) {
    LoadHostTexts();
    ControlPointType* selection = GetSelectionControlPointType();
    ASSERT_NE(selection, nullptr);
    // A second request returns the same object, so callers share one instance until it is
    // destroyed.
    EXPECT_EQ(GetSelectionControlPointType(), selection);
    EXPECT_EQ(selection->GetName(), "selection");
    EXPECT_EQ(selection->GetTooltip(), "");
    ASSERT_EQ(selection->GetSliderCount(), 1);
    const ControlPointSliderSpec* opacity = selection->GetSliderByName("opacity");
    ASSERT_EQ(opacity, selection->GetSlider(0));
    EXPECT_EQ(opacity->minimum, 0);
    EXPECT_EQ(opacity->maximum, 100);
    EXPECT_EQ(opacity->unit, "%");
    EXPECT_EQ(opacity->tooltip, "Opacity");
    EXPECT_EQ(opacity->integerValues, 1);
    EXPECT_EQ(opacity->increment, 0);
    // From here on, selection and opacity point to a destroyed object, so the next check asks for
    // the type anew.
    DestroySelectionControlPointType();
    EXPECT_EQ(GetSelectionControlPointType()->GetSliderCount(), 1);  // made again
    DestroySelectionControlPointType();

    // A reference to the shared slider, so the changes made below show through it without another
    // look-up.
    const ControlPointSliderSpec& size = SizeSliderSpec();
    EXPECT_EQ(size.name, "size");
    EXPECT_EQ(size.integerValues, 1);
    EXPECT_FALSE(size.hasProposedRange);
    // The proposed maximum has to move together with the maximum: 0.9 * 4000 = 3600 for both.
    SetSizeSliderMaximum(0.9 * 4000);
    EXPECT_DOUBLE_EQ(size.maximum, 3600);
    EXPECT_DOUBLE_EQ(size.proposedMaximum, 3600);
    // This leaves the shared maximum at 0, so a later test in the same process that needs a size
    // range must set its own.
    SetSizeSliderMaximum(0);  // no image
    EXPECT_EQ(size.maximum, 0);
    EXPECT_EQ(size.proposedMaximum, 0);
}
