// Colours that the frame reads among a filter's rows: a Prepare that fails on a row read
// after the colour keeps the colour of the last successful Prepare.
#include <vector>

#include "filters/SolidRender.h"

namespace {

struct ColourRowCase {
    const char* classId;
    const char* colour;     // a colour the panel shows among the rows
    const char* readAfter;  // a row Prepare reads after that colour
    IntSettings show;       // settings under which the colour shows on the fixture
};

const ColourRowCase kColourRowCases[] = {
    {"tlv3::ColorStylizer", "advancedColor1", "slider1adv", {}},
    {"tlv3::Colorize", "advancedColor1", "slider1adv", {}},
    {"tlv3::WhiteNeutralizer", "advancedColor1", "slider2adv", {}},
    {"tlv3::GraduatedUserDefined", "advancedColor1", "slider1adv", {{"slider2val", 100}}},
    {"tlv3::BiColorUserDefined", "advancedColor1", "slider1adv", {}},
    {"tlv3::BiColorUserDefined", "advancedColor2", "slider2adv", {}},
};

std::vector<int> RenderRamps(FilterUnderTest& f) {
    RowSplitFixture fx(2);
    FillRamps(fx.source, fx.kWidth, fx.kHeight);
    ScopedKernelLevel use(kImplAnsiC);
    EXPECT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect), IPM_OK);
    return fx.result.Samples();
}

TEST(ColourRowsTest, AFailedReadAfterTheColourKeepsTheLastColour) {
    const wxColour kOther(20, 200, 90);
    for (const ColourRowCase& c : kColourRowCases) {
        SCOPED_TRACE(std::string(c.classId) + " " + c.colour);
        FilterUnderTest f(c.classId);
        f.SetInts(c.show);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        const std::vector<int> before = RenderRamps(f);

        // The other colour shows once read: the case can tell the two apart.
        FilterUnderTest g(c.classId);
        g.SetInts(c.show);
        g.SetColour(c.colour, kOther);
        ASSERT_EQ(g.Prepare(), IPM_OK);
        ASSERT_NE(RenderRamps(g), before) << "the colour changes nothing";

        f.SetColour(c.colour, kOther);
        f.Params().Remove(f.Qualified(c.readAfter));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
        EXPECT_EQ(RenderRamps(f), before);
    }
}

}  // namespace
