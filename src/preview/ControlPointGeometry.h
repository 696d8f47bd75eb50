// Where a control point's marker, slider bracket, knobs and tracks lie on the preview, what a
// point hits, and what a drag does to the values: plain arithmetic, so it is tested without a
// display. The overlay object draws and hit-tests with exactly these numbers.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

#include "preview/PreviewChildObject.h"

namespace ControlPointGeometry {

// Drawing pixels. R half the marker's width, Rs half the size knob's width, Kw and Kh the
// value knob's size minus its one-pixel rim, A the arm from the marker's edge to the bar, H the
// row pitch, T the gap from the bar to a track, Ls and Lv the slider lengths from the bar, G
// the gap from the bar to an icon, W the widest end label.
struct Metrics {
    int R = 5, Rs = 4, Kw = 5, Kh = 5, A = 11, H = 15, T = 10, Ls = 110, Lv = 110, G = 4, W = 0;
    int Ts() const { return Ls - T - 2 * Rs - 1; }  // size knob travel
    int Tv() const { return Lv - T - Kw; }          // value knob travel
};
Metrics MakeMetrics(wxSize marker, wxSize sizeKnob, wxSize valueKnob, int labelWidth);

// x + 0.5 truncated toward zero.
inline int Round(double x) { return static_cast<int>(x + 0.5); }

// One value slider as the bracket needs it.
struct Slider {
    double minimum = 0, maximum = 1, value = 0;
    double increment = 0;
    bool integer = false;
    wxSize icon;  // (0, 0): no icon
};

// Parts a point answers to: 0 nothing, 1 the marker, 2 the size knob, 3 a value knob, 4 the
// size slider's icon, 5 a value slider's icon, 6 the size track, 7 a value track.
enum Part : int { kNone = 0, kMarker, kSizeKnob, kValueKnob, kSizeIcon, kValueIcon, kSizeTrack, kValueTrack };

// Side 0 left and up, 1 right and up, 2 left and down, 3 right and down.
int LayoutSide(const Metrics& m, wxPoint p, int sliderCount, const PreviewViewInfo& view);

struct Layout {
    wxPoint p;  // the marker's centre, drawing coordinates
    int side = 0;
    int dx = -1, dy = -1;
    int bar = 0;    // B, the bar's x
    int track = 0;  // S, where tracks start
    int count = 0;  // N, value sliders
    int Row(const Metrics& m, int i) const { return dy > 0 ? p.y + (i + 1) * m.H : p.y - (count - i) * m.H; }
};
Layout MakeLayout(const Metrics& m, wxPoint p, int sliderCount, const PreviewViewInfo& view);

// Knob offsets along the travel. An empty value range puts the knob at the start.
int SizeKnobOffset(const Metrics& m, double size, double maxSize);
int ValueKnobOffset(const Metrics& m, double value, double minimum, double maximum);
wxRect SizeKnobRect(const Metrics& m, const Layout& l, double size, double maxSize);
wxRect ValueKnobRect(const Metrics& m, const Layout& l, int i, const Slider& s);
// Where an icon of `size` goes whose anchor is the bar minus the gap on row y.
wxRect IconRect(const Metrics& m, const Layout& l, int y, wxSize size);

struct Hit {
    int part = kNone;
    int slider = -1;  // for parts 3, 5 and 7
};
Hit HitPart(const Metrics& m, const Layout& l, wxPoint point, bool selected, double size, double maxSize,
            wxSize sizeIcon, const std::vector<Slider>& sliders);

// The drawing x of a knob's centre, where a track click puts the drag's start.
int SizeKnobCentreX(const Metrics& m, const Layout& l, double size, double maxSize);
int ValueKnobCentreX(const Metrics& m, const Layout& l, const Slider& s);

// A marker drag: the start position moved by the drawing distance d in image units, kept on
// the visible rectangle.
wxPoint DragMarker(wxPoint start, wxSize d, const PreviewViewInfo& view);
// A size drag of dxDrawing pixels on a bracket facing dx, held in [0, maxSize].
double DragSize(const Metrics& m, int dx, double start, int dxDrawing, double maxSize);
// A value drag: clamped to the range, then snapped.
double DragValue(const Metrics& m, int dx, double start, int dxDrawing, const Slider& s);
// The step of a slider: its increment, for an integer slider the increment's floor and at least 1.
double SnapStep(double increment, bool integer);
// To the nearest multiple of the step, halves away from zero, then into [minimum, maximum];
// a step of 0 leaves the value alone.
double Snap(double value, double step, double minimum, double maximum);

}  // namespace ControlPointGeometry
