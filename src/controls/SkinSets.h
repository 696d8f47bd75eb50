// The skin sets that many controls share, made once from the painted pictures when
// SkinArt::Build runs. Each control copies the entries it needs (the toolkit shares the
// pixels by reference counting) and indexes them by its visual state:
// 0 idle, 1 hover, 2 on, 3 pressed, 4 disabled, 5 to 9 the same while highlighted.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

struct BigIconicButtonSkin {
    wxBitmap smallLeft[10];  // 3 x 19; the two outer corner pixels are pure blue
    wxImage smallMiddle[10];
    wxBitmap smallRight[10];
    wxBitmap largeLeft[10];  // 4 or 7 x 27; "None" at the outer corners
    wxImage largeMiddle[10];
    wxBitmap largeRight[10];
};

// Tab states: 0 normal, 1 hover, 2 selected, 3 selected and hovered (or pressed).
struct CenteredTabControlSkin {
    wxImage middle[4];
    wxBitmap firstLeft[4];
    wxBitmap edgeLeft[4];
    wxBitmap lastRight[4];
    wxBitmap edgeRight[4];
};

struct FoldPanelButtonSkin {
    wxBitmap closed, open;  // 11 x 13
};

struct IconicColourButtonSkin {
    wxBitmap left[10];
    wxImage middle[10];
    wxBitmap right[10];
};

struct ProgressBarSkin {
    wxImage fill;  // 1 x 18
    wxBitmap end;  // 7 x 18
};

struct NotebookAreaSkin {
    wxBitmap topLeft;     // 7 x 8
    wxImage top;          // 1 x 8
    wxImage left;         // 7 x 1
    wxBitmap bottomLeft;  // 7 x 4
    wxImage bottom;       // 1 x 4
};

// Segment states: 0 idle, 1 hover, 2 selected, 3 selected or pressed under the mouse.
struct RadioButtonBarSkin {
    wxBitmap left[4], middle[4], right[4];  // 27 x 18
};

struct ScrollBarDarkSkin {
    wxBitmap trackTop;     // 18 x 13
    wxImage trackMiddle;   // 18 x 1
    wxBitmap trackBottom;  // 18 x 14
    wxBitmap thumbTop;     // 12 x 6, alpha
    wxImage thumbMiddle;   // 12 x 1
    wxBitmap thumbGrip;    // 12 x 8
    wxBitmap thumbBottom;  // 12 x 6, alpha
};

// Arrow states 0 normal, 1 hover, 2 pressed, 3 inactive; thumb states 0 to 2.
struct ScrollBarSPSkin {
    wxBitmap topArrow[4], bottomArrow[4];  // 14 x 11
    wxBitmap trackTop[3];
    wxImage trackMiddle[3];
    wxBitmap trackBottom[3];
    wxBitmap thumbTop[3];
    wxImage thumbMiddle[3];
    wxBitmap thumbGrip[3];  // 11 x 11
    wxBitmap thumbBottom[3];
};

struct TextualButtonSkin {
    wxBitmap left[10];
    wxImage middle[10];
    wxBitmap right[10];
};

struct SkinSets {
    BigIconicButtonSkin bigIconicButton;
    CenteredTabControlSkin centeredTabControl;
    FoldPanelButtonSkin foldPanelButton;
    IconicColourButtonSkin iconicColourButton;
    ProgressBarSkin progressBar;
    NotebookAreaSkin notebookArea;
    RadioButtonBarSkin radioButtonBar;
    ScrollBarDarkSkin scrollBarDark;
    ScrollBarSPSkin scrollBarSP;
    TextualButtonSkin textualButton[5];
    wxBitmap titleBarButton;    // 15 x 15
    wxBitmap toolBarButton[10]; // 24 x 18: idle, hover, on, pressed; disabled = idle
    wxImage topPanel;           // 1 x 24

    // The sets; asserts when SkinArt::Build has not run.
    static const SkinSets& Get();
};
