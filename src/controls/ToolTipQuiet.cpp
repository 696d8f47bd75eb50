#include "controls/ToolTipQuiet.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <glib-object.h>

#include <algorithm>
#include <vector>

namespace controls {
namespace {

// Sees every event of the program before its handlers do; the toolkit asks each window it
// would show a tooltip for first, and a quiet one answers that it has none.
class Quieter : public wxEventFilter {
public:
    Quieter() { wxEvtHandler::AddFilter(this); }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN ||
            type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK) {
            Quiet(Owner(dynamic_cast<wxWindow*>(event.GetEventObject())));
        } else if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
            // The window's own keys end at the hook: no key-down follows them.
            wxPoint pointer;
            Quiet(Owner(wxFindWindowAtPointer(pointer)));
        } else if (type == wxEVT_LEAVE_WINDOW || type == wxEVT_ENTER_WINDOW) {
            // Crossings the toolkit makes as the mouse is held and let go never come here:
            // an entry is the pointer coming back from outside.
            const wxObject* window = event.GetEventObject();
            Forget([&](const Entry& e) { return e.window.get() == window; });
        }
        return Event_Skip;
    }

private:
    struct Entry {
        wxWeakRef<wxWindow> window;
        void* widget;  // the toolkit's widget that holds the window's tooltip
    };

    // The window whose tooltip shows over `window`: the toolkit shows the nearest one's.
    static wxWindow* Owner(wxWindow* window) {
        for (wxWindow* w = window; w; w = w->GetParent()) {
            if (w->GetToolTip()) return w;
            if (w->IsTopLevel()) break;
        }
        return nullptr;
    }

    template <class Pred>
    Entry* Find(Pred pred) {
        Forget([](const Entry& e) { return !e.window; });
        const auto it = std::find_if(quiet_.begin(), quiet_.end(), pred);
        return it == quiet_.end() ? nullptr : &*it;
    }
    template <class Pred>
    void Forget(Pred pred) {
        quiet_.erase(std::remove_if(quiet_.begin(), quiet_.end(), pred), quiet_.end());
    }

    void Quiet(wxWindow* window) {
        if (!window || Find([&](const Entry& e) { return e.window.get() == window; })) return;
        GtkWidget* widget = window->GetConnectWidget();
        if (!widget) return;
        // Asked before the toolkit's own answer, which would give the window's text.
        static const char kHooked[] = "tlv-tooltip-quiet";
        if (!g_object_get_data(G_OBJECT(widget), kHooked)) {
            g_object_set_data(G_OBJECT(widget), kHooked, this);
            g_signal_connect(widget, "query-tooltip", G_CALLBACK(&Quieter::OnQuery), this);
        }
        quiet_.push_back(Entry{window, widget});
    }

    // "query-tooltip": a quiet widget ends the asking with no tooltip; the toolkit then asks
    // its parents, none of which have one where ours are.
    static gboolean OnQuery(GtkWidget* widget, gint, gint, gboolean, gpointer, gpointer self) {
        auto* quieter = static_cast<Quieter*>(self);
        if (quieter->Find([&](const Entry& e) { return e.widget == widget; }))
            g_signal_stop_emission_by_name(widget, "query-tooltip");
        return FALSE;
    }

    std::vector<Entry> quiet_;
};

}  // namespace

void QuietToolTipsAfterPressesAndKeys() {
    // Never destroyed: the toolkit's widgets keep its address to the end.
    [[maybe_unused]] static const Quieter* const quieter = new Quieter;
}

}  // namespace controls
