// The control classes that carry the toolkit's run-time class information: created by name
// with their default constructors and recognised by the toolkit's kind-of test.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <memory>

#include "ControlTestHelpers.h"
#include "controls/ComboBox.h"
#include "controls/FoldPanel.h"
#include "controls/TextCtrl.h"
#include "controls/Twirler.h"

namespace {

template <class T>
bool Is(wxObject* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

TEST(ControlRegistration, ClassesAreCreatableByNameAndPassTheKindOfTest) {
    struct Case {
        const char* name;
        const char* base;
        wxClassInfo* baseInfo;
        bool (*isClass)(wxObject*);
    };
    const Case cases[] = {
        {"ComboBox", "wxOwnerDrawnComboBox", wxCLASSINFO(wxOwnerDrawnComboBox), &Is<ComboBox>},
        {"FoldPanelButton", "wxControl", wxCLASSINFO(wxControl), &Is<FoldPanelButton>},
        {"FoldPanelArea", "wxPanel", wxCLASSINFO(wxPanel), &Is<FoldPanelArea>},
        {"FoldPanel", "wxPanel", wxCLASSINFO(wxPanel), &Is<FoldPanel>},
        {"TextCtrl", "wxControl", wxCLASSINFO(wxControl), &Is<TextCtrl>},
        {"Twirler", "wxPanel", wxCLASSINFO(wxPanel), &Is<Twirler>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxClassInfo* info = wxClassInfo::FindClass(c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(wxString(info->GetBaseClassName1()), c.base);
        EXPECT_TRUE(info->IsDynamic());
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(c.name));
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.isClass(object.get()));
        EXPECT_TRUE(object->IsKindOf(info));
        EXPECT_TRUE(object->IsKindOf(c.baseInfo));
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxWindow)));
        EXPECT_FALSE(object->IsKindOf(wxCLASSINFO(wxFrame)));
    }
    // The headers the fold panel looks for are told apart from other controls this way.
    std::unique_ptr<wxObject> other(wxCreateDynamicObject("TextCtrl"));
    EXPECT_FALSE(other->IsKindOf(wxCLASSINFO(FoldPanelButton)));
}

// A twirler hears its own header (id 1000) and no other button inside it.
TEST(ControlRegistration, TwirlerHearsOnlyItsHeader) {
    ctltest::Stage stage;
    auto* twirler = new Twirler(stage.panel, wxID_ANY, 10);
    auto* content = new wxPanel(twirler);
    auto* inner = new wxButton(content, 1001, "inner");
    twirler->BuildSimple("More", content, true, true);
    ASSERT_TRUE(twirler->IsOpen());
    wxCommandEvent other(wxEVT_BUTTON, inner->GetId());
    other.SetEventObject(inner);
    inner->GetEventHandler()->ProcessEvent(other);
    EXPECT_TRUE(twirler->IsOpen());
    wxCommandEvent header(wxEVT_BUTTON, Twirler::kHeaderId);
    header.SetEventObject(twirler->GetHeader());
    twirler->GetHeader()->GetEventHandler()->ProcessEvent(header);
    EXPECT_FALSE(twirler->IsOpen());
}

}  // namespace
