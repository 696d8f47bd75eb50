/*
 * Checks how a filter's parameters are saved to, loaded from and deleted from numbered slots in a
 * wxFileConfig. Most tests fill a parameter set, call SaveSlot and, where loading matters, read
 * the entries back into a second set. ConfigFrom and Reloaded keep this in memory, and the last
 * test goes through a real file. Loading fills parameters that exist or have an existing ancestor,
 * so the target set has to be prepared before LoadSlot.
 */
#include <gtest/gtest.h>

#include <memory>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>

#include "FakeControl.h"
#include "core/DynamicParameters.h"

namespace {

// wxConfig splits paths at '/', so the colons and dots in these names stay part of one flat key.
const wxString kFilter = "tlv3::Colorize";

std::unique_ptr<wxFileConfig> ConfigFrom(const wxString& text) {
    wxStringInputStream in(text);
    // The constructor parses the whole stream, so the local stream may end with this function. The
    // result has no file behind it.
    return std::make_unique<wxFileConfig>(in, wxConvUTF8);
}

// Saved to text and parsed again, as a slot file would be between two runs.
std::unique_ptr<wxFileConfig> Reloaded(wxFileConfig& config) {
    wxStringOutputStream out;
    EXPECT_TRUE(config.Save(out, wxConvUTF8));
    return ConfigFrom(out.GetString());
}

std::vector<wxString> Keys(wxConfigBase& config) {
    std::vector<wxString> keys;
    wxString key;
    long cookie = 0;
    // Walks the entries of the current group only. They are sorted afterwards, so comparisons do
    // not depend on the order of listing.
    for (bool more = config.GetFirstEntry(key, cookie); more; more = config.GetNextEntry(key, cookie))
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void FillFilter(DynamicParameters& set) {
    set.SetInt(kFilter + ".slider1val", 42, false);
    set.SetDouble(kFilter + ".strength", 0.1, false);
    set.SetString(kFilter + ".label", wxString::FromUTF8("Größe"), false);
    set.SetPoint(kFilter + ".positionPicker", wxPoint(-1, -1), false);
    // From here on nothing belongs in a saved slot: the count, the control point, SliderBaseEffect
    // and the histogram are skipped, and the last entry belongs to another filter.
    set.SetInt(kFilter + ".ControlPointCount", 2, false);
    set.SetPoint(kFilter + ".ControlPoint[0].pos", wxPoint(5, 5), false);
    set.SetInt(kFilter + ".SliderBaseEffect", 100, false);
    set.SetHistogram(kFilter + ".AdvancedHistogram", nullptr);
    set.SetInt("tlv3::Other.slider1val", 7, false);
}

TEST(QuickSaveSlot, SaveWritesTheFiltersSlotEntriesOnly) {
    DynamicParametersHostIPM set;
    FillFilter(set);
    // The slot's name is already there, and saving must leave it as it is.
    auto config = ConfigFrom("__SLOTNAME2=Mine\n");
    set.SaveSlot(kFilter, "2", config.get());
    auto reloaded = Reloaded(*config);
    // The filter name appears twice in a key, first with the slot number:
    // tlv3::Colorize[2].tlv3::Colorize.slider1val.
    const wxString prefix = kFilter + "[2]." + kFilter;
    const std::vector<wxString> expected = {"__SLOTNAME2", prefix + ".label", prefix + ".positionPicker",
                                            prefix + ".slider1val", prefix + ".strength"};
    EXPECT_EQ(Keys(*reloaded), expected);
    EXPECT_EQ(reloaded->Read(prefix + ".slider1val", ""), "42");
    EXPECT_EQ(reloaded->Read(prefix + ".strength", ""), "0.1");
    EXPECT_EQ(reloaded->Read(prefix + ".positionPicker", ""), "(-1,-1)");
    EXPECT_EQ(reloaded->Read(prefix + ".label", ""), wxString::FromUTF8("Größe"));
    EXPECT_EQ(reloaded->Read("__SLOTNAME2", ""), "Mine");
}

TEST(QuickSaveSlot, LoadReadsItsOwnSlotAndPushesThroughAncestors) {
    DynamicParametersHostIPM saved;
    FillFilter(saved);
    auto config = ConfigFrom("");
    saved.SaveSlot(kFilter, "2", config.get());
    // A foreign entry that the loader must leave alone.
    config->Write(kFilter + "[2]." + kFilter + ".curve.values", "(1,2)");
    auto file = Reloaded(*config);

    DynamicParametersHostIPM set;
    FakeControl slider;
    // The targets start with other values than the saved ones, so a value that was not loaded
    // shows up.
    set.SetInt(kFilter + ".slider1val", 0, false);
    set.SetDouble(kFilter + ".strength", 0.0, false);
    set.SetString(kFilter + ".label", "", false);
    set.BindControl(kFilter + ".slider1val", &slider, false);

    // Slot 3 has no entries, so this load must change nothing and push nothing to the control.
    set.LoadSlot(kFilter, "3", file.get());
    EXPECT_EQ(set.GetInt(kFilter + ".slider1val"), 0);

    set.LoadSlot(kFilter, "2", file.get());
    EXPECT_EQ(set.GetInt(kFilter + ".slider1val"), 42);
    EXPECT_EQ(set.GetDouble(kFilter + ".strength"), 0.1);
    EXPECT_EQ(set.GetString(kFilter + ".label"), wxString::FromUTF8("Größe"));
    EXPECT_FALSE(set.Has(kFilter + ".curve.values"));
    EXPECT_FALSE(set.Has(kFilter + ".positionPicker"));  // no ancestor: not created
    // A single push across both loads, for the one parameter that has a control bound.
    EXPECT_EQ(slider.pushes, (std::vector<Pushed>{{kFilter + ".slider1val", 1, "42"}}));
}

TEST(QuickSaveSlot, LoadCreatesMissingPartsUnderAnExistingAncestor) {
    DynamicParametersHostIPM set;
    FakeControl curve;
    set.SetInt(kFilter + ".curve", 0, false);
    set.BindControl(kFilter + ".curve", &curve, false);
    set.Find(kFilter + ".curve")->SetLinked(false);  // holding the control is what counts

    const wxString prefix = kFilter + "[1]." + kFilter;
    auto file = ConfigFrom("");
    file->Write(prefix + ".curve.point0", "(10,20)");
    file->Write(prefix + ".curve.curvePointCount", "3");
    file->Write(prefix + ".nowhere.x", "5");
    // Its ancestor exists, but the text does not parse as a point, so no parameter may be created.
    file->Write(prefix + ".curve.bad", "(a,b)");
    set.LoadSlot(kFilter, "1", file.get());

    EXPECT_EQ(set.Find(kFilter + ".curve.point0")->GetType(), kParamPoint);
    EXPECT_EQ(set.GetPoint(kFilter + ".curve.point0"), wxPoint(10, 20));
    EXPECT_EQ(set.GetInt(kFilter + ".curve.curvePointCount"), 3);
    // A parameter created by the load takes over the control of the ancestor it was found under.
    EXPECT_EQ(set.GetControl(kFilter + ".curve.point0"), &curve);
    EXPECT_FALSE(set.Has(kFilter + ".nowhere.x"));
    EXPECT_FALSE(set.Has(kFilter + ".curve.bad"));
    const std::vector<Pushed> expected = {{kFilter + ".curve.curvePointCount", 1, "3"},
                                          {kFilter + ".curve.point0", 4, "(10,20)"}};
    auto sorted = curve.pushes;
    std::sort(sorted.begin(), sorted.end(), [](const Pushed& a, const Pushed& b) { return a.name < b.name; });
    EXPECT_EQ(sorted, expected);
}

TEST(QuickSaveSlot, DeleteRemovesTheSlotsEntries) {
    DynamicParametersHostIPM set;
    FillFilter(set);
    auto config = ConfigFrom("__SLOTNAME1=A\n");
    set.SaveSlot(kFilter, "1", config.get());
    set.SaveSlot(kFilter, "2", config.get());
    set.DeleteSlot(kFilter, "1", config.get());
    for (const wxString& key : Keys(*config)) EXPECT_FALSE(key.StartsWith(kFilter + "[1]")) << key;
    // Deleting clears the slot's values but keeps its name entry, and slot 2 stays whole.
    EXPECT_TRUE(config->HasEntry("__SLOTNAME1"));
    EXPECT_TRUE(config->HasEntry(kFilter + "[2]." + kFilter + ".slider1val"));
}

// Through a real file: UTF-8 text, a '$' and every digit of a double survive.
TEST(QuickSaveSlot, FileRoundTrip) {
    const wxString path = wxFileName::CreateTempFileName("qss");
    ASSERT_FALSE(path.empty());
    DynamicParametersHostIPM set;
    set.SetString(kFilter + ".label", wxString::FromUTF8("日本語 $HOME"), false);
    set.SetDouble(kFilter + ".strength", 1.0 / 3.0, false);
    {
        // The block ends this config before the second one opens the same path, so the load can
        // only see what reached the disk.
        wxFileConfig file(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
        set.SaveSlot(kFilter, "4", &file);
        ASSERT_TRUE(file.Flush());
    }
    DynamicParametersHostIPM loaded;
    loaded.SetString(kFilter + ".label", "", false);
    loaded.SetDouble(kFilter + ".strength", 0.0, false);
    {
        wxFileConfig file(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
        // With expansion on, a plain read would replace $HOME with the variable's value, so the
        // text has to be protected on its way through the file.
        EXPECT_TRUE(file.IsExpandingEnvVars());
        loaded.LoadSlot(kFilter, "4", &file);
    }
    // Removed only after the config is gone, because a wxFileConfig may still write its file when
    // destroyed.
    wxRemoveFile(path);
    EXPECT_EQ(loaded.GetString(kFilter + ".label"), wxString::FromUTF8("日本語 $HOME"));
    // Compared exactly: 1/3 comes back only if enough digits were written, up to 17 for a double.
    EXPECT_EQ(loaded.GetDouble(kFilter + ".strength"), 1.0 / 3.0);
}

}  // namespace
