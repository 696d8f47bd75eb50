/*
 * Exercises a set of named, typed parameters that can be tied to controls. Values enter through
 * typed setters, text setters or cloned parameters, and a push carries an accepted value on to a
 * bound FakeControl, whose record the tests compare. Dotted names matter because a control bound
 * to an ancestor can receive the push for a descendant, by rules that differ between SetPoint and
 * SetFromString. The remaining tests cover backup and restore, membership, iteration and creation
 * by class name. Order counts in many of them: creating a parameter does not push, so a test that
 * expects a push creates the parameter first and then sets it again.
 */
#include <gtest/gtest.h>

#include <set>

#include "FakeControl.h"
#include "core/DynamicParameters.h"

namespace {

// Walks from the given iterator to the end of its set and collects the names in the set's own
// order. The iterator is taken by value, so the caller's one does not move.
std::vector<wxString> Names(const DynamicParameters& set, ParamIterator it) {
    std::vector<wxString> names;
    for (; it != set.GetEndIterator(); ++it) names.push_back(it.GetName());
    return names;
}

TEST(DynamicParametersTyped, SetterCreatesWithoutPushing) {
    DynamicParametersHostIPM set;
    FakeControl control;
    // Binding the missing name "f" creates a parameter for it, so "f.a" and "f.p" have a bound
    // ancestor. The setters below ask for a push, yet creating a parameter sends nothing.
    set.BindControl("f", &control, false);
    EXPECT_TRUE(set.SetInt("f.a", 5, true));
    EXPECT_TRUE(set.SetPoint("f.p", wxPoint(1, 1), true));
    EXPECT_TRUE(control.pushes.empty());
    int value = 0;
    EXPECT_TRUE(set.ReadInt("f.a", &value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(set.Find("f.a")->IsLinked());
}

TEST(DynamicParametersTyped, AnotherTypeIsRefusedAndSaysSo) {
    DynamicParametersHostIPM set;
    // The first setter fixes the type as int. Later setters of other types return false and leave
    // the 7 in place, whether they take a value or text.
    set.SetInt("a", 7, false);
    EXPECT_FALSE(set.SetDouble("a", 1.5, true));
    EXPECT_FALSE(set.SetDoubleFromString("a", "1.5"));
    EXPECT_FALSE(set.SetString("a", "x", false));
    EXPECT_FALSE(set.SetPoint("a", wxPoint(1, 1), true));
    EXPECT_EQ(set.Find("a")->GetType(), kParamInt);
    EXPECT_EQ(set.GetDouble("a"), 0.0);
    EXPECT_EQ(set.GetInt("a"), 7);
    // GetDouble answers a wrong type with the default 0.0, which looks like a real value.
    // ReadDouble reports the mismatch and leaves the output as it was, so only the Read form tells
    // the two cases apart.
    double untouched = 4.0;
    EXPECT_FALSE(set.ReadDouble("a", &untouched));
    EXPECT_EQ(untouched, 4.0);
}

TEST(DynamicParametersTyped, GettersGiveDefaultsForMissingNames) {
    DynamicParametersHostIPM set;
    EXPECT_EQ(set.GetInt("x"), 0);
    EXPECT_FALSE(set.GetBool("x"));
    EXPECT_EQ(set.GetPoint("x"), wxPoint(0, 0));
    EXPECT_EQ(set.GetSize("x"), wxSize(0, 0));
    EXPECT_EQ(set.GetRect("x"), wxRect(0, 0, 0, 0));
    EXPECT_EQ(set.GetString("x"), "");
    EXPECT_EQ(set.GetColour("x"), wxColour(0, 0, 0, 255));
    EXPECT_EQ(set.GetControlPoint("x"), nullptr);
    EXPECT_EQ(set.GetBmpHandle("x"), nullptr);
    EXPECT_FALSE(set.GetBitmap("x").IsOk());
    // Asking for a missing name does not create it, so the set is still empty after all the
    // getters above.
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST(DynamicParametersTyped, TextSettersReportUnparsableText) {
    DynamicParametersHostIPM set;
    EXPECT_FALSE(set.SetIntFromString("n", "twelve"));
    EXPECT_FALSE(set.Has("n"));  // nothing made from a bad text
    EXPECT_TRUE(set.SetIntFromString("n", "12"));
    // The whole text has to be an integer. "1e3" is refused rather than read as 1 or 1000, and the
    // earlier 12 stays.
    EXPECT_FALSE(set.SetIntFromString("n", "1e3"));
    EXPECT_EQ(set.GetInt("n"), 12);
    EXPECT_TRUE(set.SetPointFromString("p", "(1,2)"));
    EXPECT_TRUE(set.SetSizeFromString("s", "(3,4)"));
    EXPECT_TRUE(set.SetRectFromString("r", "(1,2,3,4)"));
    EXPECT_TRUE(set.SetColourFromString("c", "(1,2,3)"));
    // Channels end at 255, so 256 makes the whole text invalid and the colour set just before
    // remains (1,2,3).
    EXPECT_FALSE(set.SetColourFromString("c", "(256,2,3)"));
    EXPECT_TRUE(set.SetColorExtFromString("e", "1,2,3,Gray,4"));
    EXPECT_TRUE(set.SetBoolFromString("b", "yes"));
    EXPECT_TRUE(set.SetDoubleFromString("d", "0.25"));
    // The second and third numbers are the position, which is why the point read back below lies
    // at (1,2).
    EXPECT_TRUE(set.SetControlPointFromString("cp", "0,1,2,3,4,0,0,5,6,7,8,9,10,11"));
    EXPECT_EQ(set.GetPoint("p"), wxPoint(1, 2));
    EXPECT_EQ(set.GetSize("s"), wxSize(3, 4));
    EXPECT_EQ(set.GetRect("r"), wxRect(1, 2, 3, 4));
    EXPECT_EQ(set.GetColour("c"), wxColour(1, 2, 3));
    EXPECT_TRUE(set.GetBool("b"));
    EXPECT_EQ(set.GetDouble("d"), 0.25);
    ControlPoint* point = nullptr;
    EXPECT_TRUE(set.ReadControlPoint("cp", &point));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetPosition(), wxPoint(1, 2));
}

TEST(DynamicParametersTyped, SettersPushTheFullNameWhenLinkedAndBound) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.SetString("f.t", "a", false);
    set.SetColour("f.c", wxColour(1, 2, 3), false);
    set.SetSize("f.s", wxSize(1, 1));
    // Binding comes after the values exist, so each parameter is linked itself and no ancestor is
    // needed for the pushes below.
    set.BindControl("f.t", &control, false);
    set.BindControl("f.c", &control, false);
    set.BindControl("f.s", &control, false);
    set.SetString("f.t", wxString::FromUTF8("ä"), true);
    set.SetColour("f.c", wxColour(4, 5, 6), true);
    set.SetColour("f.c", wxColour(7, 8, 9), false);
    set.SetSize("f.s", wxSize(2, 2));  // sizes never push
    // Two pushes remain from four setter calls: the colour (7,8,9) was set with push off, and the
    // size setter has no push argument. The alpha of 255 comes from wxColour's default.
    const std::vector<Pushed> expected = {{"f.t", 8, wxString::FromUTF8("ä")}, {"f.c", 7, "(4,5,6,255)"}};
    EXPECT_EQ(control.pushes, expected);
}

TEST(DynamicParametersTyped, ColorExtNullMeansZeroAndNullOutTestsTheType) {
    DynamicParametersHostIPM set;
    // A null source still creates the parameter, with a zero value, so the 9 placed in value below
    // must be overwritten by the read.
    EXPECT_TRUE(set.SetColorExt("e", nullptr, false));
    ColorExt value;
    value.red = 9;
    EXPECT_TRUE(set.ReadColorExt("e", &value));
    EXPECT_EQ(value, ColorExt{});
    EXPECT_TRUE(set.ReadColorExt("e", nullptr));
    set.SetInt("i", 1, false);
    EXPECT_FALSE(set.ReadColorExt("i", nullptr));
}

TEST(DynamicParametersTyped, HistogramTableControlPointAndBitmap) {
    DynamicParametersHostIPM set;
    // With no data given, the histogram gets the default shape of 4 channels by 256 bins.
    EXPECT_TRUE(set.SetHistogram("h", nullptr));
    const auto* histogram = static_cast<const HistogramParam*>(set.Find("h"));
    EXPECT_EQ(histogram->GetChannelCount(), 4);
    EXPECT_EQ(histogram->GetBinCount(), 256);

    EXPECT_TRUE(set.SetLUT("l", nullptr));
    std::uint8_t bytes[2] = {5, 6};
    // Two entries of one byte each, so the table's data is exactly the two bytes above.
    const LookupTable small{2, 1, bytes};
    EXPECT_TRUE(set.SetLUT("l", &small));
    EXPECT_TRUE(set.SetLUT("l", nullptr));  // ignored on an existing table
    LookupTable out;
    EXPECT_TRUE(set.ReadLUT("l", &out));
    EXPECT_EQ(out.entryCount, 2);
    ASSERT_NE(out.data, nullptr);
    EXPECT_EQ(out.data[1], 6);
    EXPECT_NE(out.data, bytes);
    // ReadLUT delivered data that is not the caller's array, and the reader gives it back through
    // ReleaseLookupTable.
    ReleaseLookupTable(&out);

    ControlPoint point(1);
    point.SetValue(0, 3.0);
    // Unlike the histogram and the table, a control point cannot be made from null.
    EXPECT_FALSE(set.SetControlPoint("cp", nullptr));
    EXPECT_TRUE(set.SetControlPoint("cp", &point));
    point.SetValue(0, 4.0);
    EXPECT_EQ(set.GetControlPoint("cp")->GetValue(0), 3.0);  // the set holds its own copy

    const wxBitmap* handle = reinterpret_cast<const wxBitmap*>(&point);  // never dereferenced here
    EXPECT_TRUE(set.SetBmpHandle("bmp", handle));
    EXPECT_EQ(set.GetBmpHandle("bmp"), handle);
}

TEST(DynamicParametersControls, BindOnMissingNameMakesAnIntZero) {
    DynamicParametersHostIPM set;
    FakeControl control;
    EXPECT_TRUE(set.BindControl("f.a", &control, true));
    EXPECT_EQ(set.Find("f.a")->GetType(), kParamInt);
    EXPECT_EQ(set.GetInt("f.a"), 0);
    // Binding has already made "f.a" an int, so a string is refused. Code that needs another type
    // must set the value before it binds.
    EXPECT_FALSE(set.SetString("f.a", "text", true));
    EXPECT_EQ(set.GetControl("f.a"), &control);
    set.EnableControl("f.a", false);
    EXPECT_FALSE(control.enabled);
    set.UnbindControl("f.a");
    EXPECT_EQ(set.GetControl("f.a"), nullptr);
    EXPECT_EQ(set.GetControl("missing"), nullptr);
    set.EnableControl("missing", true);  // nothing to reach
}

TEST(DynamicParametersControls, UnbindAllRestoresUnlessKept) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.SetInt("a", 1, false);
    set.SetInt("b", 1, false);
    set.BindControl("a", &control, false);  // takes a backup
    set.SetInt("a", 2, false);
    set.SetInt("b", 2, false);
    // With false the linked parameter goes back to the value backed up when it was bound: "a" was
    // 1 at binding and 2 since, so it returns to 1.
    set.UnbindAllControls(false);
    EXPECT_EQ(set.GetInt("a"), 1);
    EXPECT_EQ(set.GetInt("b"), 2);  // not linked: left alone
    EXPECT_EQ(set.GetControl("a"), nullptr);
}

TEST(DynamicParametersControls, BackupAllAndRestoreAll) {
    DynamicParametersHostIPM set;
    set.SetInt("a", 1, false);
    set.BackupAll();
    set.SetInt("a", 2, false);
    // "b" is created after BackupAll and has no backup, so RestoreAll leaves its 3 alone.
    set.SetInt("b", 3, false);
    set.RestoreAll();
    EXPECT_EQ(set.GetInt("a"), 1);
    EXPECT_EQ(set.GetInt("b"), 3);
}

TEST(DynamicParametersControls, IntThroughControlTakesTheControlsAnswer) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.SetIntThroughControl("a", 5);  // missing: nothing
    EXPECT_FALSE(set.Has("a"));
    set.SetInt("a", 1, false);
    set.SetIntThroughControl("a", 5);  // unbound: not stored
    EXPECT_EQ(set.GetInt("a"), 1);
    set.BindControl("a", &control, false);
    control.answer = 40;  // the control clamps
    // The control is sent 50 and then asked for its value. It answers 40, and that answer is what
    // the parameter stores.
    set.SetIntThroughControl("a", 50);
    EXPECT_EQ(set.GetInt("a"), 40);
    EXPECT_EQ(control.pushes, (std::vector<Pushed>{{"a", 1, "50"}}));
    // Without an answer the control's GetValue returns false, so the parameter keeps 40 and does
    // not take the 60.
    control.answer.reset();
    set.SetIntThroughControl("a", 60);
    EXPECT_EQ(set.GetInt("a"), 40);
}

// The two ancestor rules: SetPoint tries every proper ancestor down to the first component;
// the walk of SetFromString tries the name and ancestors that still contain a dot.
TEST(DynamicParametersAncestors, ControlUnderTheFirstComponent) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.BindControl("x", &control, false);
    // The first call only creates "x.y"; the second one updates it. As "x.y" is not linked itself,
    // the push climbs to the control on "x" but carries the full name.
    set.SetPoint("x.y", wxPoint(0, 0), false);
    set.SetPoint("x.y", wxPoint(1, 2), true);
    EXPECT_EQ(control.pushes, (std::vector<Pushed>{{"x.y", 4, "(1,2)"}}));
    control.pushes.clear();
    EXPECT_TRUE(set.SetFromString("x.y", "(3,4)", true, true));
    // The walk tries "x.y", which has no control, and stops there because "x" contains no dot. The
    // value is stored all the same.
    EXPECT_TRUE(control.pushes.empty());
    EXPECT_EQ(set.GetPoint("x.y"), wxPoint(3, 4));
}

TEST(DynamicParametersAncestors, ControlUnderTheFullName) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.SetPoint("x.y", wxPoint(0, 0), false);
    set.BindControl("x.y", &control, false);
    set.SetPoint("x.y", wxPoint(1, 2), true);
    EXPECT_TRUE(set.SetFromString("x.y", "(3,4)", true, true));
    const std::vector<Pushed> expected = {{"x.y", 4, "(1,2)"}, {"x.y", 4, "(3,4)"}};
    EXPECT_EQ(control.pushes, expected);
}

TEST(DynamicParametersAncestors, WalkReachesTheNearestDottedAncestor) {
    DynamicParametersHostIPM set;
    FakeControl near, far;
    set.BindControl("f.curve", &near, false);
    set.BindControl("f", &far, false);
    // The walk goes from "f.curve.points.3" to "f.curve.points" and then "f.curve", where it finds
    // near and ends. The parameter must exist beforehand, since SetFromString does not create one.
    set.SetInt("f.curve.points.3", 0, false);
    EXPECT_TRUE(set.SetFromString("f.curve.points.3", "17", true, true));
    EXPECT_EQ(near.pushes, (std::vector<Pushed>{{"f.curve.points.3", 1, "17"}}));
    EXPECT_TRUE(far.pushes.empty());
}

TEST(DynamicParametersAncestors, LinkedPointWithoutControlStops) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.BindControl("x", &control, false);
    set.SetPoint("x.y", wxPoint(0, 0), false);
    FakeControl own;
    set.BindControl("x.y", &own, false);
    set.UnbindControl("x.y");  // linked stays, no control
    // Being linked makes SetPoint use the parameter's own control and not climb. That control is
    // gone, so the one on "x" hears nothing either.
    set.SetPoint("x.y", wxPoint(5, 5), true);
    EXPECT_TRUE(control.pushes.empty());
    EXPECT_TRUE(own.pushes.empty());
}

TEST(DynamicParametersText, SetFromStringPushesByItselfWithoutViaAncestor) {
    DynamicParametersHostIPM set;
    FakeControl control;
    set.SetPoint("f.p", wxPoint(0, 0), false);
    set.BindControl("f.p", &control, false);
    EXPECT_TRUE(set.SetFromString("f.p", "(3,4)", true, false));
    // Without the ancestor walk the point sends its coordinates as two ints named "x" and "y", not
    // one point under its full name. A control has to expect both forms.
    const std::vector<Pushed> expected = {{"x", 1, "3"}, {"y", 1, "4"}};
    EXPECT_EQ(control.pushes, expected);
}

TEST(DynamicParametersText, SetFromStringSaysWhenItCannotApply) {
    DynamicParametersHostIPM set;
    FakeControl control;
    EXPECT_FALSE(set.SetFromString("missing", "1", true, true));
    EXPECT_FALSE(set.Has("missing"));
    set.SetInt("f.a", 1, false);
    set.BindControl("f.a", &control, false);
    // The text is parsed before anything changes, so a failure leaves the value 1 and pushes
    // nothing.
    EXPECT_FALSE(set.SetFromString("f.a", "one", true, true));
    EXPECT_EQ(set.GetInt("f.a"), 1);
    EXPECT_TRUE(control.pushes.empty());
}

TEST(DynamicParametersMembership, RenameRemoveSetParamIsEqual) {
    DynamicParametersHostIPM set;
    set.SetInt("a", 1, false);
    set.SetString("b", "text", false);
    // Renaming onto a taken name replaces what was there: the string under "b" is gone and "b" is
    // now the int 1.
    EXPECT_TRUE(set.Rename("a", "b"));
    EXPECT_FALSE(set.Has("a"));
    EXPECT_EQ(set.Find("b")->GetType(), kParamInt);
    EXPECT_EQ(set.GetInt("b"), 1);
    EXPECT_FALSE(set.Rename("a", "c"));
    // Renaming a parameter to its own name succeeds and must not remove it, as replacing the
    // target otherwise would.
    EXPECT_TRUE(set.Rename("b", "b"));
    EXPECT_EQ(set.GetInt("b"), 1);

    const DoubleParam half(0.5);
    // SetParam is not bound by the existing type as the typed setters are: the int under "b"
    // becomes a double.
    set.SetParam("b", &half);
    EXPECT_EQ(set.GetDouble("b"), 0.5);
    EXPECT_TRUE(set.IsEqual("b", &half));
    EXPECT_NE(set.Find("b"), &half);  // a clone
    // A null parameter is ignored and does not remove the entry.
    set.SetParam("b", nullptr);
    EXPECT_TRUE(set.Has("b"));
    EXPECT_FALSE(set.IsEqual("b", nullptr));
    EXPECT_FALSE(set.IsEqual("none", &half));
    const IntParam one(1);
    EXPECT_FALSE(set.IsEqual("b", &one));

    EXPECT_TRUE(set.Remove("b"));
    EXPECT_FALSE(set.Remove("b"));
    set.SetInt("c", 1, false);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST(DynamicParametersIteration, EmptySetIteratorsStartAtTheEnd) {
    DynamicParametersHostIPM set;
    EXPECT_EQ(set.GetIterator(), set.GetEndIterator());
    EXPECT_EQ(set.GetPrefixIterator("f."), set.GetEndIterator());
    EXPECT_EQ(set.GetLinkedIterator(true), set.GetEndIterator());
    EXPECT_EQ(set.GetLinkedIterator(false), set.GetEndIterator());
}

TEST(DynamicParametersIteration, ByPrefixAndByLink) {
    DynamicParametersHostIPM set;
    FakeControl control;
    // "f" and "fg.3" are there to separate the two prefixes. A prefix is compared as plain text,
    // so "f" matches four names while "f." matches only "f.1" and "f.2".
    for (const char* name : {"a.x", "f.1", "f.2", "fg.3", "g.4", "f"}) set.SetInt(name, 0, false);
    set.BindControl("f.2", &control, false);
    set.BindControl("g.4", &control, false);

    // Comparing as sorted sets keeps the checks independent of the order in which the set
    // iterates.
    auto sorted = [](std::vector<wxString> v) { return std::set<wxString>(v.begin(), v.end()); };
    EXPECT_EQ(sorted(Names(set, set.GetPrefixIterator("f."))), (std::set<wxString>{"f.1", "f.2"}));
    EXPECT_EQ(sorted(Names(set, set.GetPrefixIterator("f"))), (std::set<wxString>{"f", "f.1", "f.2", "fg.3"}));
    EXPECT_TRUE(Names(set, set.GetPrefixIterator("zz")).empty());
    EXPECT_EQ(sorted(Names(set, set.GetLinkedIterator(true))), (std::set<wxString>{"f.2", "g.4"}));
    // Two of the six parameters were bound above, which leaves 6 - 2 = 4 unlinked.
    EXPECT_EQ(Names(set, set.GetLinkedIterator(false)).size(), 4u);
    EXPECT_EQ(Names(set, set.GetIterator()).size(), 6u);

    ParamIterator it = set.GetPrefixIterator("g.");
    ASSERT_NE(it, set.GetEndIterator());
    EXPECT_EQ(it.GetEntry().name, "g.4");
    // The entry points at the parameter held by the set, not at a copy.
    EXPECT_EQ(it.GetEntry().param, set.Find("g.4"));
}

TEST(DynamicParametersClasses, CreatableByName) {
    // wxWidgets looks the class up by its registered name and returns a new object that the caller
    // must delete.
    wxObject* made = wxCreateDynamicObject("DynamicParametersHostIPM");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(DynamicParametersCommon)));
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(DynamicParameters)));
    delete made;
    made = wxCreateDynamicObject("DynamicParametersCommon");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->IsKindOf(wxCLASSINFO(DynamicParametersHostIPM)));
    delete made;
    // The base class is known to the class registry, as the IsKindOf check above shows, but it
    // cannot be instantiated, so the result is null.
    EXPECT_EQ(wxCreateDynamicObject("DynamicParameters"), nullptr);
}

}  // namespace
