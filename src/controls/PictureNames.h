// Picture names the compiler checks. A fixed picture is fetched through one of these
// constants, so a misspelt name fails to compile instead of drawing nothing. A picture of a
// family with numbered states or skins is named by one of the family's part constants with
// those numbers (`pictures::TextualButton::left(skin, entry)`): the family and the part are
// spelt once, here, for the painter and the control alike, and a number the family does not
// have asserts. The skin art tests check that every constant and every composed name of
// every part names a painted picture.
#pragma once

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// The name of one skin picture, "Family.part.state". Not made from a free string: take a
// constant below, or a part's composed name.
class PictureName {
public:
    explicit constexpr PictureName(std::string_view text) : text_(text) {}
    constexpr std::string_view View() const { return text_; }
    std::string String() const { return std::string(text_); }
    friend constexpr bool operator==(PictureName a, PictureName b) { return a.text_ == b.text_; }

private:
    std::string_view text_;
};

// A picture name built at run time. It owns the text; the PictureName it hands out is valid
// while it lives, which for a temporary is the whole fetch call. The program's names come
// from a PicturePart; tests that look a picture up by its text compose theirs.
class ComposedName {
public:
    explicit ComposedName(std::string text) : text_(std::move(text)) {}
    operator PictureName() const { return PictureName(text_); }
    const std::string& String() const { return text_; }

private:
    std::string text_;
};

// The entry numbers one skin of a part has: bit n for entry n. kUnnumbered marks a part
// whose names carry no entry ("Family.skin.part"); 0 a skin without this part.
using PictureEntries = std::uint32_t;
inline constexpr PictureEntries kUnnumbered = PictureEntries{1} << 31;
constexpr PictureEntries EntriesBelow(int count) { return (PictureEntries{1} << count) - 1; }
constexpr PictureEntries EntriesOf(std::initializer_list<int> entries) {
    PictureEntries set = 0;
    for (const int e : entries) set |= PictureEntries{1} << e;
    return set;
}

// A family of pictures: its name and, when its names carry one, how each skin is spelt
// ("TextualButton.3.left.0", "BigIconicButton.small.left.0"). A family without skins
// names its pictures "Family.part.entry".
class PictureFamily {
public:
    static constexpr int kMaxSkins = 5;
    explicit constexpr PictureFamily(std::string_view name) : name_(name) {}
    constexpr PictureFamily(std::string_view name, std::initializer_list<std::string_view> skins) : name_(name) {
        for (const std::string_view skin : skins) skins_[skinCount_++] = skin;
    }
    constexpr std::string_view Name() const { return name_; }
    // The skins to index: 1 for a family without skins (skin 0 then spells nothing).
    constexpr int Skins() const { return skinCount_ == 0 ? 1 : skinCount_; }
    constexpr std::string_view Skin(int skin) const { return skinCount_ == 0 ? std::string_view() : skins_[skin]; }

private:
    std::string_view name_;
    std::string_view skins_[kMaxSkins] = {};
    int skinCount_ = 0;
};

// One part of a family ("left", "arrow", "thumbGrip") and the entries each skin has of it.
// Its call operators compose the names; asking for a skin or an entry the part lacks
// asserts, so a control and its painter cannot disagree about a range unnoticed.
class PicturePart {
public:
    // The same entries in every skin.
    constexpr PicturePart(const PictureFamily& family, std::string_view part, PictureEntries entries)
        : family_(&family), part_(part) {
        for (int k = 0; k < family.Skins(); ++k) entries_[k] = entries;
    }
    // The entries skin by skin.
    constexpr PicturePart(const PictureFamily& family, std::string_view part,
                          std::initializer_list<PictureEntries> perSkin)
        : family_(&family), part_(part) {
        int k = 0;
        for (const PictureEntries entries : perSkin) entries_[k++] = entries;
    }

    constexpr const PictureFamily& Family() const { return *family_; }
    constexpr std::string_view Part() const { return part_; }
    constexpr bool Numbered(int skin) const {
        return skin < 0 || skin >= family_->Skins() || entries_[skin] != kUnnumbered;
    }
    // Whether the part has that picture; `entry` is ignored for an unnumbered skin.
    constexpr bool Has(int skin, int entry) const {
        if (skin < 0 || skin >= family_->Skins() || entries_[skin] == 0) return false;
        if (!Numbered(skin)) return true;
        return entry >= 0 && entry < 31 && (entries_[skin] >> entry & 1) != 0;
    }

    // "Family.part.entry" of a family without skins.
    ComposedName operator()(int entry) const {
        wxASSERT_MSG(family_->Skin(0).empty(), "a skin picture asked for without its skin");
        return Compose(0, entry);
    }
    // "Family.skin.part.entry"; skin 0 of a family without skins is "Family.part.entry".
    ComposedName operator()(int skin, int entry) const {
        wxASSERT_MSG(!Has(skin, entry) || Numbered(skin), "an unnumbered skin picture asked for with an entry");
        return Compose(skin, entry);
    }
    // "Family.skin.part" of an unnumbered part.
    ComposedName OfSkin(int skin) const {
        wxASSERT_MSG(!Has(skin, 0) || !Numbered(skin), "a numbered skin picture asked for without its entry");
        return Compose(skin, 0);
    }

    // Every name the part has, for the test that each one is painted.
    template <class Visit>
    void ForEachName(Visit visit) const {
        for (int k = 0; k < family_->Skins(); ++k)
            for (int e = 0; e < 31; ++e)
                if (Has(k, e) && (Numbered(k) || e == 0)) visit(Compose(k, e));
    }

private:
    ComposedName Compose(int skin, int entry) const {
        wxASSERT_MSG(Has(skin, entry), wxString("no such skin picture: " + std::string(family_->Name()) + " " +
                                                std::string(part_) + " skin " + std::to_string(skin) +
                                                " entry " + std::to_string(entry)));
        std::string text(family_->Name());
        if (skin >= 0 && skin < family_->Skins() && !family_->Skin(skin).empty())
            text.append(".").append(family_->Skin(skin));
        text.append(".").append(part_);
        if (Numbered(skin)) text.append(".").append(std::to_string(entry));
        return ComposedName(std::move(text));
    }

    const PictureFamily* family_;
    std::string_view part_;
    PictureEntries entries_[PictureFamily::kMaxSkins] = {};
};

namespace pictures {

namespace BigIconicButton {
// Skins 0 small (19 px, blue corners) and 1 large (27 px, masked corners); states 0 to 4.
inline constexpr PictureFamily family{"BigIconicButton", {"small", "large"}};
inline constexpr int kSmall = 0, kLarge = 1;
inline constexpr PicturePart left{family, "left", EntriesBelow(5)};
inline constexpr PicturePart middle{family, "middle", EntriesBelow(5)};
inline constexpr PicturePart right{family, "right", EntriesBelow(5)};
}  // namespace BigIconicButton

namespace CenteredTabControl {
// Tab states 0 to 3.
inline constexpr PictureFamily family{"CenteredTabControl"};
inline constexpr PicturePart middle{family, "middle", EntriesBelow(4)};
inline constexpr PicturePart firstLeft{family, "firstLeft", EntriesBelow(4)};
inline constexpr PicturePart edgeLeft{family, "edgeLeft", EntriesBelow(4)};
inline constexpr PicturePart lastRight{family, "lastRight", EntriesBelow(4)};
inline constexpr PicturePart edgeRight{family, "edgeRight", EntriesBelow(4)};
}  // namespace CenteredTabControl

namespace CheckBox {
inline constexpr PictureName boxDisabled{"CheckBox.box.disabled"};
inline constexpr PictureName boxEnabled{"CheckBox.box.enabled"};
inline constexpr PictureName markDisabled{"CheckBox.mark.disabled"};
inline constexpr PictureName markEnabled{"CheckBox.mark.enabled"};
}  // namespace CheckBox

namespace ComboBox {
// Skins 0 to 3, face groups 0 to 2; skin 2 paints groups 3 and 4 of its own.
inline constexpr PictureFamily family{"ComboBox", {"0", "1", "2", "3"}};
inline constexpr PictureEntries kThreeGroups = EntriesBelow(3), kFiveGroups = EntriesBelow(5);
inline constexpr PicturePart left{family, "left", {kThreeGroups, kThreeGroups, kFiveGroups, kThreeGroups}};
inline constexpr PicturePart middle{family, "middle", {kThreeGroups, kThreeGroups, kFiveGroups, kThreeGroups}};
inline constexpr PicturePart arrow{family, "arrow", {kThreeGroups, kThreeGroups, kFiveGroups, kThreeGroups}};
}  // namespace ComboBox

namespace ControlPoint {
inline constexpr PictureName cursorDuplicate{"ControlPoint.cursor.duplicate"};
inline constexpr PictureName cursorMove{"ControlPoint.cursor.move"};
inline constexpr PictureName iconFrame{"ControlPoint.iconFrame"};
inline constexpr PictureName labelLeft{"ControlPoint.label.left"};
inline constexpr PictureName labelMiddle{"ControlPoint.label.middle"};
inline constexpr PictureName labelRight{"ControlPoint.label.right"};
inline constexpr PictureName marker{"ControlPoint.marker"};
inline constexpr PictureName sizeKnob{"ControlPoint.sizeKnob"};
inline constexpr PictureName valueKnob{"ControlPoint.valueKnob"};
}  // namespace ControlPoint

namespace ControlPointArea {
// The add buttons' icons: a point added at full opacity (filled) or none (hollow), large
// or small, normal or disabled.
inline constexpr PictureFamily family{"ControlPointArea", {"add100", "add0"}};
inline constexpr PicturePart largeNormal{family, "large.normal", kUnnumbered};
inline constexpr PicturePart largeDisabled{family, "large.disabled", kUnnumbered};
inline constexpr PicturePart smallNormal{family, "small.normal", kUnnumbered};
inline constexpr PicturePart smallDisabled{family, "small.disabled", kUnnumbered};
inline constexpr int kFullOpacity = 0, kNoOpacity = 1;
}  // namespace ControlPointArea

namespace ControlPointType {
inline constexpr PictureName selectionOpacity{"ControlPointType.selectionOpacity"};
}  // namespace ControlPointType

namespace DialogButton {
// Kinds 0 to 2 and the entries each paints (the others show one of these).
inline constexpr PictureFamily family{"DialogButton", {"0", "1", "2"}};
inline constexpr PictureEntries kKind0 = EntriesOf({0, 1, 2, 4, 5, 6, 7}), kKind1 = EntriesOf({0, 1, 2, 4, 5, 6, 7, 9}),
                                kKind2 = EntriesBelow(3);
inline constexpr PicturePart left{family, "left", {kKind0, kKind1, kKind2}};
inline constexpr PicturePart middle{family, "middle", {kKind0, kKind1, kKind2}};
inline constexpr PicturePart right{family, "right", {kKind0, kKind1, kKind2}};
}  // namespace DialogButton

namespace Filterbrowser {
inline constexpr PictureName star{"Filterbrowser.star"};
inline constexpr PictureName starFavorite{"Filterbrowser.starFavorite"};
inline constexpr PictureName starFavoriteMask{"Filterbrowser.starFavoriteMask"};
inline constexpr PictureName starHover{"Filterbrowser.starHover"};
}  // namespace Filterbrowser

namespace FoldPanel {
inline constexpr PictureName arrowClosed{"FoldPanel.arrow.closed"};
inline constexpr PictureName arrowOpen{"FoldPanel.arrow.open"};
// Header check box: off, off hovered, on, on hovered; reset: normal, hovered.
inline constexpr PictureFamily family{"FoldPanel"};
inline constexpr PicturePart checkBox{family, "checkBox", EntriesBelow(4)};
inline constexpr PicturePart reset{family, "reset", EntriesBelow(2)};
}  // namespace FoldPanel

namespace FoldPanelArea {
// Frame styles 0 and 2 (style 1 draws no frame), one picture per piece.
inline constexpr PictureFamily family{"FoldPanelArea", {"0", "1", "2"}};
inline constexpr PicturePart topLeft{family, "topLeft", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart topRight{family, "topRight", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart bottomLeft{family, "bottomLeft", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart bottomRight{family, "bottomRight", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart top{family, "top", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart left{family, "left", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart right{family, "right", {kUnnumbered, 0, kUnnumbered}};
inline constexpr PicturePart bottom{family, "bottom", {kUnnumbered, 0, kUnnumbered}};
}  // namespace FoldPanelArea

namespace FilterPanel {
// The generated panels' icon buttons, each normal, hovered and on: the name bar's arrows and
// the control-point, colour-picker and position-picker buttons.
inline constexpr PictureFamily family{"FilterPanel",
                                      {"previous", "next", "controlPoint", "colourPicker", "coordinatePicker"}};
inline constexpr PicturePart normal{family, "normal", kUnnumbered};
inline constexpr PicturePart hover{family, "hover", kUnnumbered};
inline constexpr PicturePart on{family, "on", kUnnumbered};
inline constexpr int kPrevious = 0, kNext = 1, kControlPoint = 2, kColourPicker = 3, kCoordinatePicker = 4;
}  // namespace FilterPanel

namespace DialogBase {
inline constexpr PictureName bottom{"DialogBase.bottom"};
inline constexpr PictureName title{"DialogBase.title"};
inline constexpr PictureName titleLeft{"DialogBase.titleLeft"};
inline constexpr PictureName titleRight{"DialogBase.titleRight"};
}  // namespace DialogBase

namespace FrameBase {
inline constexpr PictureName bottom{"FrameBase.bottom"};
inline constexpr PictureName bottomLeft{"FrameBase.bottomLeft"};
inline constexpr PictureName bottomRight{"FrameBase.bottomRight"};
inline constexpr PictureName leftStrip{"FrameBase.leftStrip"};
inline constexpr PictureName maskLeft{"FrameBase.maskLeft"};
inline constexpr PictureName maskRight{"FrameBase.maskRight"};
inline constexpr PictureName rightStrip{"FrameBase.rightStrip"};
inline constexpr PictureName title{"FrameBase.title"};
inline constexpr PictureName titleLeft{"FrameBase.titleLeft"};
inline constexpr PictureName titleRight{"FrameBase.titleRight"};
}  // namespace FrameBase

namespace HorizontalRoundEdgeControl {
inline constexpr PictureName leftCap{"HorizontalRoundEdgeControl.leftCap"};
inline constexpr PictureName leftJoint{"HorizontalRoundEdgeControl.leftJoint"};
inline constexpr PictureName rightCap{"HorizontalRoundEdgeControl.rightCap"};
inline constexpr PictureName rightJoint{"HorizontalRoundEdgeControl.rightJoint"};
}  // namespace HorizontalRoundEdgeControl

namespace IconicComboBox {
inline constexpr PictureName highlightGradient{"IconicComboBox.highlightGradient"};
inline constexpr PictureName highlightLeft{"IconicComboBox.highlightLeft"};
inline constexpr PictureName highlightRight{"IconicComboBox.highlightRight"};
inline constexpr PictureName hoverMarker{"IconicComboBox.hoverMarker"};
inline constexpr PictureName marker{"IconicComboBox.marker"};
}  // namespace IconicComboBox

namespace IconicColourButton {
// States 0 to 4.
inline constexpr PictureFamily family{"IconicColourButton"};
inline constexpr PicturePart left{family, "left", EntriesBelow(5)};
inline constexpr PicturePart middle{family, "middle", EntriesBelow(5)};
inline constexpr PicturePart right{family, "right", EntriesBelow(5)};
}  // namespace IconicColourButton

namespace ImageSlider {
inline constexpr PictureName hue{"ImageSlider.hue"};
}  // namespace ImageSlider

namespace LED {
inline constexpr PictureName body{"LED.body"};
inline constexpr PictureName shine{"LED.shine"};
}  // namespace LED

namespace MessageDialog {
inline constexpr PictureName icon{"MessageDialog.icon"};
}  // namespace MessageDialog

namespace Navigator {
inline constexpr PictureName pin0{"Navigator.pin.0"};
inline constexpr PictureName pin1{"Navigator.pin.1"};
inline constexpr PictureName pin2{"Navigator.pin.2"};
inline constexpr PictureName pin3{"Navigator.pin.3"};
}  // namespace Navigator

namespace NotebookArea {
inline constexpr PictureName bottom{"NotebookArea.bottom"};
inline constexpr PictureName bottomLeft{"NotebookArea.bottomLeft"};
inline constexpr PictureName left{"NotebookArea.left"};
inline constexpr PictureName top{"NotebookArea.top"};
inline constexpr PictureName topLeft{"NotebookArea.topLeft"};
}  // namespace NotebookArea

namespace Preview {
inline constexpr PictureName zoomLabelCap{"Preview.zoomLabel.cap"};
inline constexpr PictureName zoomLabelStretch{"Preview.zoomLabel.stretch"};
// The window's decoration in each appearance 0 to 2. The frame around the panes and along
// the client border: corners 0 to 3 clockwise from the top left, edges 0 to 3 top, right,
// bottom, left.
inline constexpr PictureFamily family{"Preview", {"0", "1", "2"}};
inline constexpr PicturePart framePane{family, "frame.pane", EntriesBelow(4)};
inline constexpr PicturePart framePaneEdge{family, "frame.pane.edge", EntriesBelow(4)};
inline constexpr PicturePart frameClient{family, "frame.client", EntriesBelow(4)};
inline constexpr PicturePart frameClientEdge{family, "frame.client.edge", EntriesBelow(4)};
// The gap between two panes, numbered by its orientation, and its rounded ends.
inline constexpr int kLeftRight = 2, kTopBottom = 3;
inline constexpr PicturePart gapGradient{family, "gap.gradient", EntriesOf({kLeftRight, kTopBottom})};
inline constexpr PicturePart gapCapTop{family, "gap.cap.2.top", kUnnumbered};
inline constexpr PicturePart gapCapBottom{family, "gap.cap.2.bottom", kUnnumbered};
inline constexpr PicturePart gapCapLeft{family, "gap.cap.3.left", kUnnumbered};
inline constexpr PicturePart gapCapRight{family, "gap.cap.3.right", kUnnumbered};
// The gap's orientation toggle and the separator's handle: 0 normal, 1 hovered.
inline constexpr PicturePart toggle{family, "toggle", EntriesBelow(2)};
inline constexpr PicturePart separatorHandleTop{family, "separator.handle.top", EntriesBelow(2)};
inline constexpr PicturePart separatorHandleSide{family, "separator.handle.side", EntriesBelow(2)};
// The separator's ends over the picture, the same in every appearance: 0 normal, 1 hovered.
inline constexpr PictureFamily everyAppearance{"Preview"};
inline constexpr PicturePart separatorEndTop{everyAppearance, "separator.end.top", EntriesBelow(2)};
inline constexpr PicturePart separatorEndSide{everyAppearance, "separator.end.side", EntriesBelow(2)};
}  // namespace Preview

namespace PreviewControlPanel {
// The tool bar's icons in the label grey and, highlighted, the bright one: the filter
// browser hidden (0) or listed (1), the three views and the four tools.
inline constexpr PictureFamily browser{"PreviewControlPanel.browser", {"0", "1"}};
inline constexpr PicturePart browserNormal{browser, "normal", kUnnumbered};
inline constexpr PicturePart browserHighlighted{browser, "highlighted", kUnnumbered};
inline constexpr PictureFamily view{"PreviewControlPanel.view", {"0", "1", "2"}};
inline constexpr PicturePart viewNormal{view, "normal", kUnnumbered};
inline constexpr PicturePart viewHighlighted{view, "highlighted", kUnnumbered};
inline constexpr PictureFamily tool{"PreviewControlPanel.tool", {"arrow", "loupe", "hand", "light"}};
inline constexpr PicturePart toolNormal{tool, "normal", kUnnumbered};
inline constexpr PicturePart toolHighlighted{tool, "highlighted", kUnnumbered};
}  // namespace PreviewControlPanel

namespace PreviewCursor {
// The tools' cursors, which the preview numbers 1 to 6, in the pairs their painters draw.
inline constexpr PictureName openHand{"PreviewCursor.1"}, closedHand{"PreviewCursor.2"};
inline constexpr PictureName diagonalDown{"PreviewCursor.3"}, diagonalUp{"PreviewCursor.4"};
inline constexpr PictureName zoomIn{"PreviewCursor.5"}, zoomOut{"PreviewCursor.6"};
}  // namespace PreviewCursor

namespace ProgressBar {
inline constexpr PictureName end{"ProgressBar.end"};
inline constexpr PictureName fill{"ProgressBar.fill"};
}  // namespace ProgressBar

namespace QuickSaveSlotPanel {
// The set button's faces: 0 normal, 1 hover, 2 pressed.
inline constexpr PictureFamily family{"QuickSaveSlotPanel", {"normal", "hover", "pressed"}};
inline constexpr PicturePart left{family, "left", kUnnumbered};
inline constexpr PicturePart middle{family, "middle", kUnnumbered};
inline constexpr PicturePart right{family, "right", kUnnumbered};
}  // namespace QuickSaveSlotPanel

namespace RadioButtonBar {
// Segment states 0 to 3.
inline constexpr PictureFamily family{"RadioButtonBar"};
inline constexpr PicturePart left{family, "left", EntriesBelow(4)};
inline constexpr PicturePart middle{family, "middle", EntriesBelow(4)};
inline constexpr PicturePart right{family, "right", EntriesBelow(4)};
}  // namespace RadioButtonBar

namespace RadioButtonGroup {
inline constexpr PictureName off{"RadioButtonGroup.off"};
inline constexpr PictureName on{"RadioButtonGroup.on"};
}  // namespace RadioButtonGroup

namespace RoundEdgeControl {
inline constexpr PictureName background{"RoundEdgeControl.background"};
// The strip's tab pieces; only the last tabs end in a colour picture and its mask.
inline constexpr PictureFamily pieces{"RoundEdgeControl", {"tab", "selectedTab", "lastTab", "lastSelectedTab"}};
inline constexpr PicturePart upper{pieces, "upper", kUnnumbered};
inline constexpr PicturePart middle{pieces, "middle", kUnnumbered};
inline constexpr PicturePart lower{pieces, "lower", kUnnumbered};
inline constexpr PicturePart lowerMask{pieces, "lowerMask", {0, 0, kUnnumbered, kUnnumbered}};
}  // namespace RoundEdgeControl

namespace ScrollBarDark {
inline constexpr PictureName thumbBottom{"ScrollBarDark.thumbBottom"};
inline constexpr PictureName thumbGrip{"ScrollBarDark.thumbGrip"};
inline constexpr PictureName thumbMiddle{"ScrollBarDark.thumbMiddle"};
inline constexpr PictureName thumbTop{"ScrollBarDark.thumbTop"};
inline constexpr PictureName trackBottom{"ScrollBarDark.trackBottom"};
inline constexpr PictureName trackMiddle{"ScrollBarDark.trackMiddle"};
inline constexpr PictureName trackTop{"ScrollBarDark.trackTop"};
}  // namespace ScrollBarDark

namespace ScrollBarSP {
// Arrow states 0 to 3, track and thumb states 0 to 2.
inline constexpr PictureFamily family{"ScrollBarSP"};
inline constexpr PicturePart topArrow{family, "topArrow", EntriesBelow(4)};
inline constexpr PicturePart bottomArrow{family, "bottomArrow", EntriesBelow(4)};
inline constexpr PicturePart trackTop{family, "trackTop", EntriesBelow(3)};
inline constexpr PicturePart trackMiddle{family, "trackMiddle", EntriesBelow(3)};
inline constexpr PicturePart trackBottom{family, "trackBottom", EntriesBelow(3)};
inline constexpr PicturePart thumbTop{family, "thumbTop", EntriesBelow(3)};
inline constexpr PicturePart thumbMiddle{family, "thumbMiddle", EntriesBelow(3)};
inline constexpr PicturePart thumbGrip{family, "thumbGrip", EntriesBelow(3)};
inline constexpr PicturePart thumbBottom{family, "thumbBottom", EntriesBelow(3)};
}  // namespace ScrollBarSP

namespace Separator {
inline constexpr PictureName cursorLeftRight{"Separator.cursor.leftRight"};
inline constexpr PictureName cursorUpDown{"Separator.cursor.upDown"};
}  // namespace Separator

namespace ShadowLabel {
inline constexpr PictureName filterNameBar{"ShadowLabel.filterNameBar"};
}  // namespace ShadowLabel

namespace SizeButton {
// Grip skins 0 and 1.
inline constexpr PictureFamily family{"SizeButton"};
inline constexpr PicturePart grip{family, "grip", EntriesBelow(2)};
}  // namespace SizeButton

namespace Slider {
inline constexpr PictureName checkBox{"Slider.checkBox"};
inline constexpr PictureName checkMark{"Slider.checkMark"};
inline constexpr PictureName optionSelected{"Slider.option.selected"};
inline constexpr PictureName optionSelectedDisabled{"Slider.option.selectedDisabled"};
inline constexpr PictureName optionUnselected{"Slider.option.unselected"};
inline constexpr PictureName optionUnselectedDisabled{"Slider.option.unselectedDisabled"};
inline constexpr PictureName stripes{"Slider.stripes"};
}  // namespace Slider

namespace SplineControl {
// Knobs 0 plain, 1 selected.
inline constexpr PictureFamily family{"SplineControl"};
inline constexpr PicturePart knob{family, "knob", EntriesBelow(2)};
inline constexpr PicturePart narrow{family, "narrow", EntriesBelow(2)};
}  // namespace SplineControl

namespace TextualButton {
// Skins 0 to 4, states 0 to 4; skins 1 to 4 show "on" when pressed, and skin 4 has its
// own highlighted states 5 to 9.
inline constexpr PictureFamily family{"TextualButton", {"0", "1", "2", "3", "4"}};
inline constexpr PictureEntries kPlain = EntriesBelow(5), kPressedIsOn = EntriesOf({0, 1, 2, 4}),
                                kOwnHighlight = EntriesOf({0, 1, 2, 4, 5, 6, 7, 9});
inline constexpr PicturePart left{family, "left", {kPlain, kPressedIsOn, kPressedIsOn, kPressedIsOn, kOwnHighlight}};
inline constexpr PicturePart middle{family, "middle",
                                    {kPlain, kPressedIsOn, kPressedIsOn, kPressedIsOn, kOwnHighlight}};
inline constexpr PicturePart right{family, "right", {kPlain, kPressedIsOn, kPressedIsOn, kPressedIsOn, kOwnHighlight}};
}  // namespace TextualButton

namespace TitleBarButton {
inline constexpr PictureName background{"TitleBarButton.background"};
}  // namespace TitleBarButton

namespace ToolBarButton {
// Idle, hover, on, pressed.
inline constexpr PictureFamily family{"ToolBarButton"};
inline constexpr PicturePart face{family, "face", EntriesBelow(4)};
}  // namespace ToolBarButton

namespace TopPanel {
inline constexpr PictureName background{"TopPanel.background"};
}  // namespace TopPanel

namespace TwirlerButton {
// Closed, closed hovered, open, open hovered.
inline constexpr PictureFamily family{"TwirlerButton"};
inline constexpr PicturePart arrow{family, "arrow", EntriesBelow(4)};
}  // namespace TwirlerButton

// Every fixed name above, for the test that each one is painted.
inline constexpr PictureName kAll[] = {
    CheckBox::boxDisabled,
    CheckBox::boxEnabled,
    CheckBox::markDisabled,
    CheckBox::markEnabled,
    ControlPoint::cursorDuplicate,
    ControlPoint::cursorMove,
    ControlPoint::iconFrame,
    ControlPoint::labelLeft,
    ControlPoint::labelMiddle,
    ControlPoint::labelRight,
    ControlPoint::marker,
    ControlPoint::sizeKnob,
    ControlPoint::valueKnob,
    ControlPointType::selectionOpacity,
    Filterbrowser::star,
    Filterbrowser::starFavorite,
    Filterbrowser::starFavoriteMask,
    Filterbrowser::starHover,
    FoldPanel::arrowClosed,
    FoldPanel::arrowOpen,
    DialogBase::bottom,
    DialogBase::title,
    DialogBase::titleLeft,
    DialogBase::titleRight,
    FrameBase::bottom,
    FrameBase::bottomLeft,
    FrameBase::bottomRight,
    FrameBase::leftStrip,
    FrameBase::maskLeft,
    FrameBase::maskRight,
    FrameBase::rightStrip,
    FrameBase::title,
    FrameBase::titleLeft,
    FrameBase::titleRight,
    HorizontalRoundEdgeControl::leftCap,
    HorizontalRoundEdgeControl::leftJoint,
    HorizontalRoundEdgeControl::rightCap,
    HorizontalRoundEdgeControl::rightJoint,
    IconicComboBox::highlightGradient,
    IconicComboBox::highlightLeft,
    IconicComboBox::highlightRight,
    IconicComboBox::hoverMarker,
    IconicComboBox::marker,
    ImageSlider::hue,
    LED::body,
    LED::shine,
    MessageDialog::icon,
    Navigator::pin0,
    Navigator::pin1,
    Navigator::pin2,
    Navigator::pin3,
    NotebookArea::bottom,
    NotebookArea::bottomLeft,
    NotebookArea::left,
    NotebookArea::top,
    NotebookArea::topLeft,
    Preview::zoomLabelCap,
    Preview::zoomLabelStretch,
    PreviewCursor::openHand,
    PreviewCursor::closedHand,
    PreviewCursor::diagonalDown,
    PreviewCursor::diagonalUp,
    PreviewCursor::zoomIn,
    PreviewCursor::zoomOut,
    ProgressBar::end,
    ProgressBar::fill,
    RadioButtonGroup::off,
    RadioButtonGroup::on,
    RoundEdgeControl::background,
    ScrollBarDark::thumbBottom,
    ScrollBarDark::thumbGrip,
    ScrollBarDark::thumbMiddle,
    ScrollBarDark::thumbTop,
    ScrollBarDark::trackBottom,
    ScrollBarDark::trackMiddle,
    ScrollBarDark::trackTop,
    Separator::cursorLeftRight,
    Separator::cursorUpDown,
    ShadowLabel::filterNameBar,
    Slider::checkBox,
    Slider::checkMark,
    Slider::optionSelected,
    Slider::optionSelectedDisabled,
    Slider::optionUnselected,
    Slider::optionUnselectedDisabled,
    Slider::stripes,
    TitleBarButton::background,
    TopPanel::background,
};

// Every part above, for the test that each of their names is painted.
inline constexpr PicturePart kAllParts[] = {
    BigIconicButton::left,
    BigIconicButton::middle,
    BigIconicButton::right,
    CenteredTabControl::middle,
    CenteredTabControl::firstLeft,
    CenteredTabControl::edgeLeft,
    CenteredTabControl::lastRight,
    CenteredTabControl::edgeRight,
    ComboBox::left,
    ComboBox::middle,
    ComboBox::arrow,
    ControlPointArea::largeNormal,
    ControlPointArea::largeDisabled,
    ControlPointArea::smallNormal,
    ControlPointArea::smallDisabled,
    DialogButton::left,
    DialogButton::middle,
    DialogButton::right,
    FilterPanel::normal,
    FilterPanel::hover,
    FilterPanel::on,
    FoldPanel::checkBox,
    FoldPanel::reset,
    FoldPanelArea::topLeft,
    FoldPanelArea::topRight,
    FoldPanelArea::bottomLeft,
    FoldPanelArea::bottomRight,
    FoldPanelArea::top,
    FoldPanelArea::left,
    FoldPanelArea::right,
    FoldPanelArea::bottom,
    IconicColourButton::left,
    IconicColourButton::middle,
    IconicColourButton::right,
    Preview::framePane,
    Preview::framePaneEdge,
    Preview::frameClient,
    Preview::frameClientEdge,
    Preview::gapGradient,
    Preview::gapCapTop,
    Preview::gapCapBottom,
    Preview::gapCapLeft,
    Preview::gapCapRight,
    Preview::toggle,
    Preview::separatorHandleTop,
    Preview::separatorHandleSide,
    Preview::separatorEndTop,
    Preview::separatorEndSide,
    PreviewControlPanel::browserNormal,
    PreviewControlPanel::browserHighlighted,
    PreviewControlPanel::viewNormal,
    PreviewControlPanel::viewHighlighted,
    PreviewControlPanel::toolNormal,
    PreviewControlPanel::toolHighlighted,
    QuickSaveSlotPanel::left,
    QuickSaveSlotPanel::middle,
    QuickSaveSlotPanel::right,
    RadioButtonBar::left,
    RadioButtonBar::middle,
    RadioButtonBar::right,
    RoundEdgeControl::upper,
    RoundEdgeControl::middle,
    RoundEdgeControl::lower,
    RoundEdgeControl::lowerMask,
    ScrollBarSP::topArrow,
    ScrollBarSP::bottomArrow,
    ScrollBarSP::trackTop,
    ScrollBarSP::trackMiddle,
    ScrollBarSP::trackBottom,
    ScrollBarSP::thumbTop,
    ScrollBarSP::thumbMiddle,
    ScrollBarSP::thumbGrip,
    ScrollBarSP::thumbBottom,
    SizeButton::grip,
    SplineControl::knob,
    SplineControl::narrow,
    TextualButton::left,
    TextualButton::middle,
    TextualButton::right,
    ToolBarButton::face,
    TwirlerButton::arrow,
};

}  // namespace pictures
