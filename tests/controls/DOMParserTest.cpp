/*
 * Feeds literal XML strings to DOMParser and checks either the tree that comes back or the text
 * written to stderr. A successful parse yields a document whose root leads to child elements and
 * attributes; a failed one yields null and a two-line report. Parse and Child shorten the two
 * common steps, parsing with a fresh parser and stepping down to a child element. Tests that need
 * the report or a reused parser call parseData themselves, with stderr captured around the call.
 */
#include "controls/DOMParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using GUI_Common::DOMDocument;
using GUI_Common::DOMElement;
using GUI_Common::DOMNode;
using GUI_Common::DOMParser;

namespace {

// The caller owns the pointer parseData returns, hence the unique_ptr. The parser is destroyed on
// return, so the tree has to outlive it. A failed parse gives null: assert the result before using
// it.
std::unique_ptr<DOMDocument> Parse(const std::string& text) {
    DOMParser parser;
    return std::unique_ptr<DOMDocument>(parser.parseData(text));
}

// Neither the index nor the node type is checked, and GetChildren() is null for a childless node.
// Use it only where an element is known to sit at that index.
const DOMElement* Child(const DOMNode* node, std::size_t index) {
    return static_cast<const DOMElement*>((*node->GetChildren())[index].get());
}

}  // namespace

TEST(DOMParser, BuildsElementsAttributesAndTexts) {
    auto doc = Parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<root a=\"1\" b=\"two\" a2=\"&lt;&amp;&#x4E2D;\">\n"
        "  <item name=\"x\">Hello\n  World</item>\n"
        "  <!-- a comment -->\n"
        "  <empty/>\n"
        "</root>\n");
    ASSERT_TRUE(doc);
    const DOMElement* root = doc->GetRoot();
    EXPECT_EQ(root->GetType(), DOMNode::kElement);
    EXPECT_EQ(root->GetName(), "root");
    EXPECT_EQ(root->GetParent(), nullptr);

    // Attributes in document order, values decoded to UTF-8.
    const auto* attributes = root->GetAttributes();
    ASSERT_TRUE(attributes);
    ASSERT_EQ(attributes->size(), 3u);
    EXPECT_EQ((*attributes)[0]->GetName(), "a");
    EXPECT_EQ((*attributes)[1]->GetName(), "b");
    // The character reference U+4E2D becomes the three UTF-8 bytes E4 B8 AD, after the decoded <
    // and &.
    EXPECT_EQ((*attributes)[2]->GetValue(), "<&\xE4\xB8\xAD");
    EXPECT_EQ((*attributes)[0]->GetType(), DOMNode::kAttribute);
    EXPECT_EQ((*attributes)[0]->GetParent(), root);
    EXPECT_EQ(root->GetAttribute("b"), "two");
    EXPECT_EQ(root->GetAttribute("B"), "");  // case-sensitive
    EXPECT_FALSE(root->HasAttribute("missing"));
    // An absent attribute reads as an empty string, so only HasAttribute tells it from one that is
    // present but empty.
    EXPECT_EQ(root->GetAttribute("missing"), "");

    ASSERT_TRUE(root->HasChildren());
    ASSERT_EQ(root->GetChildren()->size(), 2u);  // the comment makes no node
    const DOMElement* item = Child(root, 0);
    EXPECT_EQ(item->GetParent(), root);
    // Line breaks vanish without a separator; blanks stay.
    EXPECT_EQ(item->GetText(), "Hello  World");
    const DOMElement* empty = Child(root, 1);
    EXPECT_EQ(empty->GetName(), "empty");
    EXPECT_FALSE(empty->HasChildren());
    EXPECT_EQ(empty->GetChildren(), nullptr);
    EXPECT_EQ(empty->GetAttributes(), nullptr);
    EXPECT_EQ(empty->GetValue(), "");
}

TEST(DOMParser, MixedContentJoinsOwnTextAndKeepsChildText) {
    auto doc = Parse("<a>one<b>inner</b>two\t</a>");
    ASSERT_TRUE(doc);
    // The tab after "two" is dropped like a line break, and "inner" stays with its own element.
    EXPECT_EQ(doc->GetRoot()->GetText(), "onetwo");
    EXPECT_EQ(Child(doc->GetRoot(), 0)->GetText(), "inner");
}

TEST(DOMParser, DeclaredEntitiesAreNotExpanded) {
    auto doc = Parse("<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>x&e;y</a>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetRoot()->GetText(), "xy");
}

TEST(DOMParser, ParseErrorsReportBothLinesAndGiveNoDocument) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"unclosed element", "<a>\n  <b>text</a>",
         "GUI_Common::DOMParser::parseData - parser error   :mismatched tag\n"
         "GUI_Common::DOMParser::parseData - stopped at line:2 column:11 bytes:15\n"},
        {"no element", "",
         "GUI_Common::DOMParser::parseData - parser error   :no element found\n"
         "GUI_Common::DOMParser::parseData - stopped at line:1 column:0 bytes:-1\n"},
        {"truncated", "<a><b>",
         "GUI_Common::DOMParser::parseData - parser error   :no element found\n"
         "GUI_Common::DOMParser::parseData - stopped at line:1 column:6 bytes:6\n"},
        {"bad byte sequence", "<a>\xFF</a>",
         "GUI_Common::DOMParser::parseData - parser error   :not well-formed (invalid token)\n"
         "GUI_Common::DOMParser::parseData - stopped at line:1 column:3 bytes:3\n"},
    };
    for (const Case& c : cases) {
        DOMParser parser;
        testing::internal::CaptureStderr();
        DOMDocument* doc = parser.parseData(c.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(doc, nullptr) << c.name;
        // EXPECT_EQ does not stop the test, so a document returned by mistake is still freed;
        // deleting null does nothing.
        delete doc;
        EXPECT_EQ(err, c.expected) << c.name;
    }
}

TEST(DOMParser, OneParserParsesAgainIntoIndependentDocuments) {
    DOMParser parser;
    std::unique_ptr<DOMDocument> first(parser.parseData(std::string("<a>1</a>")));
    // Keeps the expected error report out of the test output; the captured text is discarded.
    testing::internal::CaptureStderr();
    std::unique_ptr<DOMDocument> broken(parser.parseData(std::string("<a>")));
    testing::internal::GetCapturedStderr();
    std::unique_ptr<DOMDocument> second(parser.parseData(std::string("<b>2</b>")));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(broken);
    // Read only after two further parses, so a parser that reused or cleared its earlier tree
    // would fail here.
    EXPECT_EQ(first->GetRoot()->GetText(), "1");
    EXPECT_EQ(second->GetRoot()->GetName(), "b");
}

TEST(DOMParser, DeepNestingNeitherCrashesNorLeaks) {
    // Building and deleting the tree and printing a partial one must not recurse per level.
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += "<k>";
    for (int i = 0; i < kDepth; ++i) text += "</k>";
    auto doc = Parse(text);
    ASSERT_TRUE(doc);
    // Starts at 1 for the root, and each step down adds one.
    int depth = 1;
    for (const DOMNode* n = doc->GetRoot(); n->HasChildren(); n = Child(n, 0)) ++depth;
    EXPECT_EQ(depth, kDepth);

    testing::internal::CaptureStderr();
    // Opening tags take 600,000 of the 1,400,000 characters, so the first half also holds 100,000
    // characters of closing tags, 25,000 of them. Input ends with 175,000 elements still open.
    auto partial = Parse(text.substr(0, text.size() / 2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no element found"), std::string::npos);
    EXPECT_FALSE(partial);
}
