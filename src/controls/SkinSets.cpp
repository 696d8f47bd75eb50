#include "controls/SkinSets.h"

#include <wx/debug.h>

#include <memory>
#include <string>

#include "controls/SkinArt.h"

namespace {
std::unique_ptr<SkinSets>& TheSets() {
    static std::unique_ptr<SkinSets> sets;
    return sets;
}

std::string Name(const std::string& prefix, const char* part, int entry) {
    return prefix + "." + part + "." + std::to_string(entry);
}

// Fills a ten-entry three-part set; `picture[e]` names the picture entry e shows.
template <class Set>
void TenStates(Set& set, const std::string& prefix, const int (&picture)[10]) {
    for (int e = 0; e < 10; ++e) {
        // Entries showing the same picture share one bitmap.
        if (picture[e] != e) {
            set.left[e] = set.left[picture[e]];
            set.middle[e] = set.middle[picture[e]];
            set.right[e] = set.right[picture[e]];
            continue;
        }
        set.left[e] = SkinArt::Bitmap(ComposedName(Name(prefix, "left", e)));
        set.middle[e] = SkinArt::Image(ComposedName(Name(prefix, "middle", e)));
        set.right[e] = SkinArt::Bitmap(ComposedName(Name(prefix, "right", e)));
    }
}
}  // namespace

void BuildSkinSets() {
    auto sets = std::make_unique<SkinSets>();
    static const int plain[10] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    static const int pressedIsOn[10] = {0, 1, 2, 2, 4, 0, 1, 2, 2, 4};
    static const int ownHighlight[10] = {0, 1, 2, 2, 4, 5, 6, 7, 7, 9};

    BigIconicButtonSkin& big = sets->bigIconicButton;
    for (int e = 0; e < 10; ++e) {
        const int s = plain[e];
        if (s != e) {
            big.smallLeft[e] = big.smallLeft[s];
            big.smallMiddle[e] = big.smallMiddle[s];
            big.smallRight[e] = big.smallRight[s];
            big.largeLeft[e] = big.largeLeft[s];
            big.largeMiddle[e] = big.largeMiddle[s];
            big.largeRight[e] = big.largeRight[s];
            continue;
        }
        big.smallLeft[e] = SkinArt::Bitmap(ComposedName(Name("BigIconicButton.small", "left", s)));
        big.smallMiddle[e] = SkinArt::Image(ComposedName(Name("BigIconicButton.small", "middle", s)));
        big.smallRight[e] = SkinArt::Bitmap(ComposedName(Name("BigIconicButton.small", "right", s)));
        big.largeLeft[e] = SkinArt::Bitmap(ComposedName(Name("BigIconicButton.large", "left", s)));
        big.largeMiddle[e] = SkinArt::Image(ComposedName(Name("BigIconicButton.large", "middle", s)));
        big.largeRight[e] = SkinArt::Bitmap(ComposedName(Name("BigIconicButton.large", "right", s)));
    }

    CenteredTabControlSkin& tabs = sets->centeredTabControl;
    for (int s = 0; s < 4; ++s) {
        tabs.middle[s] = SkinArt::Image(ComposedName(Name("CenteredTabControl", "middle", s)));
        tabs.firstLeft[s] = SkinArt::Bitmap(ComposedName(Name("CenteredTabControl", "firstLeft", s)));
        tabs.edgeLeft[s] = SkinArt::Bitmap(ComposedName(Name("CenteredTabControl", "edgeLeft", s)));
        tabs.lastRight[s] = SkinArt::Bitmap(ComposedName(Name("CenteredTabControl", "lastRight", s)));
        tabs.edgeRight[s] = SkinArt::Bitmap(ComposedName(Name("CenteredTabControl", "edgeRight", s)));
    }

    sets->foldPanelButton.closed = SkinArt::Bitmap(pictures::FoldPanel::arrowClosed);
    sets->foldPanelButton.open = SkinArt::Bitmap(pictures::FoldPanel::arrowOpen);
    TenStates(sets->iconicColourButton, "IconicColourButton", plain);
    sets->progressBar.fill = SkinArt::Image(pictures::ProgressBar::fill);
    sets->progressBar.end = SkinArt::Bitmap(pictures::ProgressBar::end);

    NotebookAreaSkin& area = sets->notebookArea;
    area.topLeft = SkinArt::Bitmap(pictures::NotebookArea::topLeft);
    area.top = SkinArt::Image(pictures::NotebookArea::top);
    area.left = SkinArt::Image(pictures::NotebookArea::left);
    area.bottomLeft = SkinArt::Bitmap(pictures::NotebookArea::bottomLeft);
    area.bottom = SkinArt::Image(pictures::NotebookArea::bottom);

    for (int s = 0; s < 4; ++s) {
        sets->radioButtonBar.left[s] = SkinArt::Bitmap(ComposedName(Name("RadioButtonBar", "left", s)));
        sets->radioButtonBar.middle[s] = SkinArt::Bitmap(ComposedName(Name("RadioButtonBar", "middle", s)));
        sets->radioButtonBar.right[s] = SkinArt::Bitmap(ComposedName(Name("RadioButtonBar", "right", s)));
    }

    ScrollBarDarkSkin& dark = sets->scrollBarDark;
    dark.trackTop = SkinArt::Bitmap(pictures::ScrollBarDark::trackTop);
    dark.trackMiddle = SkinArt::Image(pictures::ScrollBarDark::trackMiddle);
    dark.trackBottom = SkinArt::Bitmap(pictures::ScrollBarDark::trackBottom);
    dark.thumbTop = SkinArt::Bitmap(pictures::ScrollBarDark::thumbTop);  // blue key -> alpha
    dark.thumbMiddle = SkinArt::Image(pictures::ScrollBarDark::thumbMiddle);
    dark.thumbGrip = SkinArt::Bitmap(pictures::ScrollBarDark::thumbGrip);
    dark.thumbBottom = SkinArt::Bitmap(pictures::ScrollBarDark::thumbBottom);

    ScrollBarSPSkin& sp = sets->scrollBarSP;
    for (int s = 0; s < 4; ++s) {
        sp.topArrow[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.topArrow." + std::to_string(s)));
        sp.bottomArrow[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.bottomArrow." + std::to_string(s)));
    }
    for (int s = 0; s < 3; ++s) {
        const std::string n = "." + std::to_string(s);
        sp.trackTop[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.trackTop" + n));
        sp.trackMiddle[s] = SkinArt::Image(ComposedName("ScrollBarSP.trackMiddle" + n));
        sp.trackBottom[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.trackBottom" + n));
        sp.thumbTop[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.thumbTop" + n));
        sp.thumbMiddle[s] = SkinArt::Image(ComposedName("ScrollBarSP.thumbMiddle" + n));
        sp.thumbGrip[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.thumbGrip" + n));
        sp.thumbBottom[s] = SkinArt::Bitmap(ComposedName("ScrollBarSP.thumbBottom" + n));
    }

    TenStates(sets->textualButton[0], "TextualButton.0", plain);
    for (int k = 1; k < 4; ++k) TenStates(sets->textualButton[k], "TextualButton." + std::to_string(k), pressedIsOn);
    TenStates(sets->textualButton[4], "TextualButton.4", ownHighlight);

    sets->titleBarButton = SkinArt::Bitmap(pictures::TitleBarButton::background);
    static const int toolBar[10] = {0, 1, 2, 3, 0, 0, 1, 2, 3, 0};
    for (int e = 0; e < 10; ++e)
        sets->toolBarButton[e] =
            e < 4 ? SkinArt::Bitmap(ComposedName(Name("ToolBarButton", "face", e))) : sets->toolBarButton[toolBar[e]];
    sets->topPanel = SkinArt::Image(pictures::TopPanel::background);
    TheSets() = std::move(sets);
}

const SkinSets& SkinSets::Get() {
    wxASSERT_MSG(TheSets(), "skins are used before SkinArt::Build");
    if (!TheSets()) {
        static const SkinSets empty;
        return empty;
    }
    return *TheSets();
}
