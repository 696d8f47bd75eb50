// The small panel beside the main preview. In navigator mode it shows the whole image with a
// frame on the part the main preview shows (drag or click it to pan); in loupe mode it shows
// the image at 1:1 around the point under the mouse, with a pin button that holds the loupe
// on one place: following -> armed (the next click in the main preview places it) -> pinned.
// The host drives the pin (it hears the button's clicks); the main preview reports its mouse
// point, keys and view changes here.
#pragma once

#include <memory>
#include <unordered_map>

#include <wx/panel.h>

#include "preview/PreviewChildObject.h"
#include "preview/PreviewFollower.h"

class ColourConverter;
class FilterObjectPreview;
class FilterThreadManager;
class IconicButton;
class ImageBufferSet;
class Preview;
class PreviewChildNavigatorRect;
struct HostFilterRecord;

// The host's map from control id to parameter name (the panel builder's ControlParamNameMap).
using ControlIdNames = std::unordered_map<int, wxString>;

class Navigator : public wxPanel, public PreviewUpdateListener, public PreviewFollower {
public:
    // `clickHandler` on `sink` hears the pin button's clicks; `names` (may be null) gets the
    // button's id under "<name>.Pin".
    Navigator(wxWindow* parent, wxWindowID id, wxWindowID previewId, const wxPoint& pos, const wxSize& size,
              HostFilterRecord* record, ColourConverter* converter, FilterObjectPreview* filter,
              ImageBufferSet* bufferSet, FilterThreadManager* manager, const wxString& name, wxEvtHandler* sink,
              wxObjectEventFunction clickHandler, ControlIdNames* names, bool effectView);
    ~Navigator() override;

    void SetMainPreview(Preview* preview);
    void SetLoupeMode(bool loupe, bool force);
    void UpdateViewMode();
    void SetLoupeCursors(const wxString& name, const wxImage& image1, const wxImage& image2, int hotX1, int hotY1,
                         int hotX2, int hotY2);
    // PreviewFollower: the main preview's view, pointer, keys and end.
    void SetModifierKeys(int bits) override;
    void OnMainViewChanged(Preview* preview, const wxRect& visible) override;
    void FollowPoint(Preview* preview, wxPoint point) override;
    void MainPreviewGone(Preview* preview) override;
    void CentreLoupe(wxPoint point);
    void SetFollow(bool follow);
    void PinByClick();
    void SetFollowFlag(bool follow) { following_ = follow; }
    bool IsLoupeMode() const { return loupe_; }
    bool IsPinned() const { return loupe_ && !following_; }
    bool IsPinnedByClick() const { return armed_; }
    bool IsFollowing() const { return following_; }
    wxPoint GetLoupeCentre() const { return loupeCentre_; }
    void InvalidateFiltered();
    void SetFilterObject(FilterObjectPreview* filter, ImageBufferSet* bufferSet, bool sameImage = false);
    void OpenImage();
    void CloseImage();
    bool AcceptsFocusFromKeyboard() const override;

    Preview* GetPreview() const { return preview_; }
    PreviewChildNavigatorRect* GetNavigatorRect() const { return rect_; }
    IconicButton* GetPinButton() const { return pin_; }
    PreviewChildObjectList* GetList() const { return list_.get(); }

    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void NewRect();
    void DeleteRect();
    wxPoint ImageCentre() const;

    Preview* preview_ = nullptr;
    std::unique_ptr<PreviewChildObjectList> list_;
    Preview* main_ = nullptr;
    PreviewChildNavigatorRect* rect_ = nullptr;
    wxColour rectColour_;
    bool updating_ = false;
    IconicButton* pin_ = nullptr;
    bool loupe_ = false;
    bool following_ = true;
    bool armed_ = false;
    wxPoint loupeCentre_;
    bool effectView_ = false;
};
