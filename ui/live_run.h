// A search run that leaves KORVEXW's window live.
//
// The run goes on on the program's one thread, as it always did; what is new
// is that the engine's progress points (each folder, each file, each line
// listed: UiPort::runProgress and its kin) serve the window's waiting events
// a few dozen times a second. So the window repaints, scrolls and answers
// all through a run, the output pane grows as lines arrive, and the status
// line counts the files and matches. While a run goes on, whatever would
// start a second one or change what it works on is refused (Setup, Undo,
// Print, Begin itself); Begin (then "&Stop"), Esc and Exit ask it to stop,
// which it does at its next safe point (engine::stopByUser).
#pragma once

class DMain;

namespace liverun {

// Runs one search from the main window and returns when it has ended; the
// window's commands are set for a run meanwhile. Nothing while a run goes on.
void begin(DMain* window);

// A run started by begin goes on.
bool going();

// Stop (the Begin button as "&Stop", Esc): the run ends at its next safe
// point, with " Stopped by the user." and its closing lines.
void stop();
// Exit or the window closed during a run: the same stop, and the program
// ends as soon as the run has.
void stopAndQuit();

// Puts the page back at vpos, hpos (as far as the list reaches), the bars
// with it: a rebuilt pane of a run that goes on.
void keepPage(long vpos, long hpos);

// From the engine's progress points: when enough time has passed since the
// last time, grows the pane to the lines listed so far, shows the status
// line and serves the events that wait.
void serve();

// The status message of the file the run has come to. Shown with the files
// examined and the matches so far, at most 10 times a second.
void statusText(const char* text);
// Shows the latest status message now: a dialog of the run is to open.
void showStatusNow();

}  // namespace liverun

#include <string>
#include <string_view>

namespace liverun {

// The status line during a run: the file's message without its padding, then
// the counts, "Searching C:\SRC\A.C  -  12 files examined, 3 matches".
std::string statusLine(std::string_view message, long files, long matches);

}  // namespace liverun
