// A shown frame with a dark panel to put controls on, and synthesized mouse and key
// events delivered the way the toolkit delivers them (to the window's handler chain).
#pragma once

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>
#include <vector>

#include "support/GuiTest.h"

namespace ctltest {

inline const wxColour kPanelColour(53, 53, 53);

struct Stage {
    wxFrame* frame;
    wxPanel* panel;
    wxBoxSizer* sizer;
    explicit Stage(const wxSize& size = wxSize(420, 300), const char* title = "controls") {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(10, 10), size);
        panel = new wxPanel(frame);
        panel->SetBackgroundColour(kPanelColour);
        sizer = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(sizer);
    }
    void Show() {
        panel->Layout();
        frame->Show();
        tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); });
        tlv::test::PumpPending();
    }
    ~Stage() {
        frame->Destroy();
        tlv::test::PumpPending();
    }
};

// Delivers a mouse event of `type` at (x, y) in `window`'s client coordinates.
inline bool Mouse(wxWindow* window, wxEventType type, int x, int y, bool shift = false) {
    wxMouseEvent e(type);
    e.SetPosition(wxPoint(x, y));
    e.SetEventObject(window);
    e.SetId(window->GetId());
    e.SetShiftDown(shift);
    e.m_leftDown = type == wxEVT_LEFT_DOWN || (type == wxEVT_MOTION && shift);
    return window->GetEventHandler()->ProcessEvent(e);
}
inline void Click(wxWindow* window, int x, int y) {
    Mouse(window, wxEVT_LEFT_DOWN, x, y);
    Mouse(window, wxEVT_LEFT_UP, x, y);
}
// A drag motion (left button held).
inline bool Drag(wxWindow* window, int x, int y) {
    wxMouseEvent e(wxEVT_MOTION);
    e.SetPosition(wxPoint(x, y));
    e.SetEventObject(window);
    e.m_leftDown = true;
    return window->GetEventHandler()->ProcessEvent(e);
}

// Delivers a key-down (and, unless consumed, the character event that follows it).
inline bool Key(wxWindow* window, int code, int unicode = WXK_NONE, bool shift = false, bool ctrl = false) {
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.m_uniChar = static_cast<wxChar>(unicode);
    down.m_shiftDown = shift;
    down.m_controlDown = ctrl;
    down.SetEventObject(window);
    if (window->GetEventHandler()->ProcessEvent(down)) return true;
    wxKeyEvent ch(down);
    ch.SetEventType(wxEVT_CHAR);
    return window->GetEventHandler()->ProcessEvent(ch);
}
// A key as the toolkit first hands it round: the window hook, sent to the window with the
// keyboard and rising through its parents to the frame or dialog. True when taken.
inline bool Hook(wxWindow* window, int code, int modifiers = 0) {
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = code;
    hook.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    hook.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    hook.m_altDown = (modifiers & wxMOD_ALT) != 0;
    hook.SetEventObject(window);
    return window->HandleWindowEvent(hook);
}
// One notch of the mouse wheel over `window`: up when `rotation` is positive.
inline bool Wheel(wxWindow* window, int rotation) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(wxPoint(5, 5));
    wheel.m_wheelRotation = rotation;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    wheel.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(wheel);
}
inline void Type(wxWindow* window, const wxString& text) {
    for (wxUniChar c : text) Key(window, static_cast<int>(c.GetValue()), static_cast<int>(c.GetValue()));
}

// Counts command events of one type reaching `window` (and lets them go on).
template <class Event = wxCommandEvent>
struct Recorder {
    std::vector<Event> events;
    Recorder(wxWindow* window, const wxEventTypeTag<Event>& type) {
        window->Bind(type, [this](Event& e) {
            events.push_back(e);
            e.Skip();
        });
    }
    size_t size() const { return events.size(); }
};

// Text put on, and read from, the toolkit's clipboard or (`primary`) the X primary selection.
inline void PutText(const wxString& text, bool primary = false) {
    wxTheClipboard->UsePrimarySelection(primary);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
}
inline wxString TextOn(bool primary = false) {
    wxString text;
    wxTheClipboard->UsePrimarySelection(primary);
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText();
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
    return text;
}

// Pixel of a captured image as a colour.
inline wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// What `window` shows once `ready` holds for it (or after the pump's timeout): the first
// paint of a new window can come after the events pending now.
// `asShown`: without repainting the whole window first (see tlv::test::CaptureAsShown).
inline wxImage CaptureWhen(wxWindow* window, const std::function<bool(const wxImage&)>& ready, bool asShown = false) {
    const auto capture = [&] { return asShown ? tlv::test::CaptureAsShown(window) : tlv::test::CaptureWindow(window); };
    tlv::test::PumpUntil([&] {
        const wxImage shot = capture();
        return shot.IsOk() && ready(shot);
    });
    return capture();
}

}  // namespace ctltest
