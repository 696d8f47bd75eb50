// The line breaker on a measure of whole units: a Latin letter is one unit wide, a Chinese,
// Japanese or Korean letter two, as in a terminal.
#include "controls/LineBreaking.h"
#include "support/WrappedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tlv::test::Letters;

int Units(const wxString& text) {
    int width = 0;
    for (const wxUniChar c : text) width += c.GetValue() >= 0x1100 ? 2 : 1;
    return width;
}

wxString W(const char* utf8) { return wxString::FromUTF8(utf8); }

TEST(LineBreaking, EachCaseBreaksWhereAReaderExpects) {
    struct Case {
        const char* what;
        const char* text;
        int width;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"a text that fits stays one line", "Retry or skip", 20, {"Retry or skip"}},
        {"words break at spaces, which go", "The file a.jpg cannot be replaced", 12,
         {"The file", "a.jpg cannot", "be replaced"}},
        {"the text's own line breaks stay", "one\n\ntwo three", 5, {"one", "", "two", "three"}},
        {"a path too long for a line breaks after its slashes", "its folder /home/anna/Fotos/Ferien/a.jpg now", 16,
         {"its folder", "/home/anna/", "Fotos/Ferien/", "a.jpg now"}},
        {"a name too long for a line breaks after _ - and .", "Fotos_2024-07-15_Ferien_am_Meer", 12,
         {"Fotos_2024-", "07-15_", "Ferien_am_", "Meer"}},
        {"a slash that would leave a line nearly empty gives way to the name's own breaks",
         "/ab/Fotos_Ferien_am_Meer_Kopie", 12, {"/ab/Fotos_", "Ferien_am_", "Meer_Kopie"}},
        {"a word longer than a line breaks after any letter", "Donaudampfschifffahrt", 8,
         {"Donaudam", "pfschiff", "fahrt"}},
        {"an accent stays with its letter", "cafe\xcc\x81s", 4, {"caf", "e\xcc\x81s"}},
        {"a letter wider than the line stands alone", "ab", 0, {"a", "b"}},
        {"Japanese breaks between letters, never before a stop",
         "\xe3\x81\x82\xe3\x82\x8a\xe3\x81\x8c\xe3\x81\xa8\xe3\x81\x86\xe3\x80\x82"   // ありがとう。
         "\xe3\x81\x95\xe3\x82\x88\xe3\x81\x86\xe3\x81\xaa\xe3\x82\x89\xe3\x80\x82",  // さようなら。
         10,
         {"\xe3\x81\x82\xe3\x82\x8a\xe3\x81\x8c\xe3\x81\xa8",                        // ありがと
          "\xe3\x81\x86\xe3\x80\x82\xe3\x81\x95\xe3\x82\x88\xe3\x81\x86",             // う。さよう
          "\xe3\x81\xaa\xe3\x82\x89\xe3\x80\x82"}},                                    // なら。
        {"Japanese never ends a line on an opening bracket or starts one with a small kana",
         "\xe3\x81\x82\xe3\x80\x8c\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab",  // あ「ファイル
         6,
         {"\xe3\x81\x82",                                                              // あ
          "\xe3\x80\x8c\xe3\x83\x95\xe3\x82\xa1",                                      // 「ファ
          "\xe3\x82\xa4\xe3\x83\xab"}},                                                // イル
        {"French spaced marks stay with their words", "le fichier : \xc2\xab R\xc3\xa9" "essayer \xc2\xbb ne", 14,
         {"le fichier :", "\xc2\xab R\xc3\xa9" "essayer \xc2\xbb", "ne"}},
        {"Korean breaks at its spaces",
         "\xed\x8c\x8c\xec\x9d\xbc\xec\x9d\x84 \xeb\xb0\x94\xea\xbf\x80 \xec\x88\x98 "  // 파일을 바꿀 수
         "\xec\x97\x86\xec\x8a\xb5\xeb\x8b\x88\xeb\x8b\xa4",                              // 없습니다
         10,
         {"\xed\x8c\x8c\xec\x9d\xbc\xec\x9d\x84", "\xeb\xb0\x94\xea\xbf\x80 \xec\x88\x98",
          "\xec\x97\x86\xec\x8a\xb5\xeb\x8b\x88\xeb\x8b\xa4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<wxString> expected;
        for (const char* line : c.lines) expected.push_back(W(line));
        const std::vector<wxString> lines = linebreak::Break(W(c.text), c.width, Units);
        EXPECT_EQ(lines, expected);
        wxString joined;
        for (const wxString& line : lines) {
            EXPECT_TRUE(Units(line) <= c.width || line.length() == 1) << line;
            joined += line;
        }
        EXPECT_EQ(Letters(joined), Letters(W(c.text))) << "nothing lost";
    }
}

// The path of the folder question, whole, at the question's width: every line fits, and the
// folder's last name part and the last sentence are there.
TEST(LineBreaking, AFolderQuestionWithALongPathKeepsEveryWordInsideTheWidth) {
    const wxString text =
        "The file a.jpg cannot be replaced: its folder /tmp/photos/Fotos_2024-07-15_Ferien_am_Meer_mit_der_ganzen_"
        "Familie_und_den_Grosseltern_Originale_unbearbeitet_Kopie does not allow a new file to be created in it. "
        "Please make sure that it is not on a read-only disk.";
    const wxString wrapped = linebreak::Wrapped(text, 40, Units);
    const std::vector<wxString> lines = linebreak::Break(text, 40, Units);
    EXPECT_EQ(wrapped, wxJoin(wxArrayString(lines.size(), lines.data()), '\n', '\0'));
    for (const wxString& line : lines) EXPECT_LE(Units(line), 40) << line;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "folder");  // the path does not fit beside it: it begins a line
    EXPECT_EQ(lines[2], "/tmp/photos/Fotos_2024-07-15_Ferien_am_");
    EXPECT_TRUE(wrapped.Contains("unbearbeitet_Kopie")) << wrapped;
    EXPECT_TRUE(lines.back().EndsWith("read-only disk.")) << wrapped;
    EXPECT_EQ(Letters(wrapped), Letters(text));
}

}  // namespace
