// The program's modal message box: a skinned dialog with a title, an icon, a wrapped
// message, an optional text field and a button row chosen by a style number. The modal
// result is a button id that also tells whether "don't ask again" was ticked.
#pragma once

#include "dialogs/SkinnedWindow.h"

class DialogButtonPanel;
class MessageText;
class TextCtrl;
class wxStaticText;

// The program's messages as they look, for dialogs of this kind with buttons of their own (a
// later start's waiting window, say). LayOutMessage lays out in `dialog` the icon's room (none
// unless `iconShown`), the text beside it, the field below (may be null) and the button row;
// breaks the message's lines to the width that leaves them and fits the dialog round them,
// centred on the screen. Taller than the work area, the text scrolls, and the buttons stay on
// the screen. Answers the width the lines are broken to.
int LayOutMessage(DialogBase* dialog, MessageText* text, const wxString& message, const wxBitmap& icon,
                  bool iconShown, wxWindow* field, wxWindow* buttons);
// Shows `message` in the text of a dialog laid out so, its lines broken to `width`, and fits
// the dialog round it; taller than the work area, the text scrolls.
void FitMessage(DialogBase* dialog, MessageText* text, const wxString& message, int width);
// Paints a message's ground inside the frame `r`, with its icon (none when null).
void DrawMessageGround(wxDC& dc, const wxRect& r, const wxColour& ground, const wxBitmap* icon);

class MessageDialog : public DialogBase {
public:
    // Styles: 0 OK; 1 OK with the not-again box; 2 OK, Cancel; 3 OK, Cancel with the box;
    // 4 Yes, No; 5 Yes, No with the box; 6 a text field with OK (5103) and Cancel.
    MessageDialog();
    MessageDialog(wxWindow* parent, const wxString& title, const wxString& message, int style);

    void SetText(const wxString& text);
    wxString GetText() const;
    // Shows `message` in place of the one shown (a list that grew while the message was up),
    // its lines broken as the first one's were; the dialog grows about its middle, on the
    // screen whole, and a list taller than the work area scrolls. What did not change of the
    // message (its paragraphs) is not broken and measured again.
    void SetMessage(const wxString& message);
    // What a message fills: the width its lines are broken to, and how many lines it shows whole
    // on the screen (a message with more scrolls).
    int WrapWidth() const;
    int LinesShownWhole() const;

    // Asks for a line of text; `text` receives the field's text whatever the result.
    // Answers 5101 when cancelled.
    static int ShowTextEntryDialog(wxWindow* parent, const wxString& title, const wxString& message,
                                   wxString& text);

    void DrawContent(wxDC& dc, const wxRect& content) override;

    int GetStyle() const { return style; }
    TextCtrl* GetTextField() const { return textField; }
    // The message's lines, and the area that shows them (scrolling when they are taller than
    // the screen leaves them).
    wxStaticText* GetMessage() const;
    MessageText* GetMessageArea() const { return text_; }
    DialogButtonPanel* GetButtonPanel() const { return panel_; }
    const wxBitmap& GetIcon() const { return icon; }
    // OK, or Yes (and OK in the text entry), whose result Enter gives.
    wxWindow* GetDefaultButton() const;
    // The text field, else the default button.
    void FocusFirstControl() override;

private:
    void OnCharHook(wxKeyEvent& event);
    void OnNavigationKey(wxNavigationKeyEvent& event);
    void OnButton(wxCommandEvent& event);
    // Ends the loop; a ticked not-again box turns accepting and rejecting ids into 5113, 5114.
    void Finish(int id);

    TextCtrl* textField = nullptr;
    int style = 0;
    wxBitmap icon;
    MessageText* text_ = nullptr;
    int lineWidth_ = 0;  // the width the message's lines are broken to
    DialogButtonPanel* panel_ = nullptr;
};
