/*
 * Supplies a slider with a picture as its track. The picture's height sets the track's minimum
 * height, and DrawTrack scales it to the track rectangle.
 */
#include "controls/ImageSlider.h"

#include <wx/dc.h>

ImageSlider::ImageSlider(wxWindow* parent, wxWindowID id, const wxBitmap& trackBitmap, int minimum, int value,
                         int maximum, const wxPoint& pos, const wxSize& size, const wxString& label,
                         const wxBitmap& labelBitmap, const wxString& unit, bool showSign, int thumbHeight) {
    // Kept as an image because scaling works on images; without a valid bitmap no track is drawn.
    if (trackBitmap.IsOk()) m_trackImage = trackBitmap.ConvertToImage();
    Create(parent, id, minimum, value, maximum, pos, size, label, labelBitmap, unit, 4, showSign, thumbHeight);
}

wxSize ImageSlider::GetTrackMinSize() const { return wxSize(1, m_trackImage.IsOk() ? m_trackImage.GetHeight() : 0); }

void ImageSlider::DrawTrack(wxDC& dc) {
    const wxRect& track = GetParts().track;
    if (!m_trackImage.IsOk() || track.width <= 0 || track.height <= 0) return;
    // The scaled bitmap is kept until the track changes size. It is made from the original picture
    // each time, so repeated resizing does not blur it further.
    if (!m_scaled.IsOk() || m_scaled.GetSize() != track.GetSize())
        m_scaled = wxBitmap(m_trackImage.Scale(track.width, track.height, wxIMAGE_QUALITY_NORMAL));
    dc.DrawBitmap(m_scaled, track.x, track.y, false);
}
