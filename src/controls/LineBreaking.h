// Breaking a message into lines no wider than its window. The toolkit's own wrapping breaks
// only at spaces, so a long path or a Japanese sentence ran past the window's edge and was
// cut off there. Here a word too long for a line breaks as well: a path after a slash first,
// then after a '_', '-' or '.', then after any letter; text in Chinese or Japanese script,
// which has no spaces, breaks between its letters (never before a closing mark such as 。
// or after an opening one such as 「).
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
std::vector<wxString> Break(const wxString& text, int width, const Measure& measure);

// Break's lines joined by '\n', as a label shows them.
wxString Wrapped(const wxString& text, int width, const Measure& measure);

}  // namespace linebreak
