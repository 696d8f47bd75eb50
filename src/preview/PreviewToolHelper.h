// The preview's tools and the mouse that drives them: which tool is selected and which one
// the modifier keys make of it, the button held and its press, the overlay objects hovered
// and selected. The window hands it its mouse events as plain calls; it stores the press,
// holds the mouse through the host and passes each event on to the tool in effect.
// No window of its own: tested with a host of the test's.
#pragma once

#include <memory>

#include "preview/PreviewTool.h"
#include "preview/PreviewTools.h"

class PreviewToolHelper {
public:
    explicit PreviewToolHelper(PreviewToolHost& host);
    PreviewToolHelper(const PreviewToolHelper&) = delete;
    PreviewToolHelper& operator=(const PreviewToolHelper&) = delete;

    // The selected tool (PreviewTools::Tool) and the one the keys make of it.
    void SetTool(int tool);
    int GetTool() const { return tool_; }
    int GetEffectiveTool() const { return effectiveTool_; }
    // The custom tool's name; the tool becomes kNavigatorCustom when kNone or kNavigatorCustom
    // was selected (a navigator's preview), else kCustom.
    void SetCustomTool(const wxString& name);
    const wxString& GetCustomToolName() const { return customName_; }
    // The keyboard's modifier bits (PreviewTools::Modifier); Space counts in every mouse event.
    void SetModifierKeys(int bits);
    int GetKeyModifiers() const { return keyModifiers_; }
    // The effective tool for these modifiers; a changed tool drops the hovered object, and with
    // nothing hovered or held the tool shows its cursor at the pointer.
    void UpdateToolCursor(int modifiers);
    // A move replayed at the pointer with no modifiers, and the pointer's image point told to the
    // navigator.
    void RefreshHover();

    // The mouse. The point of every event is remembered as the pointer's; the calls that
    // answer tell whether they handled the event (the window lets the others go on).
    void Track(wxPoint client) { pointer_ = client; }
    void LeftDown(wxPoint client, int modifiers);
    bool LeftUp(wxPoint client, int modifiers);
    void RightDown(wxPoint client, int modifiers);
    bool RightUp();
    void Motion(wxPoint client, int modifiers);
    void Leave(wxPoint client, int modifiers);
    void CaptureLost();

    // Changes of the overlay lists: an object made while the left button is held takes the
    // press over; a removed one is forgotten (true when it was the hovered one: its drag ended);
    // a selected one becomes the active one when it is the hovered one.
    void ObjectAdded(PreviewChildObject* child);
    bool ObjectRemoved(PreviewChildObject* child);
    void ObjectSelected(PreviewChildObject* child);

    // What the tool in effect draws over pane 1 or 2.
    void Draw(wxDC& dc, int pane) const;

    const PreviewMouseState& GetState() const { return mouse_; }
    // The pane point of a client point: while a button is held, in the pane of the press.
    wxPoint ClientToPane(wxPoint client) const { return mouse_.PanePoint(host_.View(), client); }

private:
    PreviewTool* Effective();
    const PreviewTool* Effective() const;
    void Hover(wxPoint client, int modifiers);
    // A move: a drag while the left button is held, else a hover.
    void Move(wxPoint client, int modifiers);
    void ChooseTool(int modifiers);
    // The image point of the pointer for the navigator: (-1, -1) off the panes.
    void Follow(wxPoint client);

    PreviewToolHost& host_;
    PreviewMouseState mouse_;
    wxString customName_;
    std::unique_ptr<PreviewTool> hand_, arrow_, loupe_, custom_;
    int tool_ = PreviewTools::kHand;
    int effectiveTool_ = PreviewTools::kHand;
    int keyModifiers_ = 0;
    wxPoint pointer_{-1, -1};
};
