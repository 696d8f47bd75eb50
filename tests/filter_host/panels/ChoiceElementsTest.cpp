// The choice elements: the combo box with icons, group captions and run-time items, the
// list box, and the tab whose pages a combo box chooses.
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include "PanelTestSupport.h"
#include "controls/IconicComboBox.h"
#include "controls/ListBox.h"
#include "controls/Notebook.h"
#include "support/GuiTest.h"

using paneltest::PanelFixture;

namespace {

// Puts one control element into the row and control elements around it. The result still needs
// PanelFixture::Wrap before it can be built.
wxString Row(const wxString& control) { return "<row><control>" + control + "</control></row>"; }

// Six items in two groups of three. Only the first carries a name, and that one names the whole
// combo box. The image attribute refers to the parameter tlv3::Test.a.
const char kGrouped[] =
    "<combobox><imageitem name=\"c\" image=\"a\" text=\"1\" groupname=\"G1\"/><imageitem image=\"a\" text=\"2\" groupname=\"G1\"/>"
    "<imageitem image=\"a\" text=\"3\" groupname=\"G1\"/><imageitem image=\"a\" text=\"4\" groupname=\"G2\"/>"
    "<imageitem image=\"a\" text=\"5\" groupname=\"G2\"/><imageitem image=\"a\" text=\"6\" groupname=\"G2\"/></combobox>";

TEST(ComboboxElement, GroupedItemsWithIcons) {
    PanelFixture f;
    wxImage picture(58, 14);
    picture.SetRGB(wxRect(0, 0, 58, 14), 200, 100, 50);
    // Static, so that the address given to SetBmpHandle stays valid longer than the fixture and
    // its panel. The assignment is a statement of its own, so each run of the test sets the
    // picture again.
    static wxBitmap shared;
    shared = wxBitmap(picture);
    f.parameters.SetBmpHandle("tlv3::Test.a", &shared);
    f.Build(PanelFixture::Wrap(Row(kGrouped)));
    auto* combo = dynamic_cast<IconicComboBox*>(f.Mapped("tlv3::Test.c"));
    ASSERT_NE(combo, nullptr);
    // Six items and two captions: the caption of G1 is at 0 with its items at 1 to 3, and the
    // caption of G2 at 4 with its items at 5 to 7. A caption is stored with a leading @.
    ASSERT_EQ(combo->GetCount(), 8u);
    EXPECT_EQ(combo->GetString(0), "@G1");
    EXPECT_EQ(combo->GetString(4), "@G2");
    EXPECT_TRUE(combo->IsGrouped());
    EXPECT_EQ(combo->GetItemBitmap(0), nullptr) << "captions have no icon";
    ASSERT_NE(combo->GetItemBitmap(1), nullptr);
    EXPECT_EQ(combo->GetItemBitmap(1)->GetWidth(), 58);
    EXPECT_EQ(combo->GetName(), "c");
    EXPECT_TRUE(f.builder->GetWarnings().empty());
}

TEST(ComboboxElement, SelectionValuesAndAlignment) {
    const char kFour[] =
        "<combobox><textitem name=\"c\" text=\"a\"/><textitem text=\"b\"/><textitem text=\"c\"/><textitem text=\"d\"/></combobox>";
    {
        PanelFixture f;
        f.parameters.SetInt("tlv3::Test.c", 2, false);
        f.Build(PanelFixture::Wrap(Row(kFour)));
        auto* combo = dynamic_cast<IconicComboBox*>(f.Mapped("tlv3::Test.c"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetSelection(), 2);
        f.parameters.SetInt("tlv3::Test.c", 3, true);
        EXPECT_EQ(combo->GetSelection(), 3);
        // Without a ".values" text the items stay and ".values" is made an int 0.
        int zero = -1;
        // The variable starts at -1, so a 0 can only come from the read, and a true result shows
        // that the parameter exists as an int.
        EXPECT_TRUE(f.parameters.ReadInt("tlv3::Test.c.values", &zero));
        EXPECT_EQ(zero, 0);
    }
    {
        PanelFixture f;
        // Four items allow 0 to 3, so 7 lies outside.
        f.parameters.SetInt("tlv3::Test.c", 7, false);
        f.Build(PanelFixture::Wrap(Row(kFour)));
        auto* combo = dynamic_cast<IconicComboBox*>(f.Mapped("tlv3::Test.c"));
        // The test leaves open which index is chosen. It only asks that the parameter and the
        // combo box agree afterwards.
        EXPECT_EQ(f.parameters.GetInt("tlv3::Test.c"), combo->GetSelection()) << "an outside index is rewritten";
    }
    {
        PanelFixture f;
        // A dynamic element has no items of its own: they come from the ".values" text, split at
        // the semicolons.
        f.parameters.SetString("tlv3::Test.d.values", "one;two;three", false);
        f.Build(PanelFixture::Wrap(Row("<combobox><dynamic name=\"d\"/></combobox>")));
        auto* combo = dynamic_cast<IconicComboBox*>(f.Mapped("tlv3::Test.d"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->GetCount(), 3u);
        EXPECT_EQ(combo->GetString(1), "two");
        f.parameters.SetString("tlv3::Test.d.values", "x;y", true);
        // A later write replaces the whole list, so three items become two instead of five.
        EXPECT_EQ(combo->GetCount(), 2u);
    }
    PanelFixture f;
    // CreateItem makes a single element without a panel around it, so the item's placement can be
    // read directly.
    XMLUIItemPtr centred = f.CreateItem("<combobox alignment=\"center\"><textitem name=\"c\" text=\"a\"/></combobox>");
    EXPECT_EQ(centred->placement, 0);
    XMLUIItemPtr right = f.CreateItem("<combobox alignment=\"middle\"><textitem name=\"e\" text=\"a\"/></combobox>");
    EXPECT_EQ(right->placement, 512);
    // No window has taken over these sizers, so the test has to delete them.
    delete centred->sizer;
    delete right->sizer;
}

TEST(ListboxElement, SingleAndMultipleSelection) {
    {
        PanelFixture f;
        // The selection is kept under ".selectedIndex", apart from the name the list box itself is
        // bound to.
        f.parameters.SetInt("tlv3::Test.l.selectedIndex", 1, false);
        f.Build(PanelFixture::Wrap(Row(
            "<listbox multiselect=\"false\" enabled=\"false\"><item name=\"l\" text=\"a\"/><item text=\"b\"/></listbox>")));
        auto* list = dynamic_cast<ListBox*>(f.Mapped("tlv3::Test.l"));
        ASSERT_NE(list, nullptr);
        // The window name is fixed and does not follow the item's name, so a list box has to be
        // found through its parameter.
        EXPECT_EQ(list->GetName(), "listBox");
        EXPECT_TRUE(list->IsSelected(1));
        EXPECT_FALSE(list->IsEnabled());
        EXPECT_EQ(list->GetForegroundColour(), wxColour(157, 157, 157));
    }
    PanelFixture f;
    f.parameters.SetInt("tlv3::Test.l.selectedIndex", 1, false);
    // Without the two attributes the list box allows multiple selection and is enabled.
    f.Build(PanelFixture::Wrap(Row("<listbox><item name=\"l\" text=\"a\"/><item text=\"b\"/></listbox>")));
    auto* list = dynamic_cast<ListBox*>(f.Mapped("tlv3::Test.l"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsSelected(1)) << "a multiple-selection list does not take the stored index";
    EXPECT_TRUE(list->IsEnabled());
}

TEST(TabElement, ComboBoxChoosesThePage) {
    PanelFixture f;
    f.parameters.SetInt("tlv3::Test.style", 2, false);
    f.Build(PanelFixture::Wrap(
        "<row><tab name=\"style\"><control><combobox alignment=\"center\"><textitem name=\"s\" text=\"One\"/>"
        "<textitem text=\"Two\"/><textitem text=\"Three\"/></combobox></control>"
        "<tabpage><row><control><slider><textitem name=\"p1\"/></slider></control></row></tabpage>"
        "<tabpage><row><control><slider><textitem name=\"p2\"/></slider></control></row></tabpage>"
        "<tabpage><row><control><slider><textitem name=\"p3\"/></slider></control></row></tabpage>"
        "</tab></row>"));
    ASSERT_TRUE(f.builder->GetWarnings().empty());
    // The combo box is bound under the name of the tab, style, and not under s, the name its first
    // item carries.
    auto* combo = dynamic_cast<IconicComboBox*>(f.Mapped("tlv3::Test.style"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetName(), "ComboboxCtrl");
    EXPECT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 2);
    // IsShownOnScreen() also asks the parents, so a slider on a hidden page counts as hidden
    // although it was not hidden itself.
    EXPECT_TRUE(f.Mapped("tlv3::Test.p3")->IsShownOnScreen());
    EXPECT_FALSE(f.Mapped("tlv3::Test.p1")->IsShownOnScreen());
    // The parameter moves the page.
    f.parameters.SetInt("tlv3::Test.style", 0, true);
    // Pending events are run first, so that a page change still waiting in the queue is done
    // before the checks.
    tlv::test::PumpPending();
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_TRUE(f.Mapped("tlv3::Test.p1")->IsShownOnScreen());
}

}  // namespace
