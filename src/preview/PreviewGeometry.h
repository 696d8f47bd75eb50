// The arithmetic of the preview window, free of windows so it can be checked without a
// display: zoom ratios and the zoom table, placing the visible rectangle with its sub-pixel
// scroll offset, pane layout, the block grid that buffers and tiles are laid on, where a
// tile or an image rectangle lands on screen, the tiles' render blocks, and the pixel
// arithmetic of the decorations.
//
// Conventions: a zoom num:den maps den image pixels onto num display pixels and one of the
// two is always 1. Display mode 0 is a fixed zoom, 1 fits the image, 2 is a free zoom with
// an extra fractional display factor. All block arithmetic is 32-bit, so images wider than
// 65,535 pixels get the same grid as smaller ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

namespace PreviewGeometry {

enum DisplayMode : int { kFixedZoom = 0, kFitZoom = 1, kFreeZoom = 2 };

// What the preview shows, by the numbers the settings store ("PreviewMode"): one pane with
// the image unfiltered or filtered; two panes side by side, left and right, above and below,
// or as the gap's toggle orients them; or one pane split by a separator into the unfiltered
// and the filtered image: its line free, level across the middle, upright down the middle, or
// with its handle outside the pane (the tool bar's split view).
enum ViewMode : int {
    kViewUnfiltered = 0,
    kViewFiltered = 1,
    kViewLeftRight = 2,
    kViewAboveBelow = 3,
    kViewSideBySide = 4,
    kViewSplitFree = 5,
    kViewSplitAcross = 6,
    kViewSplitDown = 7,
    kViewSplitOutside = 8,
};
// How the panes of kViewSideBySide lie.
enum Orientation : int { kPanesLeftRight = 2, kPanesAboveBelow = 3 };

// Two panes next to each other (2-4), and the split views (5-8).
inline bool PanesSideBySide(int viewMode) { return viewMode >= kViewLeftRight && viewMode <= kViewSideBySide; }
inline bool SplitView(int viewMode) { return viewMode >= kViewSplitFree && viewMode <= kViewSplitOutside; }
// True when the panes lie left and right.
bool PanesLeftRight(int viewMode, int orientation);

// Alignment bits of a view placement (the toolkit's values).
enum : int { kAlignCentreH = 0x100, kAlignRight = 0x200, kAlignBottom = 0x400, kAlignCentreV = 0x800 };

// The gap between two side-by-side panes, in display pixels.
constexpr int kPaneGap = 25;

struct Zoom {
    int num = 1;
    int den = 1;
    bool operator==(const Zoom&) const = default;
};

// Integer division rounded towards minus infinity.
inline int FloorDiv(int a, int b) {
    int q = a / b;
    if (q * b > a) --q;  // b > 0 here: only negative a rounds the wrong way
    return q;
}
inline int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

// ---- Zoom ----

// The smallest reduction 1:den at which the image fits the available area; 1 without an
// image or without space.
int FitDenominator(wxSize image, wxSize available);

// Index of the largest table entry that does not zoom in further than the zoom; -1 with an
// empty table. A leading 0:0 entry (fit) is never chosen here.
int ZoomTableIndex(const std::vector<Zoom>& table, Zoom zoom);

// The index one step in or out of `index`, kept inside the table.
int ZoomStepIndex(const std::vector<Zoom>& table, int index, bool in);

// A requested zoom made valid: without an image 1:1; with a table, a valid ratio snaps to the
// table entry at or below it; an invalid ratio (a part below 1, or neither part 1) or the fit
// entry becomes 1:fitDen.
Zoom NormaliseZoom(Zoom requested, bool imageOpen, const std::vector<Zoom>& table, int fitDen);

// The free-zoom factor rounded down to a multiple of 1/(256 x den); 1.0 in other modes or for
// a factor that is not positive.
double QuantiseDisplayFactor(int displayMode, double factor, int den);

// ---- Placement ----

// One axis of the view placement. `align` is 0 (the point is the leading edge), 1 (centre) or
// 2 (the point is the trailing edge).
struct AxisPlacement {
    int visibleStart = 0;
    int visibleLength = 0;
    int scrollOffset = 0;  // display pixels of the first visible image pixel before the pane
    bool operator==(const AxisPlacement&) const = default;
};
AxisPlacement PlaceAxis(double point, int align, int imageStart, int imageLength, int available, Zoom zoom,
                        int displayMode, double factor);

// Placement of both axes from the alignment bits; an empty image gives an empty rectangle.
struct ViewPlacement {
    wxRect visible;
    wxPoint scrollOffset;
};
ViewPlacement PlaceView(double x, double y, int flags, const wxRect& image, wxSize available, Zoom zoom,
                        int displayMode, double factor);

// The image point under the centre of a pane.
double ViewCentreAxis(int visibleStart, int scrollOffset, int paneLength, Zoom zoom, int displayMode, double factor);

// ---- Layout ----

struct LayoutInput {
    wxSize client;
    bool captions = false;       // captions and frame enabled
    bool caption1 = false;       // caption 1 shown
    bool caption2 = false;       // caption 2 shown
    int displayMode = kFixedZoom;
    int viewMode = kViewUnfiltered;
    int orientation = kPanesLeftRight;  // of kViewSideBySide
    wxSize frameInset;           // summed widths of the side frame pieces, heights of the top/bottom ones
    int captionHeight = 0;       // the shown captions' height as drawn (0: not measured)
};

// The frame's edge round the panes, and under the tab the captions stand on.
constexpr int kCaptionEdge = 10;

// At fit zoom with captions shown, the height kept free for them and the frame's edges
// (reserve) and how far the panes move up from the middle (shift, negative): however tall the
// photo, the frame's top edge shows and the captions' last line stands on their tab under
// the panes. Unmeasured captions keep 8 and 6 pixels, moving the panes up 4 and 3.
struct CaptionRoom {
    int reserve = 0;
    int shift = 0;
};
CaptionRoom CaptionRoomFor(const LayoutInput& in);

// The client size left for one pane.
wxSize AvailableSize(const LayoutInput& in);

struct PaneLayout {
    wxRect pane1;
    wxRect pane2;   // empty for a single pane
    wxRect toggle;  // orientation toggle centred in the gap (kViewSideBySide)
};
// Pane sizes follow the visible rectangle at the zoom, capped to the available size; the
// panes are centred in the client area (as a pair with the gap between them).
PaneLayout LayoutPanes(const LayoutInput& in, wxSize visible, wxSize available, Zoom zoom, double factor,
                       wxSize toggleSize);

// Display rectangle of the frame around the panes (pane 1 grown over the gap and pane 2).
wxRect FrameRect(const PaneLayout& layout, int viewMode, int orientation);

// ---- Mapping image and display ----

// Pane position of the top-left of an image point (floor division, so tiles starting left of
// the visible rectangle line up with the others).
wxPoint ImageToPane(wxPoint imagePoint, const wxRect& visible, wxPoint scrollOffset, Zoom zoom, int displayMode,
                    double factor);

// Pane rectangle covering an image rectangle's pixels, clipped to the visible rectangle; empty
// when they do not meet.
wxRect DisplayRect(const wxRect& imageRect, const wxRect& visible, wxPoint scrollOffset, Zoom zoom, int displayMode,
                   double factor);

// ---- Block grid ----

// Span of block i of size b along an axis of `length` image pixels, for buffers of scale s:
// starts on a multiple of s; the last block ends on the last pixel.
struct Span {
    int start = 0;
    int end = 0;  // inclusive
    bool operator==(const Span&) const = default;
};
Span BlockSpan(int i, int blockSize, int scale, int length);
// When the buffer scale differs from den the start is pulled back to the smallest multiple of
// any k in 2 .. max(den, 32) - 1 at or below it, so a filter with its own scale finds whole
// cells; neighbouring blocks may overlap.
Span PulledBackBlockSpan(int i, int blockSize, int den, int length);
// Index of the block holding coordinate c (relative to the image start).
inline int BlockIndex(int c, int blockSize) { return c / blockSize; }
// Number of tiles along a block's axis: at most num, each at most 256 display pixels.
int TilesPerBlock(int blockLength, int num, int tileBlock);
// Span of tile k of n in a block.
Span TileSpan(const Span& block, int k, int n);

// ---- Tiles ----

// Bitmap size of a tile: ceil(rect / den) x num per side.
wxSize TileBitmapSize(wxSize rect, Zoom zoom);

// The render blocks of a tile's bitmap: evenly divided, none over 256 pixels a side.
struct RenderBlocks {
    int across = 0;
    int down = 0;
    wxSize blockSize;
    int Total() const { return across * down; }
    wxRect Block(int index, wxSize bitmap) const;  // clipped to the bitmap
};
RenderBlocks TileRenderBlocks(wxSize bitmap);

// One render pass over a tile's blocks: it starts after the block rendered last and renders
// every block once, wrapping around (a new tile's first pass draws block 0 last). Starting
// while a pass runs restarts a full pass from the current block.
struct RenderPass {
    int block = 0;  // index of the block rendered last
    int stop = -1;  // the pass ends after rendering this block; -1: idle
    void Start() { stop = block; }
    bool Running() const { return stop >= 0; }
    // The next block to render; the pass is over once it equals the stop block.
    int Advance(int total) {
        block = total > 0 ? (block + 1) % total : 0;
        if (block == stop || total <= 0) stop = -1;
        return block;
    }
};

// A zoom table entry 0:0 stands for fit.
inline int DisplayModeForEntry(Zoom entry) { return entry == Zoom{0, 0} ? kFitZoom : kFixedZoom; }

// Whether a tile shows the image buffer set's low-resolution filtered buffer while its own
// filtered buffer is not ready: only a ready low-resolution buffer newer than the one shown
// (or a fresh image) qualifies, and then on a fresh image, a wait of 10 or more in a channel
// view other than the composite, or a wait of more than 80.
bool ShowLowResolutionFiltered(bool lowReady, bool lowChanged, bool fresh, int wait, int channelView);

// ---- Decorations ----

// One caption pixel from s, its text coverage, and b, the coverage of the pixel above: the
// text over a one-pixel shadow under every stroke. Returns alpha and the colour channel for
// the text and shadow channel values given.
struct CaptionPixel {
    int alpha;
    int channel;
};
CaptionPixel CaptionShadowPixel(int s, int b, int textChannel, int shadowChannel);

// The zoom label ("300%"), or nothing when the label is not drawn.
std::optional<int> ZoomLabelPercent(int displayMode, Zoom zoom, double factor, int tool);

// Length of the working indicator's progress line, or nothing for a progress that is not positive.
std::optional<int> ProgressLineLength(int indicatorWidth, double progress);

// Which frame pieces the background draws for the spare client space around the frame.
struct FramePieces {
    bool paneFrame = false;     // the pieces 10 px around the panes
    bool clientPieces = false;  // the pieces along the client border
    bool clipToFrame = false;   // client pieces clipped to the frame rect
};
FramePieces FrameDecoration(wxSize spare, bool frameEmpty);

// `a` less `b`: up to four rectangles (bands above and below, then left and right).
std::vector<wxRect> SubtractRect(const wxRect& a, const wxRect& b);
// Where a client border piece or strip may draw: the part of the client on its side, per
// axis -1 the first half, +1 the second, 0 the whole, so opposite pieces never overlap in a
// small client; less `exclude` (the frame rect when the pieces are clipped to it).
std::vector<wxRect> ClientBorderArea(wxSize client, const wxRect& exclude, int horizontal, int vertical);

// Mouse wheel: rotations accumulate until they make whole steps of `delta`.
class WheelAccumulator {
public:
    // The whole steps this rotation completes (0 while it stays below a step).
    int Add(int rotation, int delta);
    void Reset() { accumulated_ = 0; }

private:
    int accumulated_ = 0;
};

}  // namespace PreviewGeometry
