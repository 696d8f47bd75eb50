// What the preview draws around and over its panes besides the picture: the appearance's
// background, the shadow frame and the captions under it, the side-by-side gap with its
// orientation toggle, the split-view separator's handle and end pictures, the zoom label and
// the working indicator. It keeps the texts and pictures these need; the window tells it the
// view and the client size it draws for.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "preview/PreviewViewState.h"

class PreviewSeparator;
class wxDC;

class PreviewDecoration {
public:
    explicit PreviewDecoration(int appearance);

    // Appearance 0, 1 or 2 (clamped): the colours and frame pictures.
    void SetAppearance(int appearance);
    wxColour BackgroundColour() const;

    // The texts under the panes, shown with captions enabled; caption 2 only with caption 1.
    void SetCaptions(const wxString& caption1, const wxString& caption2, bool enabled);
    void ClearCaptions();
    const wxString& Caption1() const { return caption1_; }
    const wxString& Caption2() const { return caption2_; }
    const wxString& ShownCaption1() const { return shownCaption1_; }
    bool IsCaption1Shown() const { return caption1Shown_; }
    bool IsCaption2Shown() const { return caption2Shown_; }
    // The shown captions' height as drawn; 0 when none are shown.
    int CaptionHeight() const { return caption1Shown_ && captionBitmap_.IsOk() ? captionBitmap_.GetHeight() : 0; }

    void SetWorking(bool working) { working_ = working; }
    bool IsWorking() const { return working_; }
    // Progress 0 to 1 (negative: none) and the indicator's own text (empty: the default).
    void SetProgress(double value, const wxString& text) {
        progress_ = value;
        workingText_ = text;
    }

    // Words shown in the middle of an empty pane (see Preview::SetMessage).
    void SetMessage(const wxString& message) { message_ = message; }
    const wxString& Message() const { return message_; }

    // The toggle's hover; true when it changed.
    bool SetToggleHovered(bool over);

    // With captions: the shadow frame around the panes and the bevel along the client border.
    void DrawFrame(wxDC& dc, wxSize client, const PreviewViewState& view) const;
    // The captions at fit zoom, on a tab under the frame's right end where there is room. A
    // caption wider than the frame shows its beginning and its end with an ellipsis between.
    void DrawCaptions(wxDC& dc, wxSize client, const PreviewViewState& view);
    // View mode 8: the separator line outside the pane and its handle.
    void DrawSeparatorOutside(wxDC& dc, wxSize client, PreviewSeparator* separator) const;
    // Over the panes: the end pictures where a pane hides the handle.
    void DrawSeparatorEnds(wxDC& dc, PreviewSeparator* separator, const wxRect& pane1) const;
    // The gap of kViewSideBySide: its groove, end caps and orientation toggle; false without the
    // pictures.
    bool DrawGap(wxDC& dc, const PreviewViewState& view) const;
    // The zoom percentage at a pane's top right (in the window's font), where the zoom has one.
    void DrawZoomLabel(wxDC& dc, const wxFont& font, int paneWidth, const PreviewViewState& view, int tool) const;
    void DrawWorkingIndicator(wxDC& dc, const wxRect& area) const;
    // The message, broken into lines of two thirds of the area (all of a narrow one, but its
    // ground's margins), on the indicator's ground.
    void DrawMessage(wxDC& dc, const wxRect& area) const;
    // The keyboard focus: a dotted ring along the client's border in the captions' colour,
    // which stands out on each appearance's background.
    void DrawFocusRing(wxDC& dc, wxSize client) const;

private:
    // The captions in the appearance's colours, each stroke over a one-pixel shadow, each at
    // most captionRoom_ wide.
    void BuildCaptionBitmap();
    // The tab the captions stand on (interior width x height, the height at most the captions').
    void BuildCaptionBackground(int width, int height);

    int appearance_ = 0;
    bool caption1Shown_ = false, caption2Shown_ = false;
    wxString caption1_, caption2_;
    wxString shownCaption1_;  // caption1_ as its bitmap shows it
    wxBitmap captionBitmap_;
    int captionRoom_ = 0;  // the captions' width under the frame; 0: not drawn yet, any width
    wxBitmap captionBackground_;
    wxSize captionBackgroundKey_;
    bool working_ = false;
    wxString workingText_;
    wxString message_;
    double progress_ = -1;
    bool toggleHovered_ = false;
};
