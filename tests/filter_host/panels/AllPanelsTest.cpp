// Every filter's own description builds into a panel without a warning, every control is
// bound to a parameter that the filter (or the main window) reads, and each panel is
// saved as a screenshot to look at.
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include "PanelTestSupport.h"
#include "controls/Twirler.h"
#include "support/GuiTest.h"

using paneltest::FilterInstance;
using paneltest::PanelFixture;

namespace {

// Parts of a control's state that the main window keeps and reads (curve editor, control
// points, combo box items, histogram figures, eyedroppers), not the filter.
bool ReadByTheHost(const std::string& name) {
    static const char* const kParts[] = {".eyedropper", ".State", ".channel", ".curve", ".curvePointCount",
                                         ".values", ".selectedIndex", "Integral", "AdvancedHistogram"};
    for (const char* part : kParts) {
        const std::string p(part);
        if (name.size() >= p.size() && name.compare(name.size() - p.size(), p.size(), p) == 0) return true;
    }
    // The curve editor's per-channel point.
    for (const char* channel : {".luminance", ".red", ".green", ".blue"}) {
        const std::string c(channel);
        if (name.size() >= c.size() && name.compare(name.size() - c.size(), c.size(), c) == 0) return true;
    }
    // The control-point panel's: the adapter reads the base effect, the main window the
    // add buttons.
    static const std::set<std::string> kControlPointPanel = {"SliderBaseEffect", "BtnAddSelectionCP100",
                                                             "BtnAddSelectionCP100Small", "BtnAddSelectionCP0",
                                                             "BtnAddSelectionCP0Small"};
    return kControlPointPanel.count(name) != 0;
}

TEST(AllPanels, EveryDescriptionBuildsBoundAndWithoutWarning) {
    const std::vector<std::string> ids = paneltest::AllClassIds();
    ASSERT_EQ(ids.size(), 52u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        PanelFixture f;
        FilterInstance filter(f.parameters, id);
        ASSERT_TRUE(filter.ok());
        const std::string xml = filter.Description();
        ASSERT_FALSE(xml.empty());
        wxPanel* panel = f.Build(wxString::FromUTF8(xml), id);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(f.builder->GetWarnings().empty())
            << f.builder->GetWarnings().size() << " warnings, first: " << f.builder->GetWarnings()[0];
        const std::set<std::string> reads = filter.ReadByPrepare();
        auto* built = dynamic_cast<FilterPanel*>(panel);
        ASSERT_NE(built, nullptr);
        EXPECT_FALSE(built->GetBindings().empty());
        const std::string prefix = id + ".";
        for (const wxString& bound : built->GetBindings()) {
            const std::string name = bound.ToStdString();
            ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
            const std::string part = name.substr(prefix.size());
            EXPECT_TRUE(reads.count(part) || ReadByTheHost(part) || filter.ActsOnChange(part))
                << part << " is bound but nobody reads it";
        }
        tlv::test::SaveScreenshot(f.frame, "panel-" + id.substr(id.rfind(':') + 1));
    }
}

}  // namespace

namespace {

// The sections a panel opens: the advanced block (histogram and protect sliders) from its
// stored ".open", and every collapsible section opened by hand, to look at their contents.
TEST(AllPanels, OpenSectionsShowTheirContent) {
    for (const char* id : {"tlv3::Sunshine", "tlv3::FilmEffectsFT"}) {
        SCOPED_TRACE(id);
        PanelFixture f;
        FilterInstance filter(f.parameters, id);
        f.parameters.SetBool(wxString(id) + ".TLVTab.open", true, false);
        wxPanel* panel = f.Build(wxString::FromUTF8(filter.Description()), id);
        ASSERT_NE(panel, nullptr);
        wxWindowList stack = panel->GetChildren();
        int opened = 0;
        while (!stack.empty()) {
            wxWindow* w = stack.front();
            stack.pop_front();
            if (auto* twirler = dynamic_cast<Twirler*>(w)) {
                if (!twirler->IsOpen()) twirler->SetOpen(true);
                ++opened;
            }
            for (wxWindow* child : w->GetChildren()) stack.push_back(child);
        }
        EXPECT_GE(opened, 1);
        const wxSize size(300, panel->GetBestSize().y);
        f.frame->SetClientSize(size);
        EXPECT_TRUE(tlv::test::PumpUntil([&] {
            f.frame->Layout();
            return panel->GetSize() == size;
        }));
        tlv::test::PumpPending();
        const std::string name(id);
        tlv::test::SaveScreenshot(f.frame, "panel-" + name.substr(name.rfind(':') + 1) + "-open");
    }
}

}  // namespace
