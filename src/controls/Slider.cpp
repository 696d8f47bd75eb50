#include "controls/Slider.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "controls/BaseButton.h"
#include "controls/BitmapHelper.h"
#include "controls/KeyboardFocus.h"
#include "controls/LineBreaking.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"
#include "controls/SkinSource.h"

using namespace controls;

namespace {
const wxColour kText = skin::colour::kText, kTextInactive = skin::colour::kFieldShade;
const wxColour kThumb = skin::colour::kText, kThumbInactive = skin::colour::kThumbInactive;
const wxColour kThumbLine = skin::colour::kThumbLine;
const wxColour kTrackUpper = skin::colour::kLineDark, kTrackUpperInactive = skin::colour::kThumbLine;
const wxColour kTrackLower = skin::colour::kLineLight, kTrackLowerInactive = skin::colour::kPanel;
// Right-aligned, line height from the digits, Tab leaves the field, letters left to the window.
constexpr int kFieldStyle = 82 | controls::EditTextCore::kDigitsOnly;
constexpr int kFieldMaxLength = 3;

// The tick over the check box: black, as opaque as its picture is dark.
wxBitmap CheckMarkBitmap() {
    const wxImage level = SkinImage(pictures::Slider::checkMark);
    if (!level.IsOk()) return wxBitmap();
    PremultipliedImage pixels(level.GetWidth(), level.GetHeight());
    for (int y = 0; y < level.GetHeight(); ++y)
        for (int x = 0; x < level.GetWidth(); ++x)
            pixels.At(x, y) = PremultipliedPixel{0, 0, 0, static_cast<std::uint8_t>(255 - level.GetRed(x, y))};
    return BitmapHelper::ToBitmap(pixels);
}

void FillRect(wxDC& dc, const wxRect& r, const wxColour& colour) {
    if (r.width <= 0 || r.height <= 0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(r);
}
}  // namespace

Slider::Slider() = default;

Slider::Slider(wxWindow* parent, wxWindowID id, int minimum, int value, int maximum, const wxPoint& pos,
               const wxSize& size, const wxString& label, const wxString& unit, int style, bool showSign,
               int thumbHeight, int increment) {
    Create(parent, id, minimum, value, maximum, pos, size, label, wxNullBitmap, unit, style, showSign, thumbHeight);
    const int divisor = SliderDivisorFromIncrement(increment);
    if (divisor > 1) {
        m_model.SetDivisor(divisor);
        ShowValueText();
        InvalidateBestSize();
        SetMinSize(GetBestSize());
        LayoutParts();
    }
}

Slider::Slider(wxWindow* parent, wxWindowID id, int minimum, int value, int maximum, const wxPoint& pos,
               const wxSize& size, const wxString& label, const wxBitmap& labelBitmap, const wxString& unit,
               bool showSign, int thumbHeight, int style) {
    Create(parent, id, minimum, value, maximum, pos, size, label, labelBitmap, unit, style, showSign, thumbHeight);
}

Slider::~Slider() {
    if (m_field) PopEventHandler(true);
}

bool Slider::Create(wxWindow* parent, wxWindowID id, int minimum, int value, int maximum, const wxPoint& pos,
                    const wxSize& size, const wxString& label, const wxBitmap& labelBitmap, const wxString& unit,
                    int style, bool showSign, int thumbHeight) {
    m_font = ControlFont();
    m_model = SliderValueModel(minimum, value, maximum);
    m_model.SetShowSign(showSign);
    m_label = label;
    m_labelLines = {label};
    m_labelBitmap = labelBitmap;
    m_unit = unit;
    m_style = style;
    m_thumb = thumbHeight;
    m_look = SliderLookOf(style, labelBitmap.IsOk());

    if (m_look.checkBox) {
        m_checkBoxImage = SkinBitmap(pictures::Slider::checkBox);
        m_checkMark = CheckMarkBitmap();
    }
    if (m_look.options) {
        m_optionMarks[0] = SkinBitmap(pictures::Slider::optionSelected);
        m_optionMarks[1] = SkinBitmap(pictures::Slider::optionUnselected);
        m_optionMarks[2] = SkinBitmap(pictures::Slider::optionSelectedDisabled);
        m_optionMarks[3] = SkinBitmap(pictures::Slider::optionUnselectedDisabled);
    }

    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Wanting all keys stands in for the dialog code that asks for the arrows (and, while
    // the field is edited, Enter, Tab and Escape).
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS,
                           wxDefaultValidator, "control"))
        return false;
    wxControl::SetFont(m_font);

    m_field = new EditText(this, kValueFieldId, m_model.FormatValue(), kFieldMaxLength, wxRect(), m_font,
                           kFieldStyle, wxString(), unit);
    m_field->SetColours(kText, *wxWHITE, EffectiveBackground(), skin::colour::kSelection, *wxWHITE);

    SetInitialSize(size);
    SetMinSize(GetBestSize());
    LayoutParts();
    PushEventHandler(m_field);

    BindMouseEvents(this, &Slider::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragPart = -1; });
    Bind(wxEVT_PAINT, &Slider::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_CHAR, &Slider::OnChar, this);
    Bind(wxEVT_KILL_FOCUS, &Slider::OnKillFocus, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (ShowsFieldFrame()) RefreshRect(m_parts.field, false);
        else Refresh(false);
        // However the keyboard came (from the window at its start, a click, a dialog that
        // closed), the framed field takes what is typed; a gesture of the mouse in progress
        // hands it over when it ends.
        if (m_dragPart == -1) EditFromKeyboard();
    });
    Bind(wxEVT_TEXT, &Slider::OnValueTextChanged, this, kValueFieldId);
    return true;
}

// --- value ---

void Slider::SetValue(int value, bool sendEvent) {
    ChangeValue(value, sendEvent, EditTextCore::OwnerChange::kElsewhere);
}

void Slider::ChangeValue(int value, bool sendEvent, EditTextCore::OwnerChange from) {
    if (!m_model.SetValue(value)) return;
    ShowValueText(from);
    const wxRect old = m_parts.thumb;
    UpdateThumbFromValue();
    RefreshParts(old);
    if (sendEvent) SendSliderEvent(false, false, false);
}

void Slider::SetRange(int a, int b) {
    // The value comes into the new range at once (silently): left outside, it would put
    // the thumb off the track and send out-of-range values with the next gesture.
    m_model.SetRange(a, b);
    ShowValueText();
    const wxRect old = m_parts.thumb;
    InvalidateBestSize();
    LayoutParts();
    RefreshParts(old);
}

void Slider::SetShowSign(bool show) {
    m_model.SetShowSign(show);
    ShowValueText();
    InvalidateBestSize();
    LayoutParts();
    Refresh();
}

bool Slider::SetValueText(const wxString& text) {
    if (!m_model.SetDefaultText(text)) return false;
    if (!IsEnabled()) {
        UpdateThumbFromValue();
        Refresh();
    }
    return true;
}

void Slider::SetDescriptions(bool shown, const wxString& minimum, const wxString& maximum) {
    m_descriptions = shown;
    m_minDescription = minimum;
    m_maxDescription = maximum;
    // The maximum's place depends on its width.
    LayoutParts();
    Refresh();
}

void Slider::SetDisplayMode(bool shown, int proposedMin, int proposedMax) {
    const bool heightChanges = shown != m_proposedShown;
    m_proposedShown = shown;
    m_proposedMin = proposedMin;
    m_proposedMax = proposedMax;
    if (heightChanges) {
        // The shown range makes the track taller, which moves the thumb down.
        InvalidateBestSize();
        SetMinSize(GetBestSize());
        LayoutParts();
    }
    Refresh();
}

void Slider::GetTextDigits(int* before, int* after) const {
    if (before) *before = m_style == 3 ? 0 : (m_style == 1 && !m_label.empty()) ? 2 : m_thumb - 1;
    if (after) *after = m_style == 1 ? 2 : m_thumb - 1;
}

void Slider::SetUnit(const wxString& unit) {
    m_unit = unit;
    if (m_field) m_field->SetSuffix(unit);
    InvalidateBestSize();
    LayoutParts();
    Refresh();
}

void Slider::SetOptionLabels(const wxString& option0, const wxString& option1) {
    m_optionLabels[0] = option0;
    m_optionLabels[1] = option1;
    LayoutParts();
    Refresh();
}

void Slider::SetChecked(bool checked) {
    m_checked = checked;
    if (m_look.checkBox) Refresh();
}

void Slider::SetSelectedOption(int index) {
    m_selectedOption = index;
    Refresh();
}

void Slider::SetValue(const wxString&, int type, const void* value) {
    if (!value) return;
    switch (type) {
    case 1: SetValue(*static_cast<const int*>(value), true); break;
    case 7:
        m_swatch = *static_cast<const wxColour*>(value);
        Refresh();
        break;
    case 2:
        // The whole slider: the box decides whether thumb, label and field look active.
        SetChecked(*static_cast<const bool*>(value));
        break;
    case 3:
        if (m_look.options) SetSelectedOption(static_cast<int>(*static_cast<const double*>(value)));
        break;
    default: break;
    }
}

bool Slider::GetValue(const wxString&, int type, void* out) {
    if (!out) return false;
    if (type == 1) {
        *static_cast<int*>(out) = m_model.Value();
        return true;
    }
    if (type == 2 && m_look.checkBox) {
        *static_cast<bool*>(out) = m_checked;
        return true;
    }
    if (type == 3 && m_look.options) {
        *static_cast<double*>(out) = m_selectedOption;
        return true;
    }
    return false;
}

// --- geometry ---

bool Slider::IsActive() const { return IsEnabled() && (!m_look.checkBox || m_checked); }

wxColour Slider::EffectiveBackground() const { return EffectiveBackgroundColour(this); }

wxSize Slider::GetTrackMinSize() const { return wxSize(1, m_proposedShown ? 4 : 2); }

SliderMetrics Slider::Measure() const {
    SliderMetrics m;
    m.style = m_style;
    m.thumb = m_thumb;
    m.labelBitmapValid = m_labelBitmap.IsOk();
    if (m.labelBitmapValid) m.labelBitmap = m_labelBitmap.GetSize();
    auto extent = [this](const wxString& text) {
        if (text.empty()) return wxSize(0, 0);
        int w = 0, h = 0;
        GetTextExtent(text, &w, &h, nullptr, nullptr, &m_font);
        return wxSize(w, h);
    };
    // The lines' block: the widest line, a line's height each.
    const int lineHeight = extent(m_label).y;
    for (const wxString& line : m_labelLines) m.label.x = std::max(m.label.x, extent(line).x);
    if (!m_label.empty()) m.label.y = lineHeight * int(m_labelLines.size());
    if (m_field) {
        m.fieldMaximum = m_field->GetBestSize(m_model.Format(m_model.Maximum()));
        m.fieldMinimum = m_field->GetBestSize(m_model.Format(m_model.Minimum()));
        m.fieldLongest = m_field->GetBestSize(m_model.LongestText());
    }
    m.trackMin = GetTrackMinSize();
    if (m_checkBoxImage.IsOk()) m.checkBox = m_checkBoxImage.GetSize();
    if (m_checkMark.IsOk()) m.checkMark = m_checkMark.GetSize();
    m.descriptions = m_descriptions;
    m.maxDescription = extent(m_maxDescription);
    m.option0 = extent(m_optionLabels[0]);
    m.option1 = extent(m_optionLabels[1]);
    return m;
}

void Slider::LayoutParts() {
    const wxSize client = GetClientSize();
    m_parts = LayoutSliderParts(Measure(), client.x);
    m_laidOut = client;
    if (m_field) m_field->SetRect(m_parts.text);
    UpdateThumbFromValue();
}

wxSize Slider::DoGetBestSize() const { return SliderBestSize(Measure()); }

bool Slider::FitLabelToWidth(int width) {
    std::vector<wxString> lines{m_label};
    if (width > 0 && !m_label.empty()) {
        SliderMetrics m = Measure();
        int oneLine = 0;
        GetTextExtent(m_label, &oneLine, &m.label.y, nullptr, nullptr, &m_font);
        const int room = SliderLabelRoom(m, width);
        if (oneLine > room) {
            const wxFont font = m_font;
            lines = linebreak::Break(m_label, std::max(room, 1), [this, font](const wxString& text) {
                int w = 0;
                GetTextExtent(text, &w, nullptr, nullptr, nullptr, &font);
                return w;
            });
            if (lines.empty()) lines = {m_label};
        }
    }
    if (lines == m_labelLines) return false;
    m_labelLines = std::move(lines);
    // The toolkit's best size is never below the least size set: that goes first. Broken into
    // lines, the name keeps only the gap from the field, not the best width's wider margin, so
    // the slider fits the width it was broken for.
    SetMinSize(wxDefaultSize);
    InvalidateBestSize();
    const wxSize best = GetBestSize();
    SetMinSize(m_labelLines.size() > 1 ? wxSize(std::min(best.x, SliderLeastWidth(Measure())), best.y) : best);
    LayoutParts();
    Refresh();
    return true;
}

void Slider::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    if (GetClientSize() != m_laidOut && m_field) {
        LayoutParts();
    }
}

void Slider::DoEnable(bool enable) {
    wxControl::DoEnable(enable);
    // A disabled slider shows its default; the thumb moves at once either way.
    UpdateThumbFromValue();
    Refresh();
}

int Slider::HitTest(const wxPoint& point) const {
    return SliderHitTest(m_parts, m_look, GetClientSize(), IsActive(), point);
}

void Slider::UpdateThumbFromValue() {
    const int v = m_model.ThumbValue(IsEnabled());
    m_parts.thumb.x = ThumbLeftForValue(v, m_model.Minimum(), m_model.Maximum(), m_parts.track.x,
                                        m_parts.track.width, m_thumb);
}

void Slider::UpdateValueFromThumb() {
    const wxRect& track = m_parts.track;
    m_parts.thumb.x = ClampThumbLeft(m_parts.thumb.x, track.x, track.width, m_thumb);
    m_model.SetValue(
        ValueForThumbLeft(m_parts.thumb.x, m_model.Minimum(), m_model.Maximum(), track.x, track.width, m_thumb));
    ShowValueText(EditTextCore::OwnerChange::kOwnMouse);
}

void Slider::ShowValueText(EditTextCore::OwnerChange from) {
    if (!m_field) return;
    m_passed.clear();
    // While the field has the keyboard the value is shown selected, so typing replaces it.
    // A step by a key in the field is a key pressed there: Enter takes the value, Escape puts
    // back the one the keyboard came with. The mouse on this slider leaves the field as it
    // was; a value set from elsewhere (a reset, a slot, a push) is a new start, as when the
    // keyboard came.
    if (m_editing) m_field->Core().ShowOwnerValue(m_model.FormatValue(), from);
    else m_field->SetValue(m_model.FormatValue());
    m_field->RefreshText();
}

void Slider::RefreshParts(const wxRect& oldThumb) {
    RefreshRect(wxRect(oldThumb).Union(m_parts.thumb), true);
    RefreshRect(m_parts.field, true);
}

// --- events sent ---

void Slider::SendSliderEvent(bool interim, bool right, bool control) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    event.SetInt(m_model.Value());
    event.SetExtraLong((interim ? 1 : 0) | (right ? 2 : 0));
    // Lives on this frame: the receiver reads it while the event is dispatched.
    unsigned char controlHeld = control ? 1 : 0;
    event.SetClientData(&controlHeld);
    parent->GetEventHandler()->ProcessEvent(event);
}

void Slider::SendCommand(wxEventType type, int value) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent event(type, GetId());
    event.SetInt(value);
    parent->GetEventHandler()->ProcessEvent(event);
}

// --- editing ---

void Slider::StartEditing(bool selectAll) {
    if (!HasFocus()) SetFocus();
    m_editing = true;
    m_passed.clear();
    m_field->OnSetFocus(selectAll);
    RefreshRect(m_parts.field, false);
}

void Slider::StopEditing() {
    m_editing = false;
    m_field->OnKillFocus();
    ShowValueText();
    RefreshRect(m_parts.field, false);
}

bool Slider::ShowsFieldFrame() const { return IsActive() && m_field && !m_descriptions && !m_look.iconOnly; }

void Slider::SetFocusFromKbd() {
    wxControl::SetFocusFromKbd();
    if (!ShowsFieldFrame()) {
        Refresh(false);  // the ring of a slider without a value field
        return;
    }
    m_editing = false;
    EditFromKeyboard();
}

void Slider::EditFromKeyboard() {
    if (m_editing || !ShowsFieldFrame()) return;
    m_editing = true;
    m_passed.clear();
    m_field->OnSetFocus(true);  // all selected: what is typed replaces the value
    RefreshRect(m_parts.field, false);
}

void Slider::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    if (m_field && m_field->IsMenuOpen()) return;  // the field's own menu has the keys
    if (!ShowsFieldFrame()) Refresh(false);
    else RefreshRect(m_parts.field, false);
    if (m_editing) StopEditing();
}

void Slider::OnValueTextChanged(wxCommandEvent&) {
    // Digits typed at the end of a bound shown for a number typed past it continue that
    // number; any other edit reads the text as it stands.
    const EditTextCore& core = m_field->Core();
    const bool atEnd = !core.HasSelection() && core.GetCaret() == static_cast<int>(core.GetValue().length());
    const wxString typed = atEnd ? m_model.ContinuedTyping(m_passed, core.GetValue()) : core.GetValue();
    m_passed.clear();
    wxString shown;
    const std::optional<int> value = m_model.TypedValue(typed, &shown);
    if (!value) return;  // still being typed ("-"), or not a number: left as typed
    m_model.SetValue(*value);
    const wxRect old = m_parts.thumb;
    UpdateThumbFromValue();
    RefreshRect(wxRect(old).Union(m_parts.thumb), true);
    if (shown != m_field->GetValue()) {
        // Past a bound no further digit can mend: the bound, with the caret after it.
        m_field->SetValue(shown);
        m_field->SetInsertionPoint(static_cast<int>(shown.length()));
    }
    if (shown != typed) m_passed = typed;
    m_field->RefreshText();
    SendSliderEvent(false, false, false);
}

// --- mouse and keys ---

void Slider::OnMouse(wxMouseEvent& event) {
    event.Skip();
    const wxPoint pos = event.GetPosition();
    wxEventType type = event.GetEventType();

    if (type == wxEVT_LEFT_DCLICK) {
        // On the thumb a double click is its own: after a click that armed it, it sets the
        // default back. In the field it is the field's. Anywhere else it is the second press
        // it stands for: the slider's check box and buttons take two quick clicks as two.
        const int part = HitTest(pos);
        if (part == kPartThumb) {
            int reset = 0;
            if (m_thumbClickArmed && m_model.DefaultValue(&reset)) SetValue(reset, true);
            return;
        }
        if (part == kPartField) return;
        type = wxEVT_LEFT_DOWN;
    }

    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN) {
        if (m_dragPart != -1) return;
        m_pressedLeft = type == wxEVT_LEFT_DOWN;
        const int part = HitTest(pos);
        if (part != kPartThumb) m_thumbClickArmed = false;
        if (part == kPartNone) return;
        if (part == kPartField && HasCapture()) {
            // The field took the capture for a press on its text.
            if (!m_editing) StartEditing(true);
            return;
        }
        if (part == kPartField && !m_pressedLeft && ShowsFieldFrame()) {
            // A right click gives the field the keyboard, its value selected as a click does;
            // the field's menu follows.
            if (!m_editing) StartEditing(true);
            return;
        }
        // A field that has the keyboard keeps it, and what was pressed in it, while the mouse
        // works its own slider: the value shows there selected, as it moves.
        ShowValueText(EditTextCore::OwnerChange::kOwnMouse);
        if (!HasCapture()) CaptureMouse();
        m_dragPart = part;
        switch (part) {
        case kPartFree:
        case kPartTrack: {
            const wxRect old = m_parts.thumb;
            m_parts.thumb.x = pos.x - m_thumb + 1;
            UpdateValueFromThumb();
            RefreshParts(old);
            m_dragPart = kPartThumb;
            m_dragStart = pos;
            m_dragStartThumbX = m_parts.thumb.x;
            SendSliderEvent(false, !m_pressedLeft, event.ControlDown());
            break;
        }
        case kPartThumb:
            m_dragStart = pos;
            m_dragStartThumbX = m_parts.thumb.x;
            m_thumbClickArmed = true;
            break;
        case kPartOption0:
        case kPartOption1:
            m_selectedOption = part - kPartOption0;
            Refresh();
            break;
        case kPartCheckBox:
            m_checked = !m_checked;
            Refresh();
            SendCommand(wxEVT_CHECKBOX, m_checked ? 1 : 0);
            break;
        case kPartButton: SendCommand(wxEVT_BUTTON, 0); break;
        case kPartSwatch: SendCommand(wxEVT_BUTTON, 1); break;
        default: break;
        }
        return;
    }

    if (type == wxEVT_MIDDLE_DOWN) {
        // The primary selection goes in at the click, as typed; the keyboard comes to the
        // field without selecting, as a click on its text brings it.
        if (m_dragPart == -1 && HitTest(pos) == kPartField && ShowsFieldFrame()) {
            if (!m_editing) StartEditing(false);
            m_field->PastePrimaryAt(pos);
        }
        return;
    }

    if (type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP) {
        const bool left = type == wxEVT_LEFT_UP;
        const bool armed = m_thumbClickArmed;
        if (m_dragPart != -1 && left == m_pressedLeft) {
            if (HasCapture()) ReleaseMouse();
            const int part = m_dragPart;
            m_dragPart = -1;
            if (part == kPartThumb) SendSliderEvent(false, !left, event.ControlDown());
            if (HasFocus()) EditFromKeyboard();
        }
        m_thumbClickArmed = armed && left && HitTest(pos) == kPartThumb;
        return;
    }

    if (type == wxEVT_MOTION) {
        // A tip would stand in the way of the thumb.
        if (GetToolTip() && !GetToolTipText().empty()) SetToolTip(wxString());
        if (m_dragPart == -1) {
            const bool over = HitTest(pos) == kPartField;
            if (over != m_hovered) {
                m_hovered = over;
                RefreshRect(m_parts.field, false);
            }
        } else if (m_dragPart == kPartThumb) {
            const wxRect old = m_parts.thumb;
            m_parts.thumb.x = m_dragStartThumbX + (pos.x - m_dragStart.x);
            UpdateValueFromThumb();
            RefreshParts(old);
            SendSliderEvent(true, !m_pressedLeft, event.ControlDown());
        }
        return;
    }

    if (type == wxEVT_LEAVE_WINDOW && m_hovered) {
        m_hovered = false;
        RefreshRect(m_parts.field, false);
    }
}

void Slider::OnChar(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code == WXK_TAB) {
        wxWindow* parent = GetParent();
        if (!parent) return;
        wxNavigationKeyEvent nav;
        nav.SetDirection(!event.ShiftDown());
        nav.SetFromTab(true);
        nav.SetCurrentFocus(this);
        nav.SetEventObject(this);
        if (!parent->GetEventHandler()->ProcessEvent(nav)) controls::MoveKeyboardFocus(this, !event.ShiftDown());
        return;
    }
    // While the field edits, the caret has these, also at an end of the text.
    if (m_editing && (code == WXK_LEFT || code == WXK_RIGHT || code == WXK_HOME || code == WXK_END)) return;
    const std::optional<long long> target =
        IsActive() ? m_model.KeyTarget(code, event.ShiftDown(), event.ControlDown()) : std::nullopt;
    if (!target) {
        event.Skip();
        return;
    }
    ChangeValue(m_model.Clamp(*target), true, EditTextCore::OwnerChange::kKey);
}

// --- painting ---

void Slider::DrawTrack(wxDC& dc) {
    const wxRect& track = m_parts.track;
    if (track.width <= 0 || track.height <= 0) return;
    const bool active = IsActive();
    const wxColour upper = active ? kTrackUpper : kTrackUpperInactive;
    const wxColour lower = active ? kTrackLower : kTrackLowerInactive;
    const std::optional<Band> band =
        m_proposedShown ? ProposedBand(m_model.Minimum(), m_model.Maximum(), m_proposedMin, m_proposedMax, track.x,
                                       track.width)
                        : std::nullopt;
    if (!band) {
        FillRect(dc, wxRect(track.x, track.y, track.width, 1), upper);
        if (track.height > 1) FillRect(dc, wxRect(track.x, track.y + 1, track.width, 1), lower);
        return;
    }
    // The stripes are ORed into the track's pixels.
    const wxColour background = EffectiveBackground();
    wxImage image(track.width, track.height, false);
    image.SetRGB(wxRect(0, 0, track.width, track.height), background.Red(), background.Green(), background.Blue());
    image.SetRGB(wxRect(0, 0, track.width, 1), upper.Red(), upper.Green(), upper.Blue());
    if (track.height > 1) image.SetRGB(wxRect(0, 1, track.width, 1), lower.Red(), lower.Green(), lower.Blue());
    OrPattern(image, wxRect(band->x - track.x, 0, band->width, track.height), SkinImage(pictures::Slider::stripes));
    dc.DrawBitmap(wxBitmap(image), track.x, track.y, false);
}

void Slider::DrawThumb(wxDC& dc, bool active) {
    const wxRect& r = m_parts.thumb;
    const int t = m_thumb;
    if (t <= 0) return;
    // The triangle row by row: one pixel wider on each side per row, as a polygon with
    // its outline fills it, and without the blur of an anti-aliased edge.
    const wxColour colour = active ? kThumb : kThumbInactive;
    const int apex = r.x + t - 1;
    for (int k = 0; k < r.height; ++k) FillRect(dc, wxRect(apex - k, r.y + k, 2 * k + 1, 1), colour);
    FillRect(dc, wxRect(apex, r.y + 2, 1, r.height - 2), kThumbLine);
}

void Slider::DrawButtonAndSwatch(wxDC& dc, const wxColour& background) {
    const wxRect& b = m_parts.button;
    FillRect(dc, b, background);
    // An octagon: the corners cut diagonally by 2 pixels, a vertical ramp inside.
    const wxColour top = skin::colour::kFieldShade, bottom = skin::colour::kSwatchButtonBottom;
    const wxColour outline = skin::colour::kSwatchButtonOutline;
    for (int y = 0; y < b.height; ++y) {
        const int cut = std::max({0, 2 - y, 2 - (b.height - 1 - y)});
        const double f = b.height > 1 ? static_cast<double>(y) / (b.height - 1) : 0.0;
        const wxColour ramp(static_cast<unsigned char>(top.Red() + (bottom.Red() - top.Red()) * f),
                            static_cast<unsigned char>(top.Green() + (bottom.Green() - top.Green()) * f),
                            static_cast<unsigned char>(top.Blue() + (bottom.Blue() - top.Blue()) * f));
        const int x0 = b.x + cut, x1 = b.x + b.width - 1 - cut;
        if (y == 0 || y == b.height - 1) {
            FillRect(dc, wxRect(x0, b.y + y, x1 - x0 + 1, 1), outline);
        } else {
            FillRect(dc, wxRect(x0, b.y + y, x1 - x0 + 1, 1), ramp);
            FillRect(dc, wxRect(x0, b.y + y, 1, 1), outline);
            FillRect(dc, wxRect(x1, b.y + y, 1, 1), outline);
        }
    }
    const wxRect& s = m_parts.swatch;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(outline));
    dc.DrawRectangle(s);
    dc.SetPen(wxPen(skin::colour::kLabelDim));
    dc.SetBrush(wxBrush(m_swatch));
    dc.DrawRectangle(wxRect(s).Deflate(1));
}

void Slider::OnPaint(wxPaintEvent&) {
    wxPaintDC paint(this);
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0) return;
    if (client != m_laidOut) {
        LayoutParts();
    }
    if (!m_buffer.IsOk() || m_buffer.GetSize() != client) m_buffer = wxBitmap(client);
    wxMemoryDC dc(m_buffer);
    const wxColour background = EffectiveBackground();
    const bool active = IsActive();
    FillRect(dc, wxRect(client), background);

    DrawTrack(dc);
    DrawThumb(dc, active);

    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (m_descriptions) {
        dc.SetTextForeground(active ? kText : kTextInactive);
        dc.DrawText(m_minDescription, m_parts.label.GetTopLeft());
        dc.DrawText(m_maxDescription, m_parts.maxDescription.GetTopLeft());
    } else if (!m_look.iconOnly) {
        dc.SetTextForeground(m_look.options || active ? kText : kTextInactive);
        const int lines = int(m_labelLines.size());
        for (int i = 0; i < lines; ++i)
            dc.DrawText(m_labelLines[i], m_parts.label.x, m_parts.label.y + i * m_parts.label.height / lines);
        const wxRect& f = m_parts.field;
        // The frame shows the keyboard focus however it came (from the window at its start
        // as well as from Tab): arrow keys then move this slider.
        if (active && (HasFocus() || m_hovered)) {
            FillRect(dc, wxRect(f.x, f.y, f.width - 1, 1), *wxBLACK);
            FillRect(dc, wxRect(f.x, f.y, 1, f.height - 1), *wxBLACK);
            FillRect(dc, wxRect(f.x, f.y + f.height - 1, f.width, 1), kTextInactive);
            FillRect(dc, wxRect(f.x + f.width - 1, f.y, 1, f.height), kTextInactive);
        }
        if (m_field && !m_parts.text.IsEmpty()) {
            wxDCClipper clip(dc, m_parts.text);
            m_field->SetBackgroundColour(background);
            m_field->SetTextColour(active ? kText : kTextInactive);
            m_field->Draw(dc, active);
        }
    }

    if (m_look.checkBox) {
        FillRect(dc, m_parts.area, background);
        if (m_checkBoxImage.IsOk()) dc.DrawBitmap(m_checkBoxImage, m_parts.checkBox.GetTopLeft(), false);
        if (m_checked && m_checkMark.IsOk()) dc.DrawBitmap(m_checkMark, m_parts.checkMark.GetTopLeft(), true);
        if (m_look.options) {
            const wxRect* rects[2] = {&m_parts.option0, &m_parts.option1};
            dc.SetTextForeground(active ? kText : kTextInactive);
            for (int i = 0; i < 2; ++i) {
                const int mark = (active ? 0 : 2) + (m_selectedOption == i ? 0 : 1);
                if (m_optionMarks[mark].IsOk()) dc.DrawBitmap(m_optionMarks[mark], rects[i]->GetTopLeft(), true);
                dc.DrawText(m_optionLabels[i], rects[i]->x + 14, rects[i]->y - 1);
            }
        }
    } else if (m_look.buttonSwatch) {
        DrawButtonAndSwatch(dc, background);
    } else if ((m_look.iconLabel || m_look.iconOnly) && m_labelBitmap.IsOk()) {
        dc.DrawBitmap(m_labelBitmap, m_parts.area.GetTopLeft(), true);
    }
    if (HasFocus() && !ShowsFieldFrame()) {
        // No value field to frame: a dotted ring round the whole slider shows the focus.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(kText, 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(0, 0, client.x, client.y);
    }

    dc.SelectObject(wxNullBitmap);
    paint.DrawBitmap(m_buffer, 0, 0, false);
}
