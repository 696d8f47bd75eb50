/*
 * Paints a striped list of filters with favourite stars, turns mouse input into events and lets a
 * scrolling panel carry the list. Each paint stores the layout it drew, and mouse hits are tested
 * against that stored layout, not the model, so the two can differ until the next paint. A change
 * of category resizes the list first; the page-changed event then climbs to the panel, which lays
 * it out again. A click on a name only reports the class id, and the highlight moves when
 * SetSelectedFilter is called, while a click on a star changes the favourites here.
 */
#include "IPMHost/FilterBrowser.h"

#include "controls/BitmapHelper.h"
#include "controls/FontHelper.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "core/NotificationEvent.h"
#include "dialogs/MessageDialog.h"

#include <wx/bookctrl.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

IPMHostFilterbrowser::IPMHostFilterbrowser(wxWindow* parent, wxWindowID id, std::vector<FilterbrowserItem> items,
                                           std::vector<wxString>& favorites, std::vector<wxString> categoryNames)
    : model_(std::move(items), favorites, std::move(categoryNames)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // every pixel is painted: no erase, no flicker
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    star_ = SkinArt::Bitmap(pictures::Filterbrowser::star);
    starHover_ = SkinArt::Bitmap(pictures::Filterbrowser::starHover);
    BitmapHelper::ApplyAlphaMask(starFavorite_, SkinArt::Image(pictures::Filterbrowser::starFavorite),
                                 SkinArt::Image(pictures::Filterbrowser::starFavoriteMask));
    font_ = FontHelper::MakeFont(-11, true, "Arial");
    SetFont(font_);
    // Names are measured once; only a name too wide is measured again while it shortens.
    for (const FilterbrowserItem* item : model_.GetItems(kCategoryAll)) {
        // All filters are measured, not just the current category, so width and row height stay
        // put when the category changes.
        const wxSize size = GetTextExtent(item->name);
        widest_ = std::max(widest_, size.x);
        tallest_ = std::max(tallest_, size.y);
    }
    if (tallest_ == 0) tallest_ = GetTextExtent("Ag").y;
    Bind(wxEVT_PAINT, &IPMHostFilterbrowser::OnPaint, this);
    for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEAVE_WINDOW,
                             wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        Bind(type, &IPMHostFilterbrowser::OnMouse, this);
    UpdateSize();
}

wxSize IPMHostFilterbrowser::DoGetBestSize() const {
    return BrowserBestSize(widest_, tallest_, static_cast<int>(model_.GetItems().size()));
}

void IPMHostFilterbrowser::UpdateSize() {
    // The toolkit's best size never falls below the minimum: set both from the list.
    const wxSize best = DoGetBestSize();
    InvalidateBestSize();  // and the container's, which holds the list
    SetMinSize(best);
    // Cached last, since the invalidation above would drop the value.
    CacheBestSize(best);
}

// The new size is set before the event goes out, because ProcessEvent runs the panel's
// OnPageChanged at once and that reads the list's minimum height. The event's page numbers are
// constants, so a listener has to ask the browser for its category.
void IPMHostFilterbrowser::SetCategory(int index) {
    model_.SetCategory(index);
    UpdateSize();
    Refresh();
    wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), 0, 1);
    changed.SetEventObject(this);
    GetEventHandler()->ProcessEvent(changed);
}

void IPMHostFilterbrowser::SetSelectedFilter(const wxString& classId) {
    if (model_.SetSelected(classId)) Refresh();
}

// Row i of the layout stands for item i of the model. The font goes into the DC before the layout
// is made, because the layout measures names through that DC.
void IPMHostFilterbrowser::Draw(wxDC& dc, const wxSize& size) {
    dc.SetFont(font_);
    dc.SetPen(*wxTRANSPARENT_PEN);
    layout_ = LayoutBrowser(model_.GetItems(), model_.GetCategory() == kCategoryFavorites, size, tallest_,
                            star_.IsOk() ? star_.GetSize() : wxSize(11, 11),
                            [&](const wxString& text) { return dc.GetTextExtent(text); });
    const auto& items = model_.GetItems();
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
        const BrowserRow& row = layout_.rows[i];
        dc.SetBrush(wxBrush(BrowserRowColour(row.parity)));
        dc.DrawRectangle(row.row);
        const bool selected = items[i]->classId == model_.GetSelected();
        dc.SetTextForeground(*wxBLACK);  // a shadow one pixel up lifts the name off the stripe
        dc.DrawText(row.text, kBrowserTextLeft, row.item.y - 1);
        dc.SetTextForeground(BrowserTextColour(selected, static_cast<int>(i) == hoveredItem_));
        dc.DrawText(row.text, kBrowserTextLeft, row.item.y);
        // The hover picture wins over the favourite one, so a favourite under the pointer shows
        // the hover star.
        const wxBitmap& star = static_cast<int>(i) == hoveredStar_ ? starHover_
                               : model_.IsFavorite(items[i]->classId) ? starFavorite_
                                                                      : star_;
        if (star.IsOk()) dc.DrawBitmap(star, row.star.GetPosition(), true);
    }
    // Nothing erases the background, so the space without rows needs its stripes painted too.
    for (const auto& [rect, parity] : layout_.filler) {
        dc.SetBrush(wxBrush(BrowserRowColour(parity)));
        dc.DrawRectangle(rect);
    }
}

void IPMHostFilterbrowser::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
    // Noted here and not in Draw, so drawing into another DC does not count as a paint on the
    // screen.
    painted_ = Shown();
}

IPMHostFilterbrowser::ShownState IPMHostFilterbrowser::Shown() const {
    return {model_.GetCategory(), model_.GetSelected(), hoveredItem_, hoveredStar_, GetClientSize()};
}

void IPMHostFilterbrowser::SendClick(const wxString& classId, int kind) {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    click.SetString(classId);
    click.SetInt(kind);
    GetEventHandler()->ProcessEvent(click);
}

void IPMHostFilterbrowser::OnMouse(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    const auto& items = model_.GetItems();
    const auto idAt = [&](bool star) {
        // The rows are those of the last paint and may outnumber the current items: with 10 rows
        // drawn and a new category of 4, row 7 yields an empty id instead of an index past the
        // end.
        const int row = HitRow(layout_.rows, p, star);
        return row >= 0 && static_cast<std::size_t>(row) < items.size() ? items[row]->classId : wxString();
    };
    bool overName = false;
    bool overStar = false;
    const wxEventType type = event.GetEventType();
    // Returns before the clearing below, so scrolling keeps the hover marks.
    if (type == wxEVT_MOUSEWHEEL) {
        event.Skip();
        return;
    }
    if (type == wxEVT_MOTION) {
        const int item = HitRow(layout_.rows, p, false);
        const int star = HitRow(layout_.rows, p, true);
        overName = item >= 0;
        overStar = star >= 0;
        if (overName && item != hoveredItem_) {
            hoveredItem_ = item;
            Refresh();
        }
        if (overStar) {
            if (star != hoveredStar_) {
                hoveredStar_ = star;
                Refresh();
            }
            // Only while the rows drawn are the category's rows.
            if (layout_.rows.size() == items.size())
                SetToolTip(Translate(model_.IsFavorite(items[star]->classId)
                                         ? "@IPMHost.Toolbar.FilterbrowserTabCtrl.DeleteFavoriteButton.Tooltip"
                                         : "@IPMHost.Toolbar.FilterbrowserTabCtrl.AddFavoriteButton.Tooltip"));
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        // A double click on an unselected filter sends its id with 0 at the first release and with
        // 1 at the second press. The second release sends 0 again unless the filter has become
        // selected by then.
        if (const wxString id = idAt(false); !id.empty()) SendClick(id, 1);
    } else if (type == wxEVT_LEFT_UP) {
        // Both ids are copied before any event goes out, because a listener runs at once and may
        // change the list.
        const wxString name = idAt(false);
        const wxString star = idAt(true);
        if (!name.empty() && name != model_.GetSelected()) SendClick(name, 0);
        if (!star.empty()) {
            // Sent before the toggle, so a listener still finds the old favourites, and also when
            // the toggle is then refused.
            NotificationEvent notice(EVT_NOTIFICATION, GetId());
            notice.SetEventObject(this);
            notice.SetString(star);
            GetEventHandler()->ProcessEvent(notice);
            ToggleFavorite(star);
        }
    } else {
        event.Skip();
    }
    // Only motion finds the pointer over something: a click or leaving clears the marks.
    if (!overStar && hoveredStar_ != -1) {
        hoveredStar_ = -1;
        Refresh();
        UnsetToolTip();
    }
    if (!overName && hoveredItem_ != -1) {
        hoveredItem_ = -1;
        Refresh();
    }
    SetCursor(wxCursor(overName || overStar ? wxCURSOR_HAND : wxCURSOR_ARROW));
}

void IPMHostFilterbrowser::ToggleFavorite(const wxString& classId) {
    switch (model_.ToggleFavorite(classId)) {
    case FilterbrowserModel::Toggle::Refused: {
        MessageDialog warning(this, Translate("@IPMHost.WarningsErrors.TitleWarning"),
                              Translate("@IPMHost.WarningsErrors.WarningTooManyFavsWIN"), 0);
        warning.ShowModal();
        return;  // nothing changed: no repaint
    }
    case FilterbrowserModel::Toggle::RemovedFromShown: {
        // Queued, not processed, so the listener runs after the resize and repaint request below;
        // the queue takes ownership of the event and deletes it.
        auto* choice = new wxCommandEvent(wxEVT_CHOICE, GetId());
        choice->SetEventObject(this);
        GetEventHandler()->QueueEvent(choice);
        UpdateSize();
        break;
    }
    default: UpdateSize(); break;
    }
    Refresh();
}

IPMHostFilterbrowserContWin::IPMHostFilterbrowserContWin(ScrollPanel* parent)
    : wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      panel_(parent) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    // The wheel scrolls the panel around it.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) { e.Skip(); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);  // the browser covers it; this only answers the paint
        dc.SetBackground(wxBrush(BrowserRowColour(0)));
        dc.Clear();
    });
}

// The list's height is the sizer minimum, which follows the minimum UpdateSize sets on the
// browser. With a list of 600 and a scroll offset of 150, a window 400 high puts the browser at y
// -150 with height 600; a window 700 high puts it at 0 with height 700, so its stripes fill the
// rest.
bool IPMHostFilterbrowserContWin::Layout() {
    wxSizer* sizer = GetSizer();
    if (sizer == nullptr) return false;
    const wxSize size = GetClientSize();
    const int list = sizer->GetMinSize().y;
    const int offset = size.y >= list ? 0 : panel_->GetViewStart().y;
    sizer->SetDimension(0, -offset, size.x, std::max(size.y, list));
    return true;
}

IPMHostFilterbrowserPanel::IPMHostFilterbrowserPanel(wxWindow* parent, wxWindowID id,
                                                     std::vector<FilterbrowserItem> items,
                                                     std::vector<wxString>& favorites,
                                                     std::vector<wxString> categoryNames) {
    // The panel takes no id from the caller: that id goes to the browser, which sends the events.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "filterbrowser", 0,
           true);
    container_ = new IPMHostFilterbrowserContWin(this);
    SetContentWindow(container_);
    browser_ = new IPMHostFilterbrowser(container_, id, std::move(items), favorites, std::move(categoryNames));
    container_->GetSizer()->Add(browser_, 1, wxEXPAND);
    // The scroll bar's width is added so the bar takes no room from the names.
    SetSizeHints(GetScrollBarWidth() + container_->GetSizer()->GetMinSize().x, GetScrollBarMinLength());
    container_->SetVirtualSize(container_->GetSizer()->GetMinSize());
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &IPMHostFilterbrowserPanel::OnPageChanged, this);
}

void IPMHostFilterbrowserPanel::OnPageChanged(wxCommandEvent& event) {
    // The category changed: the list's height with it.
    container_->Layout();
    UpdateLayout();
    // Passed on so handlers further up also hear of the new category.
    event.Skip();
}
