// The main window's command table (which event with which id reaches which handler),
// its fifteen accelerators, and the key hook's decision for one key. The window binds
// its handlers from these tables, so a test of the tables is a test of the bindings.
#pragma once

#include <span>

// The main window's command table, one row a binding, in the order the window binds them:
// COMMAND(kind, id, Name, Event) binds events of that kind and id (-1: any) to the handler
// OnName(Event&), and makes Name a command; ALSO(kind, id, Name) binds more events to a
// command listed above. A new command is one COMMAND row and its handler's body: the enum,
// the window's handler declarations and its dispatch are made from these rows.
#define TLV_MAIN_COMMANDS(COMMAND, ALSO)                                             \
    COMMAND(Button, kIdHelp, Help, wxCommandEvent)                                 \
    COMMAND(Button, kIdSettingsButton, Settings, wxCommandEvent)                   \
    COMMAND(Button, kIdOK, OK, wxCommandEvent)                                     \
    COMMAND(Button, kIdCancel, Cancel, wxCommandEvent)                             \
    ALSO(Menu, kIdHelp, Help)                                                      \
    ALSO(Menu, kIdPreferences, Settings)                                           \
    COMMAND(Timer, kIdLoadProgressTimer, LoadProgressTimer, wxTimerEvent)          \
    COMMAND(Notification, kIdLoadFailed, LoadFailed, wxCommandEvent)               \
    COMMAND(Notification, kIdPreview, PreviewNotification, wxCommandEvent)         \
    COMMAND(Notification, kIdNavigatorPreview, NavigatorNotification, wxCommandEvent) \
    COMMAND(Notification, kIdControlPanel, ToolChosen, wxCommandEvent)             \
    COMMAND(Notification, kIdFilterJob, FilterJobEvent, wxCommandEvent)            \
    COMMAND(CharHook, -1, Key, wxKeyEvent)                                         \
    COMMAND(Menu, kIdZoomFit, ZoomCommand, wxCommandEvent)                         \
    ALSO(Menu, kIdZoomActual, ZoomCommand)                                         \
    COMMAND(Menu, kIdSelectAllPoints, SelectAllControlPoints, wxCommandEvent)      \
    COMMAND(Menu, kIdDuplicatePoints, DuplicateControlPoints, wxCommandEvent)      \
    COMMAND(Menu, kIdAddPoint, AddControlPointCommand, wxCommandEvent)             \
    COMMAND(Menu, kIdToolArrow, ToolCommand, wxCommandEvent)                       \
    ALSO(Menu, kIdToolHand, ToolCommand)                                           \
    ALSO(Menu, kIdToolLoupe, ToolCommand)                                          \
    COMMAND(Menu, kIdShowBrowser, ToggleFilterBrowser, wxCommandEvent)             \
    ALSO(Menu, kIdHideBrowser, ToggleFilterBrowser)                                \
    COMMAND(Button, kIdFilterNameBar, SelectFilterCommand, wxCommandEvent)         \
    COMMAND(Choice, kIdCategoryTabs, CategorySelected, wxCommandEvent)             \
    ALSO(Choice, kIdFilterBrowser, CategorySelected)                               \
    ALSO(Button, kIdFilterBrowser, SelectFilterCommand)                            \
    COMMAND(Notification, kIdFilterBrowser, BrowserNotification, wxCommandEvent)   \
    ALSO(RadioBox, kIdControlPanel, ToggleFilterBrowser)                           \
    COMMAND(Notification, kIdControlPointsChanged, ControlPointEvent, wxCommandEvent) \
    COMMAND(Activate, -1, Activate, wxActivateEvent)                               \
    COMMAND(Button, kIdPreviousImage, ImagePrevious, wxCommandEvent)               \
    COMMAND(Button, kIdNextImage, ImageNext, wxCommandEvent)                       \
    COMMAND(Notification, kIdImageLoaded, ImageLoaded, wxCommandEvent)

#define TLV_MAIN_COMMAND_NAME(kind, id, name, Event) name,
#define TLV_MAIN_COMMAND_NONE(kind, id, name)

// The handlers of the main window, in the table's order.
enum class MainCommand : int { TLV_MAIN_COMMANDS(TLV_MAIN_COMMAND_NAME, TLV_MAIN_COMMAND_NONE) };

// The kinds of event the table binds.
enum class MainEventKind : int { Button, Menu, Timer, Notification, Choice, RadioBox, CharHook, Activate };

// Window ids of the main window's parts and commands.
enum MainWindowId : int {
    kIdControlPanel = 1000,
    kIdPreview = 1001,
    kIdNavigatorPreview = 1002,
    kIdSettingsButton = 1003,
    kIdZoomFit = 1005,
    kIdZoomActual = 1006,
    kIdFilterJob = 1009,
    kIdToolArrow = 1010,
    kIdToolHand = 1011,
    kIdToolLoupe = 1012,
    kIdFilterNameBar = 1013,
    kIdCategoryTabs = 1014,
    kIdFilterBrowser = 1015,
    kIdShowBrowser = 1016,
    kIdHideBrowser = 1017,
    kIdDuplicatePoints = 1019,
    kIdSelectAllPoints = 1020,
    kIdAddPoint = 1021,
    kIdControlPointsChanged = 1024,
    kIdPreviousImage = 2032,
    kIdNextImage = 2033,
    kIdImageLoaded = 2034,
    kIdLoadProgressTimer = 2035,
    kIdLoadFailed = 2036,
    kIdHelp = 5009,         // the toolkit's help id
    kIdPreferences = 5022,  // the toolkit's preferences id
    kIdOK = 5100,
    kIdCancel = 5101,
    kIdBrush = 5102,
    kIdLayerOK = 5103,
};

struct MainCommandEntry {
    MainEventKind kind;
    int id;  // -1: any id
    MainCommand handler;
};

std::span<const MainCommandEntry> MainCommandTable();

// Modifier flags of an accelerator (the toolkit's values).
enum AccelFlag : int { kAccelNormal = 0, kAccelAlt = 1, kAccelCtrl = 2, kAccelShift = 4 };
// Key codes the accelerators use besides characters (the toolkit's values).
inline constexpr int kKeyNumpad0 = 324;

struct MainAccelerator {
    int flags;
    int keyCode;  // a character or kKeyNumpad0
    int command;  // the menu command it sends
};

std::span<const MainAccelerator> MainAcceleratorTable();

// What the window's key hook does with one key press.
enum class KeyAction : int {
    PassOn,           // let the toolkit and the focused control have it
    ToFocus,          // offer it to the focused control first, as a character
    EndCustomTool,    // Escape while adding a control point: back to the stored tool
    Close,            // Escape otherwise: as Cancel
    DeletePoints,     // delete the selected control points
    ZoomIn,           // about the centre of the view
    ZoomOut,
    Confirm,          // Enter: as OK
    ToValueField,     // a digit or a step (Up, Down, Page Up, Page Down) where no field has the
                      // keyboard: to the value field it had last
};

// The focused window as far as the key hook cares.
enum class KeyFocus : int {
    Window,        // the main window itself, or nothing in particular
    Other,         // another window (a button, a slider's body ...)
    ComboBox,      // an owner-drawn combo box
    TextField,     // a field that keeps Enter and Escape: a text element, or a value field a
                   // key was pressed in since the keyboard came
    SettledField,  // a value field with the keyboard and no key pressed in it since it came
                   // (or since Enter, Escape or Tab): Enter and Escape are the window's
};

struct KeyPress {
    int keyCode;  // the toolkit's key code
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    KeyFocus focus = KeyFocus::Window;
    bool customTool = false;  // the preview's add-point tool is active
};

// First decision; ToFocus is followed by DecideUnhandledKey when the focus did not use it.
KeyAction DecideKey(const KeyPress& key);
KeyAction DecideUnhandledKey(const KeyPress& key);
