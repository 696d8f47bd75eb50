#include "TestDriver.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/FilterBrowser.h"
#include "IPMHost/IPMHostDialog.h"
#include "IPMHost/ResultWriting.h"
#include "IPMHost/TLV3App.h"
#include "controls/Slider.h"
#include "controls/TextCtrl.h"
#include "core/DynamicParameters.h"
#include "dialogs/DialogButtonPanel.h"
#include "preview/Preview.h"
#include "preview/PreviewSeparator.h"
#include "support/GuiTest.h"
#include "support/MainWindowPainted.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/ctrlsub.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <X11/Xlib.h>

namespace testdriver {
namespace {

using Words = std::vector<std::string>;

std::vector<Words> ParseScript(const std::string& text) {
    std::vector<Words> steps;
    std::string line;
    for (const char c : text) {
        if (c == ';' || c == '\n') {
            std::istringstream in(line);
            Words w;
            for (std::string word; in >> word;) w.push_back(word);
            if (!w.empty()) steps.push_back(std::move(w));
            line.clear();
        } else {
            line += c;
        }
    }
    std::istringstream in(line);
    Words w;
    for (std::string word; in >> word;) w.push_back(word);
    if (!w.empty()) steps.push_back(std::move(w));
    return steps;
}

std::string Join(const Words& w, size_t from) {
    std::string s;
    for (size_t i = from; i < w.size(); ++i) s += (i > from ? " " : "") + w[i];
    return s;
}

std::string TypeName(const wxWindow& w) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(w).name();
    std::free(name);
    return out;
}

bool Matches(wxWindow* w, const std::string& target) {
    if (target.size() > 1 && target[0] == '#') return w->GetId() == std::atoi(target.c_str() + 1);
    return w->GetName().utf8_string() == target;
}

wxWindow* FindIn(wxWindow* w, const std::string& target) {
    if (Matches(w, target) && w->IsShownOnScreen()) return w;
    for (wxWindow* child : w->GetChildren())
        if (wxWindow* found = FindIn(child, target)) return found;
    return nullptr;
}

// The newest top-level window first: a dialog over the main window may reuse its ids.
// "A|B" finds A, else B.
wxWindow* Find(const std::string& targets) {
    std::istringstream in(targets);
    for (std::string target; std::getline(in, target, '|');)
        for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
            if (wxWindow* found = FindIn(*it, target)) return found;
    return nullptr;
}

// Runs of blanks and line breaks as one blank: a wrapped label still matches its text.
std::string Collapsed(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The invisible marks that set a name apart from a message's words (U+200E, U+200F,
        // U+202A to U+202E, U+2066 to U+2069) are no part of what it reads.
        const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
        if (b(0) == 0xE2 && ((b(1) == 0x80 && (b(2) == 0x8E || b(2) == 0x8F || (b(2) >= 0xAA && b(2) <= 0xAE))) ||
                             (b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9))) {
            i += 2;
            continue;
        }
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void CollectLabels(wxWindow* w, std::vector<std::string>* out) {
    if (!w->IsShownOnScreen()) return;
    // A text field's label is what it holds; the button row's, the image number it draws.
    const auto* field = dynamic_cast<const TextCtrl*>(w);
    const auto* row = dynamic_cast<const DialogButtonPanel*>(w);
    const wxString text = field ? field->GetValue() : row ? row->GetImageNumberText() : w->GetLabel();
    const std::string label = Collapsed(text.utf8_string());
    if (!label.empty()) out->push_back(w->GetName().utf8_string() + ": " + label);
    for (wxWindow* child : w->GetChildren()) CollectLabels(child, out);
}

int KeyCode(const std::string& name) {
    static const std::pair<const char*, int> keys[] = {
        {"Return", WXK_RETURN}, {"Escape", WXK_ESCAPE}, {"Tab", WXK_TAB},
        {"Space", WXK_SPACE},   {"Delete", WXK_DELETE},
    };
    for (const auto& [n, code] : keys)
        if (name == n) return code;
    return name.size() == 1 ? int(static_cast<unsigned char>(name[0])) : 0;
}

// The slowHandOver fault's milliseconds (0: none).
int handOverDelayMs = 0;
// The okOnHandOver fault: the window's OK is pressed as the first path is handed over, just
// before the window answers it (a start made at the first moment of the run).
bool okOnHandOver = false;

SaveFaults* ParseFaults() {
    const char* text = std::getenv("TLV_DRIVE_FAULTS");
    if (!text) return nullptr;
    static SaveFaults faults;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        const int value = eq == std::string::npos ? 1 : std::atoi(item.c_str() + eq + 1);
        if (name == "failEncodeAtRow") faults.failEncodeAtRow = value;
        else if (name == "failMetadata") faults.failMetadata = value != 0;
        else if (name == "failBeforeReplace") faults.failBeforeReplace = value != 0;
        else if (name == "writeProtected") faults.writeProtected = value;
        else if (name == "slowHandOver") handOverDelayMs = value;
        else if (name == "okOnHandOver") okOnHandOver = value != 0;
        else std::fprintf(stderr, "driver: unknown fault %s\n", name.c_str());
    }
    return &faults;
}

// Whether `top` has settled where the toolkit has it: the display server shows it at the
// toolkit's rectangle, its shown children where the toolkit placed them, and a dialog that
// asks a size for its content (the batch dialog) has that size. On its way there the
// toolkit reports passing sizes (a window manager's, the server's older ones) and the server
// lags behind the toolkit.
bool Settled(wxTopLevelWindow* top, std::string* seen) {
    const wxRect r = top->GetScreenRect();
    *seen = wxString::Format("toolkit %d %d %d %d", r.x, r.y, r.width, r.height).utf8_string();
    if (auto* batch = dynamic_cast<ApertureProgressBar*>(top); batch && r.GetSize() != batch->GetWantedSize()) {
        *seen += wxString::Format(", asked %dx%d", batch->GetWantedSize().x, batch->GetWantedSize().y).utf8_string();
        return false;
    }
    const std::vector<wxRect> shown = tlv::test::ServerRects(top->GetTitle());
    for (const wxRect& s : shown) *seen += wxString::Format(", server %d %d %d %d", s.x, s.y, s.width, s.height).utf8_string();
    if (std::find(shown.begin(), shown.end(), r) == shown.end()) return false;
    for (wxWindow* child : top->GetChildren())
        if (child->IsShown() && child->GetScreenPosition() != top->ClientToScreen(child->GetPosition())) {
            *seen += ", " + child->GetName().utf8_string() + " not yet placed";
            return false;
        }
    return true;
}

// Runs the script one phase per timer tick. The step counters move on before an action is
// taken: a click may start a modal loop that delivers the next ticks from inside it.
class Driver : public wxEvtHandler, public wxEventFilter {
public:
    Driver(TLV3App* app, std::vector<Words> steps) : app_(app), steps_(std::move(steps)), timer_(this) {
        if (const char* path = std::getenv("TLV_DRIVE_LOG")) log_ = std::fopen(path, "a");
        if (const char* limit = std::getenv("TLV_DRIVE_STEP_LIMIT"); limit && std::atol(limit) > 0)
            stepLimitMs_ = 1000 * std::atol(limit);
        Bind(wxEVT_TIMER, &Driver::OnTick, this);
        wxEvtHandler::AddFilter(this);
        clock_.Start();
        timer_.Start(kTickMs);
    }
    ~Driver() override {
        timer_.Stop();
        wxEvtHandler::RemoveFilter(this);
        if (log_) std::fclose(log_);
    }
    // Notes the window the toolkit last saw the pointer over.
    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        // The application's idle event comes once per pass of the loop that found nothing
        // else to do; the toolkit shows its logged messages right after it.
        if (t == wxEVT_IDLE && event.GetEventObject() == wxTheApp) ++appIdles_;
        if (t == wxEVT_MOTION || t == wxEVT_ENTER_WINDOW)
            if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) pointerWindow_ = w;
        // Where the keyboard focus goes, for tests that send keys from outside.
        wxWindow* focused = t == wxEVT_SET_FOCUS ? dynamic_cast<wxWindow*>(event.GetEventObject()) : nullptr;
        if (wxWindow* top = focused ? wxGetTopLevelParent(focused) : nullptr) {
            const wxRect r = focused->GetScreenRect();
            const std::string name = focused->GetName().utf8_string() + " #" + std::to_string(focused->GetId());
            Log("focus " + TypeName(*focused) + " " + name + " in " + top->GetName().utf8_string() + " at " +
                std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
                std::to_string(r.height));
            // What the change repaints (the rings of the controls that gained and lost the
            // focus) is drawn in the next frame of the window's top-level window. One pixel
            // of that window is repainted too, so that a change that repaints nothing still
            // has its frame.
            focusTop_ = top;
            focusName_ = name;
            focusFramePending_ = true;
            top->RefreshRect(wxRect(0, 0, 1, 1), false);
        }
        if (t == wxEVT_PAINT)
            if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) Painted(wxGetTopLevelParent(w));
        // Each place the toolkit was told a top-level window stands at, for tests that tell one.
        if (t == wxEVT_MOVE)
            if (auto* top = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
                moves_.emplace_back(top->GetName().utf8_string(), static_cast<wxMoveEvent&>(event).GetPosition());
        return Event_Skip;
    }
    void Log(const std::string& text) {
        FILE* f = log_ ? log_ : stderr;
        std::fprintf(f, "driver: %s\n", text.c_str());
        std::fflush(f);
    }

private:
    static constexpr int kTickMs = 20;
    static constexpr int kDragMoves = 8;

    // A paint inside `top`: the frame it belongs to ends before the next event is handled.
    void Painted(wxWindow* top) {
        if (focusFramePending_ && top == focusTop_.get()) {
            focusFramePending_ = false;
            CallAfter([this, name = focusName_] {
                ServerCaughtUp();
                Log("focus drawn " + name);
            });
        }
        for (auto& [window, painted] : drawing_)
            if (window.get() == top) painted = true;
    }

    // Every request is sent and the server has carried it out: a grab of the screen from
    // another connection shows the toolkit's drawing, and the events the server sent meanwhile
    // wait in the queue.
    static void ServerCaughtUp() {
        if (Display* display = wxGetX11Display()) XSync(display, False);
    }

    void OnTick(wxTimerEvent&) {
        if (inTick_ || next_ >= steps_.size()) return;
        inTick_ = true;
        const Words step = steps_[next_];
        std::function<void()> action;
        bool done = false;
        std::string failure;
        Run(step, &action, &done, &failure);
        if (!failure.empty()) {
            Log("step " + std::to_string(next_ + 1) + " (" + Join(step, 0) + ") failed: " + failure);
            std::fflush(nullptr);
            std::_Exit(3);
        }
        if (done) {
            Log("step " + std::to_string(next_ + 1) + " done: " + Join(step, 0));
            ++next_;
            phase_ = 0;
            arrived_ = false;
            idlesAtStart_ = appIdles_;
            arrivalTicks_ = 0;
            seen_.clear();
            drawing_.clear();
            clock_.Start();
            if (next_ == steps_.size()) timer_.Stop();
        } else if (clock_.Time() > stepLimitMs_) {
            Log("step " + std::to_string(next_ + 1) + " (" + Join(step, 0) + ") timed out" +
                (seen_.empty() ? "" : "; last seen: " + seen_));
            std::fflush(nullptr);
            std::_Exit(3);
        }
        inTick_ = false;
        if (action) action();
    }

    // Point at fraction (fx, fy) of the window, on the screen; "thumb": a slider's thumb;
    // "track F": fraction F along a slider's track; "item N": the middle of a list's row N.
    static wxPoint At(wxWindow* w, const Words& s, size_t i) {
        if (s.size() > i && s[i] == "thumb")
            if (auto* slider = dynamic_cast<Slider*>(w)) {
                const wxRect& t = slider->GetThumbRect();
                return slider->ClientToScreen(wxPoint(t.x + slider->GetThumbHeight() - 1, t.y + 3));
            }
        if (s.size() > i + 1 && s[i] == "track")
            if (auto* slider = dynamic_cast<Slider*>(w)) {
                const wxRect& t = slider->GetParts().track;
                const double f = std::atof(s[i + 1].c_str());
                return slider->ClientToScreen(wxPoint(t.x + int(f * (t.width - 1) + 0.5), t.y + t.height / 2));
            }
        if (s.size() > i + 1 && s[i] == "item")
            if (auto* list = dynamic_cast<wxVListBox*>(w)) {
                const wxRect row = list->GetItemRect(size_t(std::atoi(s[i + 1].c_str())));
                return list->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + row.height / 2));
            }
        double fx = 0.5, fy = 0.5;
        if (s.size() >= i + 2) fx = std::atof(s[i].c_str()), fy = std::atof(s[i + 1].c_str());
        const wxRect r = w->GetScreenRect();
        return wxPoint(r.x + int(fx * (r.width - 1) + 0.5), r.y + int(fy * (r.height - 1) + 0.5));
    }

    // Moves the pointer to `p` over `w` until the toolkit reports it there: a window shown
    // but not yet mapped by the X server would miss a click. The move is repeated, one pixel
    // to and fro, every few ticks.
    bool Arrived(wxWindow* w, const wxPoint& p, std::function<void()>* action) {
        if (arrived_) return true;
        if (arrivalTicks_ > 0)
            for (wxWindow* at = pointerWindow_.get(); at; at = at->GetParent())
                if (at == w) {
                    arrived_ = true;
                    arrivalTicks_ = 0;
                    return true;
                }
        if (arrivalTicks_++ % 10 == 0) {
            pointerWindow_ = nullptr;
            const wxPoint q = p + wxPoint(arrivalTicks_ / 10 % 2, 0);
            *action = [this, q] { sim_.MouseMove(q); };
        }
        return false;
    }

    // Decides what the current phase of `s` does: `action` is taken after the counters moved
    // on; `done` ends the step.
    void Run(const Words& s, std::function<void()>* action, bool* done, std::string* failure) {
        const std::string& verb = s[0];
        auto need = [&](size_t n) {
            if (s.size() < n) *failure = "too few words";
            return s.size() >= n;
        };
        if (verb == "wait" || verb == "gone") {
            if (need(2)) *done = (Find(s[1]) != nullptr) == (verb == "wait");
        } else if (verb == "enabled") {
            if (!need(2)) return;
            wxWindow* w = Find(s[1]);
            *done = w && w->IsEnabled();
        } else if (verb == "waitshown") {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* main = dynamic_cast<IPMHostDialog*>(top))
                    *done = main->IsShownOnScreen() && !main->IsImageLoading() &&
                            (main->GetImageCount() == 0 ||
                             (!main->IsSwitchInProgress() && (main->IsPreviewReady() || main->GetUnreadableReason() != 0)));
        } else if (verb == "active") {
            if (!need(2)) return;
            wxWindow* w = Find(s[1]);
            auto* top = w ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w)) : nullptr;
            wxWindow* focus = wxWindow::FindFocus();
            *done = top && top->IsActive() && focus && wxGetTopLevelParent(focus) == top;
        } else if (verb == "tabstop") {
            if (!need(2)) return;
            wxWindow* w = Find(s[1]);
            *done = w && w->AcceptsFocusFromKeyboard();
        } else if (verb == "drawn") {
            const auto rendered = [] {
                for (wxWindow* top : wxTopLevelWindows)
                    if (auto* main = dynamic_cast<IPMHostDialog*>(top);
                        main && main->IsShownOnScreen() && !tlv::test::MainWindowPainted(main))
                        return false;
                return true;
            };
            if (phase_ == 0) {
                if (!rendered()) return;
                // Every shown window painted anew, each in a frame of its own top-level window.
                drawing_.clear();
                for (wxWindow* top : wxTopLevelWindows)
                    if (top->IsShownOnScreen()) drawing_.emplace_back(top, false);
                for (auto& [top, painted] : drawing_) top->Refresh();
                phase_ = 1;
                return;
            }
            for (const auto& [top, painted] : drawing_)
                if (top && !painted) return;
            // A paint may start work (a zoomed preview makes its tiles when it paints): then
            // the rendering is waited for and everything painted again.
            if (!rendered()) {
                phase_ = 0;
                return;
            }
            ServerCaughtUp();
            *done = true;
        } else if (verb == "layout") {
            if (!need(2)) return;
            wxWindow* w = Find(s[1]);
            auto* top = w ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w)) : nullptr;
            if (!top || !Settled(top, &seen_)) {
                if (s.size() > 2 && s[2] == "now") *failure = "not settled: " + (top ? seen_ : "no window");
                return;
            }
            wxRect content;
            for (wxWindow* child : top->GetChildren())
                if (child->IsShown()) content = content.IsEmpty() ? child->GetScreenRect() : content.Union(child->GetScreenRect());
            const wxRect r = top->GetScreenRect();
            Log(wxString::Format("layout %s %d %d %d %d content %d %d %d %d", top->GetName(), r.x, r.y, r.width,
                                 r.height, content.x, content.y, content.width, content.height)
                    .utf8_string());
            *done = true;
        } else if (verb == "click" || verb == "dclick") {
            if (!need(2)) return;
            wxWindow* w = Find(s[1]);
            if (!w || !w->IsEnabled()) return;  // waits for it: a disabled one drops the click
            if (!Arrived(w, At(w, s, 2), action)) return;
            *done = true;
            const bool twice = verb == "dclick";
            *action = [this, twice] { twice ? sim_.MouseDblClick() : sim_.MouseClick(); };
        } else if (verb == "hover") {
            if (!need(2)) return;
            wxWindow* w = Find(s[1]);
            if (!w || !w->IsEnabled()) return;
            *done = Arrived(w, At(w, s, 2), action);
        } else if (verb == "choice") {
            if (!need(3)) return;
            auto* list = dynamic_cast<wxItemContainerImmutable*>(Find(s[1]));
            if (!list) return;
            seen_ = "entry " + std::to_string(list->GetSelection());
            *done = list->GetSelection() == std::atoi(s[2].c_str());
            if (*done) Log("choice " + s[1] + " " + s[2]);
        } else if (verb == "drag") {
            if (!need(6)) return;
            wxWindow* w = Find(s[1]);
            if (!w || !w->IsEnabled()) return;
            const wxPoint from = At(w, s, 2), to = At(w, s, 4);
            if (!Arrived(w, from, action)) return;
            const int phase = ++phase_;
            if (phase == 1) {
                *action = [this] { sim_.MouseDown(); };
            } else if (phase <= 1 + kDragMoves) {
                const int k = phase - 1;
                const wxPoint p = from + wxPoint((to.x - from.x) * k / kDragMoves, (to.y - from.y) * k / kDragMoves);
                *action = [this, p] { sim_.MouseMove(p); };
            } else {
                *done = true;
                *action = [this] { sim_.MouseUp(); };
            }
        } else if (verb == "filter") {
            if (!need(2)) return;
            ClickFilter(s[1], action, done, failure);
        } else if (verb == "key") {
            if (!need(2)) return;
            const int code = KeyCode(s[1]);
            if (!code) {
                *failure = "unknown key";
                return;
            }
            *done = true;
            *action = [this, code] { sim_.Char(code); };
        } else if (verb == "waittext" || verb == "texts") {
            if (!need(verb == "texts" ? 2 : 3)) return;
            wxWindow* w = Find(s[1]);
            if (!w) return;
            std::vector<std::string> labels;
            CollectLabels(w, &labels);
            const std::string text = Collapsed(Join(s, 2));
            for (const std::string& l : labels) {
                if (verb == "texts") Log("text " + l);
                else if (l.find(text) != std::string::npos) *done = true;
            }
            if (verb == "texts") *done = true;
            if (*done && verb == "waittext") {
                for (const std::string& l : labels) Log("text " + l);
            }
        } else if (verb == "caption") {
            if (!need(3)) return;
            auto* preview = dynamic_cast<Preview*>(Find(s[1]));
            if (!preview) return;
            const std::string caption = Collapsed(preview->GetPaneLabel1().utf8_string());
            if (preview->IsCaption1Shown() && caption == Join(s, 2)) {
                Log("caption " + caption + " | " + Collapsed(preview->GetPaneLabel2().utf8_string()));
                *done = true;
            }
        } else if (verb == "shot") {
            if (!need(3)) return;
            wxWindow* w = Find(s[1]);
            if (!w) return;
            *done = true;
            const std::string name = s[2];
            *action = [this, w, name] {
                const std::string path = tlv::test::SaveScreenshot(wxGetTopLevelParent(w), name);
                if (path.empty()) {
                    Log("screenshot failed: " + name);
                    std::fflush(nullptr);
                    std::_Exit(3);
                }
                Log("screenshot " + path);
            };
        } else if (verb == "original") {
            if (!need(2)) return;
            auto* preview = dynamic_cast<Preview*>(Find(s[1]));
            if (!preview) return;
            const PreviewViewState& view = preview->GetViewState();
            const int mode = view.viewMode;
            seen_ = "view " + std::to_string(mode);
            if (s.size() > 2 && mode != std::atoi(s[2].c_str())) return;
            *done = true;
            const bool split = PreviewGeometry::SplitView(mode);
            std::string line = "original " + s[1] + " " + std::to_string(mode);
            if (mode == PreviewGeometry::kViewFiltered || !preview->IsImageOpen()) {
                Log(line + " none");
                return;
            }
            // Pane 1 holds the unfiltered photo (or, split, its unfiltered side).
            wxRect shown = view.DisplayRect(view.imageRect);
            if (split)
                if (PreviewSeparator* separator = preview->GetSeparator())
                    shown.Intersect(separator->GetRegion(1).GetBox());
            shown.Offset(view.pane1.GetTopLeft());
            const wxPoint inWindow = preview->ClientToScreen(shown.GetTopLeft()) -
                                     wxGetTopLevelParent(preview)->GetScreenPosition();
            Log(line + wxString::Format(" %d %d %d %d", inWindow.x, inWindow.y, shown.width, shown.height).utf8_string());
        } else if (verb == "touch") {
            if (!need(2)) return;
            std::ofstream(s[1]).put('\n');
            *done = true;
        } else if (verb == "waitfile") {
            if (!need(2)) return;
            *done = std::ifstream(s[1]).good();
        } else if (verb == "waitint") {
            if (!need(3)) return;
            DynamicParametersHostIPM* params = app_->Host() ? app_->Host()->Parameters() : nullptr;
            int value = 0;
            *done = params && params->ReadInt(wxString::FromUTF8(s[1]), &value) && value == std::atoi(s[2].c_str());
        } else if (verb == "waiting") {
            // A later start's waiting window, and how long after the start of its wait it showed.
            const LaterStartWait* wait = app_->Waiting();
            if (!wait || !wait->ShownAfter()) return;
            Log("waiting window shown " + std::to_string(wait->ShownAfter()->count()) + " ms after its wait began");
            *done = true;
        } else if (verb == "heard") {
            // The toolkit was told that top-level window NAME stands at X Y, at any time so far.
            if (!need(4)) return;
            const std::pair<std::string, wxPoint> move(s[1], wxPoint(std::atoi(s[2].c_str()), std::atoi(s[3].c_str())));
            *done = std::find(moves_.begin(), moves_.end(), move) != moves_.end();
        } else if (verb == "hold") {
            if (!need(3)) return;
            std::ofstream(s[1]).put('\n');
            while (!std::ifstream(s[2]).good()) {
                if (clock_.Time() > stepLimitMs_) {
                    *failure = "no " + s[2];
                    return;
                }
                wxMilliSleep(2);
            }
            *done = true;
        } else if (verb == "idle") {
            // The display server first answers all that was asked of it, so that what it sent by
            // then (a change of the keyboard focus) is among what the loop handles before it goes
            // idle. Two passes: the first may have begun before the step did.
            if (phase_++ == 0) {
                ServerCaughtUp();
                idlesAtStart_ = appIdles_;
                return;
            }
            *done = appIdles_ - idlesAtStart_ >= 2;
        } else if (verb == "assert") {
            // A failed check of the toolkit's own, as a misuse of it makes one (the width of an
            // image that holds none), and one of the program's.
            *done = true;
            *action = [] {
                wxImage().GetWidth();
                wxFAIL_MSG("the driver fails a check on purpose");
            };
        } else if (verb == "misuse") {
            // A misuse of GTK itself, which GTK says on the terminal as a critical.
            *done = true;
            *action = [] {
                using Show = void (*)(void*);
                if (const auto show = reinterpret_cast<Show>(dlsym(RTLD_DEFAULT, "gtk_widget_show"))) show(nullptr);
            };
        } else if (verb == "pause") {
            if (!need(2)) return;
            *done = phase_++ >= std::atoi(s[1].c_str());
        } else {
            *failure = "unknown step";
        }
    }

    void ClickFilter(const std::string& id, std::function<void()>* action, bool* done, std::string* failure) {
        IPMHostFilterbrowser* browser = nullptr;
        for (wxWindow* top : wxTopLevelWindows) {
            std::vector<wxWindow*> todo{top};
            while (!todo.empty() && !browser) {
                wxWindow* w = todo.back();
                todo.pop_back();
                if (auto* b = dynamic_cast<IPMHostFilterbrowser*>(w); b && b->IsShownOnScreen()) browser = b;
                for (wxWindow* c : w->GetChildren()) todo.push_back(c);
            }
        }
        if (!browser || browser->GetLayout().rows.empty()) return;
        const std::vector<wxString> ids = browser->GetCategoryItemIds();
        size_t row = 0;
        while (row < ids.size() && ids[row].utf8_string() != id) ++row;
        if (row == ids.size() || row >= browser->GetLayout().rows.size()) {
            *failure = "the shown category has no " + id;
            return;
        }
        const wxRect item = browser->GetLayout().rows[row].item;
        const wxPoint p = browser->ClientToScreen(item.GetPosition() + wxPoint(4, item.height / 2));
        // The row must be inside the part of the list its scrolled panel shows.
        const wxRect seen = browser->GetParent()->GetParent()->GetScreenRect();
        // Waited for: a scroll just asked for (a click on the list's bar) reaches the list
        // through the event queue.
        if (!seen.Contains(p)) {
            seen_ = id + " is scrolled out of sight";
            return;
        }
        if (!Arrived(browser, p, action)) return;
        *done = true;
        *action = [this] { sim_.MouseClick(); };
    }

    TLV3App* app_;
    std::vector<Words> steps_;
    long stepLimitMs_ = 20000;
    size_t next_ = 0;
    int phase_ = 0;
    bool arrived_ = false;
    long appIdles_ = 0, idlesAtStart_ = 0;
    int arrivalTicks_ = 0;
    wxWeakRef<wxWindow> pointerWindow_;
    // The last focus change, until its frame is painted.
    wxWeakRef<wxWindow> focusTop_;
    std::string focusName_;
    bool focusFramePending_ = false;
    // The "drawn" step: the windows it repaints, and whether each has painted since.
    std::vector<std::pair<wxWeakRef<wxWindow>, bool>> drawing_;
    std::vector<std::pair<std::string, wxPoint>> moves_;  // top-level window name, place told
    std::string seen_;  // what a waiting step saw last, for its time-out message
    bool inTick_ = false;
    wxTimer timer_;
    wxStopWatch clock_;
    wxUIActionSimulator sim_;
    FILE* log_ = nullptr;
};

std::unique_ptr<Driver> theDriver;

}  // namespace

void Install(TLV3App* app) {
    if (const char* note = std::getenv("TLV_DRIVE_NOTE")) app->SetStartNote(wxString::FromUTF8(note));
    Faults();  // reads slowHandOver too
    // Each path a later start hands over is logged: a test counts how often a later start asks.
    app->SetHandOverFault([ms = handOverDelayMs, app] {
        if (theDriver) theDriver->Log("a later start hands over a path");
        if (ms > 0) wxMilliSleep(ms);
        auto* window = dynamic_cast<IPMHostDialog*>(app->GetTopWindow());
        if (okOnHandOver && window) {
            okOnHandOver = false;
            wxCommandEvent ok(wxEVT_BUTTON, kIdOK);
            ok.SetEventObject(window);
            window->GetEventHandler()->ProcessEvent(ok);
        }
    });
    const char* script = std::getenv("TLV_DRIVE");
    if (!script) return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);  // screenshots
    theDriver = std::make_unique<Driver>(app, ParseScript(script));
}

void Finish(TLV3App* app) {
    const char* folder = std::getenv("TLV_DRIVE_DUMP");
    if (folder && app->Host()) {
        const ImageParametersList& list = app->Host()->Images().List();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string base = std::string(folder) + "/" + std::to_string(i);
            std::ofstream(base + ".block", std::ios::binary)
                .write(reinterpret_cast<const char*>(list[i]->parameterBlock.data()),
                       std::streamsize(list[i]->parameterBlock.size()));
            std::ofstream(base + ".path") << list[i]->sourcePath << "\n";
        }
        if (theDriver) theDriver->Log("dumped " + std::to_string(list.size()) + " parameter blocks");
    }
    theDriver.reset();
}

const SaveFaults* Faults() {
    static const SaveFaults* faults = ParseFaults();
    return faults;
}

}  // namespace testdriver
