/*
 * Draws an indicator light from two bitmaps made ahead of painting, one tinted in the foreground
 * colour and one in black. Each is mixed pixel by pixel from a body and a shine picture, so
 * painting only picks one by the on state and centres it. A colour change has to rebuild the
 * bitmaps, while switching the light just repaints.
 */
#include "controls/LED.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "controls/BaseButton.h"
#include "controls/BitmapHelper.h"
#include "controls/SkinSource.h"

LED::LED(wxWindow* parent, wxWindowID id, bool on, const wxPoint& pos, const wxSize& size) : m_on(on) {
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
    BuildImage(m_offImage, *wxBLACK);
    BuildImage(m_onImage, GetForegroundColour());
    Bind(wxEVT_PAINT, &LED::OnPaint, this);
}

// The colour scales the body's share only; the shine adds the same amount to each channel. Body
// 100 and shine 50 give alpha 60 + 10 = 70, a channel at 255 gives 70 and one at 0 gives 10.
void LED::LightPixel(int body, int shine, const wxColour& colour, unsigned char out[4]) {
    out[0] = static_cast<unsigned char>(0.6 * body + 0.2 * shine);
    out[1] = static_cast<unsigned char>(0.6 * body * colour.Red() / 255 + 0.2 * shine);
    out[2] = static_cast<unsigned char>(0.6 * body * colour.Green() / 255 + 0.2 * shine);
    out[3] = static_cast<unsigned char>(0.6 * body * colour.Blue() / 255 + 0.2 * shine);
}

void LED::BuildImage(wxBitmap& target, const wxColour& colour) {
    const wxImage body = controls::SkinImage(pictures::LED::body);
    const wxImage shine = controls::SkinImage(pictures::LED::shine);
    // Without its pictures the target stays as it was; while it is still invalid, DoGetBestSize
    // falls back to 15 x 15 and OnPaint draws the background alone.
    if (!body.IsOk() || !shine.IsOk()) return;
    PremultipliedImage pixels(body.GetWidth(), body.GetHeight());
    for (int y = 0; y < body.GetHeight(); ++y)
        for (int x = 0; x < body.GetWidth(); ++x) {
            const int s = (x < shine.GetWidth() && y < shine.GetHeight()) ? shine.GetRed(x, y) : 0;
            unsigned char px[4];
            LightPixel(body.GetRed(x, y), s, colour, px);
            // LightPixel puts alpha first, the pixel type takes it last.
            pixels.At(x, y) = PremultipliedPixel{px[1], px[2], px[3], px[0]};
        }
    target = BitmapHelper::ToBitmap(pixels);
}

void LED::SetOn(bool on) {
    m_on = on;
    Refresh(false);
}

bool LED::SetForegroundColour(const wxColour& colour) {
    // The base answers false when the colour is unchanged, which saves the rebuild.
    if (!wxControl::SetForegroundColour(colour)) return false;
    BuildImage(m_onImage, colour);
    return true;
}

bool LED::SetBackgroundColour(const wxColour& colour) {
    if (!wxControl::SetBackgroundColour(colour)) return false;
    BuildImage(m_offImage, *wxBLACK);
    BuildImage(m_onImage, GetForegroundColour());
    return true;
}

wxSize LED::DoGetBestSize() const {
    const wxSize a = m_onImage.IsOk() ? m_onImage.GetSize() : wxSize(15, 15);
    const wxSize b = m_offImage.IsOk() ? m_offImage.GetSize() : wxSize(15, 15);
    return wxSize(std::max(a.x, b.x), std::max(a.y, b.y));
}

void LED::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(EffectiveBackgroundColour(this)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxBitmap& image = m_on ? m_onImage : m_offImage;
    if (image.IsOk()) dc.DrawBitmap(image, (size.x - image.GetWidth()) / 2, (size.y - image.GetHeight()) / 2, true);
}
