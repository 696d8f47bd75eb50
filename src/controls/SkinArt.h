// The look of the chrome, in one place: a few shapes and one face recipe from which code
// paints every skin picture right after the toolkit starts, with the greys of the palette
// (Palette.h).
//
// Pictures are painted on a Canvas (colour plus coverage, anti-aliased by 4 x 4
// supersampling) and stored in the encoding their control reads:
//   Opaque      composited over the background the control stands on;
//   Mask        opaque, with a mask where the control expects "None" (outer corners);
//   BlueCorners opaque, the outer corner pixels pure blue (the control paints them over);
//   BlueKey     grey anti-aliased against pure blue, R = G = L*a, B = R + 255(1 - a),
//               for BitmapHelper::MakeAlphaBitmap;
//   Level       a grey level in every channel (masks, mark sources).
//
// SkinArt::Build() paints everything once; asking for a picture before that asserts.
// To add pictures: name each in PictureNames.h (a constant, or a family part with its
// numbers) and in its lists kAll and kAllParts, which the skin art tests walk; write a
// painter (a function calling SkinArt::Add for each picture, painted with Canvas, PaintFace
// and the palette) and list it in PaintControlPictures (SkinPictures.cpp) or, from another
// library, register it with SkinArt::AddPainter before the build. The shared sets of many
// controls are in SkinSets.h.
//
// The built-in pictures, by family (see SkinPictures.cpp for each one's parts):
//   BigIconicButton.{small,large}, IconicColourButton, TextualButton.0-4, DialogButton.0-2,
//   ComboBox.0-3: three-part faces, "<prefix>.{left,middle,right|arrow}.<state>";
//   CenteredTabControl, RadioButtonBar, ToolBarButton, TitleBarButton, TwirlerButton;
//   RoundEdgeControl, HorizontalRoundEdgeControl, NotebookArea, FoldPanelArea.{0,2}, FoldPanel;
//   ScrollBarDark, ScrollBarSP, ProgressBar, CheckBox, Slider, RadioButtonGroup, LED,
//   IconicComboBox, SizeButton, ShadowLabel, ImageSlider.hue, TopPanel.background;
//   FrameBase, DialogBase (window frames and shape masks), MessageDialog.icon, SplineControl,
//   QuickSaveSlotPanel.{normal,hover,pressed}.{left,middle,right}, ControlPointType.selectionOpacity.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include "controls/Palette.h"
#include "controls/PictureNames.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace skin {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb Grey(float level) { return {level, level, level}; }

// A visual state of a skinned control.
enum class State { Idle, Hover, On, Pressed, Disabled };
// Dark controls stand on the dark panels; light ones on light dialogs and pages.
enum class Tone { Dark, Light };

// The greys of one face: its outline, a vertical ramp and the 1-px bevel rows inside the
// outline (light at the top and shade at the bottom when raised; swapped when sunk).
struct FaceLook {
    float outline, top, bottom, bevelTop, bevelBottom;
};
// Hover lighter, on and pressed darker with the bevel inverted, disabled flatter;
// `highlighted` (the default button) gets a brighter outline.
FaceLook Look(Tone tone, State state, bool highlighted = false);
// The background a tone's pictures are composited over.
float Background(Tone tone);

// Inside test of a shape at a sample point (pixel centres are at x + 0.5).
using Shape = std::function<bool(float x, float y)>;
Shape Box(float x0, float y0, float x1, float y1);
// A rectangle whose corners are rounded with `radius` (0: square).
Shape RoundBox(float x0, float y0, float x1, float y1, float radius);
Shape Disc(float cx, float cy, float radius);
// Any simple polygon (even-odd rule).
Shape Polygon(std::vector<std::pair<float, float>> points);
Shape Minus(Shape a, Shape b);
Shape Both(Shape a, Shape b);

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Covers `shape` with the colour of each pixel's row and column.
    void Paint(const Shape& shape, const std::function<Rgb(int x, int y)>& colour);
    void Paint(const Shape& shape, Rgb colour);
    // Sets one pixel outright.
    void Set(int x, int y, Rgb colour, float coverage = 1.0f);
    float Coverage(int x, int y) const { return px_[Index(x, y)].a; }

    // The encodings described at the top.
    wxImage Opaque(Rgb background) const;
    // Opaque, with the listed pixels masked (transparent through the image's mask).
    wxImage Masked(Rgb background, const std::vector<wxPoint>& transparent) const;
    // Opaque, the listed pixels pure blue.
    wxImage BlueCorners(Rgb background, const std::vector<wxPoint>& corners) const;
    wxImage BlueKeyed() const;

private:
    struct Px {
        float r = 0, g = 0, b = 0, a = 0;  // premultiplied
    };
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    int width_, height_;
    std::vector<Px> px_;
};

// Paints a face (outline, ramp, bevel rows) into the box (x0, y0)-(x1, y1), corners
// rounded with `radius`. Faces sliced into caps and middles keep every row's grey the
// same across the slice, so a stretched middle joins its caps.
void PaintFace(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, const FaceLook& look);

// The columns [x, x + width) of `image`, its mask kept.
wxImage Columns(const wxImage& image, int x, int width);
wxImage Rows(const wxImage& image, int y, int height);
// A picture from rows of grey levels or colours given as numbers.
wxImage FromRows(int width, const std::vector<std::vector<Rgb>>& rows);
// The corner pixels of a cap on the given side(s).
std::vector<wxPoint> LeftCorners(int height);
std::vector<wxPoint> RightCorners(int width, int height);

}  // namespace skin

enum class SkinKey { Opaque, Mask, BlueCorners, BlueKey, Level };

struct SkinPicture {
    std::string name;  // "Family.skin.part.state", e.g. "TextualButton.1.left.2"
    wxImage image;
    SkinKey key = SkinKey::Opaque;
};

class SkinArt {
public:
    using Painter = void (*)();

    // Paints every picture and builds the shared skin sets. Call once, right after the
    // toolkit starts (the application's OnInit, the GUI test main's start hook).
    static void Build();
    static bool IsBuilt();
    // Forgets every picture so that the next Build paints them again (benchmarks measure
    // the build this way). Bitmaps already copied by controls stay valid.
    static void Reset();
    // Painters of other libraries; call before Build.
    static void AddPainter(Painter painter);

    // For painters, during the build only.
    static const wxImage& Add(PictureName name, const wxImage& image, SkinKey key);

    // The picture of that name; asserts (and answers an empty image) before the build or
    // for an unknown name. Names are constants of PictureNames.h or ComposedNames.
    static const wxImage& Image(PictureName name);
    static const SkinPicture* Find(PictureName name);
    // The picture as the control draws it: BlueKey pictures through MakeAlphaBitmap at
    // `gain`, the others as plain bitmaps (with their mask).
    static wxBitmap Bitmap(PictureName name, double gain = 1.0);
    // Every picture, in painting order.
    static const std::deque<SkinPicture>& Pictures();
};
