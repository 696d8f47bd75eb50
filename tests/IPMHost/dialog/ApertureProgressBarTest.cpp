// The batch dialog on real files: it steps the run when the toolkit is idle, shows a failed
// image's message with OK and a refused write with Retry and Skip, answers those messages
// from the keyboard and ignores Escape while the run flows.
#include "IPMHost/ApertureProgressBar.h"
#include "controls/Localization.h"
#include "controls/ProgressBar.h"
#include "controls/SkinArt.h"
#include "controls/TextualButton.h"
#include "core/DynamicParameters.h"
#include "core/ParameterBlock.h"
#include "dialogs/MessageText.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/ImageFixtures.h"
#include "platform/Immutable.h"
#include "support/GuiTest.h"
#include "support/NamedInText.h"
#include "support/TextsIn.h"
#include "support/WrappedText.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <tuple>

using imaging::Container;
using namespace fixtures;

namespace {

using tlv::test::Letters;

const tlv::test::GuiStartHook start([] {
    SkinArt::Build();
    InitLocalization("en", "us", true);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
});

HostImages& Images(void* c) { return *static_cast<HostImages*>(c); }

struct Scene {
    TempDir dir;
    imaging::ImagingFactory factory;
    std::unique_ptr<HostImages> images;
    DynamicParametersHostIPM params;
    ImageSourceCallbacks callbacks;
    SaveFaults faults;
    std::vector<std::string> paths;

    // `count` photos, in `folder` under the test's folder where one is named.
    explicit Scene(int count, const std::string& folder = "") {
        HostImages::Options o;
        o.factory = &factory;
        o.memoryStatus = [] { return platform::MemoryStatus{uint64_t(1) << 40, uint64_t(1) << 40}; };
        o.tempRoot = dir.Path();
        images = std::make_unique<HostImages>(o);
        callbacks.context = images.get();
        callbacks.SelectImage = [](void* c, int i) { return Images(c).SelectImage(i); };
        callbacks.FetchPixels = [](void* c) { return Images(c).FetchPixels(); };
        callbacks.GetSourcePath = [](void* c) { return Images(c).GetSourcePath(); };
        callbacks.GetBackupPath = [](void* c) { return Images(c).GetBackupPath(); };
        callbacks.LockPool = [](void* c) { return Images(c).LockPool(); };
        callbacks.GetReadFailure = [](void* c) { return int(Images(c).ReadFailure()); };
        if (!folder.empty()) {
            EXPECT_TRUE(std::filesystem::create_directories(dir.File(folder.c_str())));
        }
        for (int i = 0; i < count; ++i) {
            const std::string name =
                dir.File(((folder.empty() ? "" : folder + "/") + "photo" + std::to_string(i + 1) + ".png").c_str());
            Encode(name, Container::Png, Gradient(1500, 300, 3, 1, i));
            EXPECT_EQ(images->AddImage(name), LoadAdded);
            paths.push_back(name);
        }
        params.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
        params.SetInt("tlv3::ContrastOnly.slider1val", 70, false);
        ParameterBlock* block = nullptr;
        params.WriteBlock("", &block);
        const auto* b = reinterpret_cast<const uint8_t*>(block);
        for (auto& e : images->List()) e->parameterBlock.assign(b, b + ParameterBlockAllocatedSize(block));
        ReleaseParameterBlock(block);
        images->AllocatePool(1000);
        images->SetPreviewActive(true);
    }
    BatchRun::Setup Setup() {
        BatchRun::Setup s;
        s.images = &callbacks;
        s.record = &images->Record();
        s.filters = GetModuleTable();
        s.parameters = &params;
        s.list = &images->List();
        s.imageCount = images->ImageCount();
        s.poolBytes = images->PoolSize();
        s.factory = &factory;
        s.faults = &faults;
        return s;
    }
};

void Click(ApertureProgressBar& d, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&d);
    d.GetEventHandler()->ProcessEvent(e);
}

// A key as the dialog's focused button hands it on.
void Key(ApertureProgressBar& d, int code) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = code;
    e.SetEventObject(&d);
    d.GetEventHandler()->ProcessEvent(e);
}

// Space going down on `button` (the dialog sees it first, from the focused window), or
// let go there.
void SpaceDown(ApertureProgressBar& d, wxWindow* button) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = WXK_SPACE;
    e.SetEventObject(button);
    d.GetEventHandler()->ProcessEvent(e);
}
void SpaceUp(wxWindow* button) {
    wxKeyEvent e(wxEVT_KEY_UP);
    e.m_keyCode = WXK_SPACE;
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

bool Ended(ApertureProgressBar& d) { return d.Run().EndCode() != 0; }

// The run's end: where it left photos unwritten, its last note names them and waits for its
// OK, which Return gives here, as a user would; then the run ends.
bool RunEnds(ApertureProgressBar& d) {
    if (!tlv::test::PumpUntil([&] { return Ended(d) || d.Run().MessageState() == BatchRun::kLeftBehind; }))
        return false;
    if (Ended(d)) return true;
    Key(d, WXK_RETURN);
    return tlv::test::PumpUntil([&] { return Ended(d); });
}

// The dialog over the scene's run, shown, once the run waits at `message` (a failed wait
// fails the test when the caller asserts the answer is not null).
ApertureProgressBar* ShownAtMessage(Scene& s, int message) {
    auto* d = new ApertureProgressBar(nullptr, s.Setup());
    d->Show();
    if (tlv::test::PumpUntil([&] { return d->Run().MessageState() == message; })) return d;
    d->Destroy();
    return nullptr;
}

// Every part shown lies whole inside the size the dialog asked for, and the window has
// that size: the dialog is never narrower than its content.
void ExpectContentInside(ApertureProgressBar& d) {
    const wxRect area(wxPoint(0, 0), d.GetWantedSize());
    EXPECT_EQ(d.GetSize(), d.GetWantedSize());
    for (wxWindow* part : d.GetChildren())
        if (part->IsShown()) {
            EXPECT_TRUE(area.Contains(part->GetRect())) << part->GetName() << " " << part->GetRect().x << ","
                                                        << part->GetRect().y << " " << part->GetRect().width << "x"
                                                        << part->GetRect().height;
        }
}

// A folder that takes no new file: made immutable as root (who may create files anywhere
// else), read-only otherwise.
class FolderTakingNoNewFile {
public:
    explicit FolderTakingNoNewFile(const std::string& folder) : folder_(folder) {
        if (::geteuid() == 0) {
            immutable_.emplace(folder);
        } else {
            ::chmod(folder.c_str(), 0555);
        }
    }
    ~FolderTakingNoNewFile() {
        if (!immutable_) ::chmod(folder_.c_str(), 0755);
    }
    bool Made() const { return !immutable_ || immutable_->Made(); }
    std::string Why() const { return immutable_ ? immutable_->Why() : std::string(); }

private:
    std::string folder_;
    std::optional<Immutable> immutable_;
};

TEST(ApertureProgressBar, RunsStepByStepAfterItsFirstPaintAndNoKeyInterruptsIt) {
    Scene s(2);
    const std::vector<uint8_t> before = ReadBytes(s.paths[1]);
    auto* d = new ApertureProgressBar(nullptr, s.Setup());
    EXPECT_EQ(d->GetSize(), wxSize(330, ApertureProgressBar::kBaseHeight));
    // The steps run when the toolkit is idle: an idle handler bound later runs first, and
    // by not passing the event on it holds the run on its way (the first image open, a tile
    // in), until it is released.
    bool openedUnpainted = false, held = false, released = false;
    d->Bind(wxEVT_IDLE, [&](wxIdleEvent& e) {
        if (d->Run().ImageIndex() >= 0 && !d->HasPainted()) openedUnpainted = true;
        if (!released && d->Run().ImageIndex() == 0 && d->Run().Progress() > 0.25) {
            held = true;
            return;
        }
        e.Skip();
    });
    // The run starts unpainted only when no paint came in the guard's time, which on a
    // loaded machine may pass before the first paint: here only a hang passes it.
    d->SetPaintGuard(tlv::test::kHangGuardMs);
    d->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return held; }));
    EXPECT_FALSE(openedUnpainted) << "no image is opened before the dialog has been painted once";
    EXPECT_EQ(d->Run().ProgressText(), "Processing Image 1 of 2");
    EXPECT_GT(d->GetProgressBar()->GetValue(), 0.25);
    Click(*d, wxID_CANCEL);  // Escape's button, and the keys themselves, change nothing
    Key(*d, WXK_ESCAPE);
    Key(*d, WXK_RETURN);
    EXPECT_EQ(d->Run().MessageState(), BatchRun::kNoMessage);
    EXPECT_FALSE(Ended(*d));
    ExpectContentInside(*d);
    tlv::test::SaveScreenshot(d, "batch_dialog_running");
    released = true;
    wxWakeUpIdle();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return Ended(*d); }));
    EXPECT_EQ(d->Run().EndCode(), kBatchEndDone);
    EXPECT_DOUBLE_EQ(d->GetProgressBar()->GetValue(), 1.0);
    EXPECT_EQ(d->Run().ExitStatus(), 0);
    EXPECT_NE(ReadBytes(s.paths[1]), before);
    d->Destroy();
}

// A refused write shows Retry and Skip; a Retry that fails again keeps the message's layout
// whole; Escape skips, leaving the file as it was.
TEST(ApertureProgressBar, ARefusedWriteOffersRetryAndSkipAndKeepsItsLayoutOnASecondFailure) {
    Scene s(2);
    const std::vector<uint8_t> before = ReadBytes(s.paths[0]);
    s.faults.writeProtected = 2;
    auto* d = ShownAtMessage(s, BatchRun::kRetryOrSkip);
    ASSERT_NE(d, nullptr) << "the run never asked";
    tlv::test::PumpPending();
    EXPECT_TRUE(d->GetRetryButton()->IsShown());
    EXPECT_TRUE(d->GetSkipButton()->IsShown());
    EXPECT_FALSE(d->GetOkButton()->IsShown());
    EXPECT_TRUE(d->GetMessageArea()->IsShown());
    EXPECT_GT(d->GetSize().y, ApertureProgressBar::kBaseHeight);
    EXPECT_LT(d->GetSkipButton()->GetPosition().x, d->GetRetryButton()->GetPosition().x);
    EXPECT_LT(d->GetMessageArea()->GetRect().GetBottom(), d->GetRetryButton()->GetPosition().y);
    ExpectContentInside(*d);
    const wxSize first = d->GetSize();
    const wxRect retry = d->GetRetryButton()->GetRect(), message = d->GetMessageArea()->GetRect();
    tlv::test::SaveScreenshot(d, "batch_dialog_retry_skip");
    Click(*d, wxID_CANCEL);
    EXPECT_EQ(d->Run().MessageState(), BatchRun::kRetryOrSkip) << "Cancel is no answer";

    Key(*d, WXK_RETURN);  // Retry: refused once more
    tlv::test::PumpPending();
    EXPECT_EQ(d->Run().MessageState(), BatchRun::kRetryOrSkip);
    EXPECT_EQ(d->GetSize(), first);
    EXPECT_EQ(d->GetRetryButton()->GetRect(), retry);
    EXPECT_EQ(d->GetMessageArea()->GetRect(), message);
    EXPECT_TRUE(d->GetSkipButton()->IsShown());
    ExpectContentInside(*d);
    tlv::test::SaveScreenshot(d, "batch_dialog_second_refusal");

    Key(*d, WXK_ESCAPE);  // Skip
    EXPECT_FALSE(d->GetSkipButton()->IsShown());
    EXPECT_EQ(d->GetSize().y, ApertureProgressBar::kBaseHeight);
    ASSERT_TRUE(RunEnds(*d));
    EXPECT_EQ(ReadBytes(s.paths[0]), before) << "skipped";
    EXPECT_EQ(d->Run().ImagesWritten(), 1);
    EXPECT_EQ(d->Run().ExitStatus(), 1);
    d->Destroy();
}

// A photo in a folder with a long name and no space in its path, a folder that takes no new
// file: the question shows its whole text inside the dialog, in each of the seven languages
// (Japanese has no spaces at all). Each
// line of the message fits the message's width, the message is high enough for all of them
// and lies inside the dialog above its buttons, and nothing of the text is lost: the
// folder's last name part and the last words are there.
TEST(ApertureProgressBar, AQuestionNamingALongFolderShowsItsWholeTextInsideTheDialog) {
    const std::string folder = "Fotos_2024-07-15_Ferien_am_Meer_mit_der_ganzen_Familie_und_den_Grosseltern_Originale_"
                               "unbearbeitet_Kopie";
    using Case = std::tuple<const char*, const char*, const char*>;  // language, region, last words
    for (const auto& [language, region, lastWords] :
         {Case{"en", "us", "is not locked."}, Case{"de", "de", "nicht gesperrt ist."},
          Case{"fr", "fr", "pas verrouill\u00e9."}, Case{"es", "es", "no est\u00e9 bloqueada."},
          Case{"it", "it", "sia bloccata."},
          Case{"ja", "jp", "\u78ba\u8a8d\u3057\u3066\u304f\u3060\u3055\u3044\u3002"},    // 確認してください。
          Case{"ko", "kr", "\ud655\uc778\ud558\uc2ed\uc2dc\uc624."}}) {                  // 확인하십시오.
        SCOPED_TRACE(language);
        const tlv::test::TextsIn texts(language, region, true);
        Scene s(1, folder);
        const FolderTakingNoNewFile locked(s.dir.File(folder.c_str()));
        ASSERT_TRUE(locked.Made()) << locked.Why();
        auto* d = ShownAtMessage(s, BatchRun::kRetryOrSkip);
        ASSERT_NE(d, nullptr) << "the run never asked";
        tlv::test::PumpPending();
        const wxString asked = d->Run().MessageText();
        ASSERT_TRUE(asked.Contains(wxString::FromUTF8(s.dir.File(folder.c_str())))) << asked;
        const wxStaticText* message = d->GetMessageText();
        const wxString shown = message->GetLabelText();
        EXPECT_EQ(Letters(shown), Letters(asked)) << "the whole text, only broken into lines:\n" << shown;
        tlv::test::ExpectEveryLineInside(*message);
        // Whole on one line: a break inside the name part would split it.
        EXPECT_TRUE(shown.Contains("Kopie")) << "the folder's last name part:\n" << shown;
        EXPECT_TRUE(Letters(shown).EndsWith(Letters(wxString::FromUTF8(lastWords)))) << shown;
        EXPECT_LT(d->GetMessageArea()->GetRect().GetBottom(), d->GetRetryButton()->GetPosition().y);
        ExpectContentInside(*d);
        tlv::test::SaveScreenshot(d, std::string("batch_dialog_long_folder_") + language);
        Key(*d, WXK_ESCAPE);  // Skip
        ASSERT_TRUE(RunEnds(*d));
        d->Destroy();
        tlv::test::PumpPending();
    }
}

// A question naming a photo whose path is 4,000 bytes long, on a screen 768 pixels high: the
// dialog stops at the work area with its buttons on the screen, and the message scrolls inside
// it, every letter there. The keyboard reaches the message by Tab (its frame shows) and its
// keys scroll it to the end, where the last words show, and back; Escape still skips.
TEST(ApertureProgressBar, AQuestionTallerThanTheScreenScrollsAndKeepsItsButtonsOnTheScreen) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.height > 768) GTEST_SKIP() << "needs a screen at most 768 pixels high (with-display.sh --screen)";
    // Nested folders, each name far below the 255-byte limit, up to a photo path of 4,000 bytes.
    Scene probe(0);
    const std::string part = "Fotos_2024-07-15_Ferien_am_Meer_mit_der_ganzen_Familie_";
    const size_t prefix = probe.dir.Path().size() + 1 + std::string("/photo1.png").size();
    std::string folder = "Kopie";
    while (prefix + folder.size() + part.size() + 1 <= 4000) folder = part + "/" + folder;
    folder = std::string(4000 - prefix - folder.size() - 1, 'x') + "/" + folder;
    Scene s(1, folder);
    ASSERT_EQ(s.paths[0].size(), 4000u);
    const FolderTakingNoNewFile locked(s.dir.File(folder.c_str()));
    ASSERT_TRUE(locked.Made()) << locked.Why();
    auto* d = ShownAtMessage(s, BatchRun::kRetryOrSkip);
    ASSERT_NE(d, nullptr) << "the run never asked";
    tlv::test::PumpPending();
    const wxRect dialog = d->GetScreenRect();
    EXPECT_TRUE(work.Contains(dialog)) << "the dialog is " << dialog.height << " high at " << dialog.y
                                       << " on a work area " << work.height << " high";
    for (wxWindow* button : {static_cast<wxWindow*>(d->GetRetryButton()), static_cast<wxWindow*>(d->GetSkipButton())})
        EXPECT_TRUE(work.Contains(button->GetScreenRect())) << button->GetLabel() << " off the screen";
    ExpectContentInside(*d);

    MessageText* area = d->GetMessageArea();
    const wxStaticText* message = d->GetMessageText();
    EXPECT_TRUE(area->Scrolls() && area->IsScrollBarShown()) << "the message scrolls";
    EXPECT_EQ(Letters(message->GetLabelText()), Letters(d->Run().MessageText())) << "the whole text";
    tlv::test::ExpectEveryLineInside(*message);
    EXPECT_LT(area->GetRect().GetBottom(), d->GetRetryButton()->GetPosition().y);
    tlv::test::SaveScreenshot(d, "batch_dialog_4000_byte_path");

    // Tab from Retry passes Skip and comes to the message, which shows its frame.
    wxWindow* lines = area->GetKeyWindow();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return d->GetRetryButton()->HasFocus(); }));
    const wxImage unframed = tlv::test::CaptureWindow(lines);
    for (int i = 0; i < 2; ++i) {
        wxKeyEvent tab(wxEVT_CHAR_HOOK);
        tab.m_keyCode = WXK_TAB;
        tab.SetEventObject(wxWindow::FindFocus());
        d->GetEventHandler()->ProcessEvent(tab);
    }
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return lines->HasFocus(); })) << "Tab reached the message";
    tlv::test::PumpPending();
    const wxImage framed = tlv::test::CaptureWindow(lines);
    ASSERT_TRUE(framed.IsOk() && unframed.IsOk());
    EXPECT_FALSE(std::equal(framed.GetData(), framed.GetData() + size_t(framed.GetWidth()) * framed.GetHeight() * 3,
                            unframed.GetData()))
        << "a frame shows where the keys go";
    // The keys scroll it: End to the last line (the clip's bottom is the lines' bottom),
    // Home back to the first, the keypad's Page Down as the main one.
    const auto press = [&](int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(lines);
        lines->GetEventHandler()->ProcessEvent(key);
    };
    const auto shownBottom = [&] { return message->GetPosition().y + message->GetSize().y; };
    const int clip = message->GetParent()->GetSize().y;
    press(WXK_END);
    EXPECT_EQ(shownBottom(), clip) << "the last line at the bottom";
    const int end = message->GetPosition().y;
    tlv::test::SaveScreenshot(d, "batch_dialog_4000_byte_path_end");
    press(WXK_HOME);
    EXPECT_EQ(message->GetPosition().y, 0) << "the first line at the top";
    // A page keeps one line of the last in sight.
    const int line = message->GetCharHeight();
    press(WXK_NUMPAD_PAGEDOWN);
    EXPECT_EQ(message->GetPosition().y, std::max(end, line - clip)) << "a page down";
    press(WXK_HOME);
    press(WXK_DOWN);
    EXPECT_EQ(message->GetPosition().y, -line) << "a line down";
    Key(*d, WXK_ESCAPE);  // Skip, wherever the keyboard is
    ASSERT_TRUE(RunEnds(*d));
    EXPECT_EQ(d->Run().ImagesWritten(), 0);
    d->Destroy();
}

// Space answers the button it went down on once it is let go there, as on every other
// message; a release on another button answers nothing.
TEST(ApertureProgressBar, SpaceAnswersTheButtonItIsLetGoOn) {
    Scene s(1);
    const std::vector<uint8_t> before = ReadBytes(s.paths[0]);
    s.faults.writeProtected = 1;
    auto* d = ShownAtMessage(s, BatchRun::kRetryOrSkip);
    ASSERT_NE(d, nullptr) << "the run never asked";
    SpaceDown(*d, d->GetSkipButton());
    EXPECT_EQ(d->Run().MessageState(), BatchRun::kRetryOrSkip) << "down, not yet let go";
    SpaceUp(d->GetRetryButton());
    SpaceUp(d->GetSkipButton());
    EXPECT_EQ(d->Run().MessageState(), BatchRun::kRetryOrSkip) << "let go elsewhere first: the press is spent";
    SpaceDown(*d, d->GetSkipButton());
    SpaceUp(d->GetSkipButton());
    EXPECT_NE(d->Run().MessageState(), BatchRun::kRetryOrSkip) << "Skip answered";
    ASSERT_TRUE(RunEnds(*d));
    EXPECT_EQ(ReadBytes(s.paths[0]), before) << "skipped";
    EXPECT_EQ(d->Run().ImagesWritten(), 0);
    d->Destroy();
}

// A message takes the keyboard with a ring on Retry; Tab moves the ring round Retry and
// Skip, and Return presses the button that has it; Escape skips wherever the ring is.
TEST(ApertureProgressBar, TheRingShowsWhichButtonReturnPressesAndTabMovesIt) {
    Scene s(3);
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& p : s.paths) before.push_back(ReadBytes(p));
    s.faults.writeProtected = 3;  // the first try of each photo is refused
    auto* d = ShownAtMessage(s, BatchRun::kRetryOrSkip);
    ASSERT_NE(d, nullptr) << "the run never asked";
    TextualButton* retry = d->GetRetryButton();
    TextualButton* skip = d->GetSkipButton();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return retry->HasFocus(); })) << "Retry has the keyboard";
    tlv::test::PumpPending();
    const wxImage retryRinged = tlv::test::CaptureWindow(retry), skipPlain = tlv::test::CaptureWindow(skip);
    const auto tab = [&](bool forward) {
        wxKeyEvent e(wxEVT_CHAR_HOOK);
        e.m_keyCode = WXK_TAB;
        e.m_shiftDown = !forward;
        e.SetEventObject(wxWindow::FindFocus());
        d->GetEventHandler()->ProcessEvent(e);
    };
    const auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
    };

    // Photo 1: Tab puts the ring on Skip (it leaves Retry), and Return skips.
    tab(true);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return skip->HasFocus(); })) << "Tab moved the keyboard to Skip";
    tlv::test::PumpPending();
    EXPECT_FALSE(same(tlv::test::CaptureWindow(retry), retryRinged)) << "the ring left Retry";
    EXPECT_FALSE(same(tlv::test::CaptureWindow(skip), skipPlain)) << "the ring came to Skip";
    tlv::test::SaveScreenshot(d, "batch_dialog_ring_on_skip");
    Key(*d, WXK_RETURN);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return d->Run().ImageIndex() == 1 && d->Run().MessageState() != 0; }));
    // Photo 2: the next question has the ring on Retry again; after a Tab, Escape skips.
    EXPECT_TRUE(tlv::test::PumpUntil([&] { return retry->HasFocus(); }));
    tab(true);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return skip->HasFocus(); }));
    Key(*d, WXK_ESCAPE);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return d->Run().ImageIndex() == 2 && d->Run().MessageState() != 0; }));
    // Photo 3: round the two and back (Shift+Tab too), and Return retries, which writes it.
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return retry->HasFocus(); }));
    tab(false);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return skip->HasFocus(); }));
    tab(false);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return retry->HasFocus(); }));
    Key(*d, WXK_RETURN);
    ASSERT_TRUE(RunEnds(*d));
    EXPECT_EQ(ReadBytes(s.paths[0]), before[0]) << "skipped by Return on Skip";
    EXPECT_EQ(ReadBytes(s.paths[1]), before[1]) << "skipped by Escape";
    EXPECT_NE(ReadBytes(s.paths[2]), before[2]) << "written by Return on Retry";
    EXPECT_EQ(d->Run().ImagesWritten(), 1);
    d->Destroy();
}

// The ring starts on the likely answer: Retry where trying again may work (the file is
// write-protected), Skip where the question says it cannot (only the photo's owner may
// replace it in its shared folder); Return presses the button with the ring.
TEST(ApertureProgressBar, TheRingStartsOnSkipWhereTheQuestionSaysRetryCannotSucceed) {
    const struct {
        const char* refusal;
        bool ownersOnly;
        bool written;  // by Return
    } cases[] = {{"write-protected: Retry", false, true}, {"the owner's to replace: Skip", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        Scene s(1);
        const std::vector<uint8_t> before = ReadBytes(s.paths[0]);
        (c.ownersOnly ? s.faults.ownersOnly : s.faults.writeProtected) = 1;
        auto* d = ShownAtMessage(s, BatchRun::kRetryOrSkip);
        ASSERT_NE(d, nullptr) << "the run never asked";
        TextualButton* ringed = c.ownersOnly ? d->GetSkipButton() : d->GetRetryButton();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return ringed->HasFocus(); }))
            << "the ring on " << ringed->GetLabel() << ", not on "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetLabel() : wxString("nothing"));
        if (c.ownersOnly) {
            tlv::test::PumpPending();
            tlv::test::SaveScreenshot(d, "batch_dialog_owners_only_ring_on_skip");
        }
        Key(*d, WXK_RETURN);
        ASSERT_TRUE(RunEnds(*d));
        EXPECT_EQ(ReadBytes(s.paths[0]) != before, c.written);
        EXPECT_EQ(d->Run().ImagesWritten(), c.written ? 1 : 0);
        d->Destroy();
        tlv::test::PumpPending();
    }
}

// An image that cannot be read is named as such (never as a failed write), left as it is,
// and Return answers the message's OK.
TEST(ApertureProgressBar, AnUnreadableImageIsToldAsSuchAndReturnAnswersIt) {
    Scene s(2);
    // Cut short after it was added, as a copy that had not finished would be.
    std::vector<uint8_t> cut = ReadBytes(s.paths[0]);
    cut.resize(cut.size() / 3);
    WriteBytes(s.paths[0], cut);
    auto* d = ShownAtMessage(s, BatchRun::kImageFailed);
    ASSERT_NE(d, nullptr) << "the run never asked";
    tlv::test::PumpPending();
    EXPECT_TRUE(d->GetOkButton()->IsShown());
    EXPECT_FALSE(d->GetRetryButton()->IsShown());
    EXPECT_TRUE(tlv::test::PumpUntil([&] { return d->GetOkButton()->HasFocus(); })) << "OK has the keyboard";
    wxString shown = d->GetMessageText()->GetLabel();
    shown.Replace("\n", " ");  // wrapped to the dialog's width
    EXPECT_EQ(shown, "The file " + tlv::test::Named("photo1.png") +
                         " could not be read: the file is cut short. It was left as it is.");
    ExpectContentInside(*d);
    tlv::test::SaveScreenshot(d, "batch_dialog_failure");
    // Nothing moves on by itself while the message waits.
    tlv::test::PumpPending();
    EXPECT_EQ(d->Run().ImageIndex(), 0);
    Key(*d, WXK_RETURN);
    ASSERT_TRUE(RunEnds(*d));
    EXPECT_EQ(ReadBytes(s.paths[0]), cut);
    EXPECT_EQ(d->Run().ImagesWritten(), 1);
    EXPECT_EQ(d->Run().ExitStatus(), 1);
    d->Destroy();
}

}  // namespace
