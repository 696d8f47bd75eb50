// The chrome's colours, in one place: the greys the skin pictures are painted from and,
// by role, the colours the controls' code draws with. A new colour of the chrome gets a
// name here first. Outside this file only the painters write grey levels of their own (a
// picture's shading), and the toolkit's stock black and white are taken as they are.
#pragma once

#include <wx/colour.h>

namespace skin {

// The greys of the chrome (R = G = B). Hue appears only where a control asks for it.
namespace palette {
inline constexpr int kPanel = 53;        // panels and dialogs
inline constexpr int kArea = 41;         // framed areas
inline constexpr int kText = 154;        // labels
inline constexpr int kTextBright = 223;  // hovered and pressed labels
inline constexpr int kLineDark = 10;     // engraved line, upper
inline constexpr int kLineLight = 71;    // engraved line, lower
inline constexpr int kOutline = 24;      // outer outline of dark controls
inline constexpr int kMark = 108;        // arrows and triangles on dark faces
inline constexpr int kLightPanel = 219;  // light dialogs and pages
inline constexpr int kLightOutline = 128;
}  // namespace palette

// A colour of the palette; it becomes the toolkit's colour (opaque) where one is drawn with.
// Being constexpr, it is whole before any code runs, unlike a toolkit colour.
struct PaletteColour {
    unsigned char r, g, b;
    operator wxColour() const { return wxColour(r, g, b); }
};
constexpr PaletteColour GreyColour(int level) {
    return {static_cast<unsigned char>(level), static_cast<unsigned char>(level), static_cast<unsigned char>(level)};
}

namespace colour {
// The palette's greys.
inline constexpr PaletteColour kPanel = GreyColour(palette::kPanel);
inline constexpr PaletteColour kArea = GreyColour(palette::kArea);
inline constexpr PaletteColour kText = GreyColour(palette::kText);
inline constexpr PaletteColour kTextBright = GreyColour(palette::kTextBright);
inline constexpr PaletteColour kLineDark = GreyColour(palette::kLineDark);
inline constexpr PaletteColour kLineLight = GreyColour(palette::kLineLight);
inline constexpr PaletteColour kMark = GreyColour(palette::kMark);
inline constexpr PaletteColour kLightPanel = GreyColour(palette::kLightPanel);
inline constexpr PaletteColour kLightOutline = GreyColour(palette::kLightOutline);
inline constexpr PaletteColour kBlack = GreyColour(0);
inline constexpr PaletteColour kWhite = GreyColour(255);

// Text on dark chrome.
// Labels on dark faces (tabs, the drop-down lists' faces): the cores of their thin strokes read
// at 4.5:1 on the faces as drawn (they were 152, 4.25:1 on the panel and under 3:1 on a face);
// white under the pointer or open.
inline constexpr PaletteColour kLabel = GreyColour(232);
inline constexpr PaletteColour kLabelActive = GreyColour(255);
inline constexpr PaletteColour kLabelDim = GreyColour(130);       // secondary labels and hairlines
inline constexpr PaletteColour kLabelStrong = GreyColour(224);    // the window's title and notes
inline constexpr PaletteColour kCheckLabelDisabled = GreyColour(93);
inline constexpr PaletteColour kRadioLabelDisabled = GreyColour(125);
// Small labels on the chrome's greys, light enough that the cores of their thin strokes read at
// 4.5:1 as drawn (they were about 3:1): a panel's section headers, lighter under the pointer,
// and the image number in the button row.
inline constexpr PaletteColour kTwirlerLabel = GreyColour(190);
inline constexpr PaletteColour kTwirlerLabelActive = GreyColour(235);
inline constexpr PaletteColour kImageNumber = GreyColour(195);
inline constexpr PaletteColour kFilterName = GreyColour(158);     // the filter's name over its panel
inline constexpr PaletteColour kFilterNameShadow = GreyColour(28);
inline constexpr PaletteColour kChoiceText = GreyColour(157);     // a panel's list of choices
inline constexpr PaletteColour kChoiceBackground = GreyColour(51);
// The labels of the dark buttons (dialog and text buttons) at rest, under the pointer or
// pressed, and disabled: at least 4.5:1 against their faces as drawn, the disabled one
// about 3:1 on its flat face, legible but plainly dimmer.
inline constexpr PaletteColour kButtonLabel = GreyColour(245);
inline constexpr PaletteColour kButtonLabelActive = GreyColour(255);
inline constexpr PaletteColour kButtonLabelDisabled = GreyColour(150);
// The compact dialog button's: warm at rest; disabled it keeps its face at rest, so a
// lighter grey reaches the same 3:1 there.
inline constexpr PaletteColour kDialogLabelWarm = {250, 243, 243};
inline constexpr PaletteColour kDialogLabelWarmDisabled = GreyColour(170);
inline constexpr PaletteColour kDialogLabelDark = GreyColour(49);   // light dialog buttons' labels
inline constexpr PaletteColour kDialogLabelMuted = {153, 147, 147};  // a disabled button on a light dialog
// Text on light chrome.
inline constexpr PaletteColour kLightLabel = GreyColour(67);
inline constexpr PaletteColour kLightLabelDisabled = GreyColour(160);
inline constexpr PaletteColour kLightLabelDisabledLarge = GreyColour(165);
inline constexpr PaletteColour kLightDialogText = GreyColour(1);     // labels and messages on light dialogs

// Lines, faces and fields.
inline constexpr PaletteColour kBevelTop = GreyColour(72);         // a dark header's top row
inline constexpr PaletteColour kBevelRight = GreyColour(62);       // and its right column
inline constexpr PaletteColour kListBevel = GreyColour(63);        // a sunk list's lower right edge
inline constexpr PaletteColour kSelection = GreyColour(110);       // selected rows and text
inline constexpr PaletteColour kFieldBackground = GreyColour(27);  // a value field's
inline constexpr PaletteColour kFieldShade = GreyColour(80);       // a field's lower edge; inactive text
inline constexpr PaletteColour kProgressTrack = GreyColour(34);
inline constexpr PaletteColour kSwatchFrame = GreyColour(159);     // inside a colour swatch's outline
inline constexpr PaletteColour kSwatchOutline = GreyColour(20);
inline constexpr PaletteColour kSkinKey = {255, 0, 255};           // rows a skin leaves to the background
inline constexpr PaletteColour kButtonRow = GreyColour(50);        // a dialog's button row
inline constexpr PaletteColour kSwatchStart = GreyColour(127);     // a new colour picker's swatch
// Text fields, by scheme: dark, then light. The dark field's text reads at 4.5:1 in the cores
// of its thin strokes as drawn (it was 150, 4.46:1 as a colour and 3.9:1 as drawn).
inline constexpr PaletteColour kTextFieldText = GreyColour(195);
inline constexpr PaletteColour kTextFieldBackground = GreyColour(48);
inline constexpr PaletteColour kTextFieldBottomRight = GreyColour(81);
// A field's selection stands out from the field (5.7:1 dark, 4.3:1 light) and the selected
// text reads on it (9:1, 5.9:1), also where the small font's soft strokes lighten it.
inline constexpr PaletteColour kTextFieldSelection = GreyColour(170);
inline constexpr PaletteColour kTextFieldSelectedText = GreyColour(0);
inline constexpr PaletteColour kLightFieldTopLeft = GreyColour(200);
inline constexpr PaletteColour kLightFieldBottomRight = GreyColour(233);
inline constexpr PaletteColour kLightFieldSelection = GreyColour(100);
inline constexpr PaletteColour kLightFieldSelectedText = GreyColour(255);
// Sliders.
inline constexpr PaletteColour kThumbInactive = GreyColour(75);
inline constexpr PaletteColour kThumbLine = GreyColour(29);        // also the inactive track's upper line
inline constexpr PaletteColour kSwatchButtonBottom = GreyColour(50);
inline constexpr PaletteColour kSwatchButtonOutline = GreyColour(30);
// Round-edged tab areas: dark, then light.
inline constexpr PaletteColour kRoundTabLabel = GreyColour(193);
inline constexpr PaletteColour kRoundAreaFill = GreyColour(49);
inline constexpr PaletteColour kRoundAreaLine = GreyColour(31);
inline constexpr PaletteColour kLightTabLabel = GreyColour(105);
inline constexpr PaletteColour kLightStripBevel = GreyColour(227);
inline constexpr PaletteColour kLightStripShade = GreyColour(201);
inline constexpr PaletteColour kLightPage = GreyColour(233);
inline constexpr PaletteColour kLightTabHighlight = GreyColour(246);
// Separators on light chrome.
inline constexpr PaletteColour kLightSeparator = GreyColour(200);
inline constexpr PaletteColour kLightSeparatorLower = GreyColour(233);
inline constexpr PaletteColour kPaleSeparator = GreyColour(215);   // also the pale fold header's line
// Fold panels: the dark header's label (read as the section headers above), the pale style's.
inline constexpr PaletteColour kFoldLabel = GreyColour(175);
inline constexpr PaletteColour kFoldInkPale = {77, 74, 74};
inline constexpr PaletteColour kFoldPale = {237, 237, 235};
inline constexpr PaletteColour kFoldPaleArea = {219, 211, 211};
// Quick-save slots: the names ("Default Settings", "empty") light enough that their small
// letters read at 4.5:1 on a row at rest, under the pointer and pressed.
inline constexpr PaletteColour kSlotText = GreyColour(220);
// The set buttons' labels, at rest and under the pointer: light enough to read on the
// button's grey faces (5:1 and more as drawn).
inline constexpr PaletteColour kSlotButtonLabel = GreyColour(225);
inline constexpr PaletteColour kSlotButtonLabelActive = GreyColour(250);
inline constexpr PaletteColour kSlotTextShadow = GreyColour(25);
// The filter browser.
inline constexpr PaletteColour kBrowserRowOdd = GreyColour(44);
inline constexpr PaletteColour kBrowserRowEven = GreyColour(50);
inline constexpr PaletteColour kBrowserText = GreyColour(193);
inline constexpr PaletteColour kBrowserSelected = {252, 163, 19};
// The preview panel's labels and the progress label over the aperture bar, with its
// near-black shadow.
inline constexpr PaletteColour kLabelPale = GreyColour(173);
inline constexpr PaletteColour kProgressLabelShadow = {0, 0, 1};
// The window's title band and icon.
inline constexpr PaletteColour kTitleBand = GreyColour(37);
inline constexpr PaletteColour kAccent = {240, 160, 40};
// Curves: the line, its ground and frame.
inline constexpr PaletteColour kCurve = {240, 232, 232};
inline constexpr PaletteColour kCurveBackground = GreyColour(32);
inline constexpr PaletteColour kCurveBorder = GreyColour(56);
inline constexpr PaletteColour kCurveGrid[4] = {GreyColour(48), GreyColour(43), GreyColour(40), GreyColour(36)};
// The histogram's channel labels.
inline constexpr PaletteColour kChannelRed = {255, 0, 0};
inline constexpr PaletteColour kChannelGreen = {0, 255, 0};
// The preview: its three appearances (light, middle, dark), then its marks and labels. The
// captions under the photo read at 4.5:1 on each ground: on the middle grey only black does.
inline constexpr PaletteColour kPreviewBackground[3] = {GreyColour(177), GreyColour(129), {48, 46, 52}};
inline constexpr PaletteColour kPreviewCaption[3] = {GreyColour(42), GreyColour(0), GreyColour(198)};
inline constexpr PaletteColour kPreviewCaptionShadow[3] = {GreyColour(208), GreyColour(157), GreyColour(0)};
inline constexpr PaletteColour kPreviewBadge = GreyColour(40);      // the zoom badge drawn without pictures
inline constexpr PaletteColour kPreviewBadgeLine = GreyColour(220);  // its magnifier
inline constexpr PaletteColour kPreviewNote = GreyColour(30);       // the working and message boxes
inline constexpr PaletteColour kPreviewNoteText = GreyColour(233);
inline constexpr PaletteColour kPreviewProgress = {255, 168, 29};  // the working box's progress line
inline constexpr PaletteColour kPointRing = GreyColour(204);       // a pressed control point's ring, dotted
inline constexpr PaletteColour kPointRingShade = GreyColour(40);  // under the dots
// A control point's arms: grabbed, at rest, and reaching outside the picture.
inline constexpr PaletteColour kPointArm = GreyColour(41);
inline constexpr PaletteColour kPointRest = GreyColour(130);
inline constexpr PaletteColour kPointOutside = {170, 40, 60};
}  // namespace colour

}  // namespace skin
