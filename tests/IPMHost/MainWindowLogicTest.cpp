// The main window's plain parts: command and accelerator tables, key decisions, texts,
// category tabs and favourites, settings dialog maps, browser rows, quick-save files,
// notify blocks and curve writes.
#include "IPMHost/ControlChanges.h"
#include "IPMHost/FilterCategories.h"
#include "IPMHost/FilterbrowserModel.h"
#include "IPMHost/ImageReading.h"
#include "IPMHost/MainWindowCommands.h"
#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/QuickSaveSlots.h"
#include "IPMHost/SettingsChoices.h"
#include "IPMHost/WindowClosing.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "core/LookupTable.h"
#include "filter_interface/FilterInterface.h"
#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/PlantedFiles.h"
#include "platform/SettingsStore.h"
#include "support/EnglishTexts.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/fileconf.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

using fixtures::TempDir;

namespace {

using tlv::test::Named;

using English = tlv::test::EnglishTexts;

// The 52 filters, as the registry names them.
std::vector<wxString> AllShortNames() {
    // Some filters belong to more than one category, so a set is used to keep each name once. It
    // also sorts the names, which gives tests that pick entries by index, such as all[0] or
    // all[40], the same filter on each run.
    std::set<wxString> names;
    for (int c = kCategoryTraditional; c <= kCategoryArtistic; ++c)
        for (const char* n : CategoryMembers(c)) names.insert(n);
    return {names.begin(), names.end()};
}

}  // namespace

// ---- Command and accelerator tables ----

TEST(MainWindowCommands, EveryHandlerIsReachedAndNoEventIsBoundTwice) {
    // A set counts distinct handlers, so a handler bound to several events still counts once. The
    // size check below works only while ImageLoaded is the last enumerator and the values run from
    // 0 without gaps; a command placed after it needs that expression changed.
    std::set<MainCommand> handlers;
    std::set<std::pair<MainEventKind, int>> bound;
    for (const MainCommandEntry& e : MainCommandTable()) {
        handlers.insert(e.handler);
        // The pair of kind and id is what must be unique. The same id may appear under two
        // different event kinds, but a repeat within one kind makes insert return false.
        EXPECT_TRUE(bound.insert({e.kind, e.id}).second) << "bound twice: id " << e.id;
    }
    EXPECT_EQ(handlers.size(), static_cast<std::size_t>(MainCommand::ImageLoaded) + 1);
    EXPECT_EQ(MainCommandTable().size(), 34u);
    // The brush button has no handler, and the window manager's close is not a command.
    EXPECT_EQ(bound.count({MainEventKind::Button, kIdBrush}), 0u);
}

TEST(MainWindowCommands, AcceleratorsSendMenuCommandsThatTheTableBinds) {
    ASSERT_EQ(MainAcceleratorTable().size(), 15u);
    std::set<std::pair<int, int>> keys;
    for (const MainAccelerator& a : MainAcceleratorTable()) {
        // Flags and key code together identify a key combination, so a second row with the same
        // pair would give one key press two commands.
        EXPECT_TRUE(keys.insert({a.flags, a.keyCode}).second);
        bool reached = false;
        // wxWidgets delivers an accelerator as a menu event, so a row with the same id but another
        // kind, such as Button, does not count as reached.
        for (const MainCommandEntry& e : MainCommandTable())
            reached = reached || (e.kind == MainEventKind::Menu && e.id == a.command);
        EXPECT_TRUE(reached) << "command " << a.command;
    }
    // These combinations are spot checks. The loop looks up each accelerator here and compares the
    // command only where the pair is listed; the others are covered by the reachability check
    // above.
    const std::map<std::pair<int, int>, int> expected = {
        {{kAccelAlt, '1'}, kIdHideBrowser},        {{kAccelAlt, '2'}, kIdShowBrowser},
        {{kAccelCtrl, '0'}, kIdZoomFit},           {{kAccelCtrl | kAccelAlt, kKeyNumpad0}, kIdZoomActual},
        {{kAccelCtrl | kAccelShift, 'A'}, kIdAddPoint}, {{kAccelNormal, 'z'}, kIdToolLoupe}};
    for (const MainAccelerator& a : MainAcceleratorTable()) {
        if (auto it = expected.find({a.flags, a.keyCode}); it != expected.end()) {
            EXPECT_EQ(a.command, it->second);
        }
    }
}

TEST(MainWindowCommands, KeyDecisions) {
    struct Case {
        const char* name;
        // The braces fill this in the order key code, Ctrl, Alt, Shift, focus, add-point tool
        // active. Thus {'=', true, false, true} is Ctrl+Shift+=, and fields left out keep the
        // defaults of KeyPress.
        KeyPress key;
        // A key is decided in up to two rounds. This is the answer of DecideKey, before the
        // focused control has seen the key; ToFocus means the control is offered it first.
        KeyAction first;
        // This is the answer of DecideUnhandledKey, for a key the focused control left alone.
        // Escape in a combo box shows the pair: ToFocus lets the box have it first, and Close
        // follows if the box had no use for it.
        KeyAction unhandled;
    };
    using A = KeyAction;
    using F = KeyFocus;
    // Backspace shows why focus matters in both rounds. On a button it goes ToFocus and then
    // DeletePoints, but in a settled field the second answer is PassOn, so editing text cannot
    // remove control points. Digits work alike: from a button they end in ToValueField, while in a
    // field they stay with that field.
    const Case cases[] = {
        {"Escape closes", {WXK_ESCAPE}, A::Close, A::Close},
        {"Escape ends the add-point tool first", {WXK_ESCAPE, false, false, false, F::Window, true}, A::EndCustomTool,
         A::EndCustomTool},
        {"Escape goes to a combo box first", {WXK_ESCAPE, false, false, false, F::ComboBox}, A::ToFocus, A::Close},
        {"Escape goes first to a value field a key was pressed in", {WXK_ESCAPE, false, false, false, F::TextField},
         A::ToFocus, A::Close},
        {"Escape in a settled field closes", {WXK_ESCAPE, false, false, false, F::SettledField}, A::Close, A::Close},
        {"Escape in a settled field ends the add-point tool",
         {WXK_ESCAPE, false, false, false, F::SettledField, true}, A::EndCustomTool, A::EndCustomTool},
        {"Enter confirms", {WXK_RETURN}, A::Confirm, A::PassOn},
        {"keypad Enter confirms", {WXK_NUMPAD_ENTER, false, false, false, F::Other}, A::Confirm, A::PassOn},
        {"Enter stays in a combo box", {WXK_RETURN, false, false, false, F::ComboBox}, A::PassOn, A::PassOn},
        {"Enter takes the value of a field a key was pressed in", {WXK_RETURN, false, false, false, F::TextField},
         A::PassOn, A::PassOn},
        {"Enter in a settled field confirms", {WXK_RETURN, false, false, false, F::SettledField}, A::Confirm,
         A::PassOn},
        {"Delete deletes points", {WXK_DELETE}, A::DeletePoints, A::DeletePoints},
        {"Delete edits a field, never points", {WXK_DELETE, false, false, false, F::TextField}, A::ToFocus, A::PassOn},
        {"Backspace offered to a button first", {WXK_BACK, false, false, false, F::Other}, A::ToFocus,
         A::DeletePoints},
        {"Ctrl + zooms in", {'+', true}, A::ZoomIn, A::PassOn},
        {"Ctrl Shift = zooms in", {'=', true, false, true}, A::ZoomIn, A::PassOn},
        {"Ctrl keypad - zooms out", {WXK_NUMPAD_SUBTRACT, true}, A::ZoomOut, A::PassOn},
        {"+ alone does nothing", {'+'}, A::PassOn, A::PassOn},
        {"Ctrl Alt + does nothing", {'+', true, true}, A::PassOn, A::PassOn},
        {"a tool letter types into a field", {'h', false, false, false, F::TextField}, A::ToFocus, A::PassOn},
        {"a digit types into a settled field", {'5', false, false, false, F::SettledField}, A::ToFocus,
         A::PassOn},
        {"Backspace edits a settled field", {WXK_BACK, false, false, false, F::SettledField},
         A::ToFocus, A::PassOn},
        {"a tool letter elsewhere is an accelerator", {'h'}, A::PassOn, A::PassOn},
        {"a digit where no field has the keyboard goes to a value field", {'4'}, A::ToValueField,
         A::ToValueField},
        {"a minus sign too", {WXK_NUMPAD_SUBTRACT}, A::ToValueField, A::ToValueField},
        {"a digit is offered to the control with the keyboard first", {'0', false, false, false, F::Other},
         A::ToFocus, A::ToValueField},
        {"a digit with Ctrl is no number", {'4', true}, A::PassOn, A::PassOn},
        {"Up where no field has the keyboard goes to a value field", {WXK_UP}, A::ToValueField,
         A::ToValueField},
        {"Shift+Down too, a step of 10", {WXK_DOWN, false, false, true}, A::ToValueField, A::ToValueField},
        {"the keypad's Page Up too", {WXK_NUMPAD_PAGEUP}, A::ToValueField, A::ToValueField},
        {"Page Down is offered to the control with the keyboard (the picture) first",
         {WXK_PAGEDOWN, false, false, false, F::Other}, A::ToFocus, A::ToValueField},
        {"Up in a field steps it there", {WXK_UP, false, false, false, F::SettledField}, A::PassOn, A::PassOn},
        {"Down in a combo box is the box's", {WXK_DOWN, false, false, false, F::ComboBox}, A::PassOn, A::PassOn},
        {"Ctrl+Up is no step", {WXK_UP, true}, A::PassOn, A::PassOn},
        {"Ctrl+A selects a settled field's text", {'A', true, false, false, F::SettledField}, A::ToFocus, A::PassOn},
        {"Ctrl+/ selects a keyed field's text", {'/', true, false, false, F::TextField}, A::ToFocus, A::PassOn},
        {"Ctrl+A elsewhere is the window's (all control points)", {'A', true, false, false, F::Other}, A::PassOn,
         A::PassOn},
        {"Ctrl+Shift+A stays the window's in a field", {'A', true, false, true, F::SettledField}, A::PassOn,
         A::PassOn},
    };
    // Both functions get the same KeyPress, so each row fixes the two rounds together. When
    // changing one decision, check that the other still fits it, or a key may act twice or not at
    // all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideKey(c.key), c.first);
        EXPECT_EQ(DecideUnhandledKey(c.key), c.unhandled);
    }
}

// ---- Texts ----

using MainWindowTexts = English;

TEST_F(MainWindowTexts, ImageInfo) {
    // The pixel size is shown only when both ISO and camera are empty; otherwise megapixels take
    // its place. They are width times height over a million with one decimal, so 6000 x 4000 gives
    // 24.0. The 60000 x 60000 case makes 3,600,000,000, more than a signed 32-bit integer can
    // hold.
    EXPECT_EQ(FormatImageInfo("", "", wxSize(6000, 4000)), "(6000 x 4000)");
    EXPECT_EQ(FormatImageInfo("200", "", wxSize(6000, 4000)), "(24.0 MP, ISO 200)");
    EXPECT_EQ(FormatImageInfo("", "Camera X", wxSize(3000, 2000)), "(6.0 MP, " + Named("Camera X") + ")");
    EXPECT_EQ(FormatImageInfo("800", "Camera X", wxSize(4000, 3000)), "(12.0 MP, ISO 800, " + Named("Camera X") + ")");
    // Large images must not overflow the product.
    EXPECT_EQ(FormatImageInfo("100", "", wxSize(60000, 60000)), "(3600.0 MP, ISO 100)");
}

TEST_F(MainWindowTexts, LoadFailureMessages) {
    // With a single failure the reason is worked into one sentence about that file. From two
    // failures on, a heading is followed by one line for each file, and the reasons are worded to
    // follow a colon.
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", LoadMemory}}),
              "The file " + Named("a.jpg") +
                  " could not be opened because the file is too big or there was not enough memory to "
                  "process the file.");
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", LoadPages}}),
              "The file " + Named("a.jpg") +
                  " could not be opened: it holds several pages, and only a single picture can be written back.");
    // Several files: one list, each file with its own reason.
    EXPECT_EQ(LoadFailedMessage({{"a.gif", LoadFileFormat}, {"b.png", LoadTransparency}, {"c.tif", LoadPages},
                                 {"d.jpg", LoadCutShort}, {"e.jpg", LoadGeneral}}),
              "The following files could not be opened:\n" + Named("a.gif") + ": its file format is not supported\n" +
                  Named("b.png") + ": it contains transparency information\n" + Named("c.tif") +
                  ": it holds several pages, and only a single picture can be written back\n" + Named("d.jpg") +
                  ": the file is cut short\n" + Named("e.jpg") + ": it could not be read");
    // A missing imaging component concerns the whole program, not one photo. Its message therefore
    // replaces the list even when another file with its own reason comes first, as in the second
    // check below.
    const wxString noReader = Translate("@IPMHost.WarningsErrors.LoadFailed.NoWIC");
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", LoadNoImagingComponent}}), noReader);
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", LoadAccess}, {"b.jpg", LoadNoImagingComponent}}), noReader);
    // No working copy can be made: the folder's fault, not the files'.
    const wxString noFolder = LoadFailedMessage({{"a.jpg", LoadNoWorkingFolder}, {"b.jpg", LoadNoWorkingFolder}}, "/mnt/tmp");
    EXPECT_EQ(noFolder, "No photo could be opened: the program keeps a working copy of each photo in the temporary "
                        "folder " +
                            Named("/mnt/tmp") + ", and it cannot write there. Set TMPDIR to a folder it can write to.");
    // The unsupported GIF comes first and has its own reason, yet the working folder's message
    // still wins, because no photo can be opened until the folder is writable.
    EXPECT_EQ(LoadFailedMessage({{"a.gif", LoadFileFormat}, {"b.jpg", LoadNoWorkingFolder}}, "/mnt/tmp"), noFolder);
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", LoadEmpty}}),
              "The file " + Named("a.jpg") + " could not be opened: the file is empty.");
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", LoadNotRegular}, {"b.jpg", LoadEmpty}}),
              "The following files could not be opened:\n" + Named("a.jpg") + ": it is not a regular file\n" + Named("b.jpg") +
                  ": the file is empty");
    // A result code with no known reason still gives a complete sentence; only the part after the
    // colon is left out.
    EXPECT_EQ(LoadFailedMessage({{"a.jpg", 99}}), "The file " + Named("a.jpg") + " could not be opened.");
    // A folder: the command that opens its photos, as a shell takes the folder's name.
    const auto command = [](const wxString& folder) {
        // The second file forces the list form. Cutting after the first line break drops the
        // heading, and cutting before the next one leaves just the folder's line.
        return LoadFailedMessage({{folder, LoadFolder}, {"b.jpg", LoadEmpty}}).AfterFirst('\n').BeforeFirst('\n');
    };
    // The suggested command has to survive being pasted into a shell. A plain name is left bare,
    // and the pattern after the slash stays outside any quotes so that the shell still expands it.
    EXPECT_EQ(command("shoot"), Named("shoot") + ": it is a folder; give the photos in it by name (" +
                                    Named("talvane shoot/*.jpg") + ")");
    // A space calls for single quotes. An apostrophe inside them is written by closing the quotes,
    // adding an escaped apostrophe and opening them again. A leading dash gets ./ in front, so the
    // folder is not read as an option.
    EXPECT_EQ(command("my shoot").AfterFirst('('), Named("talvane 'my shoot'/*.jpg") + ")");
    EXPECT_EQ(command("it's").AfterFirst('('), Named("talvane 'it'\\''s'/*.jpg") + ")");
    EXPECT_EQ(command("-x").AfterFirst('('), Named("talvane ./-x/*.jpg") + ")");
    // An empty list does not fail; it gives the heading with nothing under it, so a caller should
    // have at least one failure before showing the text.
    EXPECT_EQ(LoadFailedMessage({}), "The following files could not be opened:\n");
}

TEST_F(MainWindowTexts, AnUnreadableImageIsToldWithItsReason) {
    // The common beginning is built once; the cases differ in what follows the name. A general
    // failure and the code 0 have no reason to add, so the sentence ends after the word read.
    const wxString t = "The file " + Named("t.jpg");
    EXPECT_EQ(UnreadableImageText("t.jpg", LoadCutShort), t + " could not be read: the file is cut short.");
    EXPECT_EQ(UnreadableImageText("t.jpg", LoadDamaged), t + " could not be read: its picture data is damaged.");
    EXPECT_EQ(UnreadableImageText("t.jpg", LoadNoRoom), t + " could not be read: there is no room for its working copy.");
    EXPECT_EQ(UnreadableImageText("t.jpg", LoadGeneral), t + " could not be read.");
    EXPECT_EQ(UnreadableImageText("t.jpg", 0), t + " could not be read.");
}

// A name is shown as it is, whatever placeholder it holds: the reason goes in beside it, not
// into it.
TEST_F(MainWindowTexts, ANameHoldingAPlaceholderIsShownWhole) {
    // The name contains the text %reason. If the name were filled in first and the reason
    // afterwards, the second replacement would hit the name itself and tear it apart.
    const wxString name = Named("100%reasonable.jpg");
    EXPECT_EQ(LoadFailedMessage({{"100%reasonable.jpg", LoadEmpty}}),
              "The file " + name + " could not be opened: the file is empty.");
    EXPECT_EQ(LoadFailedMessage({{"100%reasonable.jpg", LoadEmpty}, {"b.jpg", LoadEmpty}}),
              "The following files could not be opened:\n" + name + ": the file is empty\n" + Named("b.jpg") +
                  ": the file is empty");
    EXPECT_EQ(UnreadableImageText("100%reasonable.jpg", LoadCutShort),
              "The file " + name + " could not be read: the file is cut short.");
}

TEST_F(MainWindowTexts, OkButtonAndImageNumber) {
    // The number of images decides the whole button. With none it is disabled, with one it has the
    // plain label, and from several on the count appears in both the label and the tooltip.
    const OkButtonTexts none = OkButtonTextsFor(0), one = OkButtonTextsFor(1), three = OkButtonTextsFor(3);
    EXPECT_EQ(none.label, "OK");
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(one.tooltip, "Apply the filter and save the image");
    EXPECT_TRUE(one.enabled);
    EXPECT_EQ(three.label, "OK (3 images)");
    EXPECT_EQ(three.tooltip, "Apply the filter to all 3 images and save them");
    EXPECT_EQ(ImageNumberText(1, 3), "Image 1 of 3");
    // Backslashes in the program folder become forward slashes before the fixed rest of the path
    // is added.
    EXPECT_EQ(HelpPagePath("C:\\Program Files\\talvane"), "C:/Program Files/talvane/Help/index.html");
}

// The shipped guide names every key the window answers: each accelerator (its keypad twins
// aside) and each key of the window's key hook, written as the guide writes keys.
TEST(MainWindowKeys, TheGuideNamesEveryKeyTheWindowAnswers) {
    std::ifstream in(TLV_HELP_PAGE);
    // The path comes from the build as a macro. Stopping here reports an unreadable page once;
    // going on would search an empty string and report each key as undocumented.
    ASSERT_TRUE(in.good()) << TLV_HELP_PAGE;
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto kbd = [](const std::string& key) { return "<kbd>" + key + "</kbd>"; };
    std::set<std::string> named;
    for (const MainAccelerator& a : MainAcceleratorTable()) {
        // The keypad zero stands for the same action as another key and is not required in the
        // guide, so it is left out before any text is built.
        if (a.keyCode == kKeyNumpad0) continue;
        std::string keys;
        // The guide is searched for the exact string, so the order of modifiers is part of the
        // check: Ctrl, then Alt, then Shift. Ctrl+Shift+A is found only if the guide writes it in
        // that order, with each key marked up on its own.
        if (a.flags & kAccelCtrl) keys += kbd("Ctrl") + "+";
        if (a.flags & kAccelAlt) keys += kbd("Alt") + "+";
        if (a.flags & kAccelShift) keys += kbd("Shift") + "+";
        // Letter accelerators such as 'z' are stored in lower case while the guide shows capitals,
        // so the code is raised first. Entries that then read the same fall together in the set.
        named.insert(keys + kbd(std::string(1, char(std::toupper(a.keyCode)))));
    }
    for (const char* key : {"Enter", "Escape", "Delete", "Backspace", "Tab", "Space"}) named.insert(kbd(key));
    named.insert(kbd("Ctrl") + "+" + kbd("+"));
    named.insert(kbd("Ctrl") + "+" + kbd("-"));
    // The count guards the list itself. A new accelerator or hook key changes it, which is a
    // reminder to extend both this test and the guide.
    EXPECT_EQ(named.size(), 18u);  // ten accelerators, eight keys of the hook
    for (const std::string& keys : named) EXPECT_NE(guide.find(keys), std::string::npos) << keys;
}

// ---- Categories, tabs and favourites ----

TEST(FilterCategories, TraditionalAndStylizingHoldEveryFilterOnce) {
    // A multiset keeps repeats, so its size of 52 is the plain sum 31 + 21. The set built from it
    // has the same size only if no filter stands in both categories.
    std::multiset<wxString> both;
    for (int c : {kCategoryTraditional, kCategoryStylizing})
        for (const char* n : CategoryMembers(c)) both.insert(n);
    EXPECT_EQ(both.size(), 52u);
    EXPECT_EQ(std::set<wxString>(both.begin(), both.end()).size(), 52u);
    EXPECT_EQ(AllShortNames().size(), 52u);  // the other five add no filter of their own
    // The keys are the category codes 1 to 7. Codes 3 to 7 hold 16 filters each, chosen from the
    // same 52, so a filter may be in several of them.
    const std::map<int, std::size_t> sizes = {{1, 31}, {2, 21}, {3, 16}, {4, 16}, {5, 16}, {6, 16}, {7, 16}};
    for (auto [c, n] : sizes) EXPECT_EQ(CategoryMembers(c).size(), n) << CategoryWord(c);
    // Membership is asked with the full class id, prefix included, and is case sensitive. The bare
    // name, which is the form CategoryMembers returns, is not accepted here.
    EXPECT_TRUE(IsCategoryMember(kCategoryPortrait, "tlv3::Vignette"));
    EXPECT_FALSE(IsCategoryMember(kCategoryPortrait, "tlv3::vignette"));
    EXPECT_FALSE(IsCategoryMember(kCategoryPortrait, "Vignette"));
    // The category All has no member list of its own. Code that wants all filters must not read
    // this empty result as there being none; the browser model answers for All from its items.
    EXPECT_TRUE(CategoryMembers(kCategoryAll).empty());
}

TEST(FilterCategories, CategoryTabsText) {
    struct Case {
        // One digit stands for each category, in tab order. Whatever was stored, the result holds
        // each of 0 to 6 exactly once. For "3317x9-2" the digits kept are 3, 1 and 2, and then the
        // missing 0, 4, 5 and 6 are appended.
        const char* stored;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"0123456", {0, 1, 2, 3, 4, 5, 6}},
        {"3120456", {3, 1, 2, 0, 4, 5, 6}},
        {"", {0, 1, 2, 3, 4, 5, 6}},
        {"31", {3, 1, 0, 2, 4, 5, 6}},         // missing ones appended in ascending order
        {"3317x9-2", {3, 1, 2, 0, 4, 5, 6}},   // repeats, 7, 9 and other characters dropped
        {"6543210", {6, 5, 4, 3, 2, 1, 0}},
        {"\xd9\xa3", {0, 1, 2, 3, 4, 5, 6}},   // not an ASCII digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Converting explicitly from UTF-8 keeps the last case independent of the locale, which
        // would otherwise decide how its bytes are read.
        EXPECT_EQ(ParseCategoryTabs(wxString::FromUTF8(c.stored)), c.order);
    }
    const std::vector<int> order = {3, 1, 2, 0, 4, 5, 6};
    EXPECT_EQ(FormatCategoryTabs(order), "3120456");
    // Tab 0 All, tabs 1-4 from the order, 5 the separator, 6 Favorites.
    const int codes[] = {0, 4, 2, 3, 1, 0, -1, 0};
    // Order entries count from 0 while category codes count from 1, so tab 1 shows order[0] + 1 =
    // 3 + 1 = 4. The separator and the tab beyond the last both give 0, the code of All, and
    // Favorites gives -1.
    for (int tab = 0; tab < 8; ++tab) EXPECT_EQ(CategoryCodeForTab(tab, order), codes[tab]) << tab;
}

TEST_F(MainWindowTexts, CategoryNames) {
    // This function takes the number used in the stored tab order, not the category code: Portrait
    // is 3 here but 4 for the browser model. A number outside 0 to 6 gives an empty text rather
    // than a failure.
    EXPECT_EQ(GetCategoryDisplayName(3), "Portrait");
    EXPECT_EQ(GetCategoryDisplayName(7), "");
    EXPECT_EQ(GetCategoryDisplayName(-1), "");
    const std::vector<wxString> names = CategoryNames();
    // Nine names are the seven categories with All in front and Favorites at the end.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "All");
    EXPECT_EQ(names.back(), "Favorites");
}

TEST(FilterCategories, FavoritesText) {
    struct Case {
        // The comma ends an id rather than separating two, which is why a lone "," gives one empty
        // id and a trailing comma adds none.
        const char* stored;
        std::vector<wxString> ids;
    };
    const Case cases[] = {
        {"", {}},
        {"tlv3::Fog,tlv3::Ink,", {"tlv3::Fog", "tlv3::Ink"}},
        {"tlv3::Fog,,tlv3::Ink,", {"tlv3::Fog", "", "tlv3::Ink"}},  // the empty one counts until saved
        {"tlv3::Fog,tlv3::Ink", {"tlv3::Fog", "tlv3::Ink"}},        // a last id without its comma
        {",", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFavorites(c.stored), c.ids) << c.stored;
    // Writing drops empty ids and puts a comma after each remaining one. Reading and saving again
    // therefore cleans a stored list: {"A", "", "B"} becomes "A,B,".
    EXPECT_EQ(FormatFavorites({"A", "", "B"}), "A,B,");
    EXPECT_EQ(FormatFavorites({}), "");
}

// ---- Settings dialog ----

TEST(SettingsChoices, StoredValuesAndEntries) {
    struct Case {
        // A row follows one value through the dialog: the stored number, the entry shown for it,
        // and the number written if that entry is confirmed. The last can differ from the first:
        // preview mode 7 shows entry 2 and is written back as 8, and an unknown zoom of 42 falls
        // to entry 0 and is written as 0.
        int kind, stored, entry, writtenBack;
    };
    const Case cases[] = {
        {kChoiceZoom, -1, 3, -1},      {kChoiceZoom, 1, 1, 1},         {kChoiceZoom, 0, 0, 0},
        {kChoiceZoom, 42, 0, 0},       {kChoicePreviewMode, 7, 2, 8},  {kChoicePreviewMode, 8, 2, 8},
        {kChoicePreviewMode, 6, 3, 4}, {kChoicePreviewMode, 4, 3, 4},  {kChoicePreviewMode, 1, 0, 1},
        {kChoicePreviewMode, -1, 5, -1}, {kChoicePreviewMode, 3, 0, 1}, {kChoiceAppearance, 2, 2, 2},
        {kChoiceAppearance, 1, 1, 1},  {kChoiceAppearance, -1, 4, -1}, {kChoiceAppearance, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << GetSettingsChoice(c.kind).key << " " << c.stored);
        EXPECT_EQ(EntryFromStored(c.kind, c.stored), c.entry);
        EXPECT_EQ(StoredFromEntry(c.kind, c.entry), c.writtenBack);
    }
    // Blank entries store what entry 0 stores.
    EXPECT_EQ(StoredFromEntry(kChoiceZoom, 2), 0);
    EXPECT_EQ(StoredFromEntry(kChoicePreviewMode, 1), 1);
    EXPECT_EQ(StoredFromEntry(kChoicePreviewMode, 4), 1);
    EXPECT_EQ(StoredFromEntry(kChoiceAppearance, 3), 0);
}

TEST(SettingsChoices, TabSwapsKeepAPermutation) {
    struct Case {
        const char* name;
        // chosen holds what the tab choices show, from the first tab on, and may be shorter than
        // order. Places beyond it move only when a swap reaches them.
        std::vector<int> order, chosen, after;
    };
    const Case cases[] = {
        {"Portrait for tab 2, Traditional for tab 5", {0, 1, 2, 3, 4, 5, 6}, {3, 1, 2, 0}, {3, 1, 2, 0, 4, 5, 6}},
        {"tab 5 still shows Portrait: it takes it back", {0, 1, 2, 3, 4, 5, 6}, {3, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6}},
        {"nothing chosen differently", {2, 0, 1, 3, 4, 5, 6}, {2, 0, 1, 3}, {2, 0, 1, 3, 4, 5, 6}},
        {"three entries give three rows", {2, 0, 1}, {1, 2, 0}, {1, 2, 0}},
        {"an empty order", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> order = c.order;
        // The choices are applied one by one as swaps. In the second case, taking 3 into the first
        // place sends 0 to the fourth; the fourth choice then asks for 3 and swaps it back, so the
        // order ends as it began.
        const wxString text = ApplyTabChoices(order, c.chosen);
        // The order is changed in place, while the returned text is the form meant for the
        // settings. Both must describe the same order, or the tabs would look different after a
        // restart.
        EXPECT_EQ(order, c.after);
        EXPECT_EQ(text, FormatCategoryTabs(c.after));
        // Swapping can neither lose nor double a category. Plain assignment in the second case
        // would have left 3 twice and dropped 0.
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), c.order.begin(), c.order.end()));
    }
}

TEST(SettingsChoices, OkWritesEveryKey) {
    TempDir dir;
    // Only the local file in the temporary folder is used, so settings of the user or the system
    // can neither influence the test nor be changed by it.
    wxFileConfig config("", "", wxString::FromUTF8(dir.File("s.conf")), "", wxCONFIG_USE_LOCAL_FILE);
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    SettingsResult r;
    // These are entry numbers of the dialog, not stored values. WriteSettings translates them:
    // zoom entry 3 becomes -1, preview entry 2 becomes 8, and appearance entry 1 stays 1.
    r.entries[kChoiceZoom] = 3;
    r.entries[kChoicePreviewMode] = 2;
    r.entries[kChoiceAppearance] = 1;
    r.chosenTabs = {3, 1, 2, 0};
    WriteSettings(config, order, r);
    // The default of 99 is none of the expected values, so a key that was not written cannot pass
    // as a correct one.
    EXPECT_EQ(config.ReadLong("ZoomDefault", 99), -1);
    EXPECT_EQ(config.ReadLong("PreviewModeDefault", 99), 8);
    EXPECT_EQ(config.ReadLong("AppearanceDefault", 99), 1);
    EXPECT_EQ(config.Read("CategoryTabs", ""), "3120456");
    EXPECT_FALSE(config.HasEntry("ShowWarningDelCP"));  // no reset: warnings untouched
    r.resetWarnings = true;
    WriteSettings(config, order, r);
    // The default is false, so a warning key that is missing fails here just like one that is
    // switched off.
    for (const char* key : kWarningKeys) EXPECT_TRUE(config.ReadBool(key, false)) << key;
}

// ---- Filter browser ----

namespace {

std::vector<FilterbrowserItem> Items(const std::vector<wxString>& shortNames) {
    std::vector<FilterbrowserItem> items;
    // The class id is the short name behind the common prefix. Favourites and lookups in the model
    // use the id, so both forms must stay in step.
    for (const wxString& n : shortNames) items.push_back({n, "tlv3::" + n});
    return items;
}

std::vector<wxString> Names() {
    // The names stand in the order of the category codes, with All first for code 0 and Favorites
    // last. Moving one would put the wrong heading over a category.
    return {"All", "Traditional", "Stylizing", "Landscape", "Portrait", "Wedding", "Nature", "Artistic", "Favorites"};
}

// Every character 7 pixels wide, 13 high.
wxSize Measure(const wxString& s) { return {7 * static_cast<int>(s.length()), 13}; }

}  // namespace

TEST(FilterbrowserModel, CategoriesFollowTheListOrder) {
    // Ink stands before Fog, and Gone matches no item. This shows that favourites known at the
    // start are displayed in the order of the item list and that an id without an item is passed
    // over.
    std::vector<wxString> favorites = {"tlv3::Ink", "tlv3::Gone", "tlv3::Fog"};
    FilterbrowserModel m(Items(AllShortNames()), favorites, Names());
    EXPECT_EQ(m.GetItems(kCategoryAll).size(), 52u);
    std::set<wxString> both;
    for (int c : {1, 2})
        for (const FilterbrowserItem* i : m.GetItems(c)) EXPECT_TRUE(both.insert(i->classId).second);
    EXPECT_EQ(both.size(), 52u);
    EXPECT_EQ(m.GetItems(kCategoryLandscape).size(), 16u);
    // Favourites in list order, an unknown id not shown.
    m.SetCategory(-1);
    EXPECT_EQ(m.GetCategory(), kCategoryFavorites);
    EXPECT_EQ(m.GetCategoryItemIds(), (std::vector<wxString>{"tlv3::Fog", "tlv3::Ink"}));
    EXPECT_EQ(m.GetCategoryName(), "Favorites");
    // An unknown category is ignored and the current one stays, so the view does not become empty
    // or fall back to All.
    m.SetCategory(9);
    EXPECT_EQ(m.GetCategory(), kCategoryFavorites);
    m.SetCategory(4);
    EXPECT_EQ(m.GetCategoryName(), "Portrait");
    EXPECT_EQ(m.GetCategoryItemNames().front(), "BWConversion");  // code-unit order of the fixture
    // The result tells whether the selection changed, so choosing the same filter a second time
    // gives false.
    EXPECT_TRUE(m.SetSelected("tlv3::Fog"));
    EXPECT_FALSE(m.SetSelected("tlv3::Fog"));
}

TEST(FilterbrowserModel, FavoritesToggleAndTheLimitOf16) {
    std::vector<wxString> favorites;
    const std::vector<wxString> all = AllShortNames();
    FilterbrowserModel m(Items(all), favorites, Names());
    // Fifteen additions leave room for exactly one more. The unknown filter that follows is turned
    // down before it can use that place.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m.ToggleFavorite("tlv3::" + all[i]), FilterbrowserModel::Toggle::Added);
    EXPECT_EQ(m.ToggleFavorite("tlv3::NoSuchFilter"), FilterbrowserModel::Toggle::Unknown);
    // The model works on this very vector and does not keep a copy, so an entry inserted here
    // counts at once. The empty id brings the list to 16, and the next addition is refused without
    // changing it. The vector must outlive the model.
    favorites.insert(favorites.begin(), "");  // an empty stored entry counts until saved
    EXPECT_EQ(m.ToggleFavorite("tlv3::" + all[40]), FilterbrowserModel::Toggle::Refused);  // the 17th
    EXPECT_EQ(favorites.size(), 16u);
    EXPECT_FALSE(m.IsFavorite("tlv3::" + all[40]));
    // Removal while Favorites is shown asks the window to refresh; elsewhere not.
    EXPECT_EQ(m.ToggleFavorite("tlv3::" + all[3]), FilterbrowserModel::Toggle::Removed);
    m.SetCategory(kCategoryFavorites);
    // Removing a filter from the category on display gets its own result, because the shown rows
    // are then out of date. In other categories only the star changes.
    EXPECT_EQ(m.ToggleFavorite("tlv3::" + all[0]), FilterbrowserModel::Toggle::RemovedFromShown);
    // Of the 16 stored entries one is empty and two have been removed, which leaves 13 to show.
    EXPECT_EQ(m.GetItems().size(), 13u);
    // Added during the run: last in Favorites, whatever the list order.
    EXPECT_EQ(m.ToggleFavorite("tlv3::" + all[0]), FilterbrowserModel::Toggle::Added);
    EXPECT_EQ(m.GetItems().back()->classId, "tlv3::" + all[0]);
    // Adding one again makes 14 real ids. The empty entry is dropped in writing, so 14 commas are
    // counted although the vector still holds 15 entries.
    EXPECT_EQ(FormatFavorites(favorites).Freq(','), 14u);
}

TEST(FilterbrowserModel, RowsNamesStarsAndStripes) {
    std::vector<wxString> favorites = {"tlv3::Fog", "tlv3::Ink", "tlv3::Pastel"};
    FilterbrowserModel m(Items({"Fog", "Ink", "Pastel", "BleachBypass"}), favorites, Names());
    // The width is the widest name plus 40. The height is the row count times the row height,
    // which is the text height plus 6: 4 * (13 + 6) = 76. A negative name width still leaves a
    // width of 20, and no rows give a height of 0.
    EXPECT_EQ(BrowserBestSize(100, 13, 4), wxSize(140, 76));
    EXPECT_EQ(BrowserBestSize(-30, 13, 0), wxSize(20, 0));
    m.SetCategory(kCategoryFavorites);
    const BrowserLayout fav = LayoutBrowser(m.GetItems(), true, wxSize(200, 500), 13, wxSize(11, 11), Measure);
    ASSERT_EQ(fav.rows.size(), 3u);
    EXPECT_EQ(fav.rowHeight, 19);
    EXPECT_EQ(fav.rows[1].row, wxRect(0, 19, 200, 19));
    // The text starts 20 pixels in and 3 below the top of its row, 19 + 3 = 22. "Ink" is 3 * 7 =
    // 21 wide by the fixed measure above.
    EXPECT_EQ(fav.rows[1].item, wxRect(20, 22, 21, 13));
    EXPECT_EQ(fav.rows[1].star, wxRect(6, 22, 11, 11));  // 19 + 13 / 2 + 3 - 11 / 2 - 1
    // Rows 4 to 17 are empty stripes, alternating on from the rows; the last reaches the bottom.
    ASSERT_EQ(fav.filler.size(), 14u);
    // The first stripe starts below three rows, at 3 * 19 = 57, and is 500 - 57 = 443 high, so it
    // reaches the bottom and not just the next row. Stripes that start further down overlap it and
    // have to be painted in this order. Its colour index is 1 because row 3 is odd.
    EXPECT_EQ(fav.filler.front(), std::make_pair(wxRect(0, 57, 200, 443), 1));
    EXPECT_EQ(fav.filler.back().first.y, 16 * 19);
    EXPECT_EQ(fav.filler.back().second, 0);
    EXPECT_EQ(BrowserRowColour(0), wxColour(50, 50, 50));
    EXPECT_EQ(BrowserRowColour(1), wxColour(44, 44, 44));
    // Another category: one rectangle in the next row's colour.
    m.SetCategory(kCategoryAll);
    const BrowserLayout all = LayoutBrowser(m.GetItems(), false, wxSize(200, 500), 13, wxSize(11, 11), Measure);
    // Outside Favorites a single rectangle covers the rest: four rows end at 4 * 19 = 76, 424
    // pixels remain, and row 4 is even, hence colour 0.
    ASSERT_EQ(all.filler.size(), 1u);
    EXPECT_EQ(all.filler[0], std::make_pair(wxRect(0, 76, 200, 424), 0));
    // Hits: the whole stripe of a row picks it, the blank right of a short name too; the
    // star is a hit of its own and picks nothing; below the last row nothing is hit.
    EXPECT_EQ(HitRow(all.rows, {25, 25}, false), 1);
    EXPECT_EQ(HitRow(all.rows, {150, 25}, false), 1);
    // This is the last pixel of the row in both directions: x runs from 0 to 199 and row 1 covers
    // y from 19 to 37.
    EXPECT_EQ(HitRow(all.rows, {199, 37}, false), 1);
    // The last argument chooses what is tested, the star or the row. The point lies inside the
    // star of row 1, so the same place gives row 1 when asking for stars and -1 when asking for
    // rows.
    EXPECT_EQ(HitRow(all.rows, {8, 24}, true), 1);
    EXPECT_EQ(HitRow(all.rows, {8, 24}, false), -1);
    EXPECT_EQ(HitRow(all.rows, {150, 80}, false), -1);
    EXPECT_EQ(BrowserTextColour(true, true), wxColour(252, 163, 19));
    EXPECT_EQ(BrowserTextColour(false, true), *wxWHITE);
    EXPECT_EQ(BrowserTextColour(false, false), wxColour(193, 193, 193));
}

TEST(FilterbrowserModel, LongNamesShortenTwoAtATimeAndStopBelowThree) {
    std::vector<wxString> favorites;
    FilterbrowserModel m({{"BleachBypass", "tlv3::BleachBypass"}, {"Ink", "tlv3::Ink"}}, favorites, Names());
    // 12 characters of 7 px in a window of 100: 20 + w must come down to 80; 10 characters
    // (20 + 70 = 90) do not, 8 (20 + 56 = 76) do.
    BrowserLayout l = LayoutBrowser(m.GetItems(), false, wxSize(100, 60), 13, wxSize(11, 11), Measure);
    EXPECT_EQ(l.rows[0].text, "BleachBy...");
    // The width counts only the eight letters kept, 8 * 7 = 56; the dots are not part of it. Code
    // that uses this rectangle must not expect it to enclose the whole text.
    EXPECT_EQ(l.rows[0].item.width, 56);
    EXPECT_EQ(l.rows[1].text, "Ink");
    // A window too narrow for anything: shortening ends with one or two characters left.
    l = LayoutBrowser(m.GetItems(), false, wxSize(10, 60), 13, wxSize(11, 11), Measure);
    // Letters go two at a time and the loop ends once fewer than three are left. Twelve letters
    // therefore come down to 2 and three come down to 1, and both names keep something readable
    // even though they do not fit.
    EXPECT_EQ(l.rows[0].text, "Bl...");
    EXPECT_EQ(l.rows[1].text, "I...");
}

// ---- Quick-save slots ----

TEST(QuickSaveSlots, FolderNamesAndKeys) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv is called, since the pointer from getenv may no longer be
    // valid afterwards. The null check is kept apart so that a variable that was not set is
    // removed again at the end, not left as an empty one.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(QuickSaveFolder(), dir.Path() + "/talvane/quicksave");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(QuickSaveShortName("tlv3::Sunshine"), "Sunshine");
    EXPECT_EQ(QuickSaveSlotFilePath("/d", "tlv3::Sunshine"), "/d/Sunshine.qss");
    // The short name becomes part of a path. An empty name, one with a slash, or one starting with
    // a dot gives no path at all, so a class id cannot lead outside the folder or to a hidden
    // file.
    for (const char* bad : {"tlv3::", "tlv3::../x", "tlv3::a/b", "tlv3::.hidden"})
        EXPECT_EQ(QuickSaveSlotFilePath("/d", bad), "") << bad;
    EXPECT_EQ(SlotNameKey(2), "__SLOTNAME2");
}

TEST(QuickSaveSlots, StoringSlot2WritesItsNameAndTheFiltersParameters) {
    TempDir dir;
    // Neither this folder nor the ones above it exist yet, so storing has to create the whole
    // chain.
    const std::string folder = dir.File("data/talvane/quicksave");
    DynamicParametersHostIPM params;
    params.SetInt("tlv3::Sunshine.slider1val", 30, false);
    params.SetColour("tlv3::Sunshine.color", wxColour(10, 20, 30), false);
    // Control point counts and the base effect slider belong to the filter but are not part of a
    // slot. With the Fog value below they are here to be left out; the comparison of keys further
    // down would show any that slipped in.
    params.SetInt("tlv3::Sunshine.ControlPointCount", 2, false);
    params.SetInt("tlv3::Sunshine.SliderBaseEffect", 50, false);
    params.SetInt("tlv3::Fog.slider1val", 7, false);
    {
        // The inner block matters: changes are held in the file object and reach the disk when it
        // is destroyed, so the checks below must come after the closing brace.
        auto file = OpenQuickSaveSlotFile("tlv3::Sunshine", folder);
        ASSERT_TRUE(file);
        EXPECT_EQ(ReadSlotNames(file.get(), 3), (std::vector<wxString>{"", "", ""}));
        StoreSlot(*file, params, "tlv3::Sunshine", 2, "Warm");
    }  // closing writes
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The folder is open to its owner alone, and the file may not give the group or others any
    // right. The mask 0077 picks out just those bits, so the owner's bits are not fixed by the
    // test.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder + "/Sunshine.qss").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // Nothing else was put there: no seed files.
    int entries = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) entries += e->d_name[0] != '.';
        ::closedir(d);
    }
    EXPECT_EQ(entries, 1);

    auto file = OpenQuickSaveSlotFile("tlv3::Sunshine", folder);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadSlotNames(file.get(), 3), (std::vector<wxString>{"", "Warm", ""}));
    // All keys are collected and compared as a set, so an extra key fails as surely as a missing
    // one. A parameter key is the class id with the slot in brackets, followed by the full
    // parameter name with its class id again; loading relies on that form.
    std::set<wxString> keys;
    wxString key;
    long cookie = 0;
    for (bool more = file->GetFirstEntry(key, cookie); more; more = file->GetNextEntry(key, cookie)) keys.insert(key);
    const std::set<wxString> expected = {"__SLOTNAME2", "tlv3::Sunshine[2].tlv3::Sunshine.slider1val",
                                         "tlv3::Sunshine[2].tlv3::Sunshine.color"};
    EXPECT_EQ(keys, expected);
    // Loading it back restores the value.
    params.SetInt("tlv3::Sunshine.slider1val", 0, false);
    // The value was set to 0 just before, so the 30 checked next can only come from the file. The
    // slot is passed as text here, while StoreSlot takes a number.
    params.LoadSlot("tlv3::Sunshine", "2", file.get());
    EXPECT_EQ(params.GetInt("tlv3::Sunshine.slider1val"), 30);
}

// No folder can be made: no slots are read, and a slot's write says why (OwnFileWritesTest).
TEST(QuickSaveSlots, NoFolderNoSlots) {
    TempDir dir;
    // A regular file stands where a parent folder would be needed, so the quick-save folder cannot
    // be created. This works for any user, unlike a folder with its permissions taken away.
    std::ofstream(dir.File("blocker")) << "x";
    auto file = OpenQuickSaveSlotFile("tlv3::Sunshine", dir.File("blocker/quicksave"));
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadSlotNames(file.get(), 2), (std::vector<wxString>{"", ""}));
    // The write is accepted in memory and the failure appears only at Flush. A caller that ignores
    // the result would believe the slot was saved; WriteError keeps the system's reason for the
    // message.
    file->Write(SlotNameKey(1), "Warm");
    EXPECT_FALSE(file->Flush());
    EXPECT_EQ(file->WriteError(), ENOTDIR);
    // A null file is allowed for reading names and gives as many empty names as slots were asked
    // for, so the slot list can be filled without a check of its own.
    EXPECT_EQ(ReadSlotNames(nullptr, 2), (std::vector<wxString>{"", ""}));
}

// A slot file is read and written only when it is one of the program's: anything else under its
// name gives no slots, takes none, and is left as it is.
TEST(QuickSaveSlots, WhatIsNoSlotFileIsPassedOverAndLeftAsItIs) {
    for (const fixtures::Planted kind : fixtures::kEveryPlanted) {
        SCOPED_TRACE(fixtures::NameOf(kind));
        TempDir dir;
        const std::string folder = dir.File("quicksave");
        ASSERT_TRUE(platform::MakeFolders(folder, 0700, nullptr));
        // The thing is planted at the exact path the slot file would have. The second path lies
        // outside the folder, for kinds that involve another place.
        const fixtures::PlantedThing planted(kind, folder + "/Sunshine.qss", dir.File("elsewhere"));
        ASSERT_TRUE(planted.Made()) << planted.Why();
        DynamicParametersHostIPM params;
        params.SetInt("tlv3::Sunshine.slider1val", 30, false);
        // No file object is expected here. Should one come back, the test goes on to store a slot,
        // so that the last check can also report whether the planted thing was altered.
        if (auto file = OpenQuickSaveSlotFile("tlv3::Sunshine", folder)) {
            ADD_FAILURE() << "opened";
            StoreSlot(*file, params, "tlv3::Sunshine", 1, "Warm");  // as the slot strip's Save would
        }
        EXPECT_EQ(planted.Changed(), "");
    }
}

using QuickSaveNames = English;

TEST_F(QuickSaveNames, ATakenNameAsksAgainAndCancelGivesNothing) {
    // The answers are a script: each question takes the first one, and an empty list counts as
    // Cancel. The first call uses both up, so the second call is cancelled at once.
    std::vector<wxString> answers = {"Cool", "Warm"};
    std::vector<wxString> proposals, errors;
    SlotNameQuestion q;
    // The text goes in as the proposal and comes out as the answer. Recording it before it is
    // overwritten shows what the user would see in the field each time.
    q.ask = [&](wxString& text) {
        proposals.push_back(text);
        if (answers.empty()) return wxID_CANCEL;
        text = answers.front();
        answers.erase(answers.begin());
        return wxID_YES;
    };
    q.check = [](const wxString& name) {
        return name == "Cool" ? SlotNameRefusal{SlotNameRefusal::kUsedBySlot, 3} : SlotNameRefusal{};
    };
    q.showError = [&](const wxString& m) { errors.push_back(m); };
    wxString name;
    ASSERT_TRUE(AskSlotName("Old", q, &name));
    EXPECT_EQ(name, "Warm");
    EXPECT_EQ(proposals, (std::vector<wxString>{"Old", "Cool"})) << "asked again with the refused name";
    EXPECT_EQ(errors, (std::vector<wxString>{"The name \"" + Named("Cool") +
                                             "\" cannot be used: slot 3 already has that name. Please choose a "
                                             "different name."}));
    // Cancel must leave the caller's name alone, so it is given a value that no answer contains.
    name = "unchanged";
    EXPECT_FALSE(AskSlotName("Old", q, &name));
    EXPECT_EQ(name, "unchanged");
}

// Each refusal says why, with the refused name and the slot that has it.
TEST_F(QuickSaveNames, ARefusalSaysWhy) {
    using R = SlotNameRefusal;
    // The slot number matters only for kUsedBySlot; the other refusals leave it out. The last row
    // has a percent sign and %s in the name, which must appear unchanged in the text.
    const struct {
        R refusal;
        const char* name;
        wxString text;
    } cases[] = {
        {{R::kNone}, "Warm", ""},
        {{R::kEmpty}, " ", "The name is empty. Please type a name for the slot."},
        {{R::kDefaultName}, "Default Settings",
         "The name \"" + Named("Default Settings") +
             "\" cannot be used: it is the name of the default settings. Please choose a different name."},
        {{R::kPlaceholder}, "empty",
         "The name \"" + Named("empty") +
             "\" cannot be used: it marks an empty slot in the list. Please choose a different name."},
        {{R::kUsedBySlot, 4}, "Cool",
         "The name \"" + Named("Cool") + "\" cannot be used: slot 4 already has that name. Please choose a different name."},
        // Nothing in the name is taken for a placeholder.
        {{R::kUsedBySlot, 2}, "50%slot %s",
         "The name \"" + Named("50%slot %s") +
             "\" cannot be used: slot 2 already has that name. Please choose a different name."},
    };
    for (const auto& c : cases) EXPECT_EQ(SlotNameRefusalText(c.refusal, c.name), c.text);
}

// ---- Notify blocks and curve writes ----

namespace {

struct Recorded {
    std::string name;
    // A block full of zeros is a valid value, so whether a value was sent at all is kept
    // separately.
    bool hasOld = false, hasNew = false;
    NotifyValueBlock oldValue, newValue;
};
// The callback is a plain function and leaves its findings here for the test to read. Each call
// overwrites them, so they must be checked before the next notification is sent.
Recorded g_recorded;

int RecordNotify(FilterInterface*, void* request) {
    auto* r = static_cast<NotifyRequest*>(request);
    // Clearing first keeps values of an earlier call from passing as those of a call that sent
    // none.
    g_recorded = {};
    g_recorded.name = r->name;
    // The assignment inside the condition is intended: it notes whether a pointer was given and
    // guards the copy. The 32 bytes are copied, not pointed to, because the blocks belong to the
    // caller.
    if ((g_recorded.hasOld = r->oldValue != nullptr)) std::memcpy(g_recorded.oldValue.bytes.data(), r->oldValue, 32);
    if ((g_recorded.hasNew = r->newValue != nullptr)) std::memcpy(g_recorded.newValue.bytes.data(), r->newValue, 32);
    return 0;
}

}  // namespace

TEST(ControlChanges, NamesPartnersAndTools) {
    wxString id, part;
    ASSERT_TRUE(SplitFilterName("tlv3::Sunshine.slider1val.values", &id, &part));
    EXPECT_EQ(id, "tlv3::Sunshine");
    // The cut is made at the first dot after the class id, so later dots stay in the part. A name
    // without the filter prefix, or without anything after the id, is refused.
    EXPECT_EQ(part, "slider1val.values");
    EXPECT_FALSE(SplitFilterName("TLV_3_0.Ctrl.View.Pin", &id, &part));
    EXPECT_FALSE(SplitFilterName("tlv3::Sunshine", &id, &part));
    // The two calls undo each other: the ending Small is added when absent and removed when
    // present, so either button of a pair leads to the other.
    EXPECT_EQ(PartnerButtonName("tlv3::Fog.BtnAddSelectionCP100"), "tlv3::Fog.BtnAddSelectionCP100Small");
    EXPECT_EQ(PartnerButtonName("tlv3::Fog.BtnAddSelectionCP100Small"), "tlv3::Fog.BtnAddSelectionCP100");
    // The ending named by the first piece of the second argument is replaced by its last piece:
    // eyedropper goes and viewColor takes its place behind the same control name.
    EXPECT_EQ(PickingToolName("tlv3::Fog.color.eyedropper", "eyedropper.viewColor"), "tlv3::Fog.color.viewColor");
    EXPECT_EQ(LastDottedPart("a.b.controlpointSmall"), "controlpointSmall");
}

TEST(ControlChanges, NotifyBlocksCarryTheValuesInTheControlsForm) {
    FilterInterface filter{};
    filter.notify = RecordNotify;
    const NotifyValueBlock was = NotifyValueBlock::FromInt(10), now = NotifyValueBlock::FromInt(25);
    EXPECT_EQ(SendFilterNotify(&filter, "slider1val", &was, &now), 0);
    EXPECT_EQ(g_recorded.name, "slider1val");
    EXPECT_EQ(g_recorded.oldValue.Int(), 10);
    EXPECT_EQ(g_recorded.newValue.Int(), 25);
    // The integer fills the first four bytes and the rest of the block is zero, so a filter that
    // looks at more of it does not find leftovers.
    EXPECT_TRUE(std::all_of(g_recorded.newValue.bytes.begin() + 4, g_recorded.newValue.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // A plain button and the default slot's reset: no values.
    EXPECT_EQ(SendFilterNotify(&filter, "Reset", nullptr, nullptr), 0);
    EXPECT_EQ(g_recorded.name, "Reset");
    EXPECT_FALSE(g_recorded.hasOld || g_recorded.hasNew);
    const NotifyValueBlock p = NotifyValueBlock::FromPoint({120, -4});
    EXPECT_EQ(p.Point(), wxPoint(120, -4));
    // Colour parts are passed as fractions of 255, so 51 becomes 51 / 255 = 0.2.
    const auto rgb = NotifyValueBlock::FromColour(wxColour(255, 51, 0)).Colour();
    EXPECT_DOUBLE_EQ(rgb[0], 1.0);
    EXPECT_DOUBLE_EQ(rgb[1], 0.2);
    EXPECT_DOUBLE_EQ(rgb[2], 0.0);
    EXPECT_EQ(SendFilterNotify(nullptr, "x", nullptr, nullptr), -1);
    // A filter without a notify function gives the same -1 as no filter at all, so callers need no
    // check before sending.
    FilterInterface silent{};
    EXPECT_EQ(SendFilterNotify(&silent, "x", nullptr, nullptr), -1);
    // Grey is the plain mean of the three parts, (200 + 100 + 1) / 3, cut to 100. Weighting by
    // brightness would give a clearly different number for this colour.
    EXPECT_EQ(GreyOf(wxColour(200, 100, 1)), wxColour(100, 100, 100));
}

TEST(ControlChanges, AThreePointRedCurveWritesItsParameters) {
    DynamicParametersHostIPM params;
    CurveState curve;
    curve.points = {{0, 255}, {128, 100}, {255, 0}};
    curve.table.resize(2048);
    // The table rises evenly from 0 to 2047 / 2047 = 1.0, so its last entry, checked below, shows
    // that the whole table arrived.
    for (int i = 0; i < 2048; ++i) curve.table[i] = i / 2047.0;
    curve.ymin = 0.0;
    curve.ymax = 1.0;
    const wxString n = "tlv3::Ink.curve1";
    WriteCurveParameters(params, n, 1, curve);
    // Parameter names count points from 1 and the vector counts from 0, hence k - 1. The count is
    // written as well, as a parameter of its own.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(params.GetPoint(n + wxString::Format(".red.curvePoint[%d]", k)), curve.points[k - 1]) << k;
    EXPECT_FALSE(params.Has(n + ".red.curvePoint[4]"));
    EXPECT_EQ(params.GetInt(n + ".red.curvePointCount"), 3);
    EXPECT_DOUBLE_EQ(params.GetDouble(n + ".red.ymin"), 0.0);
    EXPECT_DOUBLE_EQ(params.GetDouble(n + ".red.ymax"), 1.0);
    LookupTable lut;
    // Reading hands out a table that has to be given back with ReleaseLookupTable once the values
    // have been checked. Eight bytes per entry are what makes the cast to double below correct.
    ASSERT_TRUE(params.ReadLUT(n + ".red.curve", &lut));
    EXPECT_EQ(lut.entryCount, 2048);
    EXPECT_EQ(lut.bytesPerEntry, 8);
    EXPECT_DOUBLE_EQ(reinterpret_cast<const double*>(lut.data)[2047], 1.0);
    ReleaseLookupTable(&lut);
    EXPECT_EQ(params.GetInt(n + ".channel"), 1);
    // Channel 1 is red, and only its parameters are written; those of the other channels are not
    // created by the way.
    EXPECT_FALSE(params.Has(n + ".luminance.curvePointCount"));
    // A channel outside 0..3 writes only the channel.
    const std::size_t before = params.GetCount();
    WriteCurveParameters(params, n, 5, curve);
    // The count stays the same because the channel parameter exists already and is only
    // overwritten. No curve parameters appear under a name made up for channel 5.
    EXPECT_EQ(params.GetCount(), before);
    EXPECT_EQ(params.GetInt(n + ".channel"), 5);
}

// ---- Closing and load failures ----

TEST(WindowClosing, OneEndOnlyAndNoCloseUnderADialog) {
    using A = WindowClosing::Action;
    WindowClosing c;
    EXPECT_EQ(c.RequestClose(true, false), A::None);  // a dialog is open over the window
    EXPECT_EQ(c.RequestOk(true, 1, true), A::None);   // an image is loading: press again later
    // The two refused requests have left no trace: the end code is still 0, so a later OK or
    // Cancel is treated as the first.
    EXPECT_EQ(c.PendingEndCode(), 0);
    EXPECT_EQ(c.RequestOk(false, 1, true), A::StartOk);
    EXPECT_EQ(c.PendingEndCode(), 5100);  // the brush is always off: never the layer code
    EXPECT_EQ(c.OkState(), 1);
    // The first accepted request settles how the window ends. Whatever comes later gives None, so
    // the images cannot be saved twice and a Cancel cannot replace an OK under way.
    EXPECT_EQ(c.RequestOk(false, 1, true), A::None);  // a second OK
    EXPECT_EQ(c.RequestClose(false, false), A::None);  // Cancel after OK
    // This is false because no close was put off. After an OK, the end of a job is not by itself a
    // reason to close the window.
    EXPECT_FALSE(c.JobEnded());
    WindowClosing layered;
    EXPECT_EQ(layered.RequestOk(false, 1, false), A::StartOk);
    EXPECT_EQ(layered.PendingEndCode(), 5103);
}

TEST(WindowClosing, CancelDuringAJobClosesWhenItEnds) {
    using A = WindowClosing::Action;
    WindowClosing c;
    EXPECT_EQ(c.RequestClose(false, true), A::Defer);
    // The end code is set as soon as the close is deferred, not when the window closes. That is
    // what makes the repeated Cancel and the OK below come to nothing.
    EXPECT_EQ(c.PendingEndCode(), 5101);
    EXPECT_EQ(c.RequestClose(false, false), A::None);  // Cancel again meanwhile
    EXPECT_EQ(c.RequestOk(false, 0, true), A::None);   // OK meanwhile
    // True tells the caller to carry out the deferred close now. Without that call, a window
    // cancelled during a job would stay open.
    EXPECT_TRUE(c.JobEnded());
    EXPECT_TRUE(WindowClosing::VetoWindowManagerClose(true));
    EXPECT_FALSE(WindowClosing::VetoWindowManagerClose(false));  // a forced close goes through
    WindowClosing idle;
    EXPECT_EQ(idle.RequestClose(false, false), A::Close);
}

TEST(LoadFailures, AFailureDuringLoadingWaitsForItsEndAndIsShownOnce) {
    using Tell = LoadFailures::Tell;
    LoadFailures f;
    EXPECT_FALSE(f.WaitEnded());  // nothing waiting
    f.Add("a.jpg", LoadMemory);
    EXPECT_EQ(f.Notify(true), Tell::Nothing);  // loading: no message yet, and nothing re-posted
    f.Add("b.jpg", LoadAccess);
    EXPECT_EQ(f.Notify(true), Tell::Nothing);
    // The load's end reports true because failures were held back, and clears that state, so
    // asking again gives false and no second message is opened.
    EXPECT_TRUE(f.WaitEnded());
    EXPECT_FALSE(f.WaitEnded());  // shown once
    // The files come out in the order they were added, each with its own result.
    const std::vector<FileFailure> taken = f.Take().named;
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].name, "a.jpg");
    EXPECT_EQ(taken[0].result, LoadMemory);
    EXPECT_EQ(taken[1].result, LoadAccess);
    f.Closed();
    // A second notification whose files an earlier message already named shows nothing.
    EXPECT_EQ(f.Notify(false), Tell::Nothing);
    f.Add("c.jpg", LoadPages);
    EXPECT_EQ(f.Notify(false), Tell::Show);  // not loading: at once
}

// The message names as many files as its room shows whole, each name as the room shortens it,
// and counts the others; once it is full, a failure is counted without a look at the room. A
// photo that fails again while the message tells of it is not told twice; one of the same name
// in another folder is another photo. A failure that speaks for all still reaches the message.
TEST_F(MainWindowTexts, TheFailureMessageNamesWhatFitsCountsTheRestAndEachPhotoOnce) {
    const auto names = [](const LoadFailures::Told& told) {
        std::string joined;
        for (const FileFailure& file : told.named) joined += file.name.utf8_string() + " ";
        // The number after the plus sign is how many files are counted but not named, so one
        // string shows both halves of the result.
        return joined + "+" + std::to_string(told.more);
    };
    int looks = 0;  // the paragraphs the room laid out
    LoadFailures::Room room;
    // The room is given the name without its folder: "/p/a.jpg" arrives as "a.jpg" and is cut to
    // "a.jp". Cut to four letters, "long-b.jpg" still contains "long", which the line counter
    // below relies on.
    room.shorten = [](const wxString& name) { return name.Left(4); };
    room.lines = [&](const wxString& paragraph) {
        ++looks;
        return paragraph.Contains("long") ? 3 : 1;
    };
    room.most = 2 + 4;  // the head and the count, and four lines of the list
    LoadFailures f;
    f.Add("/p/a.jpg", LoadFileFormat);
    f.Add("/p/a.jpg", LoadAccess);  // the same photo again
    f.Add("/q/a.jpg", LoadAccess);
    ASSERT_EQ(f.Notify(false), LoadFailures::Tell::Show);
    // Two entries read alike because the photos differ only in their folder. The repeat of
    // /p/a.jpg is neither named nor counted, and the reason given first is the one kept.
    EXPECT_EQ(names(f.Take(room)), "a.jp a.jp +0");
    f.Add("/p/long-b.jpg", LoadAccess);  // three lines: one too many
    f.Add("/p/c.jpg", LoadAccess);       // counted, though a line would fit: the list is full
    f.Add("/p/a.jpg", LoadPages);        // told already
    ASSERT_EQ(f.Notify(false), LoadFailures::Tell::Join);
    const LoadFailures::Told two = f.Take(room);
    // Two of the four list lines are used, and the long name needs three, so it is counted. From
    // then on the list is closed, and c.jpg is counted too, making 2.
    EXPECT_EQ(names(two), "a.jp a.jp +2");
    EXPECT_EQ(LoadFailedMessage(two.named, wxString(), two.more),
              "The following files could not be opened:\n" + Named("a.jp") + ": its file format is not supported\n" +
                  Named("a.jp") + ": it does not exist, or access to it was denied\nand 2 more files");
    EXPECT_TRUE(LoadFailedMessage({{"a.jpg", LoadAccess}}, wxString(), 1).EndsWith("\nand one more file"));
    // The counter is remembered so that only the layouts of the next Take are measured. With a
    // thousand more failures, laying out each of them again would make the message slow.
    const int full = looks;
    for (int i = 0; i < 1000; ++i) f.Add("/p/d" + std::to_string(i) + ".jpg", LoadAccess);
    ASSERT_EQ(f.Notify(false), LoadFailures::Tell::Join);
    // The count carries on from the message on screen: 2 from before and 1000 new ones.
    EXPECT_EQ(names(f.Take(room)), "a.jp a.jp +1002");
    EXPECT_EQ(looks - full, 2) << "only the head and the count were laid out";
    f.Add("/p/e.jpg", LoadNoImagingComponent);
    f.Add("/p/f.jpg", LoadNoImagingComponent);
    ASSERT_EQ(f.Notify(false), LoadFailures::Tell::Join);
    const LoadFailures::Told told = f.Take(room);
    // e.jpg is named although the list is full, because its reason speaks for all. The name is
    // whole, not shortened, and f.jpg with the same reason is only counted: 1002 + 1 = 1003.
    EXPECT_EQ(names(told), "a.jp a.jp e.jpg +1003");
    // Once such a reason is among the named files, the text is that one message; neither the other
    // names nor the count appear in it.
    EXPECT_EQ(LoadFailedMessage(told.named, wxString(), told.more), LoadFailedMessage({{"e.jpg", LoadNoImagingComponent}}));
    // Answered: the next message names a photo told before again.
    f.Closed();
    f.Add("/p/a.jpg", LoadPages);
    ASSERT_EQ(f.Notify(false), LoadFailures::Tell::Show);
    // Closing forgets which photos were told and resets the count, so the list starts again at one
    // name and no others.
    EXPECT_EQ(names(f.Take(room)), "a.jp +0");
}

// One message at a time: files that fail while it is up join it (also while an image loads),
// each named once, in the order they failed; once it is answered the next failure has its own.
TEST(LoadFailures, FailuresWhileTheMessageIsUpJoinIt) {
    using Tell = LoadFailures::Tell;
    const auto names = [](const LoadFailures::Told& told) {
        std::string joined;
        for (const FileFailure& file : told.named) joined += file.name.utf8_string() + " ";
        return joined;
    };
    LoadFailures f;
    f.Add("a.jpg", LoadFileFormat);
    ASSERT_EQ(f.Notify(false), Tell::Show);
    EXPECT_EQ(names(f.Take()), "a.jpg ");
    // Taking the failures settles them, so a notification without a new one does not rebuild the
    // message that is already up.
    EXPECT_EQ(f.Notify(false), Tell::Nothing);  // up, with nothing new
    f.Add("b.jpg", LoadFileFormat);
    f.Add("c.jpg", LoadAccess);
    EXPECT_EQ(f.Notify(false), Tell::Join);
    // Take gives the whole list for the message, not just what is new, so the text can be replaced
    // as a whole. The order is that of the failures.
    EXPECT_EQ(names(f.Take()), "a.jpg b.jpg c.jpg ");
    f.Add("d.jpg", LoadMemory);
    EXPECT_EQ(f.Notify(true), Tell::Join) << "an image loading holds no joining back";
    // The failure was joined to the open message at once, so nothing was held back for the end of
    // the load; otherwise d.jpg would be told twice.
    EXPECT_FALSE(f.WaitEnded()) << "nothing waits for the load";
    EXPECT_EQ(names(f.Take()), "a.jpg b.jpg c.jpg d.jpg ");
    f.Closed();
    EXPECT_EQ(f.Notify(false), Tell::Nothing);
    f.Add("e.jpg", LoadPages);
    EXPECT_EQ(f.Notify(false), Tell::Show);
    // Only the new file is named, since closing ended the earlier message together with its list.
    EXPECT_EQ(names(f.Take()), "e.jpg ");
}
