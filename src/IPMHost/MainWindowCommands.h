// The main window's command table (which event with which id reaches which handler),
// its fifteen accelerators, and the key hook's decision for one key. The window binds
// its handlers from these tables, so a test of the tables is a test of the bindings.
#pragma once

#include <span>

// The handlers of the main window.
enum class MainCommand : int {
    Help,
    Settings,
    OK,
    Cancel,
    LoadProgressTimer,
    LoadFailed,
    PreviewNotification,
    NavigatorNotification,
    ToolChosen,
    FilterJobEvent,
    Key,
    ZoomCommand,
    SelectAllControlPoints,
    DuplicateControlPoints,
    AddControlPointCommand,
    ToolCommand,
    ToggleFilterBrowser,
    SelectFilterCommand,
    CategorySelected,
    BrowserNotification,
    ControlPointEvent,
    Activate,
    ImagePrevious,
    ImageNext,
    ImageLoaded,
};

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
};

// The focused window as far as the key hook cares.
enum class KeyFocus : int {
    Window,     // the main window itself, or nothing in particular
    Other,      // another window (a button, a slider's body ...)
    ComboBox,   // an owner-drawn combo box
    TextField,  // a field being edited (a slider's value field, a text element)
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
