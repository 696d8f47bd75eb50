// Control points in the parameter set, each image's own settings, and the way from OK
// or Cancel to the closed window.
#include "IPMHost/ControlPointParameters.h"
#include "IPMHost/ImageStates.h"
#include "IPMHost/OkSequence.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"

#include <gtest/gtest.h>

#include <wx/memconf.h>

namespace {

// Every parameter name the tests build starts with this key, either through the name functions of
// ControlPointParameters or by adding ".slider1val". The numbering test spells the resulting
// prefix out as a literal, so a change here has to be made there too.
const wxString F = "tlv3::ContrastOnly";

// The result of ReadInt is dropped. Starting from -999, which no test expects, makes a read that
// leaves v alone fail the comparison instead of passing as a plausible 0.
int GetInt(const DynamicParameters& p, const wxString& name) {
    int v = -999;
    p.ReadInt(name, &v);
    return v;
}
// Same idea as GetInt: (-1, -1) is a position no test expects.
wxPoint GetPoint(const DynamicParameters& p, const wxString& name) {
    wxPoint v(-1, -1);
    p.ReadPoint(name, &v);
    return v;
}

// A base of 0, 100 or none at all is replaced by 100 minus the opacity of the first point, and any
// other base is taken as the user's own and kept.
TEST(ControlPointParameters, TheFirstPointSetsAFullOrEmptyBaseEffectAndLeavesAnyOther) {
    struct Case {
        int base;  // -1: no base-effect parameter yet
        int opacity;
        int expected;
    };
    // Base 100 with a 100 % point gives 0, so the effect shows at the point alone. Base 0 with a 0
    // % point gives 100, so the point cuts a hole in a full effect. Base 40 stays 40 with either
    // opacity.
    const Case cases[] = {{100, 100, 0}, {100, 0, 100}, {0, 0, 100}, {-1, 100, 0}, {40, 100, 40}, {40, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << ", point " << c.opacity << " %");
        DynamicParametersHostIPM p;
        // For -1 the parameter stays absent, which has to act like a base of 100: the row {-1,
        // 100, 0} ends at 0.
        if (c.base >= 0) p.SetInt(ControlPointParameters::BaseName(F), c.base, false);
        ControlPointParameters cp(&p);
        // The return value is the index of the new point, so 0 here and 1 for the second point
        // below.
        EXPECT_EQ(cp.AddSelectionPoint(F, {10, 20}, c.opacity, {300, 200}), 0);
        EXPECT_EQ(GetInt(p, ControlPointParameters::BaseName(F)), c.expected);
        // A second point never changes it.
        EXPECT_EQ(cp.AddSelectionPoint(F, {30, 40}, 100 - c.opacity, {300, 200}), 1);
        EXPECT_EQ(GetInt(p, ControlPointParameters::BaseName(F)), c.expected);
    }
}

TEST(ControlPointParameters, ANewPointIsNumberedByTheCountAndFullyWritten) {
    DynamicParametersHostIPM p;
    ControlPointParameters cp(&p);
    // The count alone is written, with no parameters for points 0 to 2. The next index must come
    // from this count and not from a search for existing points, hence 3, after which the count is
    // 4.
    p.SetInt(ControlPointParameters::CountName(F), 3, false);  // three points the overlay list does not hold yet
    EXPECT_EQ(cp.AddSelectionPoint(F, {12, 34}, 100, {640, 480}), 3);
    const wxString n = ControlPointParameters::PointPrefix(F, 3);
    EXPECT_EQ(n, "tlv3::ContrastOnly.ControlPoint[3].");
    EXPECT_EQ(p.GetString(n + "type"), "selection");
    double size = 0;
    EXPECT_TRUE(p.ReadDouble(n + "size", &size));
    EXPECT_DOUBLE_EQ(size, 0.3);
    EXPECT_EQ(GetInt(p, n + "opacity"), 100);
    EXPECT_EQ(GetPoint(p, n + "pos"), wxPoint(12, 34));
    // A new point starts with pos and OrigPos equal; ImgSize records the image size that these
    // coordinates belong to.
    EXPECT_EQ(GetPoint(p, n + "OrigPos"), wxPoint(12, 34));
    EXPECT_EQ(GetPoint(p, n + "ImgSize"), wxPoint(640, 480));
    EXPECT_EQ(cp.Count(F), 4);
    // A filter that did not raise the count made no point: nothing is completed.
    EXPECT_FALSE(cp.FinishNewPoint(F, 7, {1, 1}, {640, 480}));
    // Refusing index 7 must also leave no half-written point behind, so the absence of its
    // position is checked as well as the return value.
    EXPECT_FALSE(p.Find(ControlPointParameters::PointPrefix(F, 7) + "pos"));
}

TEST(ControlPointParameters, DeletingRenumbersTheRestWithTheirParameters) {
    DynamicParametersHostIPM p;
    p.SetInt(ControlPointParameters::BaseName(F), 100, false);
    ControlPointParameters cp(&p);
    // Position and opacity are derived from i, so each point can be recognised after renumbering:
    // point 2 is at (20, 40) with 52 %. Point 0 gets 100 % so that it pulls the base effect from
    // 100 down to 0.
    for (int i = 0; i < 5; ++i) cp.AddSelectionPoint(F, {i * 10, i * 20}, i == 0 ? 100 : 50 + i, {300, 200});
    ASSERT_EQ(GetInt(p, ControlPointParameters::BaseName(F)), 0);
    // The result maps new indices to old ones: entry 1 is 2, meaning that the new point 1 was
    // point 2 before. A caller can use it to carry along anything it keeps per point.
    EXPECT_EQ(cp.DeletePoints(F, {1, 3}), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(cp.Count(F), 3);
    const int oldOf[3] = {0, 2, 4};
    for (int n = 0; n < 3; ++n) {
        const wxString name = ControlPointParameters::PointPrefix(F, n);
        EXPECT_EQ(GetPoint(p, name + "pos"), wxPoint(oldOf[n] * 10, oldOf[n] * 20)) << n;
        EXPECT_EQ(GetInt(p, name + "opacity"), oldOf[n] == 0 ? 100 : 50 + oldOf[n]) << n;
    }
    // Three points remain at indices 0 to 2, so the parameters under the former indices 3 and 4
    // must be removed and not just left beyond the count.
    EXPECT_EQ(p.Find(ControlPointParameters::PointPrefix(F, 3) + "pos"), nullptr);
    EXPECT_EQ(p.Find(ControlPointParameters::PointPrefix(F, 4) + "type"), nullptr);
    EXPECT_EQ(GetInt(p, ControlPointParameters::BaseName(F)), 0) << "points are left";
    // The last one gone: a base effect of 0 returns to 100.
    EXPECT_EQ(cp.DeletePoints(F, {0, 1, 2}), std::vector<int>{});
    EXPECT_EQ(cp.Count(F), 0);
    EXPECT_EQ(GetInt(p, ControlPointParameters::BaseName(F)), 100);
}

TEST(ControlPointParameters, DuplicatesStayInsideTheImage) {
    DynamicParametersHostIPM p;
    ControlPointParameters cp(&p);
    cp.AddSelectionPoint(F, {290, 100}, 60, {300, 200});
    cp.AddSelectionPoint(F, {50, 190}, 70, {300, 200});
    const wxRect image(0, 0, 300, 200);
    const std::vector<ControlPointSlider> sliders{{"opacity", true}};
    // The offset of 30 applies to both axes: (290, 100) would become (320, 130), and x is held at
    // 299, the last column of a 300 pixel wide image.
    EXPECT_EQ(cp.DuplicatePoint(F, 0, 30, image, sliders, {300, 200}), 2);
    EXPECT_EQ(GetPoint(p, ControlPointParameters::PointPrefix(F, 2) + "pos"), wxPoint(299, 130));
    EXPECT_EQ(GetInt(p, ControlPointParameters::PointPrefix(F, 2) + "opacity"), 60);
    // Here y is the one held back: (50, 190) plus 30 is (80, 220), and the last row is 199.
    EXPECT_EQ(cp.DuplicatePoint(F, 1, 30, image, sliders, {300, 200}), 3);
    EXPECT_EQ(GetPoint(p, ControlPointParameters::PointPrefix(F, 3) + "pos"), wxPoint(80, 199));
    // Dragged duplicates sit on their source.
    EXPECT_EQ(cp.DuplicatePoint(F, 1, 0, image, sliders, {300, 200}), 4);
    EXPECT_EQ(GetPoint(p, ControlPointParameters::PointPrefix(F, 4) + "pos"), wxPoint(50, 190));
    // Index 9 does not exist, so the call returns -1 and the count stays at the two originals plus
    // three duplicates.
    EXPECT_EQ(cp.DuplicatePoint(F, 9, 30, image, sliders, {300, 200}), -1);
    EXPECT_EQ(cp.Count(F), 5);
}

TEST(ControlPointParameters, OnlyTheCurrentFiltersListWritesADraggedPoint) {
    DynamicParametersHostIPM p;
    ControlPointParameters cp(&p);
    cp.AddSelectionPoint(F, {10, 10}, 100, {300, 200});
    const wxString other = "tlv3::FilmGrain";
    // The two filter names differ, so the call reports false and the point keeps its old position.
    // With equal names, below, the drag updates pos, OrigPos and size together.
    EXPECT_FALSE(cp.WriteDraggedPoint(other, F, 0, {99, 99}, 0.5, {300, 200}));
    EXPECT_EQ(GetPoint(p, ControlPointParameters::PointPrefix(F, 0) + "pos"), wxPoint(10, 10));
    EXPECT_TRUE(cp.WriteDraggedPoint(F, F, 0, {99, 98}, 0.5, {300, 200}));
    EXPECT_EQ(GetPoint(p, ControlPointParameters::PointPrefix(F, 0) + "pos"), wxPoint(99, 98));
    EXPECT_EQ(GetPoint(p, ControlPointParameters::PointPrefix(F, 0) + "OrigPos"), wxPoint(99, 98));
    double size = 0;
    p.ReadDouble(ControlPointParameters::PointPrefix(F, 0) + "size", &size);
    EXPECT_DOUBLE_EQ(size, 0.5);
}

TEST(ControlPointParameters, DeletingTwoAsksUnlessTheUserSaidNotTo) {
    // The strings must be loaded before the first Translate, and under "@IPMHost", the prefix of
    // the keys looked up below. FreeLocalization comes last, after the final lookup.
    InitLocalization("en", "us", true);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    wxMemoryConfig settings;
    int asked = 0;
    wxString lastMessage;
    int answer = kAnswerNo;
    // Captured by reference, so assigning answer between calls changes what the simulated user
    // replies.
    auto ask = [&](const wxString& m, bool withFlag) {
        ++asked;
        lastMessage = m;
        EXPECT_TRUE(withFlag);
        return answer;
    };
    EXPECT_EQ(AskBeforeDeleting(&settings, 1, false, ask), kAnswerYes);
    EXPECT_EQ(asked, 0) << "one point goes without a question";
    EXPECT_EQ(AskBeforeDeleting(&settings, 2, false, ask), kAnswerNo);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastMessage, Translate("@IPMHost.WarningsErrors.WarningDelCP"));
    answer = kAnswerYesRemember;
    // The caller sees a plain yes; the "remember" part is turned into the stored flag and does not
    // leak out as a separate answer.
    EXPECT_EQ(AskBeforeDeleting(&settings, 2, false, ask), kAnswerYes);
    // Starts as true so that a flag that was not stored fails the check.
    bool flag = true;
    settings.Read("ShowWarningDelCP", &flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(AskBeforeDeleting(&settings, 3, false, ask), kAnswerYes);
    EXPECT_EQ(asked, 2) << "not asked again";
    // The reset has its own question and flag.
    answer = kAnswerNo;
    // The remembered yes for deleting does not carry over: the reset still asks, and the no is
    // returned.
    EXPECT_EQ(AskBeforeDeleting(&settings, 2, true, ask), kAnswerNo);
    EXPECT_EQ(lastMessage, Translate("@IPMHost.WarningsErrors.WarningResetCP"));
    FreeLocalization();
}

// ---------------------------------------------------------------- image states

struct ThreeImages {
    // The parameter set stands for the settings on screen, while each list entry holds its image's
    // own settings as a block. ImageStates gets pointers to both, so they have to outlive it.
    DynamicParametersHostIPM p;
    ImageParametersList list;
    ThreeImages() {
        for (int i = 0; i < 3; ++i) list.push_back(std::make_unique<ImageListEntry>());
        // Different from F, so the tests can tell start-up settings from what the user picks
        // later.
        p.SetString("SelectedFilter", "tlv3::FilmGrain", false);
    }
};

TEST(ImageStates, AFirstShowingHasNoPointsAndComingBackRestoresThem) {
    ThreeImages t;
    ImageStates states(&t.p, &t.list);
    // The argument is the index of the first new image; the later-start test passes 3 after
    // appending entries 3 and 4.
    states.OnImagesAdded(0);  // the window opens with the start-up settings
    EXPECT_EQ(states.ShowImageState(0), "tlv3::FilmGrain");
    // The user picks a filter and places two points on image 0.
    t.p.SetString("SelectedFilter", F, false);
    t.p.SetInt(F + ".slider1val", 80, false);
    ControlPointParameters cp(&t.p);
    cp.AddSelectionPoint(F, {5, 5}, 100, {100, 100});
    cp.AddSelectionPoint(F, {50, 50}, 0, {100, 100});
    // Saving moves the points into the image's block and out of the shared parameters. It has to
    // come before another image is shown, or that image would inherit them.
    states.SaveImageState(0);
    EXPECT_EQ(cp.Count(F), 0) << "leaving an image takes its points along";
    // Image 1, never shown: the settings on screen, without points.
    EXPECT_EQ(states.ShowImageState(1), F);
    EXPECT_EQ(GetInt(t.p, F + ".slider1val"), 80);
    EXPECT_EQ(cp.Count(F), 0);
    EXPECT_EQ(GetInt(t.p, ControlPointParameters::BaseName(F)), 100) << "a base effect of 0 went back to 100";
    // Image 1 now differs from image 0 (20 against 80), so the two returns below show that neither
    // block overwrote the other.
    t.p.SetInt(F + ".slider1val", 20, false);
    states.SaveImageState(1);
    // Back to image 0: its own points and value.
    EXPECT_EQ(states.ShowImageState(0), F);
    EXPECT_EQ(cp.Count(F), 2);
    EXPECT_EQ(GetPoint(t.p, ControlPointParameters::PointPrefix(F, 1) + "pos"), wxPoint(50, 50));
    EXPECT_EQ(GetInt(t.p, F + ".slider1val"), 80);
    // The 0 comes from the first point, placed at 100 %; it was saved with image 0 although the
    // screen went back to 100 in between.
    EXPECT_EQ(GetInt(t.p, ControlPointParameters::BaseName(F)), 0);
    states.SaveImageState(0);
    // Image 1 keeps its own value.
    states.ShowImageState(1);
    EXPECT_EQ(GetInt(t.p, F + ".slider1val"), 20);
}

TEST(ImageStates, ImagesNeverShownTakeTheShownFilterAtOk) {
    ThreeImages t;
    ImageStates states(&t.p, &t.list);
    states.OnImagesAdded(0);
    states.ShowImageState(0);
    t.p.SetString("SelectedFilter", F, false);
    t.p.SetInt(F + ".slider1val", 77, false);
    ControlPointParameters(&t.p).AddSelectionPoint(F, {5, 5}, 100, {100, 100});
    // No SaveImageState call precedes this, so PrepareRun itself has to store the shown image 0 as
    // well as fill in images 1 and 2.
    states.PrepareRun(0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DynamicParametersHostIPM block;
        ASSERT_TRUE(ReadParameterBlock(block, t.list[size_t(i)]->parameterBlock, false));
        EXPECT_EQ(block.GetString("SelectedFilter"), F);
        EXPECT_EQ(GetInt(block, F + ".slider1val"), 77);
        EXPECT_EQ(ControlPointParameters(&block).Count(F), i == 0 ? 1 : 0) << "points only where they were placed";
        // Without points a base of 0 would leave the filter with no effect on images 1 and 2, so
        // their blocks carry 100.
        EXPECT_EQ(GetInt(block, ControlPointParameters::BaseName(F)), i == 0 ? 0 : 100);
    }
}

TEST(ImageStates, ImagesAddedByALaterStartTakeTheShownSettings) {
    ThreeImages t;
    ImageStates states(&t.p, &t.list);
    states.OnImagesAdded(0);
    states.ShowImageState(0);
    t.p.SetString("SelectedFilter", F, false);
    t.p.SetInt(F + ".slider1val", 33, false);
    ControlPointParameters(&t.p).AddSelectionPoint(F, {5, 5}, 100, {100, 100});
    t.list.push_back(std::make_unique<ImageListEntry>());
    t.list.push_back(std::make_unique<ImageListEntry>());
    states.OnImagesAdded(3);
    for (size_t i = 3; i < 5; ++i) {
        DynamicParametersHostIPM block;
        ASSERT_TRUE(ReadParameterBlock(block, t.list[i]->parameterBlock, false));
        EXPECT_EQ(block.GetString("SelectedFilter"), F);
        EXPECT_EQ(GetInt(block, F + ".slider1val"), 33);
        EXPECT_EQ(ControlPointParameters(&block).Count(F), 0);
    }
    // The block of an image already listed is not touched.
    DynamicParametersHostIPM first;
    // Image 1 got its block at the first OnImagesAdded, before the filter was changed, and still
    // names the start-up filter.
    ASSERT_TRUE(ReadParameterBlock(first, t.list[1]->parameterBlock, false));
    EXPECT_EQ(first.GetString("SelectedFilter"), "tlv3::FilmGrain");
}

TEST(ImageStates, ABrokenBlockIsNotRead) {
    DynamicParametersHostIPM p;
    std::vector<uint8_t> block = WriteParameterBlock(p);
    // Half a block stands for one cut short; the empty block below is the other input that has to
    // be refused.
    block.resize(block.size() / 2);
    EXPECT_FALSE(ReadParameterBlock(p, block, false));
    EXPECT_FALSE(ReadParameterBlock(p, {}, false));
}

// ---------------------------------------------------------------- OK and Cancel

TEST(OkSequence, OkWaitsForTheJobInFlightThenStartsTheRun) {
    // The sequence only returns what to do next; the test plays the window and feeds the requested
    // events back in.
    OkSequence s;
    EXPECT_TRUE(s.PressOk());
    EXPECT_TRUE(s.PauseJobs()) << "no new job starts after OK";
    EXPECT_FALSE(s.PressOk()) << "a second OK does nothing";
    // The window's own event (OK pressed) arrives while a job still runs: nothing happens.
    EXPECT_EQ(s.OnJobDone(false, OkSequence::kOkPressed, true), OkSequence::Action::None);
    // That job's event: no job left, the run is requested.
    EXPECT_EQ(s.OnJobDone(true, OkSequence::kJobEnded, false), OkSequence::Action::PostStartRun);
    EXPECT_EQ(s.OnJobDone(true, OkSequence::kJobEnded, false), OkSequence::Action::None)
        << "a stray job event starts nothing";
    // The run begins with this second event, and the state becomes running once RunStarted reports
    // it.
    EXPECT_EQ(s.OnJobDone(false, OkSequence::kStartRun, false), OkSequence::Action::StartRun);
    s.RunStarted();
    EXPECT_EQ(s.GetState(), OkSequence::kRunning);
    EXPECT_FALSE(s.RunEnded(0));
    EXPECT_EQ(s.OnJobDone(false, OkSequence::kJobEnded, false), OkSequence::Action::Close);
    EXPECT_EQ(s.PendingEndCode(), 5100);
}

TEST(OkSequence, OkWhileIdleStartsAfterTwoPasses) {
    OkSequence s;
    s.PressOk();
    // With no job running, the OK event itself leads to PostStartRun, and the posted event then
    // starts the run.
    EXPECT_EQ(s.OnJobDone(false, OkSequence::kOkPressed, false), OkSequence::Action::PostStartRun);
    EXPECT_EQ(s.OnJobDone(false, OkSequence::kStartRun, false), OkSequence::Action::StartRun);
}

TEST(OkSequence, AFileGoneDuringTheRunLeavesTheList) {
    OkSequence s;
    s.PressOk();
    s.OnJobDone(false, OkSequence::kOkPressed, false);
    s.OnJobDone(false, OkSequence::kStartRun, false);
    s.RunStarted();
    // RunEnded returns true for this code and false for 0, which tells the caller whether to drop
    // the file from the list. The sequence reaches kDone all the same, so the missing file does
    // not keep the window open.
    EXPECT_TRUE(s.RunEnded(kFetchNoWorkingCopy));
    EXPECT_EQ(s.GetState(), OkSequence::kDone);
}

}  // namespace
