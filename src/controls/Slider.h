// The owner-drawn integer slider of the parameter panels: a label, a track with a
// triangular thumb and a small value field to type into, in eight styles (SliderLayout.h).
// It reports to its parent with wxEVT_SLIDER at once (not queued): int = the value,
// extra long bit 0 = interim event of a drag, bit 1 = right button; client data points
// to a byte, 1 when Ctrl was held, that lives only while the event is dispatched.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <vector>

#include "controls/DynamicControl.h"
#include "controls/EditText.h"
#include "controls/SliderLayout.h"

class Slider : public wxControl, public DynamicControl {
public:
    static constexpr int kValueFieldId = 1234;

    // No window until Create.
    Slider();
    // Without a label bitmap; an increment of 1, 10, 100, ... becomes the display divisor.
    Slider(wxWindow* parent, wxWindowID id, int minimum, int value, int maximum, const wxPoint& pos,
           const wxSize& size, const wxString& label, const wxString& unit, int style, bool showSign,
           int thumbHeight, int increment = 1);
    // With a label bitmap (styles 4 and 5).
    Slider(wxWindow* parent, wxWindowID id, int minimum, int value, int maximum, const wxPoint& pos,
           const wxSize& size, const wxString& label, const wxBitmap& labelBitmap, const wxString& unit,
           bool showSign, int thumbHeight, int style);
    ~Slider() override;

    bool Create(wxWindow* parent, wxWindowID id, int minimum, int value, int maximum, const wxPoint& pos,
                const wxSize& size, const wxString& label, const wxBitmap& labelBitmap, const wxString& unit,
                int style, bool showSign, int thumbHeight);

    // Clamps; an unchanged value does nothing at all. With `sendEvent` a final event follows.
    void SetValue(int value, bool sendEvent);
    int GetValue() const { return m_model.Value(); }
    int GetMin() const { return m_model.Minimum(); }
    int GetMax() const { return m_model.Maximum(); }
    // Sorts the bounds and clamps the value into them, without an event.
    void SetRange(int a, int b);
    void SetShowSign(bool show);
    // The double-click reset value; refused (false) unless a whole integer within the range.
    bool SetValueText(const wxString& text);
    const wxString& GetValueText() const { return m_model.DefaultText(); }
    void SetDescriptions(bool shown, const wxString& minimum, const wxString& maximum);
    void SetDisplayMode(bool shown, int proposedMin, int proposedMax);
    void GetTextDigits(int* before, int* after) const;
    void SetUnit(const wxString& unit);
    void SetZeroKeyMode(int mode) { m_model.SetZeroKeyMode(mode); }
    void SetOptionLabels(const wxString& option0, const wxString& option1);
    void SetSelectedOption(int index);
    int GetSelectedOption() const { return m_selectedOption; }
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }

    // DynamicControlInterface: 1 the value (with an event when it changes), 7 the swatch,
    // 2 the check box, 3 the option.
    using wxControl::Enable;
    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;

    void SetFocusFromKbd() override;
    // Whether the focus shows as the value field's frame (else as a ring round the slider).
    bool ShowsFieldFrame() const;

    // Breaks the label into lines for a slider `width` pixels wide, where on one line it would
    // run into the value field: a long name in a narrow column stands over the track in two
    // lines, as a settings panel's label wraps. At a width that holds it on one line, or 0, it
    // is one line again. Answers whether the lines changed (the best and least size with them).
    bool FitLabelToWidth(int width);
    // The label as drawn, line by line.
    const std::vector<wxString>& GetLabelLines() const { return m_labelLines; }

    // For tests and the panels.
    const controls::SliderParts& GetParts() const { return m_parts; }
    const wxRect& GetThumbRect() const { return m_parts.thumb; }
    // The name it shows above its track.
    wxString GetLabel() const override { return m_label; }
    controls::SliderLook GetLook() const { return m_look; }
    int HitTest(const wxPoint& point) const;
    bool IsEditing() const { return m_editing; }
    bool IsFieldHovered() const { return m_hovered; }
    EditText* GetValueField() const { return m_field; }
    int GetThumbHeight() const { return m_thumb; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void DoEnable(bool enable) override;
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }

    // The track lines and the proposed range; an image slider draws its picture.
    virtual void DrawTrack(wxDC& dc);
    virtual wxSize GetTrackMinSize() const;

    bool IsActive() const;
    wxColour EffectiveBackground() const;

private:
    controls::SliderMetrics Measure() const;
    void LayoutParts();
    void UpdateThumbFromValue();
    void UpdateValueFromThumb();
    void RefreshParts(const wxRect& oldThumb);
    void SendSliderEvent(bool interim, bool right, bool control);
    void SendCommand(wxEventType type, int value);
    void StartEditing(bool selectAll);
    void StopEditing();
    // The slider has the keyboard: its value field takes it, all selected.
    void EditFromKeyboard();
    // Clamps and shows the value, which comes `from` a key in the field, the mouse on this
    // slider or elsewhere.
    void ChangeValue(int value, bool sendEvent, controls::EditTextCore::OwnerChange from);
    void ShowValueText(controls::EditTextCore::OwnerChange from = controls::EditTextCore::OwnerChange::kElsewhere);

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnValueTextChanged(wxCommandEvent& event);
    void DrawThumb(wxDC& dc, bool active);
    void DrawButtonAndSwatch(wxDC& dc, const wxColour& background);

    controls::SliderValueModel m_model{0, 0, 0};
    int m_style = 0;
    controls::SliderLook m_look;
    int m_thumb = 7;
    wxString m_label, m_unit;
    std::vector<wxString> m_labelLines;  // the label, broken where its width asked for it
    wxBitmap m_labelBitmap;
    wxFont m_font;

    bool m_proposedShown = false;
    int m_proposedMin = 0, m_proposedMax = 0;
    bool m_descriptions = false;
    wxString m_minDescription, m_maxDescription;
    bool m_checked = false;
    int m_selectedOption = 0;
    wxString m_optionLabels[2];
    wxColour m_swatch = *wxBLACK;

    wxBitmap m_checkBoxImage, m_checkMark, m_optionMarks[4];

    controls::SliderParts m_parts;
    wxSize m_laidOut{-1, -1};
    EditText* m_field = nullptr;
    wxBitmap m_buffer;

    int m_dragPart = -1;
    bool m_pressedLeft = false;
    wxPoint m_dragStart;
    int m_dragStartThumbX = 0;
    bool m_thumbClickArmed = false;
    bool m_editing = false;
    bool m_hovered = false;
    wxString m_passed;  // a number typed past a bound, which the field shows as the bound
};
