#include "console_ui.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "answer_reader.h"
#include "engine/file_scan.h"
#include "engine/page_state.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "line_kind.h"

namespace {

volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void onInterrupt(int signal)
{
    interruptSignal = signal;
    std::signal(signal, SIG_DFL);  // a second interrupt ends the program
}

}  // namespace

void ConsoleUi::catchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a question waiting for its answer returns
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A closed pipe on standard output is a failed write, not the end of a run that
    // may be rewriting a file at that moment.
    std::signal(SIGPIPE, SIG_IGN);
}

bool ConsoleUi::interrupted() const
{
    return interruptSignal != 0;
}

void ConsoleUi::stopWhenInterrupted()
{
    if (interruptSignal != 0) engine::stopRun();
}

ConsoleUi::ConsoleUi(const Streams& streams, const Listing& listing)
    : streams_(streams), listing_(listing), status_(streams.err, streams.statusLine),
      records_(listing.form, listing.lineNumbers, listing.context, listing.rewriting)
{
    reportStyle_.view = streams.errIsTerminal ? ByteView::visible : ByteView::raw;
}

int ConsoleUi::clickedSetup()
{
    // There is no dialog to type a search string into: a usage error instead,
    // unless a refused pattern has said what was wrong already.
    emptySearch_ = !sawError_;
    return 1;
}

void ConsoleUi::openPane()
{
    // Standard output has no page; the list is never scrolled here.
    engine::setPageSize(24, 78);
    engine::setPagePosition(0, 0);
    setOutputScrollRanges();
}

void ConsoleUi::exitOverwrite()
{
    status_.clear();
}

void ConsoleUi::overwriteText(const char* text)
{
    // Called as each file is opened: the place where an interrupt stops the walk.
    stopWhenInterrupted();
    status_.show(text);
}

void ConsoleUi::errorMessage(const char* text)
{
    sawError_ = true;
    beforeMessage();
    std::string line = "korvex: ";
    appendBytes(line, text,
                streams_.outIsTerminal || streams_.errIsTerminal ? ByteView::visible : ByteView::raw);
    line += '\n';
    if (streams_.outIsTerminal && !listing_.quiet) {
        writeOut(line);
    } else {
        std::fputs(line.c_str(), streams_.err);
        std::fflush(streams_.err);
    }
}

unsigned char ConsoleUi::askConfirmation(const ConfirmText&)
{
    // The record, the question and the preview are already on standard output:
    // they are output-list lines.
    beforeMessage();
    stopWhenInterrupted();
    if (engine::runStopped()) return 'C';
    const char answer = readAnswer(streams_.in, streams_.err);
    stopWhenInterrupted();
    return static_cast<unsigned char>(engine::runStopped() ? 'C' : answer);
}

void ConsoleUi::promptHelp()
{
    printAnswerHelp(streams_.err);
}

void ConsoleUi::flushOut()
{
    errno = 0;
    if (std::fflush(streams_.out) != 0 && flushError_ == 0) flushError_ = errno ? errno : EIO;
}

void ConsoleUi::focusAndRepaintPane()
{
    flushOut();
}

void ConsoleUi::lineAdded(const MyString& line)
{
    if (streams_.outIsTerminal) status_.clear();
    const std::string_view text(line.buf ? line.buf : "");
    const LineAttrs attrs{line.color1, line.cdisp1, line.color2, line.cdisp2, line.color3};
    const LineKind kind = lineKind(line);
    if (listing_.quiet) {
        if (kind == LineKind::found || kind == LineKind::record) engine::stopRun();
        if (kind != LineKind::problem) return;
        beforeMessage();
        const std::string bytes = formatLine(text, attrs, reportStyle_);
        std::fwrite(bytes.data(), 1, bytes.size(), streams_.err);
        return;
    }
    if (line.source && !listing_.style.attrs) {
        if (const std::optional<std::string> bytes =
                records_.lineFor(*line.source, attrs, text, listing_.style)) {
            if (!bytes->empty()) writeOut(*bytes);
            return;
        }
    }
    // JSON on standard output and nothing else: what is for people goes to standard error.
    if (listing_.form == OutputForm::json && !listing_.style.attrs) {
        if (kind == LineKind::record) return;
        beforeMessage();
        const std::string bytes = formatLine(text, attrs, reportStyle_);
        std::fwrite(bytes.data(), 1, bytes.size(), streams_.err);
        return;
    }
    // The attributes form is for tools: the whole list, in order, on standard output.
    if (!listing_.style.attrs && (kind == LineKind::closing || kind == LineKind::problem) &&
        !streams_.outIsTerminal) {
        beforeMessage();
        const std::string bytes = formatLine(text, attrs, reportStyle_);
        std::fwrite(bytes.data(), 1, bytes.size(), streams_.err);
        return;
    }
    std::string number;
    // The line's own number: a rewriting run lists a file's lines after the
    // scan has gone on to the files after it. (A line past the 4294967295th
    // keeps no number of its own: the scan's current one is the best there is.)
    if (listing_.lineNumbers && !listing_.style.attrs && kind == LineKind::record)
        number = std::to_string(line.source  ? line.source->line
                                : line.recno ? long(line.recno)
                                             : scanRecord().recno) +
                 ":";
    writeOut(formatLine(text, attrs, listing_.style, number));
}

void ConsoleUi::endListing()
{
    if (listing_.form == OutputForm::json && !listing_.quiet && !listing_.style.attrs)
        writeOut(records_.summary());
    std::fflush(streams_.out);
}

void ConsoleUi::writeOut(const std::string& bytes)
{
    if (outputError_) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), streams_.out) != bytes.size() ||
        std::ferror(streams_.out)) {
        outputError_ = errno ? errno : EIO;
        // Nobody reads the listing any more; a run that rewrites files goes on,
        // since its work is the files, not the listing.
        if (!engine::flags().changefile) engine::stopRun();
    }
}

void ConsoleUi::beforeMessage()
{
    status_.clear();
    flushOut();
}
