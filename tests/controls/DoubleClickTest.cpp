// A double click as the X server delivers it (pressed from outside, not made up here):
// the toolkit drops the second press and sends down, up, double click, up. Buttons and
// check boxes act once on it, and the slider's thumb resets to its default.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "ControlTestHelpers.h"
#include "controls/BaseButton.h"
#include "controls/CheckBox.h"
#include "controls/Slider.h"

namespace double_click {

using ctltest::Recorder;
using ctltest::Stage;

// Presses through the X server (xdotool, as a person's mouse would) at `point` of `target`
// (client coordinates): the pointer is moved there until the window reports it, then the
// two clicks go out 30 ms apart, well inside the toolkit's double-click time.
class RealMouse {
public:
    explicit RealMouse(wxWindow* target) : target_(target) {
        target_->Bind(wxEVT_MOTION, &RealMouse::OnMotion, this);
    }
    ~RealMouse() { target_->Unbind(wxEVT_MOTION, &RealMouse::OnMotion, this); }
    bool MoveTo(const wxPoint& point) {
        const wxPoint screen = target_->ClientToScreen(point);
        arrived_ = false;
        // A window just mapped may miss the first move: move again, a pixel to and fro, every
        // quarter second until the window reports one; only a hang ends the tries.
        const auto end = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
        for (int i = 0; !arrived_; ++i) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!Xdotool("mousemove " + std::to_string(screen.x + i % 2) + " " + std::to_string(screen.y))) return false;
            const auto again = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            tlv::test::PumpUntil([&] { return arrived_ || std::chrono::steady_clock::now() > again; });
        }
        return Xdotool("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y));
    }
    bool DoubleClick() { return Xdotool("click --repeat 2 --delay 30 1"); }

private:
    static bool Xdotool(const std::string& command) { return std::system(("xdotool " + command).c_str()) == 0; }
    void OnMotion(wxMouseEvent& event) {
        arrived_ = true;
        event.Skip();
    }
    wxWindow* target_;
    bool arrived_ = false;
};

}  // namespace double_click

TEST(RealDoubleClick, ArrivesAsDownUpDoubleClickUp) {
    using namespace double_click;
    Stage s;
    auto* probe = new wxWindow(s.panel, wxID_ANY, wxDefaultPosition, wxSize(120, 40));
    s.sizer->Add(probe, 0, wxALL, 20);
    std::vector<wxEventType> seen;
    const auto note = [&](wxMouseEvent& e) {
        seen.push_back(e.GetEventType());
        e.Skip();
    };
    probe->Bind(wxEVT_LEFT_DOWN, note);
    probe->Bind(wxEVT_LEFT_UP, note);
    probe->Bind(wxEVT_LEFT_DCLICK, note);
    s.Show();
    RealMouse mouse(probe);
    const std::vector<wxEventType> expected = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round 40 pixels on: its first press is too far from the last to pair with it.
        ASSERT_TRUE(mouse.MoveTo(wxPoint(20 + 40 * round, 20)));
        seen.clear();
        ASSERT_TRUE(mouse.DoubleClick());
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return seen.size() >= expected.size(); }));
        tlv::test::PumpPending();
        EXPECT_EQ(seen, expected);
    }
}

TEST(RealDoubleClick, AButtonClicksOnceACheckBoxTogglesOnceTheSliderResets) {
    using namespace double_click;
    Stage s(wxSize(420, 300));
    auto* button = new BaseButton(s.panel, 701, "Apply", wxDefaultPosition, wxSize(80, 24));
    auto* box = new CheckBox(s.panel, 702, "Grain", false);
    auto* slider = new Slider(s.panel, 703, 0, 20, 100, wxDefaultPosition, wxSize(200, -1), "Amount", "", 0, false, 7);
    ASSERT_TRUE(slider->SetValueText("50"));
    for (wxWindow* w : {static_cast<wxWindow*>(button), static_cast<wxWindow*>(box), static_cast<wxWindow*>(slider)})
        s.sizer->Add(w, 0, wxALL, 12);
    Recorder<> clicks(s.panel, wxEVT_BUTTON), checks(s.panel, wxEVT_CHECKBOX), slides(s.panel, wxEVT_SLIDER);
    s.Show();

    RealMouse onButton(button);
    ASSERT_TRUE(onButton.MoveTo(wxPoint(40, 12)));
    ASSERT_TRUE(onButton.DoubleClick());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return clicks.size() >= 1; }));
    tlv::test::PumpPending();

    RealMouse onBox(box);
    ASSERT_TRUE(onBox.MoveTo(wxPoint(5, box->GetSize().y / 2)));
    ASSERT_TRUE(onBox.DoubleClick());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return checks.size() >= 1; }));

    // The thumb's tip: the first press arms the reset, the double click makes it.
    RealMouse onSlider(slider);
    const wxRect& thumb = slider->GetThumbRect();
    ASSERT_TRUE(onSlider.MoveTo(wxPoint(thumb.x + slider->GetThumbHeight() - 1, thumb.y + 3)));
    ASSERT_TRUE(onSlider.DoubleClick());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return slider->GetValue() == 50; }));
    tlv::test::PumpPending();

    EXPECT_EQ(clicks.size(), 1u) << "one click for the double click";
    EXPECT_EQ(checks.size(), 1u);
    EXPECT_TRUE(box->GetValue()) << "toggled once";
    ASSERT_FALSE(slides.events.empty());
    EXPECT_EQ(slides.events.back().GetInt(), 50);
}
