// The program's modal message box: a skinned dialog with a title, an icon, a wrapped
// message, an optional text field and a button row chosen by a style number. The modal
// result is a button id that also tells whether "don't ask again" was ticked.
#pragma once

#include "dialogs/SkinnedWindow.h"

class DialogButtonPanel;
class MessageText;
class TextCtrl;
class wxStaticText;

class MessageDialog : public DialogBase {
public:
    // Styles: 0 OK; 1 OK with the not-again box; 2 OK, Cancel; 3 OK, Cancel with the box;
    // 4 Yes, No; 5 Yes, No with the box; 6 a text field with OK (5103) and Cancel.
    MessageDialog();
    MessageDialog(wxWindow* parent, const wxString& title, const wxString& message, int style);

    void SetText(const wxString& text);
    wxString GetText() const;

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
    DialogButtonPanel* panel_ = nullptr;
};
