// Printing the output list: the Print command and the print pane that lays
// the list out in pages of Courier text for the print job.
#pragma once

#include "print_layout.h"

#include "zapp/zprinter.h"
#include "zapp/zprintjob.h"
#include "zapp/ztextpane.h"

#include <QPointer>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class printPane;

// The Print command (printWin, korvex.h) for a given owner window and the
// place that holds its print pane (the main window's Panep): asks for a
// printer and prints every line of outlist. charWidth and charHeight size
// the hidden pane.
void printOutputList(zWindow* owner, printPane*& held, int charWidth, int charHeight);

// The job's name in the printer's queue.
inline constexpr const char* printJobName = "Korvex_Print";

// A text pane that is never shown: its stream takes the lines to print, and
// the print job has it draw one page at a time on the printer.
class printPane : public zTextPane, public zPrintable {
public:
    printPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols);
    ~printPane() override;

    int draw(zDrawEvt*) override;
    int print(zPrinterDisplay* printer, const QRect& band) override;
    bool morePages() override;
    // Collects the lines the stream writes (each ends in CR LF).
    void put(const char* text) override;

    // Starts the job on the lines written so far; 0 when it could not start.
    int startJob(const char* jobName);
    // A job of this pane is still printing.
    bool printing() const { return pj && pj->running(); }
    // The program ends: a job still printing stops (its part-written file
    // goes), and the copy of the lines is left to the system with the process
    // instead of being freed line by line (memory_at_exit.h).
    void endWithTheProgram();

    // Where the pane is kept (the main window's Panep): cleared when it goes.
    printPane** holder = nullptr;

    std::int16_t linesPrinted = 0;
    zPrinterDisplay pd;
    QPointer<zDefPrJobDlg> pjd;
    QPointer<zPrintJob> pj;
    QRect pagesize;  // the printable page in character cells
    std::int16_t cancel = 0;

    int lineHeight() const { return lh_; }
    int charWidth() const { return cw_; }
    const PrintPage& page() const { return page_; }

private:
    zPrinterDisplay* current_ = nullptr;  // the printer while a band is drawn
    QFont font_;
    int lh_ = 0, cw_ = 0;
    PrintPage page_;
    int rows_, cols_;
    std::vector<std::string> lines_;  // what the stream wrote, line by line
    std::string pending_;             // a line not yet ended
    std::optional<PrintDocument> doc_;
};
