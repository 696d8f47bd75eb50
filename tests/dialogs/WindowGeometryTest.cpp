// Where the main window reopens: the restore computation as a table over stored keys and
// displays, and the keys written on saving.
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <vector>

#include "dialogs/WindowGeometry.h"

using geometry::Displays;
using geometry::StoredGeometry;

namespace {

StoredGeometry Stored(int x, int y, int w, int h, std::optional<int> dw = {}, std::optional<int> dh = {}) {
    StoredGeometry s;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.displayWidth = dw;
    s.displayHeight = dh;
    return s;
}

Displays One(int w, int h) { return Displays{wxSize(w, h), {wxRect(0, 0, w, h)}}; }
// A tall primary monitor and a shorter one to its right.
Displays Unequal() { return Displays{wxSize(1920, 1200), {wxRect(0, 0, 1920, 1200), wxRect(1920, 0, 1280, 1024)}}; }

struct Case {
    const char* what;
    StoredGeometry stored;
    Displays displays;
    wxSize minSize;
    double fw, fh;
    wxRect expected;
};

}  // namespace

TEST(WindowGeometry, RestoreTable) {
    const Case cases[] = {
        {"nothing stored", {}, One(1920, 1080), {400, 300}, 0.8, 0.8, {192, 108, 1536, 864}},
        {"fractions above 1 are pixels", {}, One(1920, 1080), {400, 300}, 1000, 700, {460, 190, 1000, 700}},
        {"one fraction above 1: both pixels, width raised to the minimum", {}, One(1920, 1080), {400, 300}, 0.5,
         1.5, {760, 390, 400, 300}},
        {"display shrank in both directions", Stored(100, 100, 800, 600, 1600, 1200), One(1280, 1024), {0, 0}, 0.8,
         0.8, {85, 85, 682, 512}},
        {"display wider but lower keeps the scale 1", Stored(100, 100, 800, 600, 1280, 1024), One(1600, 900),
         {0, 0}, 0.8, 0.8, {100, 100, 800, 600}},
        {"same display", Stored(10, 20, 800, 600, 1920, 1080), One(1920, 1080), {0, 0}, 0.8, 0.8,
         {10, 20, 800, 600}},
        {"minimum size raises a small window", Stored(10, 20, 100, 50), One(1920, 1080), {400, 300}, 0.8, 0.8,
         {10, 20, 400, 300}},
        {"partly right of the screen moves left", Stored(1500, 100, 800, 600), One(1920, 1080), {0, 0}, 0.8, 0.8,
         {1120, 100, 800, 600}},
        {"wider than the display is cut first", Stored(-50, 0, 2500, 600), One(1920, 1080), {0, 0}, 0.8, 0.8,
         {0, 0, 1920, 600}},
        {"display size 0 counts as absent", Stored(100, 100, 800, 600, 0, 0), One(1280, 1024), {0, 0}, 0.8, 0.8,
         {100, 100, 800, 600}},
        {"negative display size counts as absent", Stored(100, 100, 800, 600, -1600, 1200), One(1280, 1024),
         {0, 0}, 0.8, 0.8, {100, 100, 800, 600}},
        {"unequal monitors: moved up", Stored(1700, 300, 800, 800), Unequal(), {400, 300}, 0.8, 0.8,
         {1700, 224, 800, 800}},
        {"unequal monitors: moved up and shortened", Stored(1700, 100, 800, 1050), Unequal(), {400, 300}, 0.8,
         0.8, {1700, 0, 800, 1024}},
        {"unequal monitors: too tall to shorten, default", Stored(1700, 100, 800, 1050), Unequal(), {400, 1100},
         0.8, 0.8, {192, 50, 1536, 1100}},
        {"strip along the top moves down", Stored(1700, -100, 800, 600),
         Displays{wxSize(1920, 1200), {wxRect(0, -200, 1920, 1400), wxRect(1920, 0, 1280, 1024)}}, {400, 300},
         0.8, 0.8, {1700, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const wxRect r = geometry::Restore(c.stored, c.displays, c.minSize, c.fw, c.fh);
        EXPECT_EQ(r, c.expected) << c.what << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

TEST(WindowGeometry, ReadsWritesAndHonoursTheMaximisedState) {
    wxStringInputStream empty("");
    wxFileConfig config(empty);
    geometry::Write(config, "", wxRect(10, 20, 300, 200), wxSize(1920, 1080));
    EXPECT_FALSE(config.HasEntry("DialogState"));  // a fresh store gets six keys
    EXPECT_EQ(config.GetNumberOfEntries(), 6u);
    StoredGeometry s = geometry::Read(config, "");
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.displayWidth, 1920);

    config.Write("DialogState", true);
    config.Write("DialogOWidth", 900L);
    config.Write("DialogOHeight", 700L);
    s = geometry::Read(config, "");
    EXPECT_EQ(s.width, 900);
    EXPECT_EQ(s.height, 700);

    // True state without the two keys: nothing usable, the default rectangle.
    config.DeleteEntry("DialogOHeight");
    s = geometry::Read(config, "");
    EXPECT_FALSE(s.height.has_value());
    EXPECT_EQ(geometry::Restore(s, One(1920, 1080), {400, 300}, 0.8, 0.8), wxRect(192, 108, 1536, 864));

    geometry::Write(config, "", wxRect(1, 2, 3, 4), wxSize(1920, 1080));
    bool state = true;
    EXPECT_TRUE(config.Read("DialogState", &state));
    EXPECT_FALSE(state);  // an existing state is written back as false
}

// A window kept inside the work area (here a 1024x768 screen less a 30-pixel panel along its top).
TEST(WindowGeometry, FitInsideMovesAWindowInAndCutsItDownToTheArea) {
    const wxRect area(0, 30, 1024, 738);
    const struct {
        const char* what;
        wxRect rect, expected;
    } cases[] = {
        {"inside stays", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"centred wider than the area: cut down, at the left edge", {-10, 77, 1044, 614}, {0, 77, 1024, 614}},
        {"under the panel: moved down", {100, 0, 800, 600}, {100, 30, 800, 600}},
        {"past the bottom right: moved up and left", {500, 400, 800, 600}, {224, 168, 800, 600}},
        {"higher than the area: cut down to it", {0, 0, 900, 800}, {0, 30, 900, 738}},
        {"on another monitor: brought over", {1500, 100, 400, 300}, {624, 100, 400, 300}},
    };
    for (const auto& c : cases) EXPECT_EQ(geometry::FitInside(c.rect, area), c.expected) << c.what;
}

// A window placed so as to leave another in sight (a later start's message beside the OK run's
// progress), in the same work area, 12 pixels from it.
TEST(WindowGeometry, PlaceClearOfGoesBesideThenBelowThenAboveElseCoversLeast) {
    const wxRect area(0, 30, 1024, 738);
    const struct {
        const char* what;
        wxRect other;
        wxSize size;
        wxPoint expected;
    } cases[] = {
        {"room on the right: there, level with its middle", {347, 333, 330, 102}, {320, 150}, {689, 309}},
        {"no room on the right: on the left", {600, 333, 330, 102}, {320, 150}, {268, 309}},
        {"too wide for either side: below it, at the area's bottom", {262, 333, 330, 102}, {500, 150}, {177, 618}},
        {"low on the screen: above it, at the area's top", {262, 600, 330, 102}, {500, 150}, {177, 30}},
        {"level with its middle, but inside the area", {347, 40, 330, 102}, {320, 150}, {689, 30}},
        {"nowhere clear: the place that covers least of it", {347, 50, 330, 700}, {700, 700}, {162, 30}},
    };
    for (const auto& c : cases) {
        const wxPoint at = geometry::PlaceClearOf(c.other, c.size, area, 12);
        EXPECT_EQ(at, c.expected) << c.what << ": got " << at.x << "," << at.y;
    }
}

// The colour dialog beside the photo: on the side where it hides the least of it, wholly on the
// screen; below first where sides tie.
TEST(WindowGeometry, PlaceBesideHidesTheLeastOfThePhoto) {
    const wxRect screen(0, 0, 1024, 768);
    const struct {
        const char* where;
        wxRect photo;
        wxSize dialog;
        wxPoint expected;
    } cases[] = {
        {"room below", wxRect(300, 100, 400, 267), wxSize(600, 300), wxPoint(200, 367)},
        {"room above only", wxRect(300, 450, 400, 267), wxSize(600, 300), wxPoint(200, 150)},
        {"room on the right only", wxRect(0, 100, 400, 600), wxSize(500, 400), wxPoint(400, 200)},
        {"room on the left only", wxRect(600, 100, 424, 600), wxSize(500, 400), wxPoint(100, 200)},
        // The small screen's case: no side has room; the least hidden is the strip below.
        {"no room anywhere", wxRect(297, 249, 400, 267), wxSize(656, 305), wxPoint(169, 463)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(geometry::PlaceBeside(c.photo, c.dialog, screen), c.expected);
    }
}

// The rectangle a window is left at, through the orders in which a window manager's moves,
// their rounds of events and a maximised or full-screen state reach the window. Steps: 'm' a
// move from outside (the next rectangle), 'r' the end of a round of events, 'W' the window
// manager made the window maximised or full screen, which the display server holds from then
// on (a round's end asks the server) while the toolkit has not heard of it yet, 'N' the toolkit
// finds the window in that state with no event of its own (as it tells a full screen the window
// manager made), 'S' the same told by an event, 'i' the window minimised, 'n' the window normal
// again, 'w' the window's own move, 'p' the display server has the window at the next
// rectangle's top-left corner (the toolkit has no notice of it), 'v' the window shows again,
// normal, after it was minimised, where the server shows it: the next rectangle (the window
// asks the server as it shows). A move or the window's own
// comes in the state the toolkit knows then; a round's end and the save in the state the
// server holds, the save also where the server has the window then.
TEST(WindowGeometry, KeptRectTakesTheLastNormalRectangleWhateverTheOrderOfItsEvents) {
    using geometry::Shown;
    const wxRect opened(101, 67, 800, 600), a(131, 90, 800, 600), b(161, 114, 800, 600), c(191, 137, 800, 600);
    const wxRect full(0, 0, 800, 600), own(10, 20, 800, 600), corner(0, 0, 800, 600), away(-900, 5000, 800, 600);
    const wxRect large(0, 0, 1600, 1160), halfway(0, 0, 800, 600);
    const struct {
        const char* what;
        const char* steps;
        std::vector<wxRect> rects;  // the rectangles of the steps 'm' and 'w', in order
        wxRect expected;
    } cases[] = {
        {"a move, its round ended", "mr", {c}, c},
        {"a drag of three rounds", "mrmrmr", {a, b, c}, c},
        {"a drag in one round", "mmmr", {a, b, c}, c},
        {"the window's own move", "w", {own}, own},
        {"a move saved before its round ended", "m", {c}, c},
        {"the state's rectangle, then the state told, in one round", "mrmSr", {c, full}, c},
        {"the state's rectangle, then the state untold, in one round", "mrmNr", {c, full}, c},
        {"the state's rectangle, its round ended, the state told a round later", "mrmWrS", {c, full}, c},
        {"the state's rectangle, its round ended, the state untold until saved", "mrmWr", {c, full}, c},
        {"a move, then the state untold before its rectangle, in one round", "mrmNmr", {a, c, full}, c},
        {"a move, then the state told before its rectangle, in one round", "mrmSmr", {a, c, full}, c},
        {"the state told before its rectangle, a round later", "mrSm", {c, full}, c},
        {"a drag and the state's rectangle in one round, then the state told", "mmmmS", {a, b, c, full}, c},
        {"a drag and the state's rectangle in one round, the state untold", "mmmmN", {a, b, c, full}, c},
        {"the state told twice gives back nothing more", "mrmrmSrS", {b, c, full}, c},
        {"a repeated rectangle of the state's gives back nothing more", "mrmrmNmr", {b, c, full, full}, c},
        {"normal again at another place", "mrmSrnmr", {c, full, b}, b},
        {"the state at once, nothing moved before", "mS", {full}, opened},
        // The toolkit tells a change of place and size as a move, the window still its old size,
        // then a size: the first is half the state's rectangle, no place the window had.
        {"the state's move and size told apart, then the state told", "mrmmSr", {c, halfway, large}, c},
        {"the state's move and size told apart, the state untold until saved", "mrmmWr", {c, halfway, large}, c},
        {"a drag, then the state's move and size told apart, in one round", "mmmmW", {a, c, halfway, large}, c},
        {"the state's move told apart in one round, its size in the state the next", "mrmWrSmr", {c, halfway, large}, c},
        // Moved where the state puts it, the state comes with no rectangle of its own.
        {"moved to the corner, then the state told", "mrWS", {corner}, corner},
        {"moved to the corner, then the state untold until saved", "mrWN", {corner}, corner},
        {"moved to the corner, then the state with the same rectangle", "mrWNm", {corner, corner}, corner},
        {"moved to the corner, then the state told in a later round", "mrmrWS", {a, corner}, corner},
        // A minimised window is moved (a pager, a tiling tool) and its size changed by itself.
        {"moved while minimised, saved so", "mrimr", {c, away}, c},
        {"moved while minimised, then normal again", "mrimrnr", {c, away}, c},
        {"its own resize while minimised", "mriw", {c, away}, c},
        {"a move, minimised before its round ended", "mir", {c}, c},
        // Shown again, it stands where a move while minimised left it, or where the window
        // manager brings it back to from off the screen.
        {"moved while minimised, shown again there, then the state", "mrimrvmSr", {c, b, b, full}, b},
        {"moved while minimised, shown again there, saved so", "mrimrvr", {c, b, b}, b},
        {"off the screen while minimised, shown again where it was", "mrimrv", {c, away, c}, c},
        // As a window manager places a new window, the toolkit hands on a place the window had for
        // a moment only, and none once it is where it stays.
        {"a passing place handed on last, the window where it stays", "mmrp", {c, corner, c}, c},
    };
    for (const auto& k : cases) {
        geometry::KeptRect kept(opened);
        size_t next = 0;
        Shown known = Shown::Normal;  // as the toolkit knows it
        bool server = false;          // the server holds the maximised or full-screen state
        std::optional<wxPoint> at;    // where the server has the window
        const auto held = [&] { return known == Shown::Normal && server ? Shown::Enlarged : known; };
        for (const char* s = k.steps; *s; ++s) {
            switch (*s) {
            case 'm': kept.Moved(k.rects.at(next++), known); break;
            case 'w': kept.SetByWindow(k.rects.at(next++), known); break;
            case 'r': kept.RoundEnded(held()); break;
            case 'W': server = true; break;
            case 'N':
                known = Shown::Enlarged;
                server = true;
                break;
            case 'S':
                known = Shown::Enlarged;
                server = true;
                kept.StateEntered();
                break;
            case 'i': known = Shown::Minimised; break;
            case 'p': at = k.rects.at(next++).GetPosition(); break;
            case 'v':
                known = Shown::Normal;
                kept.ShownAgain(k.rects.at(next++));
                break;
            case 'n':
                known = Shown::Normal;
                server = false;
                break;
            }
        }
        kept.Settle(held(), at);
        EXPECT_EQ(kept.Kept(), k.expected) << k.what << ": got " << kept.Kept().x << "," << kept.Kept().y;
    }
}
