// The line breaker on a measure of whole units: a Latin letter is one unit wide, a Chinese,
// Japanese or Korean letter (or an emoji) two, as in a terminal; the invisible marks (direction
// marks, isolates, the zero-width joiner) none.
#include "controls/LineBreaking.h"
#include "support/WrappedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tlv::test::Letters;

bool Invisible(wxUniChar c) {
    const auto u = c.GetValue();
    return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2069);
}

int Units(const wxString& text) {
    int width = 0;
    for (const wxUniChar c : text) width += Invisible(c) ? 0 : c.GetValue() >= 0x1100 ? 2 : 1;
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
        {"leading blanks before a long word begin its first line, which holds a piece of the word",
         "   Donaudampfschifffahrt", 8, {"   Donau", "dampfsch", "ifffahrt"}},
        {"a Devanagari word keeps its vowel signs and anusvara with their letters",
         "\xe0\xa4\xb8\xe0\xa4\x82\xe0\xa4\x97\xe0\xa5\x80\xe0\xa4\xa4\xe0\xa4\x95\xe0\xa4\xbe\xe0\xa4\xb0",  // संगीतकार
         3,
         {"\xe0\xa4\xb8\xe0\xa4\x82",                                  // सं
          "\xe0\xa4\x97\xe0\xa5\x80\xe0\xa4\xa4",                      // गीत
          "\xe0\xa4\x95\xe0\xa4\xbe\xe0\xa4\xb0"}},                     // कार
        {"Hebrew points stay with their letters",
         "\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d", 5,  // שָׁלוֹם
         {"\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c",                                 // שָׁל
          "\xd7\x95\xd6\xb9\xd7\x9d"}},                                         // וֹם
        {"an emoji sequence joined by zero-width joiners stays whole",
         "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"   // man ZWJ woman ZWJ girl,
         "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",  // twice
         8,
         {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
          "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"}},
        {"a flag's two letters stay together",
         "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", 6,  // DE FR
         {"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7"}},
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

// A name isolated in a message (as Isolated in controls/Localization makes it) and broken
// across lines: each line is drawn as a paragraph of its own, so the next line opens the
// isolate again after the message's direction mark, and an override inside the name goes on
// there as it would have on one line.
TEST(LineBreaking, ALineBeginningInsideAnIsolatedNameOpensItAgain) {
    struct Case {
        const char* what;
        const wchar_t* text;
        int width;
        std::vector<const wchar_t*> lines;
    };
    const Case cases[] = {
        {"a Hebrew name", L"The file \u200e\u2068\u05d0\u05d1\u05d2\u05d3 \u05d4\u05d5\u05d6\u05d7.jpg\u2069 is gone",
         14,
         {L"The file \u200e\u2068\u05d0\u05d1\u05d2\u05d3", L"\u200e\u2068\u05d4\u05d5\u05d6\u05d7.jpg\u2069 is",
          L"gone"}},
        {"a name holding an override", L"a \u200e\u2068bc\u202ede fg\u2069 hi", 6,
         {L"a \u200e\u2068bc\u202ede", L"\u200e\u2068\u202efg\u2069 hi"}},
        {"a line after the name's end opens nothing", L"\u200e\u2068ab\u2069 cd ef", 5,
         {L"\u200e\u2068ab\u2069 cd", L"ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<wxString> expected(c.lines.begin(), c.lines.end());
        EXPECT_EQ(linebreak::Break(c.text, c.width, Units), expected);
    }
}

// The caption under the picture: a name too long for its room keeps its beginning and its end
// with an ellipsis between, cut only between whole letters.
TEST(LineBreaking, ATooLongNameIsElidedInTheMiddle) {
    struct Case {
        const char* what;
        const char* text;
        int width;
        const char* shown;
    };
    const Case cases[] = {
        {"a name that fits stays whole", "IMG_0042.jpg", 12, "IMG_0042.jpg"},
        {"a longer one keeps its beginning and its end", "Fotos_2024_Ferien.jpg", 11, "Fotos\xe2\x80\xa6.jpg"},
        {"an emoji sequence goes whole or not at all",
         "ab\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7" "cd", 6,
         "ab\xe2\x80\xa6" "cd"},
        {"Hebrew points stay with their letters", "\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d.jpg", 8,
         "\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xe2\x80\xa6pg"},
        {"no room at all leaves the ellipsis", "abc", 0, "\xe2\x80\xa6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linebreak::ElidedInTheMiddle(W(c.text), c.width, Units), W(c.shown));
    }
}

}  // namespace
