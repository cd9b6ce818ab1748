// The engine's user interface on a terminal or in a pipe: output-list lines as
// they are added, questions on standard error, answers from standard input.
//
// Standard output carries what was found and done. When it is no terminal, the
// walk's closing lines and the messages go to standard error instead, so that
// what a pipe reads is the listing alone; on a terminal they stay in order with
// the listing.
#pragma once

#include <cstdio>

#include "engine/ui_port.h"
#include "line_format.h"
#include "record_output.h"
#include "status_line.h"

class ConsoleUi final : public UiPort {
public:
    struct Streams {
        std::FILE* out = stdout;
        std::FILE* err = stderr;
        std::FILE* in = stdin;
        bool outIsTerminal = false;
        bool errIsTerminal = false;
        bool statusLine = false;  // the status message on standard error
    };

    struct Listing {
        LineStyle style;           // how lines go to standard output
        bool lineNumbers = false;  // each record line starts with "N:"
        // Nothing on standard output; the first match found ends the run. What
        // went wrong still goes to standard error.
        bool quiet = false;
        OutputForm form = OutputForm::headings;
        bool context = false;    // records around the matches are listed
        bool rewriting = false;  // the run changes files
    };

    ConsoleUi(const Streams& streams, const Listing& listing);

    // The run's outcome, for the exit status.
    bool sawError() const { return sawError_; }  // an "ERROR" message stopped the run
    bool emptySearch() const { return emptySearch_; }
    // Standard output refused a line: the error number (0 while it took all).
    int outputError() const { return outputError_; }
    // The error number of the first flush of standard output that failed (0: none), for the
    // message at the exit: errno by then tells of whatever the run did since.
    int flushError() const { return flushError_; }
    bool interrupted() const;  // Ctrl-C, SIGTERM or SIGHUP came

    // The run is over: what the form writes last (--json's summary).
    void endListing();

    // From now on the first interrupt stops the run the way Cancel does, at the
    // next file or question, so no file is left half rewritten; a second one
    // ends the program at once.
    static void catchInterrupts();

    int clickedSetup() override;
    void openPane() override;
    void enterOverwrite() override {}
    void exitOverwrite() override;
    void overwriteText(const char* text) override;
    void errorMessage(const char* text) override;
    unsigned char askConfirmation(const ConfirmText& text) override;
    void promptHelp() override;
    void setScrollBars(const OutputScrollSettings&) override {}
    void focusAndRepaintPane() override;
    void quit() override { sawError_ = true; }
    void lineAdded(const MyString& line) override;

private:
    // Makes room on the terminal for other text: the status message goes, and
    // what standard output holds so far is written first.
    void beforeMessage();
    // Stops the run (as Cancel does) once an interrupt came.
    void stopWhenInterrupted();
    void writeOut(const std::string& bytes);

    Streams streams_;
    Listing listing_;
    LineStyle reportStyle_;  // for lines that go to standard error
    StatusLine status_;
    RecordOutput records_;
    bool sawError_ = false;
    bool emptySearch_ = false;
    int outputError_ = 0;
    int flushError_ = 0;
    void flushOut();
};
