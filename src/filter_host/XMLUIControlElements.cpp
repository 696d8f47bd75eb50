// The handlers of single controls: each makes its control, names it, records it in the
// name map, binds it to its parameter and connects its event to the control callback.
#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xml/xml.h>

#include "controls/BitmapHelper.h"
#include "controls/CheckBox.h"
#include "controls/ColourButton.h"
#include "controls/FontHelper.h"
#include "controls/IconicButton.h"
#include "controls/ImagePanel.h"
#include "controls/ImageSlider.h"
#include "controls/SkinArt.h"
#include "controls/Slider.h"
#include "controls/TextCtrl.h"
#include "controls/TextualButton.h"
#include "core/DynamicParameters.h"
#include "core/LookupTable.h"
#include "core/NotificationEvent.h"
#include "dialogs/HistogramDisplay.h"
#include "dialogs/SplineControl.h"
#include "filter_host/PanelPictures.h"
#include "filter_host/XMLUIElements.h"
#include "filter_host/XMLUILayout.h"
#include "filter_host/XMLUIReaders.h"

#include <algorithm>
#include <vector>

namespace {

const wxColour kLabelText = skin::colour::kText;

// The grow bits are turned into proportions and expand flags only when a layout places the item.
// The margins state how much room the control already leaves at its own sides, and the layouts pad
// only what is lacking beyond that.
XMLUIItemPtr WindowItem(wxWindow* window, int grow, int lead = 0, int trail = 0) {
    auto item = std::make_unique<XMLUIItem>();
    item->window = window;
    item->grow = grow;
    item->leadingMargin = lead;
    item->trailingMargin = trail;
    return item;
}

// Placement carries bits such as kPushRight, which LayoutRow and LayoutColumn act on. The margins
// stay at the item's defaults, so a gap inside the sizer is not reported to the layouts.
XMLUIItemPtr SizerItem(wxSizer* sizer, int placement, int grow) {
    auto item = std::make_unique<XMLUIItem>();
    item->sizer = sizer;
    item->placement = placement;
    item->grow = grow;
    return item;
}

// A control between a 10-pixel gap above and `below` pixels below.
wxSizer* Framed(wxWindow* window, int flags, int below) {
    // The flags act across this vertical box, which is why a caller can pass wxALIGN_RIGHT to move
    // the control sideways. Proportion 0 keeps the control at its least height between the two
    // gaps.
    auto* box = new xmlui::Box(wxVERTICAL);
    box->AddSpacer(10);
    box->Add(window, 0, flags);
    box->AddSpacer(below);
    return box;
}

using xmlui::Is;
using xmlui::IsNoCase;

}  // namespace

// Negative sizes count as 0, and an image that is not valid is handed back as it is, so the caller
// has to test IsOk before using it. For a 3 by 2 picture the pixels (0,0) and (1,1) are black and
// the other four are red; when width and height differ, the diagonal therefore stops at the
// shorter side.
wxImage StandByPicture(int width, int height) {
    wxImage image(std::max(width, 0), std::max(height, 0));
    if (!image.IsOk()) return image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x == y)
                image.SetRGB(x, y, 0, 0, 0);
            else
                image.SetRGB(x, y, 200, 0, 0);
        }
    return image;
}

// ---- slider ----

bool IPMHostXMLControlSlider::CanHandle(const wxString& e) const { return IsNoCase(e, "slider"); }

// The track picture decides the class of slider, and the label or label picture decides the form
// of a plain one. The value is then settled in three steps, each overriding the one before: the
// minimum given to the constructor, the default of the description, and the value already stored
// in the parameter.
XMLUIItemPtr IPMHostXMLControlSlider::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::SliderSpec s = xmlui::ReadSlider(node);
    wxBitmap track;
    switch (s.track) {
        case xmlui::SliderSpec::Track::Gradient: {
            // The gradient exists only inside this case, so its bitmap is copied into the outer
            // variable; wxBitmap copies share counted data, which makes that cheap and keeps the
            // picture alive after the gradient is gone.
            const Gradient gradient(s.gradientStart, s.gradientEnd, wxRect(0, 0, 256, 4));
            if (gradient.GetBitmap() != nullptr) track = *gradient.GetBitmap();
            break;
        }
        case xmlui::SliderSpec::Track::Picture:
            track = GetBitmapParameter(c, s.trackImage);
            // The failure is only reported. The track stays invalid, so the choice below falls
            // through to a plain slider and the panel still gets a working control.
            if (!track.IsOk()) Warn(c, wxString::Format("the slider track \"%s\" has no picture", s.trackImage));
            break;
        case xmlui::SliderSpec::Track::Spectrum:
            track = SkinArt::Bitmap(pictures::ImageSlider::hue);
            break;
        case xmlui::SliderSpec::Track::None:
            break;
    }
    const int minimum = s.Minimum(), maximum = s.Maximum();
    const wxString label = Localize(s.label);
    // The fresh id ties the steps together: the window, the name map entry and the event binding
    // must all use the same one.
    const int id = wxWindow::NewControlId();
    Slider* slider;
    // Kept for SliderTrackInsets further down, which derives the side margins from it: 4 for an
    // image slider, 4 or 5 for a slider with a label picture, 0 for one with a text label.
    int style = 0;
    const wxBitmap icon = s.image.empty() ? wxBitmap() : GetBitmapParameter(c, s.image);
    // A valid track outranks the label picture: an image slider is given the text label and no
    // icon. Without a track, the test is on the picture's name and not on the loaded bitmap, so a
    // named picture that did not load still leads to the icon form.
    if (track.IsOk()) {
        slider = new ImageSlider(c.parent, id, track, minimum, minimum, maximum, wxDefaultPosition, wxDefaultSize,
                                 label, wxNullBitmap, s.unit, false, s.thumbHeight);
        style = 4;
    } else if (s.image.empty()) {
        slider = new Slider(c.parent, id, minimum, minimum, maximum, wxDefaultPosition, wxDefaultSize, label, s.unit,
                            0, false, s.thumbHeight, 1);
    } else {
        style = s.leftStyle ? 5 : 4;
        slider = new Slider(c.parent, id, minimum, minimum, maximum, wxDefaultPosition, wxDefaultSize, label, icon,
                            s.unit, false, s.thumbHeight, style);
    }
    // The proposed range is kept but not marked; an image slider takes none.
    if (!track.IsOk() && s.ProposedRangeCounts()) slider->SetDisplayMode(false, s.minProposed, s.maxProposed);
    // The default is optional and tested for presence, so a default of 0 is applied like any other
    // number. The text is set separately from the value.
    if (s.defaultValue) {
        slider->SetValue(*s.defaultValue, true);
        slider->SetValueText(wxString::Format("%d", *s.defaultValue));
    }
    slider->SetName(s.name);
    if (s.DescriptionsCount()) slider->SetDescriptions(true, s.minDescription, s.maxDescription);
    // A range such as -100 to 100 shows the sign, 0 to 100 does not.
    if (minimum < 0) slider->SetShowSign(true);
    const xmlui::TrackInsets insets = xmlui::SliderTrackInsets(style, s.thumbHeight);

    const wxString parameter = MakeParameterName(c, s.name);
    MapControl(c, id, parameter);
    DynamicParameters& parameters = GetParameters(c);
    int stored = 0;
    // A stored value wins over the default of the description. If there is none, the parameter is
    // created from what the slider holds by now, which is the default or, without one, the
    // starting minimum, so it has a value before it is bound.
    if (parameters.ReadInt(parameter, &stored))
        slider->SetValue(stored, true);  // shown clamped; the parameter keeps its value
    else
        parameters.SetInt(parameter, slider->GetValue(), false);
    BindParameter(c, parameter, slider);
    BindControl(c, id, wxEVT_SLIDER);
    // The insets become the item's margins, so a slider with a lead of 4 gets only kSideMargin - 4
    // pixels in front of it from the page layout.
    return WindowItem(slider, XMLUIItem::kGrowHorizontal, insets.lead, insets.trail);
}

// ---- button ----

bool IPMHostXMLControlButton::CanHandle(const wxString& e) const { return Is(e, "button"); }

// A button has no stored value: it is entered in the name map and its event is connected, but no
// parameter is read, created or bound, not even for a toggle.
XMLUIItemPtr IPMHostXMLControlButton::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::ButtonSpec s = xmlui::ReadButton(node);
    const int id = wxWindow::NewControlId();
    auto* button = new TextualButton(c.parent, id, Localize(s.label), Localize(s.tooltip), 0, "TxtBtn");
    button->SetToggle(s.toggle);
    button->SetName(s.name);
    MapControl(c, id, MakeParameterName(c, s.name));
    BindControl(c, id, wxEVT_BUTTON);
    return WindowItem(button, 0);
}

// ---- checkbox ----

bool IPMHostXMLControlCheckbox::CanHandle(const wxString& e) const { return IsNoCase(e, "checkbox"); }

// The missing child is detected before any window is made, so returning null leaves nothing behind
// in the parent. Callers must therefore expect a null item.
XMLUIItemPtr IPMHostXMLControlCheckbox::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::CheckboxSpec s = xmlui::ReadCheckbox(node);
    if (!s.found) {
        Warn(c, "a checkbox without a child to name it is left out");
        return nullptr;
    }
    // Only blanks in front are cut; blanks at the end of the localized text stay.
    const wxString label = Localize(s.label).Strip(wxString::leading);
    const int id = wxWindow::NewControlId();
    auto* box = new CheckBox(c.parent, id, label, true, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                             "checkBox");
    box->SetName(s.name);
    box->SetForegroundColour(kLabelText);
    box->SetFont(FontHelper::MakeFont(11, false));
    const wxString parameter = MakeParameterName(c, s.name);
    MapControl(c, id, parameter);
    DynamicParameters& parameters = GetParameters(c);
    int stored = 0;
    bool ticked = s.ticked;
    // A stored number wins over the description, and any number but 0 means ticked: a stored 2
    // ticks the box and remains 2, as the parameter is only read here. A missing parameter is
    // created as 1 or 0 from the description.
    if (parameters.ReadInt(parameter, &stored))
        ticked = stored != 0;
    else
        parameters.SetInt(parameter, s.ticked ? 1 : 0, false);
    box->SetValue(ticked);
    BindParameter(c, parameter, box);
    BindControl(c, id, wxEVT_CHECKBOX);
    // In a row of several items, kPushRight puts a stretching space before this one and
    // kGrowHorizontal gives the box a share of the width as well. The right alignment then moves
    // the check box to the far edge of that share.
    return SizerItem(Framed(box, wxALIGN_RIGHT, 9), XMLUIItem::kPushRight, XMLUIItem::kGrowHorizontal);
}

// ---- controlpointbutton ----

bool IPMHostXMLControlCPButton::CanHandle(const wxString& e) const { return Is(e, "controlpointbutton"); }

// Two names are in use: the name map holds the plain parameter name, while the on or off state is
// kept under the same name with ".State" added. Code that looks for the state under the plain name
// will miss it.
XMLUIItemPtr IPMHostXMLControlCPButton::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::NamedSpec s = xmlui::ReadControlPointButton(node);
    if (!s.found) {
        Warn(c, "a controlpointbutton without a textitem is left out");
        return nullptr;
    }
    const int id = wxWindow::NewControlId();
    const PanelIcons& icons = PanelPictures::ControlPointButton();
    // The tooltip comes from the build context as it stands, not from the element that was read.
    auto* button = new IconicButton(c.parent, id, icons.normal, icons.hover, icons.on, wxNullBitmap, c.tooltip);
    button->SetName(s.name);
    button->SetEventString("controlpoint");
    button->SetToggle(true);
    const wxString parameter = MakeParameterName(c, s.name);
    MapControl(c, id, parameter);
    BindControl(c, id, wxEVT_BUTTON);
    DynamicParameters& parameters = GetParameters(c);
    bool on = false;
    // The button shows a stored state; without one it stays as made, and the parameter is created
    // as false to go with it.
    if (parameters.ReadBool(parameter + ".State", &on))
        button->SetValue(on);
    else
        parameters.SetBool(parameter + ".State", false, false);
    BindParameter(c, parameter + ".State", button);
    return WindowItem(button, 0);
}

// ---- colorpicker ----

bool IPMHostXMLControlColorpicker::CanHandle(const wxString& e) const { return Is(e, "colorpicker"); }

// Builds a colour swatch and, if the description asks for it, an eyedropper button beside it with
// an id, a name map entry and a binding of its own. Either way a single item is returned.
XMLUIItemPtr IPMHostXMLControlColorpicker::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::ColorpickerSpec s = xmlui::ReadColorpicker(node);
    const wxColour standard = skin::colour::kSwatchStart;
    const int id = wxWindow::NewControlId();
    auto* swatch = new ColourButton(c.parent, id, standard, wxDefaultPosition, wxSize(20, 10));
    swatch->SetName(s.name);
    swatch->SetEventString("colorpicker");
    const wxString parameter = MakeParameterName(c, s.name);
    MapControl(c, id, parameter);
    DynamicParameters& parameters = GetParameters(c);
    wxColour stored;
    // Both branches write the parameter, so it holds a colour before the swatch is bound. The
    // swatch was constructed with the standard colour, so only a stored one needs to be handed to
    // it.
    if (parameters.ReadColour(parameter, &stored)) {
        parameters.SetColour(parameter, stored, false);
        swatch->SetValue(parameter, 7, &stored);
    } else {
        parameters.SetColour(parameter, standard, false);
    }
    BindParameter(c, parameter, swatch);
    BindControl(c, id, wxEVT_BUTTON);
    // The swatch alone gets 10 pixels above and 2 below, the same gaps as the pair built further
    // down, so both forms sit at the same height in a panel.
    if (!s.eyedropper)
        return SizerItem(Framed(swatch, 0, 2), XMLUIItem::kPushRight, XMLUIItem::kGrowVertical);

    const wxString tooltip =
        s.tooltip.empty() ? Localize("@IPMHost.Colorpicker.Eyedropper.Tooltip") : Localize(s.tooltip);
    // The second button needs its own id, because both raise wxEVT_BUTTON. Its name, parameter and
    // map entry are those of the swatch with ".eyedropper" added, and its event string differs
    // too.
    const int pickerId = wxWindow::NewControlId();
    const PanelIcons& icons = PanelPictures::ColourPicker();
    auto* picker = new IconicButton(c.parent, pickerId, icons.normal, icons.hover, icons.on, wxNullBitmap, tooltip);
    picker->SetName(s.name + ".eyedropper");
    picker->SetEventString("eyedropper.viewColor");
    picker->SetToggle(true);
    MapControl(c, pickerId, parameter + ".eyedropper");
    BindParameter(c, parameter + ".eyedropper", picker);
    BindControl(c, pickerId, wxEVT_BUTTON);
    auto* row = new xmlui::Box(wxHORIZONTAL);
    // Equal proportions give the swatch and the picker equal widths; the 3 pixels between them are
    // fixed.
    row->Add(swatch, 1, wxEXPAND);
    row->AddSpacer(3);
    row->Add(picker, 1, wxEXPAND);
    auto* box = new xmlui::Box(wxVERTICAL);
    box->AddSpacer(10);
    box->Add(row, 0, 0);
    box->AddSpacer(2);
    return SizerItem(box, XMLUIItem::kPushRight, XMLUIItem::kGrowVertical);
}

// ---- eyedropper ----

bool IPMHostXMLControlEyedropper::CanHandle(const wxString& e) const { return Is(e, "eyedropper"); }

// There are two ways to get no item: a missing textitem is reported with a warning, an unknown
// mode is dropped silently. Both are checked before the window is made, so no stray button remains
// in the parent.
XMLUIItemPtr IPMHostXMLControlEyedropper::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::EyedropperSpec s = xmlui::ReadEyedropper(node);
    if (!s.item.found) {
        Warn(c, "an eyedropper without a textitem is left out");
        return nullptr;
    }
    if (!s.ModeKnown()) return nullptr;
    const int id = wxWindow::NewControlId();
    // Just one mode has the coordinate pictures; every other known mode takes those of the colour
    // picker.
    const PanelIcons& icons =
        s.mode == "viewCoordinates" ? PanelPictures::CoordinatePicker() : PanelPictures::ColourPicker();
    auto* button =
        new IconicButton(c.parent, id, icons.normal, icons.hover, icons.on, icons.on, Localize(s.item.tooltip));
    button->SetName(s.item.name + ".eyedropper");
    // The mode becomes part of the event string, so "viewCoordinates" gives
    // "eyedropper.viewCoordinates". A change to the mode names thus also changes what the receiver
    // of the event sees.
    button->SetEventString("eyedropper." + s.mode);
    button->SetToggle(true);
    const wxString parameter = MakeParameterName(c, s.item.name);
    MapControl(c, id, parameter + ".eyedropper");
    BindParameter(c, parameter, button);
    BindControl(c, id, wxEVT_BUTTON);
    return SizerItem(Framed(button, 0, 2), XMLUIItem::kPushRight, XMLUIItem::kGrowVertical);
}

// ---- splinecontrol ----

bool IPMHostXMLControlSplinecurve::CanHandle(const wxString& e) const { return Is(e, "splinecontrol"); }

// The work is done in two passes. The first adds the four channels and sets their limits; the
// second restores each channel from its parameters, creating those that are missing, and rebuilds
// its curve. Below the control's own name, each channel has a ".curve" table, a ".curvePointCount"
// and numbered ".curvePoint[k]" entries, plus a point stored under the channel name itself.
XMLUIItemPtr IPMHostXMLControlSplinecurve::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    static const char* const kChannels[] = {"luminance", "red", "green", "blue"};
    const wxString name = xmlui::Attribute(node, "name", "splinecontrol");
    const int id = wxWindow::NewControlId();
    // The size of 160 by 160 matters to the curve: the default end points below are given in the
    // same units, so a new size means changing them too.
    auto* editor = new SplineControl(c.parent, id, wxDefaultPosition, wxSize(160, 160), 0, wxDefaultValidator, 10, 10);
    editor->SetMaxPoints(20);
    editor->SetName(name);
    editor->SetCurveName("splinecurve");
    for (const char* channel : kChannels) editor->AddChannel(channel);
    // Curves are reached through the selected channel, so each channel must be selected before
    // GetCurrentCurve is called. The number of points a fresh curve starts with becomes the
    // minimum.
    for (int i = 0; i < editor->GetChannelCount(); ++i) {
        editor->SelectChannel(i);
        SplineChannel* curve = editor->GetCurrentCurve();
        curve->SetClampEnds(true);
        editor->SetMinPoints(static_cast<unsigned>(curve->GetPointCount()));
        editor->SetMaxPoints(20);
    }
    editor->SelectChannel(0);

    const wxString p = MakeParameterName(c, name);
    MapControl(c, id, p);
    DynamicParameters& parameters = GetParameters(c);
    // The choice of channel is not restored: each build writes 0, which agrees with the first
    // channel, luminance, being selected in the editor.
    parameters.SetInt(p + ".channel", 0, false);
    BindParameter(c, p + ".channel", editor);
    for (int i = 0; i < 4; ++i) {
        const wxString ch = p + "." + kChannels[i];
        // Only a missing table is filled in; one that exists is left alone. The identity maps
        // entry k to k / 2047, so entry 0 is 0.0, entry 1024 is about 0.5002 and entry 2047 is
        // exactly 1.0. Dividing by 2048 would leave the end just short of 1.
        if (!parameters.Has(ch + ".curve")) {
            std::vector<double> entries(2048);
            for (int k = 0; k < 2048; ++k) entries[static_cast<std::size_t>(k)] = k / 2047.0;
            LookupTable identity;
            identity.entryCount = 2048;
            // Each entry is a double of 8 bytes; count and width must match the vector, since the
            // data is passed as plain bytes.
            identity.bytesPerEntry = 8;
            identity.data = reinterpret_cast<std::uint8_t*>(entries.data());
            parameters.SetLUT(ch + ".curve", &identity);
        }
        BindParameter(c, ch + ".curve", editor);
        // This point serves twice: it is the value of the channel's own parameter, and it stands
        // in below if the very first curve point cannot be read.
        wxPoint last;
        if (!parameters.ReadPoint(ch, &last)) {
            last = wxPoint(0, 0);
            parameters.SetPoint(ch, last, false);
        }
        BindParameter(c, ch, editor);
        int count = 0;
        // The count starts at 0 and a missing parameter is created as 0, which leads to the
        // default line below.
        if (!parameters.ReadInt(ch + ".curvePointCount", &count)) parameters.SetInt(ch + ".curvePointCount", 0, false);
        BindParameter(c, ch + ".curvePointCount", editor);

        editor->SelectChannel(i);
        // A channel may already hold points of its own, so they are cleared first; otherwise the
        // restored ones would be added to them.
        editor->GetCurrentCurve()->Clear();
        if (count < 1) {
            // With y running downwards, this is the straight line from bottom left to top right,
            // the picture of the identity table above.
            editor->AddPoint(0, 160, 0);
            editor->AddPoint(160, 0, 0);
        } else {
            // A point that cannot be read repeats the one read last.
            for (int k = 1; k <= std::min(count, SplineControl::kMaxPushedPoints); ++k) {
                // The stored points are numbered from 1 and read up to kMaxPushedPoints, however
                // large the count is. With a count of 3 and no readable second point, the curve
                // gets point 1, point 1 again and point 3.
                wxPoint point;
                if (parameters.ReadPoint(wxString::Format("%s.curvePoint[%d]", ch, k), &point)) last = point;
                editor->AddPoint(last.x, last.y, 0);
            }
        }
        // This has to come after the last AddPoint, as the coefficients are worked out from the
        // points then present.
        editor->GetCurrentCurve()->ComputeCoefficients();
    }
    editor->SelectChannel(0);
    editor->Refresh();
    BindControl(c, id, EVT_NOTIFICATION);
    return WindowItem(editor, 0);
}

// ---- histogram ----

bool IPMHostXMLControlHistogram::CanHandle(const wxString& e) const { return Is(e, "histogram"); }

// Nothing is restored here: the display starts empty at each build, and the parameters around it
// are reset before they are bound to it.
XMLUIItemPtr IPMHostXMLControlHistogram::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const wxString name = xmlui::Attribute(node, "name");
    const int id = wxWindow::NewControlId();
    auto* display = new HistogramDisplay(c.parent, id, wxDefaultPosition, wxSize(128, 120), 0, 0, 0, 0, 0,
                                         wxDefaultValidator);
    display->SetName(name);
    display->SetBackgroundColour(skin::colour::kArea);
    display->Render();
    const wxString p = MakeParameterName(c, name);
    MapControl(c, id, p);
    // The companion parameters sit beside the histogram, not below it: "a.b.histogram" gives the
    // prefix "a.b.". Two histograms with the same prefix therefore share the integral texts and
    // the advanced histogram.
    const wxString prefix = p.BeforeLast('.') + ".";
    DynamicParameters& parameters = GetParameters(c);
    const char* const integrals[][2] = {
        {"RedIntegral", "A"}, {"GreenIntegral", "B"}, {"BlueIntegral", "C"}, {"OrangeIntegral", "D"}};
    for (const auto& [part, text] : integrals) {
        parameters.SetString(prefix + part, text, false);
        BindParameter(c, prefix + part, display);
    }
    // An existing histogram is emptied; a missing one is made empty.
    for (const wxString& h : {prefix + "AdvancedHistogram", p}) {
        parameters.SetHistogram(h, nullptr);
        BindParameter(c, h, display);
    }
    return WindowItem(display, XMLUIItem::kGrowHorizontal);
}

// ---- label ----

bool IPMHostXMLControlLabel::CanHandle(const wxString& e) const { return IsNoCase(e, "label"); }

// The caption, or a blank space in its place, goes into a column first, and the alignment then
// decides what is wrapped around that column.
XMLUIItemPtr IPMHostXMLControlLabel::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::LabelSpec s = xmlui::ReadLabel(node);
    const wxString caption = Localize(s.caption);
    auto* column = new xmlui::Box(wxVERTICAL);
    // An empty caption makes no window, id or name map entry, only 28 pixels of height, so nothing
    // can look this label up by name later.
    if (caption.empty()) {
        column->AddSpacer(28);
    } else {
        const int id = wxWindow::NewControlId();
        auto* text = new wxStaticText(c.parent, id, caption, wxDefaultPosition, wxDefaultSize, 0, s.name);
        text->SetForegroundColour(kLabelText);
        text->SetFont(FontHelper::MakeFont(s.align == xmlui::LabelSpec::Align::Centre ? 12 : 11,
                                           s.align == xmlui::LabelSpec::Align::Centre));
        // The size depends on the font, so this must follow SetFont.
        FontHelper::SizeLabelToText(text);
        MapControl(c, id, MakeParameterName(c, s.name));
        column->AddSpacer(12);
        column->Add(text, 0, 0);
    }
    switch (s.align) {
        case xmlui::LabelSpec::Align::Left:
            return SizerItem(column, 0, XMLUIItem::kGrowHorizontal);
        case xmlui::LabelSpec::Align::Right: {
            auto* box = new xmlui::Box(wxHORIZONTAL);
            // The spacer has three of four shares: in a width of 200 it takes 150 and leaves 50 to
            // the column, provided the caption needs no more than that.
            box->AddStretchSpacer(3);
            box->Add(column, 1, 0);  // the spacer pushes it right; a row takes no horizontal alignment
            return SizerItem(box, XMLUIItem::kPushRight, XMLUIItem::kGrowHorizontal);
        }
        case xmlui::LabelSpec::Align::Centre: {
            auto* row = new xmlui::Box(wxHORIZONTAL);
            row->AddStretchSpacer(1);
            row->Add(column, 0, 0);  // centred by the spacers around it
            row->AddStretchSpacer(1);
            auto* box = new xmlui::Box(wxVERTICAL);
            // This gap comes on top of the 12 pixels already in the column, so the text of a
            // centred label starts 21 pixels down.
            box->AddSpacer(9);
            box->Add(row, 0, 0);
            box->AddSpacer(7);
            return SizerItem(box, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, XMLUIItem::kGrowHorizontal);
        }
    }
    return nullptr;
}

// ---- comment ----

bool IPMHostXMLControlComment::CanHandle(const wxString& e) const { return IsNoCase(e, "comment"); }

// A comment is display only: it takes wxID_ANY, enters no name map and binds no parameter or
// event. Unlike a label's caption, its text is shown as written, without being localized.
XMLUIItemPtr IPMHostXMLControlComment::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    // The note is the element's text, which the XML document keeps in a child text node.
    const wxString note = xmlui::TextContent(node).value_or(wxString()).Strip(wxString::both);
    auto* text = new wxStaticText(c.parent, wxID_ANY, note, wxDefaultPosition, wxDefaultSize, 0,
                                  xmlui::Attribute(node, "name"));
    // GetFont returns a copy, so the italic style takes effect only once the font is set back, and
    // the text is measured after that.
    wxFont font = text->GetFont();
    font.SetStyle(wxFONTSTYLE_ITALIC);
    text->SetFont(font);
    FontHelper::SizeLabelToText(text);
    return WindowItem(text, 0);
}

// ---- imagelabel ----

bool IPMHostXMLControlImageLabel::CanHandle(const wxString& e) const { return Is(e, "imagelabel"); }

// The picture is chosen in three steps: the named bitmap, then the stand-by picture in the size
// given by the description, then an empty bitmap.
XMLUIItemPtr IPMHostXMLControlImageLabel::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const xmlui::ImageLabelSpec s = xmlui::ReadImageLabel(node);
    wxBitmap bitmap = s.image.empty() ? wxBitmap() : GetBitmapParameter(c, s.image);
    if (!bitmap.IsOk()) {
        const wxImage standBy = StandByPicture(s.width, s.height);
        bitmap = standBy.IsOk() ? wxBitmap(standBy) : wxBitmap();
    }
    // The panel takes the size of the picture actually used; the width and height of the
    // description count only for the stand-by. An invalid bitmap is not asked for its size and
    // gives 0 by 0.
    const wxSize size = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
    auto* panel = new ImagePanel(c.parent, wxID_ANY, bitmap, bitmap, wxDefaultPosition, size, 0);
    panel->SetName(s.name);
    return WindowItem(panel, 0);
}

// ---- textbox ----

bool IPMHostXMLControlTextbox::CanHandle(const wxString& e) const { return Is(e, "textbox"); }

// An element without a name is dropped silently. The field starts empty and disabled, so the user
// cannot type in it; it can be found through the name map, but no parameter or event is connected
// to it.
XMLUIItemPtr IPMHostXMLControlTextbox::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const wxString name = xmlui::ReadTextboxName(node);
    if (name.empty()) return nullptr;
    const int id = wxWindow::NewControlId();
    auto* field = new TextCtrl(c.parent, id, wxString(), 0, wxDefaultPosition, wxSize(32, 16), 4);
    field->SetName(name);
    field->Disable();
    MapControl(c, id, MakeParameterName(c, name));
    return WindowItem(field, 0);
}
