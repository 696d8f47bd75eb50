// The choice elements of a panel description: the combo box, whose items may carry icons
// and group captions and may be replaced at run time, and the fixed list box.
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include <memory>

#include "controls/FontHelper.h"
#include "controls/IconicComboBox.h"
#include "controls/ListBox.h"
#include "controls/Palette.h"
#include "core/DynamicParameters.h"
#include "filter_host/XMLUIElements.h"
#include "filter_host/XMLUILayout.h"
#include "filter_host/XMLUIReaders.h"

namespace {

// Callers give either a window or a sizer and pass null for the other, since the sizer counts only
// when the window is null.
XMLUIItemPtr ChoiceItem(wxWindow* window, wxSizer* sizer, int placement) {
    auto item = std::make_unique<XMLUIItem>();
    item->window = window;
    item->sizer = sizer;
    item->placement = placement;
    item->grow = XMLUIItem::kGrowHorizontal;
    return item;
}

// Keeps the order, so position i in the description is also item i in the control.
wxArrayString ToArray(const std::vector<wxString>& texts) {
    wxArrayString out;
    for (const wxString& t : texts) out.Add(t);
    return out;
}

}  // namespace

// ---- combobox ----

bool IPMHostXMLControlCombobox::CanHandle(const wxString& e) const { return e.IsSameAs("combobox", false); }

// Builds the combo box in a fixed order: description items, icons, run-time items, stored
// selection, then the event. The selection has to follow the run-time items because its range
// check uses the final item count.
XMLUIItemPtr IPMHostXMLControlCombobox::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::ComboboxSpec s = xmlui::ReadCombobox(node, [](const wxString& t) { return Localize(t); });
    const int id = wxWindow::NewControlId();
    IconicComboBox* combo;
    if (s.grouped)
        combo = new IconicComboBox(c.parent, id, "Fine", ToArray(s.texts), 3, true, ToArray(s.captions), true, s.name);
    else
        combo = new IconicComboBox(c.parent, id, "Fine", ToArray(s.texts), 3, true, s.name);
    for (std::size_t i = 0; i < s.icons.size(); ++i) {
        if (s.icons[i].empty()) continue;
        // Each icon is a heap copy. A usable one is released to the combo box under its item's
        // index; an invalid one is deleted at the end of the pass.
        auto bitmap = std::make_unique<wxBitmap>(GetBitmapParameter(c, s.icons[i]));
        if (bitmap->IsOk()) combo->SetItemBitmap(static_cast<int>(i), bitmap.release());
    }
    // The copies released above have no other owner.
    combo->SetOwnsIcons(true);

    const wxString p = MakeParameterName(c, s.name);
    MapControl(c, id, p);
    DynamicParameters& parameters = GetParameters(c);
    wxString values;
    // The value is read before binding because binding creates a missing parameter as int 0.
    // Writing the same text back after binding is what makes it reach the new control.
    if (parameters.ReadString(p + ".values", &values)) {
        BindParameter(c, p + ".values", combo);
        parameters.SetString(p + ".values", values, true);  // hands the items to the combo box
    } else {
        BindParameter(c, p + ".values", combo);
    }
    int stored = 0;
    if (parameters.ReadInt(p, &stored)) {
        // With 5 items a stored 4 is selected, while a stored 7 or -1 is replaced in the parameter
        // by the combo box's current selection.
        if (stored >= 0 && stored < static_cast<int>(combo->GetCount()))
            combo->SetSelection(stored);
        else
            parameters.SetInt(p, combo->GetSelection(), false);
    }
    BindParameter(c, p, combo);
    BindControl(c, id, wxEVT_COMBOBOX);

    auto* box = new xmlui::Box(wxVERTICAL);
    // The normal layout has 10 pixels above and 9 below and asks the enclosing row to push it
    // right. The centred one has 15 below and no push.
    if (!s.centred) {
        box->AddSpacer(10);
        box->Add(combo, 0, wxALIGN_RIGHT);
        box->AddSpacer(9);
        return ChoiceItem(nullptr, box, XMLUIItem::kPushRight);
    }
    auto* row = new xmlui::Box(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    row->Add(combo, 0, 0);  // centred by the spacers around it
    row->AddStretchSpacer(1);
    box->Add(row, 0, wxEXPAND);
    box->AddSpacer(15);
    return ChoiceItem(nullptr, box, 0);
}

// ---- listbox ----

bool IPMHostXMLControlListbox::CanHandle(const wxString& e) const { return e.IsSameAs("listbox", false); }

// Builds the list box from fixed texts, translated here, and restores a single selection if one is
// stored.
XMLUIItemPtr IPMHostXMLControlListbox::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::ListboxSpec s = xmlui::ReadListbox(node);
    wxArrayString texts;
    for (const wxString& t : s.texts) texts.Add(Localize(t));
    const int id = wxWindow::NewControlId();
    auto* list = new ListBox(c.parent, id, wxDefaultPosition, wxDefaultSize, texts,
                             wxBORDER_NONE | (s.multiselect ? wxLB_EXTENDED : 0), wxDefaultValidator, "listBox");
    list->SetForegroundColour(skin::colour::kChoiceText);
    list->SetBackgroundColour(skin::colour::kChoiceBackground);
    list->Enable(s.enabled);
    list->SetFont(FontHelper::MakeFont(8, false));
    // Two names are in play: for a list called "mode" the control id maps to the name ending in
    // ".mode", while the index is stored under ".mode.selectedIndex".
    const wxString p = MakeParameterName(c, s.name);
    MapControl(c, id, p);
    DynamicParameters& parameters = GetParameters(c);
    int stored = 0;
    // A multi-select list skips the stored index, as one number cannot describe several rows. An
    // index outside the list selects nothing and is not corrected here, unlike in the combo box.
    if (!s.multiselect && parameters.ReadInt(p + ".selectedIndex", &stored) && stored >= 0 &&
        stored < static_cast<int>(list->GetCount()))
        list->SetSelection(stored);
    BindParameter(c, p + ".selectedIndex", list);
    BindControl(c, id, wxEVT_LISTBOX);
    return ChoiceItem(list, nullptr, 0);
}
