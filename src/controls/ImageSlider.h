// A slider whose track is a picture: the hue spectrum of hue parameters or a two-colour
// gradient. Everything but the track's drawing and minimum size is the slider's.
#pragma once

#include <wx/image.h>

#include "controls/Slider.h"

class ImageSlider : public Slider {
public:
    // Style 4: with the (usually invalid) label bitmap it looks like the plain style.
    ImageSlider(wxWindow* parent, wxWindowID id, const wxBitmap& trackBitmap, int minimum, int value, int maximum,
                const wxPoint& pos, const wxSize& size, const wxString& label, const wxBitmap& labelBitmap,
                const wxString& unit, bool showSign, int thumbHeight);

    const wxImage& GetTrackImage() const { return m_trackImage; }

protected:
    // Exactly as high as the picture.
    wxSize GetTrackMinSize() const override;
    // The picture squeezed to the track, alike whether active or not; no proposed range.
    void DrawTrack(wxDC& dc) override;

private:
    wxImage m_trackImage;
    // The picture at the track's last size: a drag repaints the track with every step.
    wxBitmap m_scaled;
};
