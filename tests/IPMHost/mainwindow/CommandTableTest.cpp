// The window binds its handlers from the one command table: every entry, driven with its
// event kind and id, reaches the handler the table names, and the fifteen accelerators are
// installed and send commands that reach theirs.
#include "MainWindowScene.h"

#include "core/NotificationEvent.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <map>
#include <vector>

using mainwindow::Scene;

namespace {

// One event of the table's kind with the table's id (any id: 4242).
std::unique_ptr<wxEvent> EventFor(MainEventKind kind, int id, wxTimer& timer) {
    const int use = id == -1 ? 4242 : id;
    switch (kind) {
    case MainEventKind::Button: return std::make_unique<wxCommandEvent>(wxEVT_BUTTON, use);
    case MainEventKind::Menu: return std::make_unique<wxCommandEvent>(wxEVT_MENU, use);
    case MainEventKind::Timer: {
        timer.SetOwner(timer.GetOwner(), use);
        return std::make_unique<wxTimerEvent>(timer);
    }
    case MainEventKind::Notification: return std::make_unique<NotificationEvent>(EVT_NOTIFICATION, use);
    case MainEventKind::Choice: return std::make_unique<wxCommandEvent>(wxEVT_CHOICE, use);
    case MainEventKind::RadioBox: return std::make_unique<wxCommandEvent>(wxEVT_RADIOBOX, use);
    case MainEventKind::CharHook: {
        auto key = std::make_unique<wxKeyEvent>(wxEVT_CHAR_HOOK);
        key->SetId(use);
        return key;
    }
    case MainEventKind::Activate: return std::make_unique<wxActivateEvent>(wxEVT_ACTIVATE, true, use);
    }
    return nullptr;
}

struct Probe {
    std::vector<MainCommand> reached;
    IPMHostDialog* window;
    explicit Probe(IPMHostDialog* w) : window(w) {
        w->SetCommandProbe([this](MainCommand c, wxEvent&) {
            reached.push_back(c);
            return true;  // the command itself does not run
        });
    }
    ~Probe() { window->SetCommandProbe({}); }  // the window outlives the probe
};

}  // namespace

TEST(MainWindowCommands, EveryTableEntryReachesItsHandler) {
    Scene scene;
    IPMHostDialog* w = scene.Window();
    Probe probe(w);
    wxTimer timer(w->GetEventHandler(), 1);
    ASSERT_EQ(MainCommandTable().size(), 34u);
    for (const MainCommandEntry& e : MainCommandTable()) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(e.kind) << " id " << e.id);
        probe.reached.clear();
        std::unique_ptr<wxEvent> event = EventFor(e.kind, e.id, timer);
        event->SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(*event);
        ASSERT_EQ(probe.reached.size(), 1u);
        EXPECT_EQ(probe.reached[0], e.handler);
    }
    // An id outside the table reaches nothing.
    probe.reached.clear();
    wxCommandEvent stray(wxEVT_BUTTON, 4243);
    w->GetEventHandler()->ProcessEvent(stray);
    EXPECT_TRUE(probe.reached.empty());
}

TEST(MainWindowCommands, TheFifteenAcceleratorsAreInstalledAndReachTheirHandlers) {
    Scene scene;
    IPMHostDialog* w = scene.Window();
    Probe probe(w);
    ASSERT_NE(w->GetAcceleratorTable(), nullptr);
    EXPECT_TRUE(w->GetAcceleratorTable()->IsOk());
    const auto& installed = w->GetAccelerators();
    ASSERT_EQ(MainAcceleratorTable().size(), 15u);
    ASSERT_EQ(installed.size(), 15u);
    // The handler each menu command reaches, from the command table.
    std::map<int, MainCommand> menuHandler;
    for (const MainCommandEntry& e : MainCommandTable())
        if (e.kind == MainEventKind::Menu) menuHandler[e.id] = e.handler;
    for (std::size_t i = 0; i < installed.size(); ++i) {
        const MainAccelerator& a = MainAcceleratorTable()[i];
        SCOPED_TRACE(::testing::Message() << "accelerator " << i);
        EXPECT_EQ(installed[i].GetFlags(), a.flags);
        EXPECT_EQ(installed[i].GetKeyCode(), a.keyCode);
        EXPECT_EQ(installed[i].GetCommand(), a.command);
        ASSERT_EQ(menuHandler.count(a.command), 1u);
        probe.reached.clear();
        wxCommandEvent menu(wxEVT_MENU, installed[i].GetCommand());
        w->GetEventHandler()->ProcessEvent(menu);
        ASSERT_EQ(probe.reached.size(), 1u);
        EXPECT_EQ(probe.reached[0], menuHandler[a.command]);
    }
}
