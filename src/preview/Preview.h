// The main picture: the image tiled at any zoom, alone, side by side with its effect, or
// split by a line, refined from the low-resolution stand-in to full detail tile by tile.
//
// It keeps, for the visible area grown by one tile block, the source, filtered and mask
// buffers and the tiles that show them, all on one block grid anchored at the image rect.
// Buffers the job queue is filling are never deleted here: the queue takes them over.
// How it shows the image is one value (PreviewViewState); its tools are objects driven by
// the tool helper, which reaches the window only through the tool host's calls.
// GUI thread only; the worker reaches the preview through posted events.
#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/control.h>
#include <wx/cursor.h>

#include "preview/ImageBufferSet.h"
#include "preview/PreviewChildObject.h"
#include "preview/PreviewDecoration.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewOverlayRects.h"
#include "preview/PreviewTile.h"
#include "preview/PreviewToolHelper.h"
#include "preview/PreviewTools.h"
#include "preview/PreviewViewState.h"

class BitmapHelperWin;
class ColourConverter;
class FilterData;
class FilterObjectPreview;
class FilterThreadManager;
class ImageBufferSet;
class PreviewBufferPS;
class PreviewFollower;
class PreviewSeparator;
class wxDC;
class wxPaintEvent;
class wxSizeEvent;
struct HostFilterRecord;

class Preview : public wxControl, public PreviewUpdateListener, public PreviewTileHost, private PreviewToolHost {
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
    int GetDisplayMode() const { return view_.displayMode; }
    void ZoomToFit();
    void ZoomActualPixels(double x, double y);
    void ZoomStep(bool in, double x, double y) override;
    void ScrollTo(double x, double y, int flags);
    // Centres the view on the rectangle's centre; answers the new visible rect.
    wxRect ScrollToRect(const wxRect& rect);
    // The loupe's marker: (-1, -1) none. With `centre` the view scrolls to it.
    void SetMarker(wxPoint imagePoint, bool centre);
    wxPoint GetMarker() const { return marker_; }
    wxRealPoint GetViewCentre() const { return view_.Centre(); }
    bool IsScrollable() const { return view_.IsScrollable(); }
    wxRect GetImageRect() const { return view_.imageRect; }
    wxRect GetVisibleRect() const { return view_.visibleRect; }
    wxPoint GetScrollOffset() const { return view_.scrollOffset; }
    wxRect GetPaneRect(int pane) const { return view_.Pane(pane); }
    const PreviewViewState& GetViewState() const { return view_; }

    // Views.
    void SetViewMode(int mode);
    int GetViewMode() const { return view_.viewMode; }
    void ToggleSideBySideOrientation() override;
    void SetChannelView(int view);
    int GetChannelView() const { return channelView_; }
    void SetAppearance(int appearance);
    // The texts under the panes (with captions enabled, at fit zoom); caption 2 only with caption 1.
    void SetPaneLabels(const wxString& caption1, const wxString& caption2);
    const wxString& GetPaneLabel1() const { return deco_.Caption1(); }
    const wxString& GetPaneLabel2() const { return deco_.Caption2(); }
    // Caption 1 as it was last drawn: a long one shortened in the middle to fit the frame.
    const wxString& GetShownPaneLabel1() const { return deco_.ShownCaption1(); }
    bool IsCaption1Shown() const { return deco_.IsCaption1Shown(); }
    bool IsCaption2Shown() const { return deco_.IsCaption2Shown(); }
    void SetWorking(bool working);
    void SetProgress(double value, const wxString& text = wxString());
    // Words said in the middle of the pane while no image is open and nothing is working
    // (an image that could not be read, no image at all); empty: none. They are the
    // control's label as well, for whoever reads labels rather than pixels.
    void SetMessage(const wxString& message);
    const wxString& GetMessage() const { return deco_.Message(); }

    // Buffers and tiles.
    void InvalidateFilteredBuffers(bool repaint);
    void InvalidateMaskFilteredBuffers();
    void UpdateVisibleTiles() override;
    void RebuildBuffers(bool full);
    const std::vector<std::unique_ptr<PreviewTile>>& GetTiles() const { return tiles_; }
    const std::vector<PreviewBuffer*>& GetSourceBuffers() const { return sources_; }
    const std::vector<PreviewBuffer*>& GetFilteredBuffers() const { return filtered_; }
    PreviewSeparator* GetSeparator() const;
    bool GetPixelValues(const wxPoint& imagePoint, std::uint16_t values[4]);

    // Tools and the mouse (PreviewToolHelper). Notifications (NotificationEvent with this
    // window's id, int = code) are processed at once: the client data of several codes points
    // at locals of the call.
    using NotifyCode = PreviewTools::NotifyCode;
    using enum PreviewTools::NotifyCode;
    using Hit = PreviewTools::Hit;
    using enum PreviewTools::Hit;
    void SetTool(int tool) { tools_.SetTool(tool); }
    int GetTool() const { return tools_.GetTool(); }
    int GetEffectiveTool() const { return tools_.GetEffectiveTool(); }
    void SetCustomTool(const wxString& name, const wxImage& image1, const wxImage& image2, int hotX1, int hotY1,
                       int hotX2 = -1, int hotY2 = -1);
    void SetCustomToolCursors(const wxString& name, const wxCursor& cursor1, const wxCursor& cursor2);
    bool IsCustomTool() const {
        return GetTool() == PreviewTools::kCustom || GetTool() == PreviewTools::kNavigatorCustom;
    }
    const wxString& GetCustomToolName() const { return tools_.GetCustomToolName(); }
    // The keyboard's modifier bits (1 Alt, 2 Shift, 4 Ctrl, 8 Space), from the application's
    // key filter.
    void SetModifierKeys(int bits);
    void UpdateToolCursor(int modifiers) { tools_.UpdateToolCursor(modifiers); }
    void RefreshHover() { tools_.RefreshHover(); }
    // The navigator that follows this preview.
    void SetNavigator(PreviewFollower* navigator) { navigator_ = navigator; }
    void ClearNavigator() { navigator_ = nullptr; }
    PreviewFollower* GetNavigator() const { return navigator_; }
    int GetCursorIndex() const { return cursorIndex_; }
    PreviewChildObject* GetHoveredChild() const { return tools_.GetState().hovered; }
    PreviewChildObject* GetActiveChild() const { return tools_.GetState().active; }
    bool IsButtonHeld() const { return tools_.GetState().held; }
    bool IsRubberBandActive() const { return tools_.GetState().band.IsActive(); }
    // Hit test of a client point as the tools do it: separator, objects (the last hit wins),
    // then the area; `child` gets the object hit.
    int HitTestTools(wxPoint client, PreviewChildObject** child) override;
    // The pane point and the image point of a client point.
    wxPoint ClientToPane(wxPoint client) const { return tools_.ClientToPane(client); }
    wxPoint PaneToImage(wxPoint pane) const { return view_.PaneToImage(pane); }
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
    // A Tab stop with the keyboard focus shows a ring, as the other controls do.
    bool ShowsFocusRing() const;
    void RefreshFocusRing(bool focused);
    void OnSize(wxSizeEvent& event);
    void OnTileRender(wxCommandEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    // PreviewToolHost (PreviewMouse.cpp).
    const PreviewViewState& View() const override { return view_; }
    int HitArea(wxPoint client) const override { return view_.HitArea(client, GetClientSize()); }
    wxWindow* ObjectWindow() override { return this; }
    void HoldMouse(bool hold) override;
    void SetCursorIndex(int index) override;
    void HoverToggle(int hit) override;
    void Notify(int code, long extra, void* data, const wxString& text = wxString()) override;
    void FollowImagePoint(wxPoint image) override;
    void CentreOn(double x, double y) override;
    void RepaintAll() override { Refresh(false); }
    void Repaint(const wxRect& client) override { RefreshRect(client, false); }

    int ModifiersOf(const wxMouseEvent& event) const;
    void NotifyZoom();
    void DrawMarker(wxDC& dc);

    // What the layout arithmetic needs of the window's present state.
    PreviewGeometry::LayoutInput CurrentLayoutInput() const;
    void ComputeAvailableSize();
    void RelayoutAroundCentre();
    void NormaliseZoom(int num, int den);
    void PlaceView(double x, double y, int flags);
    void LayoutPanes();
    void RepaintImageArea() { Repaint(view_.ImageArea()); }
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
    bool LinksFiltered() const { return view_.viewMode != PreviewGeometry::kViewUnfiltered; }

    void CreateSeparator();
    void UpdateSeparatorForMode();
    void ComposePane(wxDC& dc, const wxRect& pane, bool second);
    void DrawTiles(wxDC& dc, bool filtered);
    void DrawSeparatorView(wxDC& dc);
    void DrawOverlays(wxDC& dc, const wxRect& pane);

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
    wxSize imageSize_;
    PreviewViewState view_;
    int maskScale_ = 1, sourceScale_ = 1;
    bool hasFilter_ = false, hasMask_ = false;
    bool separatorHandle_ = false;
    wxBrush checker_;
    std::vector<PreviewChildObjectList*> watched_;
    bool separatorActive_ = false;
    std::unique_ptr<PreviewChildObjectList> ownList_;
    PreviewDecoration deco_;
    int channelView_ = 0;
    std::vector<Zoom> zoomTable_;
    ColourConverter* converter_ = nullptr;
    PreviewGeometry::WheelAccumulator wheel_;
    std::unique_ptr<BitmapHelperWin> bitmapConverter_;
    bool imageOpen_ = false;
    // The tools and the mouse's press; they reach this window through PreviewToolHost.
    PreviewToolHelper tools_;
    wxCursor customCursor1_, customCursor2_;
    int cursorIndex_ = -2;  // -2: not set yet
    PreviewFollower* navigator_ = nullptr;
    wxPoint marker_{-1, -1};
    PreviewOverlayRects overlays_;
    bool mouseInside_ = false;  // where the last mouse event was, client coordinates

    // Re-entrancy guards (GUI thread only): a paint started while one runs is asked for
    // again afterwards; drawing skips the tiles while the tile list changes.
    bool painting_ = false;
    // The keyboard focus's ring was drawn by the last paint.
    bool focusRingShown_ = false;
    bool paintDropped_ = false;
    bool tilesBusy_ = false;
    long nextTileSerial_ = 0;
    // The image area as last painted whole. The toolkit's first paint of an area that size
    // sets up its drawing buffers (tens of ms); an idle repaint after opening or resizing
    // pays that before the first slider move has to.
    wxRect wholeAreaPainted_;
    wxRect wholeAreaAsked_;
    int wholeAreaTries_ = 0;
    bool wholeAreaPending_ = false;
};
