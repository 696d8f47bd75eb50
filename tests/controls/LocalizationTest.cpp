/*
 * Checks how keys become texts: XML documents are loaded from memory or from a file into one table
 * shared by the process, and Translate answers from it. The order matters: InitLocalization
 * creates the table and fixes language, region and unit, loading then adds keys, and
 * FreeLocalization drops it all. Further tests use a LocalizationTable of their own for lengths
 * and placeholders, or check the choice of a language and the isolating of names in messages,
 * which need no loaded texts.
 */
#include "controls/Localization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A table for German, with one text per key in several languages.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<localization ignored="yes">
  <key name="DialogButtons">
    <key name="OK">
      <key name="Label">
        <language regioncode="en:us">OK</language>
        <language regioncode="de:de">Übernehmen</language>
      </key>
    </key>
    <key name="Multi">
      <language regioncode="de:de">Zeile 1\nZeile 2\n</language>
    </key>
  </key>
  <key name="Twice">
    <language regioncode="DE:DE">erste</language>
    <language regioncode="de:de">zweite</language>
  </key>
  <key name="EnglishOnly"><language regioncode="en:us">only English</language></key>
  <key name="Wrapped"><language regioncode="de:de">eins
zwei
 drei</language></key>
  <key><key name="Hidden"><language regioncode="de:de">unsichtbar</language></key></key>
  <key name="Empty"><language regioncode="de:de"></language></key>
  <key name="Size"><language regioncode="de:de">Größe: %m</language></key>
  <other><key name="Ignored"><language regioncode="de:de">nein</language></key></other>
  <language regioncode="de:de">Wurzel</language>
  <key name="AfterRootText"><language regioncode="de:de">nie</language></key>
</localization>
)";

// Frees the shared table before and after each test, so that none inherits a language or texts,
// not even from a test of another fixture that left its table behind.
class LocalizationTest : public testing::Test {
protected:
    void SetUp() override { FreeLocalization(); }
    void TearDown() override { FreeLocalization(); }
    // Copies the UTF-8 bytes into a string of its own, since the buffer of utf8_str() may not
    // outlive the expression. The expected literals are UTF-8 too, so the comparison is byte for
    // byte.
    static std::string T(const char* key) { return std::string(Translate(key).utf8_str()); }
};

// A file with the given content that exists as long as the object does; the destructor deletes it.
// Keep the object alive until the load has returned.
class TempFile {
public:
    explicit TempFile(const std::string& content) {
        // mkstemp writes the unique name over the six X's, so this must be a writable array, and
        // path_ can be taken only after the call.
        char name[] = "/tmp/tlv-loc-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            const ssize_t written = write(fd, content.data(), content.size());
            (void)written;
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    wxString Path() const { return wxString::FromUTF8(path_.c_str()); }

private:
    std::string path_;
};

}  // namespace

// Reads a document made of special cases with German chosen. A hit gives the German text; a miss
// gives the key back in the very spelling it was asked in, which lets a caller tell the two apart.
TEST_F(LocalizationTest, LookupOfKeysAndPlainTexts) {
    // The empty third argument makes the language serve as web locale too; the last one chooses
    // millimetres over inches.
    InitLocalization("de", "de", "", true);
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@IPMHost"));
    struct Case {
        const char* key;
        const char* expected;
    } const cases[] = {
        {"@IPMHost.DialogButtons.OK.Label", "Übernehmen"},
        {"@ipmhost.dialogbuttons.ok.label", "Übernehmen"},    // keys ignore ASCII case
        {"@IPMHOST.DIALOGBUTTONS.OK.LABEL", "Übernehmen"},
        {"@IPMHost", "Wurzel"},                               // a text directly under the root
        {"@IPMHost.DialogButtons.Multi", "Zeile 1\nZeile 2\n"},
        {"@IPMHost.Twice", "erste"},                          // first match wins; region code case ignored
        {"@IPMHost.Wrapped", "einszwei drei"},                // lines joined without a blank
        {"@IPMHost.EnglishOnly", "@IPMHost.EnglishOnly"},     // no fallback to another language
        {"@IpmHost.Missing.Key", "@IpmHost.Missing.Key"},     // a miss comes back as asked
        {"@IPMHost.Empty", "@IPMHost.Empty"},                 // an empty text counts as a miss
        {"@IPMHost.Hidden", "@IPMHost.Hidden"},               // a nameless key hides its content
        {"@IPMHost.Ignored", "@IPMHost.Ignored"},             // only "key" elements are walked
        {"@IPMHost.AfterRootText", "@IPMHost.AfterRootText"}, // the walk ends at a key's own text
        {"@", "@"},
        {"", ""},
        {"plain Text\\n", "plain Text\\n"},                   // not a key: untouched
        {"photo.jpg", "photo.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(T(c.key), c.expected) << c.key;
    // The same lookup through the wxString overload, which must treat the key just like the one
    // for C strings.
    EXPECT_EQ(Translate(wxString::FromUTF8("@IPMHost.DialogButtons.OK.Label")), wxString::FromUTF8("Übernehmen"));
}

// With no table the answer is what follows the last dot, so a label stays readable before loading:
// "@CommonCtrl.DialogButtons.OK.Label" gives "Label". A text without a dot comes back whole.
TEST_F(LocalizationTest, TranslateWithoutTableAnswersTheLastPart) {
    EXPECT_EQ(T("@CommonCtrl.DialogButtons.OK.Label"), "Label");
    EXPECT_EQ(T("@IPMHost.WarningsErrors.LoadFailed.NoWIC"), "NoWIC");
    EXPECT_EQ(T("nodot"), "nodot");
    EXPECT_FALSE(LoadLocalizationBuffer(kDocument, "@IPMHost"));  // ignored without a table
    // These are the answers while no table exists, not the result of an earlier call.
    EXPECT_EQ(GetLocalizationLanguage(), "en");
    EXPECT_EQ(GetLocalizationRegion(), "us");
    InitLocalization("de", "de", "", true);
    // Freeing leads back to the state before the first InitLocalization, including the last-part
    // answers.
    FreeLocalization();
    EXPECT_EQ(T("@CommonCtrl.DialogButtons.OK.Label"), "Label");
}

// A key that starts with @' carries its own template, followed by arguments parted by commas.
// Placeholders are filled only if there are as many arguments: "@'Size: %m', 210" has one of each
// and gives "Size: 210 mm". An argument that is itself a key is translated first. In "a,, b" the
// second comma stays with the next argument, so the two arguments are "a" and ", b".
TEST_F(LocalizationTest, TemplatesExpandTheirArguments) {
    InitLocalization("de", "de", "", true);
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@IPMHost"));
    struct Case {
        const char* key;
        const char* expected;
    } const cases[] = {
        {"@'Size: %m', 210", "Size: 210 mm"},
        {"@'Size: %i',1", "Size: 25.40 mm"},
        {"@'Size: %m', 12.5", "Size: 12.50 mm"},
        {"@'%m and %m', 210", "%m and %m"},                         // counts differ: unchanged
        {"@'%m', wide", "%m"},                                       // not a number: placeholder stays
        {"@'%m', 21x", "%m"},
        {"@'Button: %s', @IPMHost.DialogButtons.OK.Label", "Button: Übernehmen"},
        {"@'Name: %s', holiday.jpg", "Name: holiday.jpg"},
        {"@'%s/%d', a,, b", "a/, b"},                                // an empty argument is not taken
        {"@'%d%%S', 1, 2", "1%2"},                                   // "%%S" is a placeholder too
        {"@'it''s %d', 7", "it''s 7"},                               // first and last apostrophe
        {"@'no arguments %d'", "no arguments %d"},
        {"@'%d, %current of %total', 3", "3, %current of %total"},
        {"@'line\\n%d', 2", "line\n2"},
        {"@'unclosed", "@'unclosed"},
        {"@'", "@'"},
        {"@'', x", "@'', x"},                                        // empty template: the key
        {"@'%s', @'%d mm',5", "%s', @'%d mm"},                      // apostrophes: the first and the last
    };
    // In the last case the template runs from the first to the last apostrophe and holds both %s
    // and %d, while only "5" is left as argument. Two against one leaves the template unchanged.
    for (const Case& c : cases) EXPECT_EQ(T(c.key), c.expected) << c.key;
}

// The second argument of FormatLength tells the unit of the number: true for millimetres, false
// for inches. The table's own unit decides the output, so 1 inch becomes 25.40 mm in a metric
// table.
TEST_F(LocalizationTest, LengthsFollowTheUnit) {
    LocalizationTable metric("EN", "Us", true);
    EXPECT_EQ(metric.GetLanguage(), "en");
    EXPECT_EQ(metric.GetRegion(), "us");
    // Whole results are written without decimals and others with two, hence "210 mm" but "-2.50
    // mm".
    EXPECT_EQ(metric.FormatLength("210", true), "210 mm");
    EXPECT_EQ(metric.FormatLength("  1", false), "25.40 mm");
    EXPECT_EQ(metric.FormatLength("-2.5", true), "-2.50 mm");
    EXPECT_EQ(metric.FormatLength("1e1", true), "10 mm");
    // Blanks may come before the number, but anything after it makes the whole text invalid, be it
    // a blank or a decimal comma. The answer is then empty, and a template keeps its placeholder.
    EXPECT_EQ(metric.FormatLength("12 ", true), "");
    EXPECT_EQ(metric.FormatLength("1,5", true), "");
    LocalizationTable imperial("en", "us", false);
    EXPECT_EQ(imperial.FormatLength("25.4", true), "1 inch");
    EXPECT_EQ(imperial.FormatLength("2", false), "2 inch");
    // 10 / 25.4 is 0.3937, rounded to two decimals.
    EXPECT_EQ(imperial.FormatLength("10", true), "0.39 inch");
    EXPECT_EQ(imperial.UnitText(), " inch");
    // The argument of %m is in millimetres whatever the table's unit: 254 / 25.4 gives the whole
    // number 10.
    EXPECT_EQ(imperial.Lookup("@'Size: %m', 254"), "Size: 10 inch");
}

TEST_F(LocalizationTest, PlaceholdersAndBlanks) {
    using P = LocalizationTable::Placeholder;
    // A placeholder is the position of its percent sign and a kind: 1 for s, 2 for m, 3 for i, 4
    // for d, in either case. The %x and the lone percent sign at the end are not reported.
    EXPECT_EQ(LocalizationTable::FindPlaceholders("%s %M %i %D %x %"),
              (std::vector<P>{{0, 1}, {3, 2}, {6, 3}, {9, 4}}));
    // A doubled percent sign is no escape. The first has no letter of its own after it, so the
    // placeholder starts at position 1 and the first sign stays in the text.
    EXPECT_EQ(LocalizationTable::FindPlaceholders("%%s"), (std::vector<P>{{1, 1}}));
    std::string blanks = "   ";
    LocalizationTable::TrimLeadingBlanks(blanks);
    // A string of nothing but blanks is left alone and not emptied; otherwise only the blanks in
    // front go.
    EXPECT_EQ(blanks, "   ");
    std::string padded = "  a b ";
    LocalizationTable::TrimLeadingBlanks(padded);
    EXPECT_EQ(padded, "a b ");
}

// A later load adds the keys that are still missing and never replaces one, so whatever should
// override the built-in texts has to be loaded before them.
TEST_F(LocalizationTest, FirstLoadWinsKeyByKeyAndFilesComeFirst) {
    InitLocalization("de", "de", "", true);
    // The file starts with the three bytes of a UTF-8 byte order mark, which the loader has to
    // accept before the first element. It holds a single key, so the others must come from the
    // second load.
    TempFile file(
        "\xEF\xBB\xBF<localization><key name=\"DialogButtons\"><key name=\"OK\"><key name=\"Label\">"
        "<language regioncode=\"de:de\">Datei-OK</language></key></key></key></localization>");
    ASSERT_TRUE(LoadLocalizationFile(file.Path(), "@IPMHost"));
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, wxString("@IPMHost")));
    EXPECT_EQ(T("@IPMHost.DialogButtons.OK.Label"), "Datei-OK");      // the file wins its key
    EXPECT_EQ(T("@IPMHost.DialogButtons.Multi"), "Zeile 1\nZeile 2\n");  // the rest is built in
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@CommonCtrl"));      // another key space
    EXPECT_EQ(T("@CommonCtrl.DialogButtons.OK.Label"), "Übernehmen");
}

TEST_F(LocalizationTest, BadFilesAreReportedAndIgnored) {
    InitLocalization("de", "de", "", true);
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@IPMHost"));
    // The cut falls inside the innermost key, before any closing tag of a key, so the parser
    // reaches the end with elements still open.
    const std::string truncated = std::string(kDocument).substr(0, 200);
    struct Case {
        const char* name;
        std::string content;
        // A part of the message expected on stderr; the rest of the wording is free to change.
        const char* report;
    } const cases[] = {
        {"truncated", truncated, "parser error"},
        {"malformed", "<localization><key name=\"Twice\"><language regioncode=\"de:de\">x</key></localization>",
         "mismatched tag"},
        {"no markup", "just text", "no XML document"},
        {"empty", "", "no XML document"},
    };
    // The malformed case carries a German text for "Twice" ahead of its error. Loading the
    // built-in document first lets the checks at the end show that the failed loads changed
    // nothing.
    for (const Case& c : cases) {
        TempFile file(c.content);
        // googletest allows one capture of stderr at a time, so each must be fetched before the
        // next begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadLocalizationFile(file.Path(), "@IPMHost")) << c.name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.report), std::string::npos) << c.name;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadLocalizationFile("/nonexistent/dir/IPMHost.loc", "@IPMHost"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
    // Nothing of the bad files arrived; the built-in texts stay.
    EXPECT_EQ(T("@IPMHost.Twice"), "erste");
    EXPECT_EQ(T("@IPMHost.DialogButtons.OK.Label"), "Übernehmen");
}

// Well-formed XML with another root is no failure: the load returns true but adds no keys. Loading
// one document twice is harmless, as the first load has already taken its keys.
TEST_F(LocalizationTest, OtherRootsLoadNothingAndLoadingTwiceChangesNothing) {
    InitLocalization("de", "de", "", true);
    ASSERT_TRUE(LoadLocalizationBuffer("<texts><key name=\"A\"><language regioncode=\"de:de\">a</language></key></texts>",
                                       "@IPMHost"));
    EXPECT_EQ(T("@IPMHost.A"), "@IPMHost.A");
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@IPMHost"));
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@IPMHost"));
    EXPECT_EQ(T("@IPMHost.DialogButtons.OK.Label"), "Übernehmen");
}

// Language and region are cut to two letters and lowered, "German" to "ge" and "deutschland" to
// "de", while the web locale stays as given. A second InitLocalization is ignored until the table
// is freed.
TEST_F(LocalizationTest, TheFirstInitFixesLanguageAndWebLocale) {
    InitLocalization("German", "deutschland", "", true);
    EXPECT_EQ(GetLocalizationLanguage(), "ge");
    EXPECT_EQ(GetLocalizationRegion(), "de");
    EXPECT_EQ(GetLocalizationWebLocale(), "German");  // the language when none is given
    InitLocalization("ko", "kr", "kr", true);
    EXPECT_EQ(GetLocalizationLanguage(), "ge");
    FreeLocalization();
    InitLocalization("KO", "KR", "kr", false);
    EXPECT_EQ(GetLocalizationLanguage(), "ko");
    EXPECT_EQ(GetLocalizationWebLocale(), "kr");
    // The load succeeds although the document has no Korean text; the lookup then misses and gives
    // the key back.
    ASSERT_TRUE(LoadLocalizationBuffer(kDocument, "@IPMHost"));
    EXPECT_EQ(T("@IPMHost.DialogButtons.OK.Label"), "@IPMHost.DialogButtons.OK.Label");
}

// The return value tells whether the pair was matched exactly; the three outputs are filled either
// way. An unknown region falls back to a row of the same language ("de:at" gives "de:de"), an
// unknown language to English.
TEST_F(LocalizationTest, LanguageTableChoosesLanguageRegionAndWebLocale) {
    struct Case {
        const char* language;
        const char* region;
        const char* table;
        bool exact;
        const char* out[3];
    } const cases[] = {
        {"de", "at", LanguageTable, false, {"de", "de", "de"}},
        {"de", "de", LanguageTable, true, {"de", "de", "de"}},
        {"en", "au", LanguageTable, false, {"en", "us", "us"}},
        {"en", "uk", LanguageTable, true, {"en", "us", "en"}},
        {"en", "gb", LanguageTable, true, {"en", "us", "en"}},
        {"pt", "br", LanguageTable, false, {"en", "us", "us"}},
        {"ja", "jp", LanguageTable, true, {"ja", "jp", "jp"}},
        {"ko", "us", LanguageTable, false, {"ko", "kr", "kr"}},
        {"DE", "DE", LanguageTable, false, {"en", "us", "us"}},  // exact comparison
        {"de", "de", "de:de:de:de", false, {"en", "us", "us"}},  // rows of four fields are skipped
        {"en", "us", "", true, {"en", "us", "us"}},
        {"fr", "ca", ";;fr:fr::fr:fr:ca;;fr:be:fr:fr:be", false, {"fr", "be", "be"}},  // later row of the language wins
    };
    for (const Case& c : cases) {
        // None of the expected results is "x", so an output that the function leaves unwritten is
        // noticed.
        wxString language = "x", region = "x", web = "x";
        EXPECT_EQ(MatchLanguageTable(c.language, c.region, c.table, language, region, web), c.exact)
            << c.language << ":" << c.region << " in " << c.table;
        EXPECT_EQ(language, c.out[0]) << c.language << ":" << c.region;
        EXPECT_EQ(region, c.out[1]) << c.language << ":" << c.region;
        EXPECT_EQ(web, c.out[2]) << c.language << ":" << c.region;
    }
}

// A name set apart in a message: after the left-to-right mark, in a first-strong isolate that
// nothing inside can end early or leave open, each of its lines apart (a line break ends
// every isolate). Its letters stay as they are.
TEST(Isolated, ANameIsOneUnitWhateverItHolds) {
    struct Case {
        const char* what;
        const wchar_t* name;
        const wchar_t* isolated;
    };
    const Case cases[] = {
        {"a plain name", L"a.jpg", L"\u200e\u2068a.jpg\u2069"},
        {"nothing stays nothing", L"", L""},
        {"an override of its own ends with the isolate", L"photo\u202egpj.jpg",
         L"\u200e\u2068photo\u202egpj.jpg\u2069"},
        {"a pop that would end the isolate early is dropped", L"a\u2069\u202eb", L"\u200e\u2068a\u202eb\u2069"},
        {"an isolate of its own is closed first", L"a\u2067b", L"\u200e\u2068a\u2067b\u2069\u2069"},
        {"its own closed isolates stay as they are", L"a\u2066b\u2069c", L"\u200e\u2068a\u2066b\u2069c\u2069"},
        {"each line apart", L"a\nb", L"\u200e\u2068a\u2069\n\u200e\u2068b\u2069"},
    };
    for (const Case& c : cases) {
        // The marks are invisible when printed, so a failure is told apart by this description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Isolated(c.name), wxString(c.isolated));
    }
}
