// Picture names the compiler checks. A fixed picture is fetched through one of these
// constants, so a misspelt name fails to compile instead of drawing nothing; names put
// together at run time from a family's parts go through ComposedName. The skin art test
// checks that every constant here names a painted picture.
#pragma once

#include <string>
#include <string_view>

// The name of one skin picture, "Family.part.state". Not made from a free string: take a
// constant below, or a ComposedName for a name built from variable parts.
class PictureName {
public:
    explicit constexpr PictureName(std::string_view text) : text_(text) {}
    constexpr std::string_view View() const { return text_; }
    std::string String() const { return std::string(text_); }
    friend constexpr bool operator==(PictureName a, PictureName b) { return a.text_ == b.text_; }

private:
    std::string_view text_;
};

// A picture name built at run time (a family's prefix with skin, part or state numbers).
// It owns the text; the PictureName it hands out is valid while it lives, which for a
// temporary is the whole fetch call.
class ComposedName {
public:
    explicit ComposedName(std::string text) : text_(std::move(text)) {}
    operator PictureName() const { return PictureName(text_); }

private:
    std::string text_;
};

namespace pictures {

namespace CheckBox {
inline constexpr PictureName boxDisabled{"CheckBox.box.disabled"};
inline constexpr PictureName boxEnabled{"CheckBox.box.enabled"};
inline constexpr PictureName markDisabled{"CheckBox.mark.disabled"};
inline constexpr PictureName markEnabled{"CheckBox.mark.enabled"};
}  // namespace CheckBox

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

namespace ControlPointType {
inline constexpr PictureName selectionOpacity{"ControlPointType.selectionOpacity"};
}  // namespace ControlPointType

namespace Filterbrowser {
inline constexpr PictureName star{"Filterbrowser.star"};
inline constexpr PictureName starFavorite{"Filterbrowser.starFavorite"};
inline constexpr PictureName starFavoriteMask{"Filterbrowser.starFavoriteMask"};
inline constexpr PictureName starHover{"Filterbrowser.starHover"};
}  // namespace Filterbrowser

namespace FoldPanel {
inline constexpr PictureName arrowClosed{"FoldPanel.arrow.closed"};
inline constexpr PictureName arrowOpen{"FoldPanel.arrow.open"};
}  // namespace FoldPanel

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
}  // namespace Preview

namespace ProgressBar {
inline constexpr PictureName end{"ProgressBar.end"};
inline constexpr PictureName fill{"ProgressBar.fill"};
}  // namespace ProgressBar

namespace RadioButtonGroup {
inline constexpr PictureName off{"RadioButtonGroup.off"};
inline constexpr PictureName on{"RadioButtonGroup.on"};
}  // namespace RadioButtonGroup

namespace RoundEdgeControl {
inline constexpr PictureName background{"RoundEdgeControl.background"};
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

namespace Separator {
inline constexpr PictureName cursorLeftRight{"Separator.cursor.leftRight"};
inline constexpr PictureName cursorUpDown{"Separator.cursor.upDown"};
}  // namespace Separator

namespace ShadowLabel {
inline constexpr PictureName filterNameBar{"ShadowLabel.filterNameBar"};
}  // namespace ShadowLabel

namespace Slider {
inline constexpr PictureName checkBox{"Slider.checkBox"};
inline constexpr PictureName checkMark{"Slider.checkMark"};
inline constexpr PictureName optionSelected{"Slider.option.selected"};
inline constexpr PictureName optionSelectedDisabled{"Slider.option.selectedDisabled"};
inline constexpr PictureName optionUnselected{"Slider.option.unselected"};
inline constexpr PictureName optionUnselectedDisabled{"Slider.option.unselectedDisabled"};
inline constexpr PictureName stripes{"Slider.stripes"};
}  // namespace Slider

namespace TitleBarButton {
inline constexpr PictureName background{"TitleBarButton.background"};
}  // namespace TitleBarButton

namespace TopPanel {
inline constexpr PictureName background{"TopPanel.background"};
}  // namespace TopPanel

// Every constant above, for the test that each one is painted.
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

}  // namespace pictures
