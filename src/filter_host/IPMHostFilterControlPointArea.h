// The control-point panel at the bottom of every filter panel whose description brings no
// control-point types of its own: a collapsible "Control Points" section with the buttons
// that arm the add-a-point tool (100 % and 0 % opacity), the effect slider for the whole
// image, the list of the filter's points with their opacity, and Reset and Delete.
//
// The buttons and the slider are bound through the panel builder like any generated control,
// so their events reach the main window's control callback. The list follows the filter's
// overlay list both ways: changes there rebuild the rows or their marks, a selection made in
// the rows selects the points (without the change echoing back into the rows).
#pragma once

#include <utility>
#include <vector>

#include <wx/panel.h>

#include "filter_host/XMLUIBuilder.h"
#include "preview/PreviewChildObject.h"

class BigIconicButton;
class ListBox;
class Slider;
class TextualButton;
class Twirler;
class wxStaticText;

class IPMHostFilterControlPointArea : public wxPanel, public PreviewUpdateListener {
public:
    // The builder passes the filter panel (its context's parent), id -1, its context, the
    // window name "ControlPointArea", its parameter set, its overlay lists (may be null) and
    // the filter's list index.
    IPMHostFilterControlPointArea(wxWindow* parent, wxWindowID id, const XMLUIBuildContext& context,
                                  const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                  DynamicParameters* parameters, OverlayListArray* overlayLists, int filterIndex);
    // Leaves the overlay list, which must not tell a destroyed panel.
    ~IPMHostFilterControlPointArea() override;

    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override;
    bool AcceptsFocusFromKeyboard() const override { return false; }

    ListBox* GetListBox() const { return list_; }
    Slider* GetEffectSlider() const { return slider_; }
    TextualButton* GetResetButton() const { return reset_; }
    TextualButton* GetDeleteButton() const { return delete_; }
    BigIconicButton* GetAddButton(bool fullOpacity, bool small) const;
    Twirler* GetTwirler() const { return twirler_; }

private:
    PreviewChildObjectList* OverlayList() const;
    void BuildControls(const XMLUIBuildContext& context);
    void BindAddButton(const XMLUIBuildContext& context, BigIconicButton* button, const wxString& control);
    void RebuildList();
    void UpdateMarks();
    void UpdateDeleteButton();
    void OnListSelected(wxCommandEvent& event);
    void BindParameter(XMLUIBuilder* builder, const wxString& parameter, DynamicControlInterface* control);

    ListBox* list_ = nullptr;
    BigIconicButton* add100_ = nullptr;
    BigIconicButton* add0_ = nullptr;
    BigIconicButton* add100Small_ = nullptr;
    BigIconicButton* add0Small_ = nullptr;
    Slider* slider_ = nullptr;
    wxStaticText* label_ = nullptr;
    TextualButton* reset_ = nullptr;
    TextualButton* delete_ = nullptr;
    Twirler* twirler_ = nullptr;
    wxString rowFormat_;
    wxString emptyText_;
    DynamicParameters* parameters_;
    OverlayListArray* overlayLists_;
    PreviewChildObject* handled_ = nullptr;  // the object whose selection the panel sets now
    int filterIndex_;
    bool listening_ = false;
    // What this panel bound, let go of when it is destroyed (whoever built it).
    std::vector<std::pair<wxString, DynamicControlInterface*>> bindings_;
};
