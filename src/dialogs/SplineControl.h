// The curve editor of the filter panels: a square box with a grid and the curve of one
// channel at a time. The left button adds, moves and (with Alt, or by dragging onto a
// neighbour) deletes points; every change is queued to the parent as a NotificationEvent
// carrying the curve name and the channel.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/DynamicControl.h"
#include "controls/Palette.h"
#include "core/SplineCurve.h"

class SplineControl : public wxControl, public DynamicControl {
public:
    // Points a parameter push may name or create.
    static constexpr int kMaxPushedPoints = 20;

    SplineControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& boxSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator, int marginX = 10, int marginY = 10);
    ~SplineControl() override;

    void AddChannel(const wxString& name);
    int GetChannelCount() const { return static_cast<int>(channels_.size()); }
    SplineChannel* GetChannelCurve(int i) const;
    SplineChannel* GetCurrentCurve() const { return GetChannelCurve(currentChannel_); }
    int GetCurrentChannel() const { return currentChannel_; }
    void SelectChannel(int i);
    void SetMinPoints(unsigned n) { minPoints_ = n; }
    void SetMaxPoints(unsigned n) { maxPoints_ = n; }
    void SetCurveName(const wxString& name) { curveName_ = name; }
    void SetGridFlags(uint16_t vertical, uint16_t horizontal);

    int AddPoint(int x, int y, int flag);
    // n samples of the channel's curve, growing upwards from 0 to 1; answers their range.
    void GetCurveTable(int channel, int n, double* table, double* min, double* max) const;
    void DeleteSelectedPoint(bool keepSelection);
    void MoveSelectedPoint(int x, int y);
    void NotifyCurveChanged(int channel, bool recompute);

    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;
    using wxControl::Enable;

    bool AcceptsFocus() const override { return false; }
    wxSize GetBoxSize() const { return box_; }
    wxPoint GetMargins() const { return margin_; }
    // The cursor the last mouse event chose.
    wxStockCursor GetCursorKind() const { return cursor_; }
    // Draws the whole control into `dc` (the paint handler's work, for tests and benchmarks).
    void Draw(wxDC& dc);

    // Handles one mouse event as the window does (public for synthesized tests).
    void OnMouse(wxMouseEvent& event);

protected:
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    wxSize DoGetBestSize() const override { return GetMinSize(); }

private:
    void OnPaint(wxPaintEvent& event);
    // The channel a pushed name means: its part before the last, one of the four names.
    int ChannelOfName(const wxString& name) const;
    void SetCursorKind(wxStockCursor cursor);

    wxString curveName_;
    wxColour curveColour_{skin::colour::kCurve};
    wxColour background_{skin::colour::kCurveBackground};
    wxColour lines_[4] = {skin::colour::kCurveGrid[0], skin::colour::kCurveGrid[1], skin::colour::kCurveGrid[2],
                         skin::colour::kCurveGrid[3]};
    wxColour border_{skin::colour::kCurveBorder};
    uint16_t verticalGrid_ = 15;
    uint16_t horizontalGrid_ = 15;
    unsigned minPoints_ = 0;
    unsigned maxPoints_ = 0;
    int currentChannel_ = -1;
    std::vector<std::unique_ptr<SplineChannel>> channels_;
    wxBitmap knob_[2], narrow_[2];
    wxSize box_;
    wxPoint margin_;
    wxStockCursor cursor_ = wxCURSOR_ARROW;
};
