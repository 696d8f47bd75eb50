// A window that shows the small labels, its controls found by their labels, and where the
// photo's facts stand under the preview's frame in a shot of the preview: for the window tests
// that read them as drawn.
#pragma once

#include "MainWindowScene.h"
#include "controls/InkContrast.h"

#include <wx/confbase.h>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

#include <vector>

namespace mainwindow {

// A window that shows every small label: four photos, one with a camera's facts, the Black and
// White conversion's panel, the quick-save slots and the loupe open.
inline SceneOptions LabelledScene() {
    SceneOptions o;
    o.images = 4;
    o.fakeInfo = true;
    o.infoWidth = 3000;
    o.infoHeight = 2000;
    o.iso = 200;
    o.camera = "Talon Z9";
    o.settings = [](wxConfigBase& config) {
        config.Write("ShowQSS", 1L);
        config.Write("ShowLoupe", 1L);
    };
    o.parameters = [](DynamicParameters& p) { p.SetString("SelectedFilter", "tlv3::BWConversion", false); };
    return o;
}

// The shown window of type T under `top` whose label is `label`.
template <class T>
T* Find(wxWindow* top, const wxString& label) {
    std::vector<wxWindow*> todo{top};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShownOnScreen() && t->GetLabel() == label) return t;
        for (wxWindow* child : w->GetChildren()) todo.push_back(child);
    }
    return nullptr;
}

// The photo's facts under the preview's frame, the lower of the two captions on the frame's tab:
// the box of the tab's inside that holds them, and a column of the tab's ground beside them.
struct Facts {
    wxRect box;
    int groundX = 0;
};
inline Facts FactsUnder(const wxImage& shot, const wxRect& pane) {
    Facts facts;
    // The captions stand right-aligned, a few pixels from the frame's right end, on the tab,
    // which has the preview's ground: its inside reaches as far left and down as that ground.
    facts.groundX = pane.GetRight() - 2;
    const int top = pane.GetBottom() + 1;
    const auto ground = [&](int x, int y) {
        return shot.GetRed(x, y) == shot.GetRed(facts.groundX, top) &&
               shot.GetGreen(x, y) == shot.GetGreen(facts.groundX, top) &&
               shot.GetBlue(x, y) == shot.GetBlue(facts.groundX, top);
    };
    int bottom = top;
    while (bottom + 1 < shot.GetHeight() && ground(facts.groundX, bottom + 1)) ++bottom;
    int left = facts.groundX;
    while (left - 1 > pane.x && ground(left - 1, top)) --left;
    // Rows with ink form two bands, the name's and the facts'; the facts are the lower.
    const auto inked = [&](int y) {
        for (int x = left; x < facts.groundX; ++x)
            if (tlv::test::Contrast(tlv::test::Luminance(shot, x, y), tlv::test::Luminance(shot, facts.groundX, y)) >=
                1.5)
                return true;
        return false;
    };
    int last = bottom;
    while (last > top && !inked(last)) --last;
    int first = last;
    while (first > top && inked(first - 1)) --first;
    facts.box = wxRect(left, first, facts.groundX - left, last - first + 1);
    return facts;
}

}  // namespace mainwindow
