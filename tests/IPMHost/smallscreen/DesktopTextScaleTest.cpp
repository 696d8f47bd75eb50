// Larger desktop text (Xft.dpi 120 and 144, as GTK takes it through gtk-xft-dpi; GDK_DPI_SCALE
// 1.25 and 1.5 come to the same) makes our texts that much larger, as GTK's own, and the
// controls that hold them grow with them: each text as drawn is no smaller than at 96 dpi and
// lies whole inside its control, and the window still opens inside a 1024x768 work area, its
// panels scrolling what does not fit, its tool row whole in every language. Before, our fonts held their pixel heights in whole
// points measured at the desktop's resolution: at 144 dpi most of our texts came out smaller.
// On a desktop of GDK_SCALE=2 with GDK_DPI_SCALE=0.5 (ctest's ".gdk_scale_2" entry) nothing of
// ours changes, whatever the server's Xft.dpi says.
#include "IPMHost/mainwindow/MainWindowScene.h"
#include "IPMHost/mainwindow/PhotoFacts.h"

#include "IPMHost/FilterBrowser.h"
#include "IPMHost/SettingsDialog.h"
#include "controls/ComboBox.h"
#include "controls/FontHelper.h"
#include "controls/FoldPanel.h"
#include "controls/InkContrast.h"
#include "controls/ScrollPanel.h"
#include "controls/ShadowLabel.h"
#include "controls/Slider.h"
#include "controls/ToolBarButton.h"
#include "controls/Twirler.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "preview/Preview.h"
#include "preview/PreviewControlPanel.h"
#include "support/DesktopTextSize.h"
#include "support/HangGuard.h"
#include "support/TextsIn.h"

#include <gtest/gtest.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

std::string Text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The ink of a text inside `box` of a shot of the window that draws it: on each row, the pixels
// that stand out from the row's commonest shade (the face under a line of text is one shade
// across, and letters cover less than half of it).
tlv::test::Ink InkOfText(const wxImage& shot, const wxRect& box) {
    std::map<int, double> ground;
    for (int y = box.y; y <= box.GetBottom(); ++y) {
        std::map<unsigned long, int> count;
        for (int x = box.x; x <= box.GetRight(); ++x)
            ++count[(unsigned long)(shot.GetRed(x, y)) << 16 | shot.GetGreen(x, y) << 8 | shot.GetBlue(x, y)];
        const auto most = std::max_element(count.begin(), count.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        ground[y] = tlv::test::Luminance(int(most->first >> 16), int(most->first >> 8 & 255), int(most->first & 255));
    }
    return tlv::test::InkOver(shot, box, [&](int, int y) { return ground[y]; });
}

// A text of ours: the window that draws it, the rectangle of its control in that window (the
// text must stay whole inside it) and, where the control holds more, the part the text is
// looked for in; `apart`: a part of the control the text must keep off (a slider's name, its
// value field).
struct Label {
    std::string name;
    wxWindow* window = nullptr;
    wxRect control, search, apart;
    int extent = 0;  // where the control may be as narrow as its text: the text's width in its font
    std::function<wxRect(const wxImage&)> locate;  // the part to look in, found in the shot
};
Label Text(const std::string& name, wxWindow* window, const wxRect& control, const wxRect& search = {},
           const wxRect& apart = {}, int extent = 0, std::function<wxRect(const wxImage&)> locate = {}) {
    return Label{name, window, control, search, apart, extent, std::move(locate)};
}

struct Measured {
    int width = 0, height = 0;
};

// Measures each label as drawn and checks it against the same label at 96 dpi (`at96`, filled on
// the first round): at `scale` times the size, within the roundings of whole points and pixels,
// and never smaller; whole inside its control.
void CheckLabels(const std::vector<Label>& labels, double scale, std::map<std::string, Measured>& at96,
                 const std::string& tag) {
    for (const Label& label : labels) {
        SCOPED_TRACE(label.name);
        ASSERT_NE(label.window, nullptr);
        const wxImage shot = tlv::test::CaptureWindow(label.window);
        ASSERT_TRUE(shot.IsOk());
        const wxRect search = label.locate ? label.locate(shot) : label.search.IsEmpty() ? label.control : label.search;
        const wxRect inShot = search.Intersect(wxRect(shot.GetSize()));
        const tlv::test::Ink ink = InkOfText(shot, inShot);
        std::string file = "text-scale-" + tag + "-" + label.name;
        std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
        tlv::test::SaveScreenshot(shot.GetSubImage(wxRect(label.control).Inflate(3).Intersect(wxRect(shot.GetSize()))), file);
        ASSERT_GT(ink.pixels, 10) << "the text shows";
        const wxRect box = ink.Box();
        // Whole inside: a text the control cuts reaches its edge.
        EXPECT_TRUE(wxRect(label.control).Deflate(1).Contains(box))
            << "ink at " << Text(box) << " in a control at " << Text(label.control);
        if (label.extent > 0) {
            EXPECT_GE(box.width, label.extent - 4) << "the text's width in its font";
        }
        if (!label.apart.IsEmpty()) {
            EXPECT_FALSE(box.Intersects(label.apart)) << "ink at " << Text(box) << " over " << Text(label.apart);
        }
        const Measured now{box.width, box.height};
        if (!at96.count(label.name)) {
            at96[label.name] = now;
            continue;
        }
        const Measured was = at96[label.name];
        EXPECT_GE(now.height, was.height);
        EXPECT_GE(now.width, was.width);
        // Whole points and pixels round: a line of 11 pixels at 96 dpi is 7 points, 16.5 pixels
        // at 144 dpi, 16 or 17 as drawn.
        EXPECT_GE(now.height, std::floor(was.height * scale * 0.85)) << was.height << " px at 96 dpi";
        EXPECT_GE(now.width, std::floor(was.width * scale * 0.85)) << was.width << " px at 96 dpi";
        EXPECT_LE(now.width, std::ceil(was.width * scale * 1.15) + 2) << was.width << " px at 96 dpi";
    }
}

// Where `w` stands in `top`'s client area.
wxRect RectIn(const wxWindow* w, const wxWindow* top) {
    return wxRect(top->ScreenToClient(w->GetScreenPosition()), w->GetSize());
}

// The main window's texts: the filter names, a slider's name and value, "Image 1 of 4", the
// photo's facts, OK's label and a quick-save slot.
std::vector<Label> MainWindowLabels(IPMHostDialog* w) {
    std::vector<Label> labels;
    // The list is taller than the panel that scrolls it: its rows as the panel shows them.
    IPMHostFilterbrowser* browser = w->GetBrowser();
    wxWindow* list = w->GetBrowserPanel();
    const wxPoint origin = list->ScreenToClient(browser->GetScreenPosition());
    const int row = browser->GetRowHeight();
    for (int r : {1, 2, 12}) {  // Bi-Color Filters, Bi-Color User Defined, Dynamic Skin Softener
        const wxRect line(origin.x, origin.y + r * row, browser->GetClientSize().x, row);
        labels.push_back(Text("filter row " + std::to_string(r), list, line));
    }
    Slider* slider = mainwindow::Find<Slider>(w->GetFilterHost(), "Strength");
    if (slider != nullptr) {
        const controls::SliderParts& parts = slider->GetParts();
        const wxRect client(slider->GetClientSize());
        // The name on the row above the track, left of the value field; the value inside the field.
        labels.push_back(Text("slider name", slider, client, wxRect(0, 0, parts.field.x, parts.track.y), parts.field));
        labels.push_back(Text("slider value", slider, parts.field));
    }
    DialogButtonPanel* buttons = w->GetButtonRow();
    labels.push_back(
        Text("Image 1 of 4", buttons, wxRect(buttons->GetClientSize()), wxRect(buttons->ImageNumberRect()).Inflate(2)));
    wxWindow* ok = wxWindow::FindWindowByName("OK", buttons);
    // Its face's rim stands out from the face: the label inside it.
    if (ok) labels.push_back(Text("OK", ok, wxRect(ok->GetClientSize()).Deflate(2), wxRect(ok->GetClientSize()).Deflate(3)));
    Preview* preview = w->GetPreview();
    const wxRect pane = preview->GetPaneRect(1);
    // The facts' line on the tab under the frame.
    labels.push_back(Text("photo facts", preview, wxRect(preview->GetClientSize()), {}, {}, 0,
                          [pane](const wxImage& shot) { return mainwindow::FactsUnder(shot, pane).box; }));
    return labels;
}

}  // namespace

TEST(DesktopTextScale, OurTextsGrowWithTheDesktopsTextAndStayWholeInsideTheirControls) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.width > 1024 || work.height > 768) GTEST_SKIP() << "needs a screen of 1024x768 (with-display.sh --screen)";
    // The shots are read in the display's pixels, where a doubled desktop draws each twice.
    if (tlv::test::DesktopTextSize::WindowScale() != 1) GTEST_SKIP() << "a desktop of GDK_SCALE=1";
    struct Row {
        double dpi, scale;
    };
    std::map<std::string, Measured> at96;
    for (const Row& r : {Row{96, 1.0}, Row{120, 1.25}, Row{144, 1.5}}) {
        SCOPED_TRACE(testing::Message() << "Xft.dpi " << r.dpi);
        const tlv::test::DesktopTextSize size(r.dpi);
        ASSERT_EQ(FontHelper::TextScale(), r.scale);
        const std::string tag = std::to_string(int(r.dpi));
        SceneOptions o = mainwindow::LabelledScene();
        o.width = 480, o.height = 320;  // a frame wide enough for the whole facts line
        Scene scene(o);
        scene.Show();
        IPMHostDialog* w = scene.Window();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
        ASSERT_TRUE(mainwindow::WaitUntilPainted(w));
        tlv::test::SaveScreenshot(w, "text-scale-main-" + tag);

        // The window inside the work area, each part whole inside the window; the side column
        // scrolls what it cannot show.
        EXPECT_TRUE(work.Contains(w->GetScreenRect())) << Text(w->GetScreenRect()) << " on " << Text(work);
        const wxRect inside(w->GetClientSize());
        for (wxWindow* part : {static_cast<wxWindow*>(w->GetControlPanel()), static_cast<wxWindow*>(w->GetPreview()),
                               static_cast<wxWindow*>(w->GetNameBar()), static_cast<wxWindow*>(w->GetSidePanel()),
                               static_cast<wxWindow*>(w->GetButtonRow())})
            EXPECT_TRUE(inside.Contains(RectIn(part, w))) << part->GetName() << " at " << Text(RectIn(part, w));
        if (r.scale >= 1.5) {
            EXPECT_TRUE(w->GetSidePanel()->IsScrollBarShown()) << "the side column scrolls";
            EXPECT_GT(w->GetSidePanel()->GetVirtualHeight(), w->GetSidePanel()->GetPageHeight());
        }
        ASSERT_NE(mainwindow::Find<Slider>(w->GetFilterHost(), "Strength"), nullptr);
        CheckLabels(MainWindowLabels(w), r.scale, at96, tag);
        // The quick-save strip at the column's end.
        w->GetSidePanel()->ScrollToEnd();
        QuickSaveSlotPanel* slots = w->GetQuickSavePanel();
        ASSERT_TRUE(tlv::test::PumpUntil([&] {
            return slots->IsShownOnScreen() && w->GetSidePanel()->GetScreenRect().Contains(slots->GetScreenRect());
        })) << Text(slots->GetScreenRect()) << " in " << Text(w->GetSidePanel()->GetScreenRect());
        const wxRect strip = RectIn(slots, w->GetSidePanel());
        CheckLabels({Text("Default Settings", w->GetSidePanel(), wxRect(strip.x, strip.y, strip.width, slots->RowHeight()))},
                    r.scale, at96, tag);

        // A message's text and the Settings dialog's labels.
        {
            auto* message = new MessageDialog(w, "Talvane", "The photo could not be written: the disk is full.", wxOK);
            message->Show();
            ASSERT_TRUE(tlv::test::PumpUntil([&] { return message->GetMessage()->IsShownOnScreen(); }));
            wxStaticText* text = message->GetMessage();
            const wxRect at = RectIn(text, message);
            int width = 0;
            text->GetTextExtent(text->GetLabel(), &width, nullptr);
            CheckLabels({Text("message", message, wxRect(message->GetClientSize()), wxRect(at).Inflate(2), {}, width)},
                        r.scale, at96, tag);
            message->Destroy();
        }
        {
            std::vector<int> order{0, 1, 2, 3, 4, 5, 6};
            auto* settings = new SettingsDialog(w, order);
            settings->Show();
            ASSERT_TRUE(tlv::test::PumpUntil([&] { return settings->GetChoice(0)->IsShownOnScreen(); }));
            wxWindow* page = settings->GetChoice(0)->GetParent();
            wxStaticText* first = nullptr;
            for (wxWindow* child : page->GetChildren())
                if (auto* t = dynamic_cast<wxStaticText*>(child); t && !first) first = t;
            ASSERT_NE(first, nullptr);
            const wxRect at = RectIn(first, page);
            // The label beside its list, whole in the page and off the list.
            CheckLabels({Text("Settings label", page, wxRect(page->GetClientSize()),
                              wxRect(at.x, at.y, settings->GetChoice(0)->GetPosition().x - at.x, at.height).Inflate(0, 2),
                              settings->GetChoice(0)->GetRect())},
                        r.scale, at96, tag);
            settings->Destroy();
        }
    }
}

// The tool row above the preview (the list's buttons, "View:" and its buttons, the Preview
// check box, "Mode:" and its list, the four tool buttons) stays whole at larger desktop text in
// every language: each control inside the row and the window, none over another, the mode list
// as wide as its longest entry. Where the row has room to spare its groups stand as far apart as
// ever; only where it has none do the gaps between them give way. Before, Italian at 125 % and
// 150 % and Spanish at 150 % cut the last tool buttons off at the row's right end. Japanese and
// Korean are left out: this machine has no font for them.
TEST(DesktopTextScale, TheToolRowStaysWholeInEveryLanguage) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.width > 1024 || work.height > 768) GTEST_SKIP() << "needs a screen of 1024x768 (with-display.sh --screen)";
    if (tlv::test::DesktopTextSize::WindowScale() != 1) GTEST_SKIP() << "a desktop of GDK_SCALE=1";
    using Case = std::tuple<const char*, const char*>;
    for (const double dpi : {96.0, 120.0, 144.0}) {
        for (const auto& [language, region] :
             {Case{"en", "us"}, Case{"de", "de"}, Case{"fr", "fr"}, Case{"es", "es"}, Case{"it", "it"}}) {
            SCOPED_TRACE(testing::Message() << language << " at Xft.dpi " << dpi);
            const tlv::test::DesktopTextSize size(dpi);
            const tlv::test::TextsIn texts(language, region);
            SceneOptions o;
            o.images = 2;
            Scene scene(o);  // the language's first filter, as a first start shows it
            scene.Show();
            IPMHostDialog* w = scene.Window();
            ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
            PreviewControlPanel* panel = w->GetControlPanel();
            const wxRect row = RectIn(panel, w);
            EXPECT_TRUE(wxRect(w->GetClientSize()).Contains(row)) << "the row at " << Text(row);
            std::vector<wxWindow*> controls;
            for (wxWindow* c : panel->GetChildren())
                if (c->IsShown()) controls.push_back(c);
            ASSERT_EQ(controls.size(), 10u) << "two bars, two labels, the check box, the list, four tools";
            std::sort(controls.begin(), controls.end(),
                      [](const wxWindow* a, const wxWindow* b) { return a->GetPosition().x < b->GetPosition().x; });
            for (size_t i = 0; i < controls.size(); ++i) {
                const wxRect at = RectIn(controls[i], w);
                EXPECT_TRUE(row.Contains(at)) << controls[i]->GetName() << " at " << Text(at) << " in a row " << Text(row);
                // A row short of room squeezes its controls before it pushes them off its end.
                EXPECT_GE(at.width, controls[i]->GetBestSize().x) << controls[i]->GetName() << " at " << Text(at);
                if (i + 1 < controls.size()) {
                    const wxRect next = RectIn(controls[i + 1], w);
                    EXPECT_LT(at.GetRight(), next.x) << controls[i]->GetName() << " at " << Text(at) << " under "
                                                     << controls[i + 1]->GetName() << " at " << Text(next);
                }
            }
            ComboBox* modes = panel->GetModes();
            EXPECT_GE(modes->GetSize().x, modes->ComputeBestWidth()) << "the mode list shows its longest entry";
            // At 100 % every language has room, and where the row has some to spare between the
            // list and the arrow button, the check box and "Mode:" stand as far apart as ever.
            const int spare = panel->GetToolButton(0)->GetPosition().x - modes->GetRect().GetRight() - 1 - 8;
            if (dpi == 96 || spare > 0) {
                EXPECT_EQ(controls[3]->GetPosition().x - controls[2]->GetRect().GetRight() - 1, 60)
                    << "before the check box; " << spare << " px to spare";
                EXPECT_EQ(controls[4]->GetPosition().x - controls[3]->GetRect().GetRight() - 1, 60)
                    << "before the modes label; " << spare << " px to spare";
            }
            tlv::test::SaveScreenshot(w, "text-scale-tool-row-" + std::string(language) + "-" + std::to_string(int(dpi)));
        }
    }
}

// GDK_SCALE=2 with GDK_DPI_SCALE=0.5, the usual setting of a screen of twice the pixels, whose
// Xft.dpi is 192: GTK's text is at 96 dpi of a logical pixel, and so is ours, as before. Where the
// server's Xft.dpi stayed 96, GTK's own text is halved; ours is not: our layouts' texts are as
// small as they read already. Each font's line is the pixel height it asks for, in logical
// pixels, and every control that holds text has the same size on both.
TEST(DesktopTextScale, OnADoubledDesktopOurTextsAreAsAtNinetySixDpi) {
    if (tlv::test::DesktopTextSize::WindowScale() != 2) GTEST_SKIP() << "needs GDK_SCALE=2 (ctest's .gdk_scale_2 entry)";
    std::vector<std::vector<int>> sizes;
    for (const double dpi : {192.0, 96.0}) {
        SCOPED_TRACE(testing::Message() << "Xft.dpi " << dpi);
        const tlv::test::DesktopTextSize size(dpi);
        EXPECT_EQ(FontHelper::TextScale(), 1.0);
        std::vector<int> seen;
        for (const int height : {9, 10, 11, 12, 15}) {
            wxScreenDC dc;
            dc.SetFont(FontHelper::MakeFont(height, height == 10));
            EXPECT_LE(dc.GetCharHeight(), height) << height << " px";
            EXPECT_GE(dc.GetCharHeight(), height - 2) << height << " px";
            seen.push_back(dc.GetCharHeight());
            seen.push_back(dc.GetTextExtent("Image 1 of 4").x);
        }
        SceneOptions o;
        o.images = 4;
        o.settings = [](wxConfigBase& config) { config.Write("ShowQSS", 1L); };
        o.parameters = [](DynamicParameters& p) { p.SetString("SelectedFilter", "tlv3::BWConversion", false); };
        Scene scene(o);
        scene.Show();
        IPMHostDialog* w = scene.Window();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return w->IsShownOnScreen(); }));
        Slider* slider = mainwindow::Find<Slider>(w->GetFilterHost(), "Strength");
        ASSERT_NE(slider, nullptr);
        wxWindow* ok = wxWindow::FindWindowByName("OK", w->GetButtonRow());
        ASSERT_NE(ok, nullptr);
        for (const wxSize best : {w->GetBrowser()->GetBestSize(), slider->GetBestSize(), ok->GetBestSize(),
                                  w->GetButtonRow()->ImageNumberRect().GetSize(), w->GetQuickSavePanel()->GetBestSize(),
                                  w->GetBestSize()}) {
            seen.push_back(best.x);
            seen.push_back(best.y);
        }
        seen.push_back(w->GetBrowser()->GetRowHeight());
        sizes.push_back(seen);
    }
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], sizes[1]);
}

namespace {

// Where the user sees `w`: its rectangle on the screen.
wxRect OnScreen(const wxWindow* w) { return w->GetScreenRect(); }

// The part of the side column the user sees: its sections' window less the scroll bar.
wxRect VisibleColumn(FoldPanel* column) {
    wxWindow* content = column->GetContainer();
    return wxRect(content->GetScreenPosition(), content->GetClientSize())
        .Intersect(wxRect(column->GetScreenPosition(), column->GetClientSize()));
}

// The windows the user sees in `panel`, each after its parent.
std::vector<wxWindow*> ShownIn(wxWindow* panel) {
    std::vector<wxWindow*> found{panel};
    for (std::size_t i = 0; i < found.size(); ++i)
        for (wxWindow* child : found[i]->GetChildren())
            if (child->IsShownOnScreen()) found.push_back(child);
    found.erase(found.begin());
    return found;
}

// Each text of the side column as the current filter shows it, against its control and the
// column: the filter's name in the name bar (its ink as drawn), each shown slider's name and
// value field (apart, whole inside the slider, the slider whole across the column and off its
// neighbours), each section header's title (the quick-save strip's, the loupe's, and the
// panel's own sections) inside its header and the column. Faults as lines.
std::vector<std::string> SideColumnFaults(IPMHostDialog* w) {
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& what, const wxRect& at, const wxRect& in) {
        faults.push_back(what + " at " + Text(at) + " in " + Text(in));
    };
    FoldPanel* column = w->GetSidePanel();
    const wxRect visible = VisibleColumn(column);
    const int left = visible.x, right = visible.GetRight();
    const auto across = [&](const wxRect& r) { return r.x >= left && r.GetRight() <= right; };

    ShadowLabel* name = w->GetNameBar()->GetNameLabel();
    const wxImage bar = tlv::test::CaptureWindow(name);
    const tlv::test::Ink ink = bar.IsOk() ? InkOfText(bar, wxRect(bar.GetSize())) : tlv::test::Ink{};
    if (ink.pixels <= 10) faults.push_back("the name \"" + name->GetLabel().utf8_string() + "\" shows no ink");
    else if (!wxRect(name->GetClientSize()).Deflate(1).Contains(ink.Box()))
        fault("the name \"" + name->GetLabel().utf8_string() + "\"", ink.Box(), wxRect(name->GetClientSize()));

    for (wxWindow* child : ShownIn(w->GetFilterHost()->GetCurrentPanel())) {
        if (auto* header = dynamic_cast<TwirlerButton*>(child)) {
            const wxRect title = header->GetLabelRect();
            if (!wxRect(header->GetClientSize()).Contains(title) || !across(OnScreen(header)))
                fault("the section \"" + header->GetLabel().utf8_string() + "\"'s title", title,
                      wxRect(header->GetClientSize()));
        }
        auto* slider = dynamic_cast<Slider*>(child);
        if (!slider) continue;
        const std::string label = "the slider \"" + slider->GetLabel().utf8_string() + "\"";
        if (!across(OnScreen(slider))) fault(label, OnScreen(slider), visible);
        for (wxWindow* other : slider->GetParent()->GetChildren())
            if (other != slider && other->IsShownOnScreen() && other->GetRect().Intersects(slider->GetRect()))
                fault(label + " over " + other->GetName().ToStdString(), slider->GetRect(), other->GetRect());
        // An icon-only slider shows neither name nor value.
        if (slider->GetLook().iconOnly) continue;
        const controls::SliderParts& parts = slider->GetParts();
        const wxRect client(slider->GetClientSize());
        if (!client.Contains(parts.field)) fault(label + "'s value field", parts.field, client);
        const wxString value = slider->GetValueField()->GetValue();
        if (slider->GetValueField()->GetBestSize(value).x > parts.field.width)
            fault(label + "'s value \"" + value.utf8_string() + "\"", parts.text, parts.field);
        if (slider->GetLabel().empty()) continue;
        if (!client.Contains(parts.label)) fault(label + "'s name", parts.label, client);
        // Clear of the value by the slider's gap: a name a pixel from its value reads as one word with it.
        if (parts.label.Intersects(wxRect(parts.field).Inflate(controls::kSliderLabelGap, 0)))
            fault(label + "'s name against its value", parts.label, parts.field);
    }
    for (FoldPanel* panel : {column, w->GetNavigatorSection()}) {
        FoldPanelButton* header = panel->GetLastHeader();
        const wxRect title = header->GetTitleRect();
        const wxRect inside(header->GetClientSize());
        // Across: a section scrolled out of sight is not cut.
        const wxRect seen = VisibleColumn(panel);
        const int x = header->GetScreenPosition().x + title.x;
        if (!inside.Contains(title) || x < seen.x || x + title.width - 1 > seen.GetRight())
            fault("the header \"" + header->GetLabel().utf8_string() + "\"'s title", title, inside);
    }
    return faults;
}

}  // namespace

// The side column (the filter's name, its panel, the quick-save strip and the loupe under it)
// at 100 %, 125 % and 150 % text, in each language for each of the 52 filters: every text whole
// inside its control, no slider's name over its value, nothing past the column's edge. The
// column grows with the text within what the screen leaves it; where a panel still asks for
// more, its sliders' names break into lines. At 100 % the column is as wide as ever. Before,
// the column kept its 100 % width (its panel was measured before its first filter was shown),
// the panels' boxes asked for more than 2000 pixels where a stretching space stood beside a
// label, and French at 150 % cut "Adoucisseur de peau dynamique", ran "Étendue des couleurs"
// into its "25%" and cut "Enregistrements rapides". A language at a text size a test, so that
// each part of the table runs in seconds, side by side with the others; ctest runs them on a
// 1024x768 screen and on a larger one.
class DesktopTextScaleSideColumn
    : public testing::TestWithParam<std::tuple<std::tuple<const char*, const char*>, double>> {};

TEST_P(DesktopTextScaleSideColumn, HoldsEveryFiltersTextsWhole) {
    if (tlv::test::DesktopTextSize::WindowScale() != 1) GTEST_SKIP() << "a desktop of GDK_SCALE=1";
    const auto [languageRegion, dpi] = GetParam();
    const auto [language, region] = languageRegion;
    const wxRect work = wxDisplay(0u).GetClientArea();
    const auto start = std::chrono::steady_clock::now();
    SCOPED_TRACE(testing::Message() << language << " at Xft.dpi " << dpi << " on " << Text(work));
    const tlv::test::DesktopTextSize size(dpi);
    const tlv::test::TextsIn texts(language, region);
    mainwindow::Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
    EXPECT_TRUE(work.Contains(w->GetScreenRect())) << Text(w->GetScreenRect());
    FoldPanel* column = w->GetSidePanel();
    if (dpi == 96) {
        // The quick-save strip and its margins, or the Italian panels' 285 pixels, and the bar.
        const int content = std::string(language) == "it" ? 285 : QuickSaveSlotPanel::kWidth + 2 * 7;
        EXPECT_EQ(column->GetSize().x, content + column->GetScrollBarWidth()) << "as wide as ever at 100 %";
    }
    const std::string tag = std::string("side-column-") + language + "-" + std::to_string(int(dpi)) + "-" +
                            std::to_string(work.width);
    ASSERT_EQ(w->GetFilterIds().size(), 52u);
    // Where the screen has room to spare, the column grows as far as the names ask: none breaks.
    const bool roomy = work.width >= 1280;
    int faulty = 0;
    for (const wxString& id : w->GetFilterIds()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, tlv::test::kHangGuard) << "the table runs in seconds";
        w->SelectFilter(id, false);
        tlv::test::PumpPending();
        std::vector<std::string> faults = SideColumnFaults(w);
        if (roomy)
            for (wxWindow* child : ShownIn(w->GetFilterHost()->GetCurrentPanel()))
                if (auto* slider = dynamic_cast<Slider*>(child); slider && slider->GetLabelLines().size() > 1)
                    faults.push_back("the slider \"" + slider->GetLabel().utf8_string() + "\" breaks its name");
        for (const std::string& f : faults) ADD_FAILURE() << id << ": " << f;
        if (!faults.empty() && ++faulty == 1) tlv::test::SaveScreenshot(w, tag + "-" + id.AfterLast(':').ToStdString());
    }
    w->SelectFilter(w->GetFilterIds()[0], false);
    tlv::test::PumpPending();
    ASSERT_TRUE(mainwindow::WaitUntilPainted(w));
    tlv::test::SaveScreenshot(w, tag);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndTextSizes, DesktopTextScaleSideColumn,
                         testing::Combine(testing::Values(std::make_tuple("en", "us"), std::make_tuple("de", "de"),
                                                          std::make_tuple("fr", "fr"), std::make_tuple("es", "es"),
                                                          std::make_tuple("it", "it")),
                                          testing::Values(96.0, 120.0, 144.0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(std::get<0>(info.param))) + "_" +
                                    std::to_string(int(std::get<1>(info.param))) + "dpi";
                         });
