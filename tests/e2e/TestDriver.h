// The test driver of the program's test build (talvane_driven): it works the real windows
// as a user would, with the toolkit's input simulator, from a script of steps. The shipped
// program has none of this.
//
// Environment:
//   TLV_DRIVE         the script: steps separated by ';' or new lines, words by blanks
//   TLV_DRIVE_LOG     file the driver logs its steps and the texts it reads to (else stderr)
//   TLV_DRIVE_DUMP    folder for each image's parameter block after the run ("<n>.block",
//                     with "<n>.path" holding the image's path)
//   TLV_DRIVE_FAULTS  the writer's faults, "name=value" separated by ','
//                     (failEncodeAtRow=N, failMetadata=1, failBeforeReplace=1, writeProtected=N),
//                     and slowHandOver=MS: the window takes each path a later start hands
//                     over MS milliseconds late, its GUI thread busy meanwhile (a loaded machine)
//                     (each path handed over is logged: "a later start hands over a path"),
//                     and okOnHandOver=1: the window's OK is pressed as the first path is
//                     handed over, before the window answers it
//   TLV_DRIVE_NOTE    a note the program shows over its window as it opens, as it shows the
//                     one on the sample photographs' copies at a start without images
//   TLV_DRIVE_STEP_LIMIT  seconds a step may wait before the program ends with status 3
//                     (20 by default): a guard against a hang, which the test sizes for
//                     the slowest machine it runs on
//
// Steps (a target is a window name, or '#' and a window id; the newest shown window wins;
// "A|B" names B for when no A is shown):
//   wait T                 until T is shown
//   gone T                 until no T is shown
//   enabled T              until T is shown and enabled (OK: the image is loaded)
//   waitshown              until the main window shows its current image (or says why it
//                          cannot) and no load or image switch runs
//   layout T               once T's top-level window has settled, logs its screen rectangle
//                          and the union of its shown children's ("layout NAME x y w h content
//                          x y w h"): the display server shows it at the toolkit's rectangle
//                          and its children where the toolkit placed them, and a dialog that
//                          asks a size for its content (the batch dialog) has that size
//   layout T now           the same at once: where T's window has not settled, the program
//                          ends with status 3 (the log says where the toolkit and the server
//                          have it)
//   active T               until T's top-level window is the active one (a window manager
//                          gave it the keyboard) and holds the focus
//   tabstop T              until T takes the focus from the keyboard
//   drawn                  until the main window's preview has rendered, every shown top-level
//                          window has painted anew without starting more rendering, and the
//                          display server has the drawing: a grab of the screen from outside
//                          shows the program's current state
//   click T [fx fy]        a left click at that fraction of T (its centre by default), once
//                          T is enabled (OK is disabled while an image loads)
//   dclick T [fx fy]       a double click
//   click T thumb          (and dclick) at the centre of slider T's thumb
//   click T track F        on slider T's track at fraction F of its length (0 its minimum's
//                          column, 1 its maximum's)
//   click T item N         at the middle of row N of list T, a row it shows (a drop-down's
//                          open list is "wxVListBox")
//   drag T fx fy gx gy     press at (fx, fy) of T, move in steps, release at (gx, gy)
//   hover T [fx fy]        until the toolkit has the pointer over T there (its centre by
//                          default); no click: a wheel turned or a click made from outside
//                          then lands on T
//   choice T N             until list T (a drop-down) has entry N chosen
//   filter ID              a click on filter ID's row of the filter browser, once the list
//                          shows the row
//   key NAME               Return, Escape, Tab, Space, Delete or one character, to the focus
//   waittext T TEXT...     until a label or text field under T holds TEXT (blanks and line
//                          breaks alike); the button row's image number ("Image 2 of 4") is
//                          one of its labels
//   texts T                logs every label and text field under T
//   caption T TEXT...      until preview T shows TEXT as its pane label (logs both labels)
//   shot T NAME            saves T as screenshots/NAME.png (a shot that cannot be taken ends
//                          the program with status 3)
//   original T [VIEW]      (once preview T shows view VIEW, a number of PreviewGeometry's)
//                          logs where preview T shows the photo unfiltered, in the pixels of
//                          a shot of its window ("original NAME VIEW x y w h"): the single
//                          pane, the first of two panes, or the part of a split pane on the
//                          unfiltered side of its line; "original NAME VIEW none" where it
//                          shows none (the filtered view alone)
//   touch PATH             creates PATH (tells the test a point was reached)
//   waitfile PATH          until PATH exists
//   waitint NAME VALUE     until the parameter NAME holds the integer VALUE
//   waiting                until this later start's waiting window has shown; logs how long
//                          after the start of its wait it showed ("waiting window shown N ms
//                          after its wait began")
//   heard T X Y            until the toolkit has been told, at any time so far, that
//                          top-level window T stands at X Y
//   hold READY GO          creates READY, then handles no event until GO exists: what the
//                          display server sends meanwhile reaches the program at once, in
//                          one go, as on a busy machine
//   idle                   until the display server has answered every request made before
//                          the step and the event loop has since gone idle twice (messages
//                          the toolkit logged meanwhile are shown by then, and the focus
//                          changes the server sent are logged)
//   assert                 fails a check of the toolkit's (a misuse of it) and one of the
//                          program's, as a fault would (the program's handler says them on
//                          the terminal)
//   misuse                 misuses GTK itself (it says "Gtk-CRITICAL" on the terminal), as a
//                          fault would
//   pause N                lets N ticks of the driver's timer pass (20 ms each); for a
//                          screenshot's looks only: a step that needs a state waits for it
// A step that waits longer than the step limit ends the program with status 3 (its log line
// says what the step saw last). Every change of the keyboard focus is logged ("focus TYPE
// NAME #ID in WINDOW at X Y W H", screen pixels), and again once the frame that draws it has
// been painted and the display server has the drawing ("focus drawn NAME #ID"); to have that
// frame come, the driver repaints one pixel of the focus's top-level window.
#pragma once

struct SaveFaults;
class TLV3App;

namespace testdriver {

// Starts the script; its steps run once the event loop does (nothing when TLV_DRIVE is
// unset). Installed before the start-up, so that no message of the start-up can hold it.
void Install(TLV3App* app);
// After the event loop: writes the parameter blocks for TLV_DRIVE_DUMP and ends the driver.
void Finish(TLV3App* app);
// The writer's faults from TLV_DRIVE_FAULTS; null when it is unset.
const SaveFaults* Faults();

}  // namespace testdriver
