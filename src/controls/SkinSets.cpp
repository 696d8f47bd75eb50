/*
 * Turns the painted skin pictures into one shared set of bitmaps and images, which controls then
 * read by state index. BuildSkinSets fills a fresh set family by family and publishes it with its
 * last statement; SkinSets::Get hands out the published set, so the build has to come first. Where
 * several states look alike, small index tables send the later entry to an earlier one, so each
 * distinct picture is converted once per build. Narrow end pieces are mostly kept as bitmaps, the
 * stretches between them mostly as images.
 */
#include "controls/SkinSets.h"

#include <wx/debug.h>

#include <memory>

#include "controls/SkinArt.h"

namespace {
// Holds the one published set. The pointer is null until BuildSkinSets first completes, and Get
// tests for that.
std::unique_ptr<SkinSets>& TheSets() {
    static std::unique_ptr<SkinSets> sets;
    return sets;
}

// Fills a ten-entry three-part set; `picture[e]` names the picture entry e shows. `skin`
// is 0 for a family without skins.
template <class Set>
void TenStates(Set& set, const PicturePart& left, const PicturePart& middle, const PicturePart& right, int skin,
               const int (&picture)[10]) {
    for (int e = 0; e < 10; ++e) {
        // Entries showing the same picture share one bitmap.
        if (picture[e] != e) {
            // The copy reads an entry this same loop has already filled, so a table may only point
            // backwards: picture[e] must be e itself or a smaller index that has its own picture.
            // With plain, entry 7 copies entry 2.
            set.left[e] = set.left[picture[e]];
            set.middle[e] = set.middle[picture[e]];
            set.right[e] = set.right[picture[e]];
            continue;
        }
        // Here picture[e] equals e, so e is also the state number passed to the picture functions.
        // With plain they are asked only for states 0 to 4.
        set.left[e] = SkinArt::Bitmap(left(skin, e));
        set.middle[e] = SkinArt::Image(middle(skin, e));
        set.right[e] = SkinArt::Bitmap(right(skin, e));
    }
}
}  // namespace

void BuildSkinSets() {
    auto sets = std::make_unique<SkinSets>();
    // Highlighted entries 5 to 9 repeat 0 to 4.
    static const int plain[10] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    // As plain, but pressed borrows the "on" picture: entries 3, 7 and 8 all show picture 2.
    static const int pressedIsOn[10] = {0, 1, 2, 2, 4, 0, 1, 2, 2, 4};
    // Highlighted entries have pictures of their own, except that pressed still follows on: 3
    // shows 2 and 8 shows 7.
    static const int ownHighlight[10] = {0, 1, 2, 2, 4, 5, 6, 7, 7, 9};

    BigIconicButtonSkin& big = sets->bigIconicButton;
    for (int e = 0; e < 10; ++e) {
        const int s = plain[e];
        // Same sharing rule as TenStates, written out because each entry has six parts in two
        // sizes. Past this branch s and e are equal.
        if (s != e) {
            big.smallLeft[e] = big.smallLeft[s];
            big.smallMiddle[e] = big.smallMiddle[s];
            big.smallRight[e] = big.smallRight[s];
            big.largeLeft[e] = big.largeLeft[s];
            big.largeMiddle[e] = big.largeMiddle[s];
            big.largeRight[e] = big.largeRight[s];
            continue;
        }
        namespace names = pictures::BigIconicButton;
        big.smallLeft[e] = SkinArt::Bitmap(names::left(names::kSmall, s));
        big.smallMiddle[e] = SkinArt::Image(names::middle(names::kSmall, s));
        big.smallRight[e] = SkinArt::Bitmap(names::right(names::kSmall, s));
        big.largeLeft[e] = SkinArt::Bitmap(names::left(names::kLarge, s));
        big.largeMiddle[e] = SkinArt::Image(names::middle(names::kLarge, s));
        big.largeRight[e] = SkinArt::Bitmap(names::right(names::kLarge, s));
    }

    CenteredTabControlSkin& tabs = sets->centeredTabControl;
    for (int s = 0; s < 4; ++s) {
        tabs.middle[s] = SkinArt::Image(pictures::CenteredTabControl::middle(s));
        tabs.firstLeft[s] = SkinArt::Bitmap(pictures::CenteredTabControl::firstLeft(s));
        tabs.edgeLeft[s] = SkinArt::Bitmap(pictures::CenteredTabControl::edgeLeft(s));
        tabs.lastRight[s] = SkinArt::Bitmap(pictures::CenteredTabControl::lastRight(s));
        tabs.edgeRight[s] = SkinArt::Bitmap(pictures::CenteredTabControl::edgeRight(s));
    }

    sets->foldPanelButton.closed = SkinArt::Bitmap(pictures::FoldPanel::arrowClosed);
    sets->foldPanelButton.open = SkinArt::Bitmap(pictures::FoldPanel::arrowOpen);
    {
        namespace names = pictures::IconicColourButton;
        TenStates(sets->iconicColourButton, names::left, names::middle, names::right, 0, plain);
    }
    sets->progressBar.fill = SkinArt::Image(pictures::ProgressBar::fill);
    sets->progressBar.end = SkinArt::Bitmap(pictures::ProgressBar::end);

    NotebookAreaSkin& area = sets->notebookArea;
    area.topLeft = SkinArt::Bitmap(pictures::NotebookArea::topLeft);
    area.top = SkinArt::Image(pictures::NotebookArea::top);
    area.left = SkinArt::Image(pictures::NotebookArea::left);
    area.bottomLeft = SkinArt::Bitmap(pictures::NotebookArea::bottomLeft);
    area.bottom = SkinArt::Image(pictures::NotebookArea::bottom);

    for (int s = 0; s < 4; ++s) {
        sets->radioButtonBar.left[s] = SkinArt::Bitmap(pictures::RadioButtonBar::left(s));
        sets->radioButtonBar.middle[s] = SkinArt::Bitmap(pictures::RadioButtonBar::middle(s));
        sets->radioButtonBar.right[s] = SkinArt::Bitmap(pictures::RadioButtonBar::right(s));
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
        sp.topArrow[s] = SkinArt::Bitmap(pictures::ScrollBarSP::topArrow(s));
        sp.bottomArrow[s] = SkinArt::Bitmap(pictures::ScrollBarSP::bottomArrow(s));
    }
    // Tracks and thumbs have three states, one fewer than the arrows, so they need a loop of their
    // own; index 3 would run past their arrays.
    for (int s = 0; s < 3; ++s) {
        sp.trackTop[s] = SkinArt::Bitmap(pictures::ScrollBarSP::trackTop(s));
        sp.trackMiddle[s] = SkinArt::Image(pictures::ScrollBarSP::trackMiddle(s));
        sp.trackBottom[s] = SkinArt::Bitmap(pictures::ScrollBarSP::trackBottom(s));
        sp.thumbTop[s] = SkinArt::Bitmap(pictures::ScrollBarSP::thumbTop(s));
        sp.thumbMiddle[s] = SkinArt::Image(pictures::ScrollBarSP::thumbMiddle(s));
        sp.thumbGrip[s] = SkinArt::Bitmap(pictures::ScrollBarSP::thumbGrip(s));
        sp.thumbBottom[s] = SkinArt::Bitmap(pictures::ScrollBarSP::thumbBottom(s));
    }

    {
        namespace names = pictures::TextualButton;
        TenStates(sets->textualButton[0], names::left, names::middle, names::right, 0, plain);
        // k is both the index of the set and the skin number given to the picture functions.
        for (int k = 1; k < 4; ++k)
            TenStates(sets->textualButton[k], names::left, names::middle, names::right, k, pressedIsOn);
        TenStates(sets->textualButton[4], names::left, names::middle, names::right, 4, ownHighlight);
    }

    sets->titleBarButton = SkinArt::Bitmap(pictures::TitleBarButton::background);
    // Only entries 4 to 9 are looked up here, since the first four are converted directly.
    // Disabled (4) and its highlighted twin (9) both fall back to idle, while 8 reuses 3.
    static const int toolBar[10] = {0, 1, 2, 3, 0, 0, 1, 2, 3, 0};
    for (int e = 0; e < 10; ++e)
        sets->toolBarButton[e] =
            e < 4 ? SkinArt::Bitmap(pictures::ToolBarButton::face(e)) : sets->toolBarButton[toolBar[e]];
    sets->topPanel = SkinArt::Image(pictures::TopPanel::background);
    // Publishing last means Get never sees a half-filled set. On a rebuild this destroys the
    // previous set, so a reference from an earlier Get must not be kept across it.
    TheSets() = std::move(sets);
}

const SkinSets& SkinSets::Get() {
    wxASSERT_MSG(TheSets(), "skins are used before SkinArt::Build");
    // The assertion may be compiled out or continued past, so the null case is still handled. The
    // static empty set keeps the returned reference valid, and its default-made bitmaps and images
    // report IsOk() as false.
    if (!TheSets()) {
        static const SkinSets empty;
        return empty;
    }
    return *TheSets();
}
