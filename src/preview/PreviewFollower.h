// What follows a main preview: the navigator beside it, with its frame on the part shown or
// its loupe at the pointer. The preview tells it where it looks, where the pointer is, which
// keys are held, and that it goes away; it knows no more of it.
#pragma once

#include <wx/gdicmn.h>

class Preview;

class PreviewFollower {
public:
    virtual void OnMainViewChanged(Preview* preview, const wxRect& visible) = 0;
    // The image point under the pointer; (-1, -1) off the picture.
    virtual void FollowPoint(Preview* preview, wxPoint point) = 0;
    virtual void SetModifierKeys(int bits) = 0;
    // The preview is being destroyed: a follower of it lets it go.
    virtual void MainPreviewGone(Preview* preview) = 0;

protected:
    ~PreviewFollower() = default;
};
