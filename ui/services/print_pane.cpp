#include "print_pane.h"

#include "engine/memory_at_exit.h"
#include "engine/result_log.h"
#include "listed_text.h"

#include "zapp/zmessage.h"

#include <new>

namespace {

// The printing font: Courier in a cell of 12.5 by 6 points, given in 1/720
// inch and turned into printer pixels.
constexpr int fontCellHeight = 125;
constexpr int fontCellWidth = 60;
constexpr int unitsPerInch = 720;

}  // namespace

printPane::printPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols)
    // The lines are kept as text rows of their own (see put), so the pane
    // needs no character cells: a grid of every line by the longest would
    // take memory for nothing.
    : zTextPane(parent, sizer, style, 1, 1), rows_(rows), cols_(cols)
{
    hide();
    if (!pd.printerSetup(parent)) {
        cancel = 1;
        return;
    }

    current_ = &pd;
    pd.lock();
    const QRect area = pd.visibleArea();
    zPrinterFontSpec spec;
    spec.face = QStringLiteral("Courier");
    spec.height = fontCellHeight * pd.pixelsPerInchY() / unitsPerInch;
    spec.width = fontCellWidth * pd.pixelsPerInchX() / unitsPerInch;
    spec.weight = 10;
    spec.fixedPitch = true;
    font_ = pd.createFont(spec);
    pd.font(font_);
    const zPrinterTextMetrics metrics = pd.textMetrics();
    lh_ = metrics.height + metrics.externalLeading;
    cw_ = metrics.maxCharWidth;
    page_ = printPageOf(area.width(), area.height(), cw_, lh_);

    // The page in character cells below a top margin of one line, within the
    // pane's rows and columns.
    pagesize = QRect(0, 0, std::max(0, std::min(page_.columns, cols_ - 1)),
                     std::max(0, std::min(page_.rows - 1, rows_ - 1)));
    pd.unlock();
    current_ = nullptr;

    pjd = new zDefPrJobDlg(parent);
    pj = new zPrintJob(this, &pd, pjd);
}

printPane::~printPane()
{
    // A job still printing from this pane stops here, while its printer is alive.
    if (pj) pj->abort();
    if (holder && *holder == this) *holder = nullptr;
}

void printPane::endWithTheProgram()
{
    if (pj) pj->abort();
    leaveToTheSystem(doc_);
    doc_.reset();
    leaveToTheSystem(lines_);
}

void printPane::put(const char* text)
{
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
            lines_.push_back(std::move(pending_));
            pending_.clear();
        } else {
            pending_ += *c;
        }
    }
}

int printPane::startJob(const char* jobName)
{
    if (!pj) return 0;
    doc_.emplace(std::move(lines_), page_);
    lines_.clear();
    pj->setJobName(QString::fromLatin1(jobName));
    return pj->go();
}

int printPane::print(zPrinterDisplay* printer, const QRect&)
{
    current_ = printer;
    printer->lock();
    draw(nullptr);
    printer->unlock();
    current_ = nullptr;
    return 0;
}

int printPane::draw(zDrawEvt*)
{
    // The pane is never shown: it draws only on the printer, a whole page each
    // time, and the printer keeps what falls into the band being printed.
    if (!current_ || !doc_) return 0;
    current_->font(font_);
    int k = 1;
    for (std::string_view line : doc_->currentPage())
        current_->text(0, k++ * lh_, line.data(), int(line.size()));
    linesPrinted = static_cast<std::int16_t>(doc_->linesPrinted());
    return 1;
}

bool printPane::morePages()
{
    return doc_ && doc_->morePages();
}

void printOutputList(zWindow* owner, printPane*& held, int charWidth, int charHeight)
{
    if (engine::listSize().totlines == -1) return;
    if (held) {
        // One job at a time: the running job reads its own pane and printer.
        if (held->printing()) {
            zMessage(owner,
                     QStringLiteral("The output is still being printed. Print again when that job is done, "
                                    "or cancel it first."),
                     QStringLiteral("Print"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        delete held;
    }

    printPane* pane = nullptr;
    try {
        pane = new printPane(
            owner,
            new zSizer(0, 0, int(listedLongest()) * charWidth, int(engine::listSize().totlines) * charHeight),
            WS_CHILD | WS_VSCROLL | WS_HSCROLL, int(engine::listSize().totlines) + 1,
            int(listedLongest()) + 4);
    } catch (const std::bad_alloc&) {
        oom();
        return;
    }
    held = pane;
    pane->holder = &held;
    if (pane->cancel) {
        pane->cancel = 0;
        return;
    }
    for (long i = 0; i < engine::listSize().totlines; ++i) {
        // The stream formats into 300 characters: a longer line would lose its
        // line end and run into the next one, so it is cut first.
        const std::string cut(printCut(listedText(engine::outputList()[i]), printBufferLine));
        pane->textStream().printf("%s\r\n", cut.c_str());
    }
    pane->startJob(printJobName);
}
