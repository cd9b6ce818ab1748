// The engine's user interface on a terminal: output-list lines to standard
// output as they are added, messages and questions on standard error, answers
// from standard input.
#pragma once

#include <cstdio>

#include "engine/ui_port.h"
#include "line_format.h"
#include "status_line.h"

class ConsoleUi final : public UiPort {
public:
    struct Streams {
        std::FILE* out = stdout;
        std::FILE* err = stderr;
        std::FILE* in = stdin;
        bool outIsTerminal = false;
        bool errIsTerminal = false;
    };

    ConsoleUi(const Streams& streams, const LineStyle& style);

    // The run's outcome, for the exit status.
    bool sawError() const { return sawError_; }  // an "ERROR" message stopped the run
    bool emptySearch() const { return emptySearch_; }
    bool outputFailed() const { return outputFailed_; }  // standard output refused a line
    bool interrupted() const;                            // Ctrl-C, SIGTERM or SIGHUP came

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

    Streams streams_;
    LineStyle style_;
    StatusLine status_;
    bool sawError_ = false;
    bool emptySearch_ = false;
    bool outputFailed_ = false;
};
