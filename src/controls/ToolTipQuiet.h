// Tooltips hidden by a click or a key, as GTK hides them: a press of a mouse button on a
// window, or a key pressed while the pointer rests on it, hides its tooltip, and it shows none
// again until the pointer has left it (a swatch whose colour dialog is open among them). The
// toolkit alone hides a tooltip at a press, but asks again where the pointer is, and shows
// what it hears, at every change of any tooltip text of the program: a click on Next that
// relabels the window's buttons, a tool's key.
#pragma once

namespace controls {

// From now on, for every window of the program. Once per process, after the toolkit started.
void QuietToolTipsAfterPressesAndKeys();

}  // namespace controls
