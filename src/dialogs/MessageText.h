// A message's text in a dialog: broken into lines for the dialog's width and shown whole where
// the screen has room for it. A text too tall for the room it is given scrolls inside that room
// with the skinned bar at its right, so that the dialog, and its buttons, stay on the screen. It
// scrolls by the bar, by the wheel and, once Tab gave it the keyboard (a dotted frame shows so),
// by the arrow and page keys, Home and End. Tab reaches it only while it scrolls: a text shown
// whole has nothing for the keys to do.
#pragma once

#include "controls/ScrollPanel.h"

#include <map>
#include <utility>

class wxStaticText;

class MessageText : public ScrollPanel {
public:
    // Room kept on every side of the text for the keyboard's frame.
    static constexpr int kInset = 3;

    // `lightBar`: the light bar with arrows (for a light page), else the dark one.
    MessageText(wxWindow* parent, const wxColour& background, const wxColour& foreground, const wxFont& font,
                bool lightBar);

    // Shows `text` in at most `width` x `maxHeight` pixels, the inset included: its lines are
    // broken to the width, and when they are taller than the height they scroll, broken again
    // to the width the bar leaves them. The best size is that of the lines shown (as wide as
    // the widest), with the inset and the bar.
    void SetMessage(const wxString& text, int width, int maxHeight);

    wxStaticText* GetLines() const { return label_; }
    // The window that takes the keyboard while the text scrolls.
    wxWindow* GetKeyWindow() const;
    bool Scrolls() const { return scrolls_; }
    // The height of all the lines.
    int TextHeight() const;

    bool AcceptsFocusFromKeyboard() const override { return false; }  // its view does

protected:
    wxSize DoGetBestSize() const override;

private:
    class View;
    // `text` broken into lines no wider than `width`, a paragraph at a time.
    wxString Wrapped(const wxString& text, int width);
    // The extent of `lines` (broken already) in the label's font.
    wxSize Extent(const wxString& lines);

    View* view_ = nullptr;
    wxStaticText* label_ = nullptr;
    bool scrolls_ = false;
    wxSize best_;
    // What the paragraphs of the last message were broken into, at each width, and what its lines
    // measured: a message shown again with a paragraph changed or added (a list that grew, or
    // the count at its end) is broken and measured anew there alone, so that showing it costs
    // the same however long the list has grown. Kept for the message shown and the one before.
    std::map<std::pair<wxString, int>, wxString> wrapped_[2];
    std::map<wxString, wxSize> extents_[2];
};
