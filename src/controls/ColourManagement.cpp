/*
 * Keeps one colour state for the process and counts its changes. Setters reach it through
 * Change(), which raises the generation; readers use State() and leave the count alone. A consumer
 * compares the generation with the one it built from, then takes its profiles from
 * CurrentColourState().
 */
#include "controls/ColourManagement.h"

#include "platform/DisplayProfile.h"

#include <wx/display.h>
#include <wx/thread.h>
#include <wx/window.h>

namespace {

struct ColourState {
    std::vector<uint8_t> imageBytes;
    ColorContextRef imageContext;
    ColorContextRef displayContext;
    bool grey = false;
    int generation = 1;
};

ColourState& State() {
    static ColourState state;
    return state;
}

// An empty profile that lives as long as the program, so the view can point to it when no display
// context is held.
const std::vector<uint8_t>& NoProfile() {
    static const std::vector<uint8_t> none;
    return none;
}

ColourState& Change() {
    wxASSERT_MSG(wxIsMainThread(), "the colour state belongs to the GUI thread");
    ColourState& s = State();
    ++s.generation;
    return s;
}

}  // namespace

void SetImageColorProfile(const void* bytes, int length, bool grey) {
    ColourState& s = Change();
    s.imageBytes.clear();
    s.grey = false;
    if (bytes && length > 0) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        s.imageBytes.assign(p, p + length);
        s.grey = grey;
    }
}

void SetImageColorContext(ColorContextRef context, bool grey) {
    ColourState& s = Change();
    s.imageBytes.clear();
    s.grey = false;
    s.imageContext = std::move(context);
    // The grey flag is kept only along with a context; a null one leaves it false.
    if (s.imageContext) s.grey = grey;
}

const ColorContext* GetImageColorContext() { return State().imageContext.get(); }

void SetDisplayColorContext(ColorContextRef context) { Change().displayContext = std::move(context); }

int ColourProfileGeneration() { return State().generation; }

ColourStateView CurrentColourState() {
    const ColourState& s = State();
    // The context wins over stored bytes, so bytes count only once the context has been cleared.
    // The view's pointers lead into the shared state: use them before the next setter runs, which
    // may replace or free what they point to.
    const std::vector<uint8_t>* image = s.imageContext ? &s.imageContext->Profile() : &s.imageBytes;
    return {image, s.grey, s.displayContext ? &s.displayContext->Profile() : &NoProfile()};
}

void InitDisplayColorContext(const wxWindow* mainWindow) {
    int monitor = mainWindow ? wxDisplay::GetFromWindow(mainWindow) : 0;
    if (monitor == wxNOT_FOUND) monitor = 0;
    SetDisplayColorContext(ColorContext::Make(imaging::ReadDisplayProfile(monitor)));
}
