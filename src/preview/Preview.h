// The main picture: the image tiled at any zoom, alone, side by side with its effect, or
// split by a line, refined from the low-resolution stand-in to full detail tile by tile.
//
// It keeps, for the visible area grown by one tile block, the source, filtered and mask
// buffers and the tiles that show them, all on one block grid anchored at the image rect.
// Buffers the job queue is filling are never deleted here: the queue takes them over.
// GUI thread only; the worker reaches the preview through posted events.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/control.h>
#include <wx/cursor.h>

#include "preview/ImageBufferSet.h"
#include "preview/PreviewChildObject.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewTile.h"

class BitmapHelperWin;
class ColourConverter;
class FilterData;
class FilterObjectPreview;
class FilterThreadManager;
class ImageBufferSet;
class PreviewBufferPS;
class Navigator;
class PreviewSeparator;
class wxDC;
class wxPaintEvent;
class wxSizeEvent;
struct HostFilterRecord;

class Preview : public wxControl, public PreviewUpdateListener, public PreviewTileHost {
public:
    using Zoom = PreviewGeometry::Zoom;

    Preview(wxWindow* parent, wxWindowID id, int zoomNum, int zoomDen, int viewMode, HostFilterRecord* record,
            ColourConverter* converter, FilterObjectPreview* filter, FilterObjectPreview* maskFilter,
            ImageBufferSet* bufferSet, FilterThreadManager* manager, PreviewChildObjectList** lists,
            unsigned listCount, const wxPoint& pos, const wxSize& size, bool captions, int displayMode,
            bool separatorHandle, int appearance, const std::vector<Zoom>* zoomTable,
            const wxString& caption1 = wxString(), const wxString& caption2 = wxString());
    ~Preview() override;

    // Image life cycle.
    void OpenImage();
    void CloseImage();
    bool IsImageOpen() const { return imageOpen_; }
    // With sameImage (the caller's to know: the host still shows the image the sources were
    // fetched from), the new filter's sources copy the old ones' pixels where the host's
    // delivery, the geometry and the format are unchanged, instead of fetching them again.
    void SetFilterObject(FilterObjectPreview* filter, ImageBufferSet* bufferSet, bool sameImage = false);

    // Zoom and scrolling.
    void SetZoom(int num, int den, double factor = 1.0);
    void GetZoom(int* num, int* den) const;
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return displayMode_; }
    void ZoomToFit();
    void ZoomActualPixels(double x, double y);
    void ZoomStep(bool in, double x, double y);
    void ScrollTo(double x, double y, int flags);
    // Centres the view on the rectangle's centre; answers the new visible rect.
    wxRect ScrollToRect(const wxRect& rect);
    // The loupe's marker: (-1, -1) none. With `centre` the view scrolls to it.
    void SetMarker(wxPoint imagePoint, bool centre);
    wxPoint GetMarker() const { return marker_; }
    wxRealPoint GetViewCentre() const;
    bool IsScrollable() const;
    wxRect GetImageRect() const { return imageRect_; }
    wxRect GetVisibleRect() const { return visibleRect_; }
    wxPoint GetScrollOffset() const { return scrollOffset_; }
    wxRect GetPaneRect(int pane) const { return pane == 2 ? pane2_ : pane1_; }

    // Views.
    void SetViewMode(int mode);
    int GetViewMode() const { return viewMode_; }
    void ToggleSideBySideOrientation();
    void SetChannelView(int view);
    int GetChannelView() const { return channelView_; }
    void SetAppearance(int appearance);
    // The texts under the panes (with captions enabled, at fit zoom); caption 2 only with caption 1.
    void SetPaneLabels(const wxString& caption1, const wxString& caption2);
    const wxString& GetPaneLabel1() const { return caption1_; }
    const wxString& GetPaneLabel2() const { return caption2_; }
    bool IsCaption1Shown() const { return caption1Shown_; }
    bool IsCaption2Shown() const { return caption2Shown_; }
    void SetWorking(bool working);
    void SetProgress(double value, const wxString& text = wxString());

    // Buffers and tiles.
    void InvalidateFilteredBuffers(bool repaint);
    void InvalidateMaskFilteredBuffers();
    void UpdateVisibleTiles();
    void RebuildBuffers(bool full);
    const std::vector<std::unique_ptr<PreviewTile>>& GetTiles() const { return tiles_; }
    const std::vector<PreviewBuffer*>& GetSourceBuffers() const { return sources_; }
    const std::vector<PreviewBuffer*>& GetFilteredBuffers() const { return filtered_; }
    PreviewSeparator* GetSeparator() const;
    bool IsPainting() const { return painting_; }
    bool GetPixelValues(const wxPoint& imagePoint, std::uint16_t values[4]);

    // Tools and the mouse. Notifications (NotificationEvent with this window's id, int = code)
    // are processed at once: the client data of several codes points at locals of the call.
    enum NotifyCode : int {
        kNotifyZoom = 1,
        kNotifyDeselectAll = 2,
        kNotifyRectSelect = 3,
        kNotifyCustomDown = 4,
        kNotifyCustomDrag = 5,
        kNotifyCustomUp = 6,
        kNotifyDuplicate = 7,
        kNotifyMoveSelected = 8,
        kNotifyRightDown = 9,
        kNotifyHandUp = 10,
    };
    // Hit results: 0 outside, 1 client outside the panes, 2 a pane, 3 an overlay object, 4 the
    // separator, 6 the orientation toggle.
    enum Hit : int { kHitOutside = 0, kHitClient = 1, kHitPane = 2, kHitObject = 3, kHitSeparator = 4, kHitToggle = 6 };
    void SetTool(int tool);
    int GetTool() const { return tool_; }
    int GetEffectiveTool() const { return effectiveTool_; }
    void SetCustomTool(const wxString& name, const wxImage& image1, const wxImage& image2, int hotX1, int hotY1,
                       int hotX2 = -1, int hotY2 = -1);
    void SetCustomToolCursors(const wxString& name, const wxCursor& cursor1, const wxCursor& cursor2);
    bool IsCustomTool() const { return tool_ == 4 || tool_ == 5; }
    const wxString& GetCustomToolName() const { return customName_; }
    // The keyboard's modifier bits (1 Alt, 2 Shift, 4 Ctrl, 8 Space), from the application's
    // key filter.
    void SetModifierKeys(int bits);
    void UpdateToolCursor(int modifiers);
    void RefreshHover();
    void SetNavigator(Navigator* navigator) { navigator_ = navigator; }
    void ClearNavigator() { navigator_ = nullptr; }
    Navigator* GetNavigator() const { return navigator_; }
    int GetCursorIndex() const { return cursorIndex_; }
    PreviewChildObject* GetHoveredChild() const { return hovered_; }
    PreviewChildObject* GetActiveChild() const { return active_; }
    bool IsButtonHeld() const { return buttonHeld_; }
    bool IsRubberBandActive() const { return band_; }
    wxRect GetRubberBand() const { return bandRect_; }
    // Hit test of a client point as the tools do it: separator, objects (the last hit wins),
    // then the area; `child` gets the object hit.
    int HitTestTools(wxPoint client, PreviewChildObject** child);
    // The pane point and the image point of a client point.
    wxPoint ClientToPane(wxPoint client) const;
    wxPoint PaneToImage(wxPoint pane) const;
    bool AcceptsFocusFromKeyboard() const override;

    // PreviewTileHost.
    int RequestBuffer(PreviewBuffer* buffer) override;
    void RefreshTileRect(const wxRect& imageRect) override;
    void PostTileRender(long serial) override;

    // PreviewUpdateListener.
    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override;

    // Draws what the paint handler draws into `dc` (client coordinates) for the area `box`.
    void PaintInto(wxDC& dc, const wxRect& box);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTileRender(wxCommandEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    // Tools (PreviewMouse.cpp).
    enum class Mouse { LeftDown, LeftUp, RightDown, Motion };
    void Dispatch(Mouse kind, wxPoint client, int modifiers);
    void HandTool(Mouse kind, wxPoint client, int modifiers, bool arrow);
    void LoupeTool(Mouse kind, wxPoint client, int modifiers);
    void CustomTool(Mouse kind, wxPoint client, int modifiers);
    void DragObject(wxPoint client, const PreviewViewInfo& view);
    void HoverObjects(wxPoint client, const PreviewViewInfo& view, bool arrowOnPanes);
    void HoverToggle(int hit);
    void UpdateRubberBand(wxPoint client);
    void EndDrag();
    void SetCursorIndex(int index);
    int HitArea(wxPoint client) const;
    int PaneOf(wxPoint client) const;
    int ModifiersOf(const wxMouseEvent& event) const;
    PreviewViewInfo ViewFor(int modifiers) const;
    wxPoint ImagePointOf(wxPoint client) const;
    void Notify(int code, long extra, void* data, const wxString& text = wxString());
    void NotifyZoom();
    void FollowOnNavigator(wxPoint client);
    void DrawRubberBandAndMarker(wxDC& dc, bool firstPane);

    // What the layout arithmetic needs of the window's present state.
    PreviewGeometry::LayoutInput CurrentLayoutInput() const;
    void ComputeAvailableSize();
    void RelayoutAroundCentre();
    int FitDenominator() const;
    void NormaliseZoom(int num, int den);
    void PlaceView(double x, double y, int flags);
    void LayoutPanes();
    PreviewViewInfo MakeViewInfo(const wxRect& pane) const;
    void RepaintImageArea();
    wxRect ImageAreaRect() const;
    void OnIdle(wxIdleEvent& event);

    void UpdateFilterData(bool forced);
    void CreateSourceBuffers(wxSize block, bool scaleDiffers);
    void FillFromDonor(PreviewBufferPS* source);
    void CreateMaskBuffers(wxSize block, bool scaleDiffers);
    void CreateTiles(wxSize block);
    void DeleteAllTiles();
    void DeleteTilesOutside(const wxRect& rect);
    bool DeleteBuffers(std::vector<PreviewBuffer*>& list, bool all);
    bool DeleteBufferPair(std::vector<PreviewBuffer*>& first, std::vector<PreviewBuffer*>& second, bool all);
    void DeleteAllBuffers();
    PreviewBuffer* FindBuffer(const std::vector<PreviewBuffer*>& list, const wxRect& rect) const;
    bool LinksFiltered() const { return viewMode_ != 0; }

    void CreateSeparator();
    void UpdateSeparatorForMode();
    void ComposePane(wxDC& dc, const wxRect& pane, bool second);
    void DrawTiles(wxDC& dc, bool filtered);
    void DrawSeparatorView(wxDC& dc);
    void DrawOverlays(wxDC& dc, const wxRect& pane);
    void DrawZoomLabel(wxDC& dc, int paneWidth);
    // With captions: the shadow frame around the panes and the bevel along the client border.
    void DrawFrame(wxDC& dc);
    // The captions in the appearance's colours, each stroke over a one-pixel shadow.
    void BuildCaptionBitmap();
    void DrawCaptions(wxDC& dc);
    // The tab under the frame's right end the captions stand on (interior width x height,
    // the height at most the captions').
    void BuildCaptionBackground(int width, int height);
    // View mode 8: the separator line outside the pane and its handle.
    void DrawSeparatorOutside(wxDC& dc);
    // Over the panes: the end images where a pane hides the handle.
    void DrawSeparatorEnds(wxDC& dc);
    // The view-mode-4 gap: its groove, end caps and orientation toggle; false without the pictures.
    bool DrawGap(wxDC& dc);
    void DrawWorkingIndicator(wxDC& dc, const wxRect& area);
    wxColour BackgroundColour() const;

    double displayFactor_ = 1.0;
    FilterObjectPreview* filter_ = nullptr;
    FilterObjectPreview* maskFilter_ = nullptr;
    HostFilterRecord* record_ = nullptr;
    std::vector<std::unique_ptr<PreviewTile>> tiles_;
    std::vector<PreviewBuffer*> sources_, maskSources_, filtered_, masks_;
    // While SetFilterObject builds the new sources: the old ones, whose pixels they copy.
    std::vector<PreviewBuffer*> donors_;
    ImageBufferSet::ImageKey sourceKey_;  // the host state the sources were made under
    ImageBufferSet* bufferSet_ = nullptr;
    FilterThreadManager* manager_ = nullptr;
    FilterData* filterData_ = nullptr;
    wxRect imageRect_;
    wxSize imageSize_;
    wxSize available_;
    wxRect pane1_, pane2_, toggle_;
    wxPoint scrollOffset_;
    wxRect visibleRect_;
    int num_ = 1, den_ = 1;
    int maskScale_ = 1, sourceScale_ = 1;
    bool hasFilter_ = false, hasMask_ = false;
    int viewMode_ = 1;
    int orientation_ = 2;
    bool separatorHandle_ = false;
    wxBrush checker_;
    std::vector<PreviewChildObjectList*> watched_;
    bool separatorActive_ = false;
    std::unique_ptr<PreviewChildObjectList> ownList_;
    bool captions_ = false;
    bool caption1Shown_ = false, caption2Shown_ = false;
    wxString caption1_, caption2_;
    wxBitmap captionBitmap_;
    wxBitmap captionBackground_;
    wxSize captionBackgroundKey_;
    int appearance_ = 0;
    int channelView_ = 0;
    int displayMode_ = PreviewGeometry::kFixedZoom;
    std::vector<Zoom> zoomTable_;
    ColourConverter* converter_ = nullptr;
    PreviewGeometry::WheelAccumulator wheel_;
    bool working_ = false;
    wxString workingText_;
    double progress_ = -1;
    std::unique_ptr<BitmapHelperWin> bitmapConverter_;
    bool imageOpen_ = false;
    int tool_ = 1;
    int effectiveTool_ = 1;
    int keyModifiers_ = 0;
    wxString customName_;
    wxCursor customCursor1_, customCursor2_;
    int cursorIndex_ = -2;  // -2: not set yet
    Navigator* navigator_ = nullptr;
    PreviewChildObject* hovered_ = nullptr;
    PreviewChildObject* active_ = nullptr;
    bool buttonHeld_ = false, leftDrag_ = false;
    wxPoint pressPoint_;
    int pressPane_ = 1;
    int pressHit_ = 0;
    wxRealPoint pressCentre_;
    bool pressAlt_ = false, pressShift_ = false;
    bool duplicatePending_ = false;
    bool shiftMove_ = false;  // a Shift-press on an object: the drag moves every selected one
    bool band_ = false;
    wxRect bandRect_;  // pane coordinates of the press's pane
    bool toggleHovered_ = false;
    wxPoint marker_{-1, -1};
    wxPoint lastMouse_{-1, -1};
    // Where each object that can tell was drawn last, so a change repaints old and new only.
    std::map<PreviewChildObject*, wxRect> drawn_;
    bool mouseInside_ = false;  // where the last mouse event was, client coordinates

    // Re-entrancy guards (GUI thread only): a paint started while one runs is asked for
    // again afterwards; drawing skips the tiles while the tile list changes.
    bool painting_ = false;
    bool paintDropped_ = false;
    bool tilesBusy_ = false;
    long nextTileSerial_ = 0;
    wxBitmap paneBitmap_[2];  // kept between paints: a new bitmap is converted at its first draw
    // The image area as last painted whole. The toolkit's first paint of an area that size
    // sets up its drawing buffers (tens of ms); an idle repaint after opening or resizing
    // pays that before the first slider move has to.
    wxRect wholeAreaPainted_;
    wxRect wholeAreaAsked_;
    int wholeAreaTries_ = 0;
    bool wholeAreaPending_ = false;
};
