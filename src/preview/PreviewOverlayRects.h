// Where each overlay object that can tell was drawn last, so that a change of one repaints
// only where it was and where it is now.
#pragma once

#include <map>
#include <optional>

#include <wx/gdicmn.h>

class PreviewChildObject;

class PreviewOverlayRects {
public:
    // After drawing: where the object drew (drawing coordinates); empty forgets it.
    void Drawn(const PreviewChildObject* child, const wxRect& drawing);
    void Forget(const PreviewChildObject* child) { drawn_.erase(child); }
    bool Knows(const PreviewChildObject* child) const { return drawn_.count(child) != 0; }
    // The drawing area a change of the object repaints when it now draws at `now`: where it
    // was drawn last joined with `now`, grown by 2 pixels. Nothing when it was never drawn or
    // cannot tell where it draws now (the whole picture is repainted then). Until the object
    // is drawn again, every change starts from where it was last drawn: that is what the
    // screen still shows.
    std::optional<wxRect> Dirty(const PreviewChildObject* child, const wxRect& now) const;

private:
    std::map<const PreviewChildObject*, wxRect> drawn_;
};
