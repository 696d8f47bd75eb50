/*
 * Replaces the first <advancedblock .../> tag of a panel description with the full markup for a
 * pair of sliders in two views. ExpandUiDescription finds the tag, ParseOptions turns its
 * attributes into a BlockOptions, and Block writes the rows from that at the tag's own
 * indentation. The text before and after the tag's line is carried over as it is, and a document
 * without the tag comes back unchanged. Malformed tags end in std::invalid_argument.
 */
#include "filter_interface/UiDescription.h"

#include <stdexcept>

namespace {

// The values stay text from the attribute to the markup and are never parsed as numbers. A member
// whose attribute is missing keeps the default given here.
struct BlockOptions {
    std::string shadows = "0", highlights = "0";  // defaults of the two pairs
    std::string proposedMin, proposedMax;          // on the expanded sliders only
    bool factors = true;
};

BlockOptions ParseOptions(std::string_view attrs) {
    BlockOptions o;
    std::size_t pos = 0;
    while (true) {
        // Each round takes one name="value" pair. Text after the last pair that holds no '=' is
        // ignored, and a repeated attribute overwrites the earlier one.
        const std::size_t eq = attrs.find('=', pos);
        if (eq == std::string_view::npos) break;
        const std::size_t open = attrs.find('"', eq), close = attrs.find('"', open + 1);
        if (open == std::string_view::npos || close == std::string_view::npos)
            throw std::invalid_argument("advancedblock: unquoted attribute");
        std::string_view name = attrs.substr(pos, eq - pos);
        // Only leading blanks are removed, so a space between the name and '=' makes the attribute
        // unknown.
        while (!name.empty() && (name.front() == ' ' || name.front() == '\n' || name.front() == '\t'))
            name.remove_prefix(1);
        const std::string value(attrs.substr(open + 1, close - open - 1));
        if (name == "shadows") o.shadows = value;
        else if (name == "highlights") o.highlights = value;
        else if (name == "factors") o.factors = value != "no";
        else if (name == "proposed") {
            // Split at the first space: "20 80" gives a minimum of 20 and a maximum of 80.
            const std::size_t space = value.find(' ');
            if (space == std::string::npos) throw std::invalid_argument("advancedblock: proposed needs two values");
            o.proposedMin = value.substr(0, space);
            o.proposedMax = value.substr(space + 1);
        } else {
            throw std::invalid_argument("advancedblock: unknown attribute " + std::string(name));
        }
        // Continues behind the closing quote, so an '=' inside a value is not taken for the next
        // attribute.
        pos = close + 1;
    }
    return o;
}

// Builds the markup line by line through nested lambdas that all append to out. Every line, the
// last included, ends in a newline, which ExpandUiDescription relies on when it joins the rest of
// the document.
std::string Block(const BlockOptions& o, const std::string& indent) {
    std::string out;
    auto line = [&](int depth, const std::string& text) {
        out += indent;
        // Two spaces a level on top of the tag's indentation: depth 3 under a tag indented by 4
        // starts at column 10.
        out.append(2 * depth, ' ');
        out += text;
        out += '\n';
    };
    // The leading space is part of the returned text, so with factors off the tags come out as
    // plain <row> and <col>.
    auto factor = [&](const char* f) { return o.factors ? std::string(" factor=\"") + f + "\"" : std::string(); };
    auto range = [&](int depth, const std::string& def, bool proposed) {
        line(depth, "<minvalue>0</minvalue>");
        line(depth, "<maxvalue>100</maxvalue>");
        if (proposed && !o.proposedMin.empty()) {
            line(depth, "<minproposed>" + o.proposedMin + "</minproposed>");
            line(depth, "<maxproposed>" + o.proposedMax + "</maxproposed>");
        }
        line(depth, "<default>" + def + "</default>");
    };
    auto bigSlider = [&](const char* name, const char* image, const char* text, const std::string& def) {
        line(3, "<row" + factor("10") + ">");
        line(4, "<control>");
        line(5, "<slider unit=\"%\">");
        line(6, std::string("<textitem name=\"") + name + "\" image=\"" + image + "\" text=\"" + text + "\"/>");
        range(6, def, true);
        line(5, "</slider>");
        line(4, "</control>");
        line(3, "</row>");
    };
    auto smallSlider = [&](const char* name, const char* image, const std::string& def) {
        line(4, "<col" + factor("50") + ">");
        line(5, "<control>");
        line(6, "<slider unit=\"%\" thumbheight=\"5\">");
        line(7, std::string("<textitem name=\"") + name + "\" text=\"\" image=\"" + image + "\" style=\"left\"/>");
        range(7, def, false);
        line(6, "</slider>");
        line(5, "</control>");
        line(4, "</col>");
    };
    line(0, "<row>");
    line(1, "<tab name=\"TLVTab\">");
    line(2, "<twirlercontrol name=\"TLVTabControl\" title=\"@qelTV.AdvancedTab.ShadowsHilights.Label\">");
    line(3, "<textitem name=\"BasicTab\" text=\"@qelTV.Tab.Basic\"/>");
    line(3, "<textitem name=\"AdvancedTab\" text=\"@qelTV.Tab.Advanced\"/>");
    line(2, "</twirlercontrol>");
    line(2, "<tabpage>");  // expanded: histogram and the big sliders
    line(3, "<row" + factor("40") + ">");
    line(4, "<control>");
    line(5, "<histogram name=\"AdvancedHistogram\" view=\"tvAdvanced\" backgroundColor=\"FFFFFF\"/>");
    line(4, "</control>");
    line(3, "</row>");
    // Both views take their defaults from the same two options, so a slider and its _2 counterpart
    // start at the same value.
    bigSlider("slider1adv_2", "shadows_small", "@qelTV.AdvancedTab.SliderProtectShadows", o.shadows);
    bigSlider("slider2adv_2", "hilights_small", "@qelTV.AdvancedTab.SliderProtectHighlights", o.highlights);
    line(2, "</tabpage>");
    line(2, "<tabpage>");  // folded: the two small sliders side by side
    line(3, "<row>");
    smallSlider("slider1adv", "shadows_small", o.shadows);
    smallSlider("slider2adv", "hilights_small", o.highlights);
    line(3, "</row>");
    line(2, "</tabpage>");
    line(1, "</tab>");
    line(0, "</row>");
    return out;
}

}  // namespace

std::string ExpandUiDescription(std::string_view doc) {
    const std::size_t start = doc.find("<advancedblock");
    if (start == std::string_view::npos) return std::string(doc);
    const std::size_t end = doc.find("/>", start);
    if (end == std::string_view::npos) throw std::invalid_argument("advancedblock: not closed with />");
    // With no newline before the tag, the document's start counts as the start of the line.
    std::size_t lineStart = doc.rfind('\n', start);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    // Everything between the line start and the tag is repeated before each generated line, so the
    // tag must have only blanks in front of it.
    const std::string indent(doc.substr(lineStart, start - lineStart));
    // 14 is the length of "<advancedblock"; the options are what lies between it and "/>".
    const BlockOptions options = ParseOptions(doc.substr(start + 14, end - start - 14));
    std::size_t after = end + 2;
    // Block already ends with a newline, so the one after the tag is dropped to avoid an empty
    // line.
    if (after < doc.size() && doc[after] == '\n') ++after;
    std::string out(doc.substr(0, lineStart));
    out += Block(options, indent);
    out += doc.substr(after);
    return out;
}
