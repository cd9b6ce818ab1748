// The engine's one door to the user interface.
//
// A search run needs a few things from whatever shows it: the parameters
// dialog, the output pane and its scroll bars, the status line, message boxes,
// the confirmation dialog, help, and a way to end the program. They are the
// virtual functions of UiPort. Everything else stays in the engine: the output
// list and its lines, the listing half of the confirmation step, the record
// limit. So the engine builds and runs with no GUI at all.
//
// How a front end plugs in (the desktop program, the console program, a test):
//
//     class MyUi : public UiPort { ...every pure function... };
//     MyUi ui;
//     setUiPort(&ui);                    // before anything else of the engine
//     pgmInitSettings(programDir);       // settings.h: colours, KORVEXW.INI, help file
//     engine::RunRequest request = engine::runRequest();   // run_state.h: the settings' start values
//     strcpy(request.params.kvwpath, "C:\\SRC\\*.C");    // what the user typed
//     strcpy(request.params.kvwsearch, "cat");
//     request.options.recurse = 1;
//     engine::runRequest() = request;
//     searchBegin();                     // the whole run, synchronous
//     for (long i = 0; i < totlines; ++i) show(outlist[i]);   // result_log.h
//
// The engine calls the port only from inside searchBegin(), oom() and the
// functions they call, always on the caller's thread. setUiPort(nullptr) puts
// back the built-in silent port (no dialogs; every question is answered Cancel,
// the parameters dialog is cancelled).
#pragma once

#include <string>

class MyString;

// What one scroll bar of the output pane is to show. A field of -1 (the steps
// and the position) leaves that setting of the bar as it is. An empty range
// (0 .. 0) hides the bar.
struct ScrollBarSettings {
    long low = 0;        // first value of the range
    long high = 0;       // last value of the range
    long lineStep = -1;  // what one arrow key or arrow button moves
    long pageStep = -1;  // what one page key or click beside the thumb moves
    long position = -1;  // the thumb's position
};

// Both bars of the output pane.
struct OutputScrollSettings {
    ScrollBarSettings vertical;    // in list entries
    ScrollBarSettings horizontal;  // in character columns
};

// One proposed change, as the confirmation dialog shows it. The texts are the
// record's pieces with BEL, ESC and TAB already shown as the characters 3, 1
// and 4 (and NUL as a blank), so they can go to the screen as they are.
struct ConfirmText {
    std::string before;  // the record up to the occurrence: dataLineColor
    std::string match;   // the occurrence, as the record spells it: matchPhraseColor
    std::string after;   // the rest of the record with its line end: dataLineColor
    const char* question =
        "";  // " Delete the above record?" or " Replace the above record with the following?": infoColor
    bool preview = false;  // a replacing run: the new record follows the question
    std::string
        replacement;  // the new record is before + replacement + after, the replacement in matchPhraseColor
};

class UiPort {
public:
    virtual ~UiPort() = default;

    // The search-parameters dialog, modal. On OK it has stored the typed values
    // in the run request (engine::runRequest(), run_state.h) and returns 0;
    // cancelled or failed: non-zero, nothing changed.
    virtual int clickedSetup() = 0;

    // Rebuilds the output pane to fit the window: sets the page size and puts
    // the position at 0, 0 (engine::setPageSize, setPagePosition), then
    // applies setOutputScrollRanges() (search_run.h). Called at the start of every run, after the list was emptied.
    virtual void openPane() = 0;

    // The status line's overwrite mode, on for the length of a run.
    virtual void enterOverwrite() = 0;
    virtual void exitOverwrite() = 0;
    // Replaces the status line's text (always exactly 100 characters): once for
    // every file a run comes to. A front end may show only the latest of them,
    // a few times a second, as long as it shows it before any dialog.
    virtual void overwriteText(const char* text) = 0;

    // A modal message box with the caption "ERROR" and the stop icon.
    virtual void errorMessage(const char* text) = 0;

    // The modal confirmation dialog for one proposed change. Returns the button
    // pressed: 'Y' yes, 'N' no, 'X' next file, 'C' cancel, 'H' help. The engine
    // keeps the value in repIn; 'H' makes it call promptHelp() and ask again. Any
    // other value (the dialog closed some other way) counts as No, without the
    // "Not replaced." line.
    virtual unsigned char askConfirmation(const ConfirmText& text) = 0;

    // The confirmation dialog's help (help context 3).
    virtual void promptHelp() = 0;

    // Sets the output pane's two scroll bars.
    virtual void setScrollBars(const OutputScrollSettings& settings) = 0;

    // End of a run: gives the output pane the keyboard focus and repaints all
    // of it, from outlist[vpos].
    virtual void focusAndRepaintPane() = 0;

    // Asks the application to end when control returns to it (after the
    // out-of-memory message). The engine itself unwinds by its result codes.
    virtual void quit() = 0;

    // Told after every line appended to outlist (the console prints it at once).
    // Optional: does nothing unless overridden.
    virtual void lineAdded(const MyString& line);

    // Told at each folder the walk comes to, beside the status message of each
    // file and each line added: a window that must stay live during a run
    // serves its events from these calls, and may ask the run to stop
    // (engine::stopByUser, run_state.h). Nothing of the engine may be changed
    // from here but the page position and that stop. Optional.
    virtual void runProgress();
};

// Installs the port the engine uses from now on; nullptr restores the silent one.
// The engine does not own it.
void setUiPort(UiPort* port);

// The port in use.
UiPort& uiPort();
