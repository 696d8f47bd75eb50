// Breaking a message into lines no wider than its window. The toolkit's own wrapping breaks
// only at spaces, so a long path or a Japanese sentence ran past the window's edge and was
// cut off there. Where a line may end and where one letter ends and the next begins (a letter
// with its marks, an emoji sequence, a flag) is Pango's to say, for every script. On top of
// it: a path is one word, and a word too long for a line breaks after a slash first, then
// after a '_', '-' or '.', then between any two letters; French marks set off by spaces stay
// with their words, and Korean breaks at its spaces.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

class wxWindow;

namespace linebreak {

// The width of a piece of text as it will be drawn.
using Measure = std::function<int(const wxString& text)>;
// The widths of text drawn in `window`'s font; the window must outlive the measure.
Measure MeasureIn(const wxWindow& window);

// `text` as lines each at most `width` wide (only a single letter wider than the width is
// wider). The text's own line breaks are kept; spaces where a line was broken are dropped.
// A line that begins inside an isolated name (see Isolated in controls/Localization) begins
// with its paragraph's direction and the name's isolate again, since each line is drawn as
// a paragraph of its own.
std::vector<wxString> Break(const wxString& text, int width, const Measure& measure);

// Break's lines joined by '\n', as a label shows them.
wxString Wrapped(const wxString& text, int width, const Measure& measure);

// `text` itself where it is at most `width` wide; otherwise as much of its beginning and of
// its end as fits, with an ellipsis between, cut only between letters.
wxString ElidedInTheMiddle(const wxString& text, int width, const Measure& measure);

}  // namespace linebreak
