// A file name's bytes as the user reads them: UTF-8 as it is, each byte that is no UTF-8 as
// one U+FFFD.
#include "platform/DisplayName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

std::string Shown(const std::string& bytes) { return platform::DisplayName(bytes).utf8_string(); }

std::string Replacements(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kReplacement;
    return s;
}

TEST(DisplayName, ValidUtf8IsShownAsItIs) {
    // The edges of each sequence length: the first and last value it may hold, and either
    // side of the surrogates.
    for (const std::string name :
         {"", "harbour.jpg", "Fête à Ålesund.jpg", "写真 📷.tif", "\xC2\x80\xDF\xBF", "\xE0\xA0\x80\xEF\xBF\xBF",
          "\xED\x9F\xBF\xEE\x80\x80", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shown(name), name);
    }
}

TEST(DisplayName, EachByteThatIsNoUtf8IsOneReplacementCharacter) {
    const struct {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"Latin-1 e acute", "caf\xe9.jpg", "caf" + Replacements(1) + ".jpg"},
        {"a Latin-1 name, every letter beyond ASCII", "\xc5lesund fj\xf8rd.png",
         Replacements(1) + "lesund fj" + Replacements(1) + "rd.png"},
        {"bytes that never occur in UTF-8", "\xff\xfe\xc0\xc1\xf5", Replacements(5)},
        {"a continuation byte alone", "a\x80" "b", "a" + Replacements(1) + "b"},
        // A sequence cut short: each of its bytes, and the byte after it stays itself.
        {"a sequence cut short by another letter", "\xE2\x82x", Replacements(2) + "x"},
        {"a sequence cut short by the end", "x\xF0\x9F\x93", "x" + Replacements(3)},
        {"a sequence cut short by a new one", "\xE2\x82\xE2\x82\xAC", Replacements(2) + "\xE2\x82\xAC"},
        {"an overlong slash", "\xC0\xAF", Replacements(2)},
        {"an overlong three-byte form", "\xE0\x80\xAF", Replacements(3)},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", Replacements(4)},
        {"a surrogate", "\xED\xA0\x80", Replacements(3)},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Replacements(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Shown(c.bytes), c.shown);
    }
}

TEST(DisplayName, MixedNamesKeepEveryValidLetterBetweenTheReplacements) {
    // UTF-8 and Latin-1 in one path, as a folder renamed on one system holds files named on
    // another.
    const std::string path = "/Fotos/Sommerf\xC3\xA4hrte/f\xe4hre \xF0\x9F\x93\xB7 \xe9t\xe9.jpg";
    EXPECT_EQ(Shown(path), "/Fotos/Sommerf\xC3\xA4hrte/f" + Replacements(1) + "hre \xF0\x9F\x93\xB7 " +
                               Replacements(1) + "t" + Replacements(1) + ".jpg");
    // One character shown for each byte that is no UTF-8, one for each letter that is.
    EXPECT_EQ(platform::DisplayName(path).length(), std::string("/Fotos/Sommerfahrte/fahre X ete.jpg").size());
}

}  // namespace
