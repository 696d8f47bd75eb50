// The button row at the bottom of the program's windows. A window asks for buttons by kind;
// the panel creates one skinned control per kind in a fixed order, paints a dark gradient
// behind them, keeps the accepting and rejecting buttons equally wide and turns a ticked
// "don't ask again" box into distinct result ids.
#pragma once

#include <wx/image.h>
#include <wx/panel.h>

#include <unordered_map>

class CheckBox;
class DialogButton;
class SizerPosition;

// One requested button, owned by the caller.
struct DialogButtonSpec {
    int kind = 0;  // 0-16, see DialogButtonPanel
    int id = -1;
    wxString label;  // already translated
    wxString tooltip;
    bool enabled = true;  // honoured by OK, Brush and Yes
};

// Needs to live only for the panel's constructor.
using DialogButtonSpecMap = std::unordered_map<int, DialogButtonSpec*>;

class DialogButtonPanel : public wxPanel {
public:
    // Kinds: 0 OK, 1 Cancel, 2 Help, 3 Prefs, 4 Brush, 5 size grip, 8 Close, 9 Yes, 10 No,
    // 11 not-again box, 12 Prev, 13 Next, 14 image-number text, 15 CloseImg, 16 SaveImg.
    enum Kind {
        kOK = 0, kCancel = 1, kHelp = 2, kPrefs = 3, kBrush = 4, kSize = 5, kClose = 8, kYes = 9, kNo = 10,
        kNotAgain = 11, kPrev = 12, kNext = 13, kImageNumber = 14, kCloseImage = 15, kSaveImage = 16
    };
    // Layout flags: 1 taller row with skin variant 2; 2 the compact row of dialogs; 0 the
    // main window's row.
    DialogButtonPanel(wxWindow* parent, const DialogButtonSpecMap& specs, int layoutFlags);

    bool AcceptsFocus() const override { return false; }

    void ShowImageNavigation(bool show);
    void SetImageNavigation(bool previousEnabled, bool nextEnabled, const wxString& text);
    void UpdateButton(const wxString& name, const wxString& label, const wxString& tooltip, bool enabled);
    void EnableButton(const wxString& name, bool enabled);

    // The id a click on `id` continues with: accepting (5100, 5103) and rejecting (5101,
    // 5104) buttons become 5113 and 5114 while the not-again box is ticked.
    static int ResultId(int id, bool notAgainTicked);

    CheckBox* GetNotAgainBox() const { return notAgain_; }
    const wxImage& GetBackground() const { return background_; }
    const wxString& GetImageNumberText() const { return imageNumber_; }
    bool IsNavigationShown() const { return navigationShown_; }
    // Where the image-number text is drawn (empty when there is none).
    wxRect ImageNumberRect() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);

    wxImage background_;
    wxString imageNumber_;
    SizerPosition* marker_ = nullptr;
    CheckBox* notAgain_ = nullptr;
    DialogButton* prev_ = nullptr;
    DialogButton* next_ = nullptr;
    bool navigationShown_ = true;
};
