#include "korvex.h"

#include "cells/text_cells.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/settings.h"

ReplaceRepPane::ReplaceRepPane(zWindow* parent, zSizer* sizer)
    : zTextPane(parent, sizer, WS_CHILD | WS_VISIBLE, 18, 74)
{
    backgroundColor(ui::shell().colors[engine::settings().aboutBackColor]);
}

int ReplaceRepPane::size(zSizeEvt* e)
{
    invalidate(true);
    return zTextPane::size(e);
}

// The pane keeps what prompttext wrote in its cells, so a repaint shows the
// same text in the same colours.
int ReplaceRepPane::draw(zDrawEvt*)
{
    return 1;
}

DReplace::DReplace(zWindow* parent, const rc::ResourceId& templateId, const ConfirmText& text)
    : zFormDialog(parent, templateId)
{
    backgroundColor(ui::shell().colors[engine::settings().aboutBackColor]);

    pRepYes = new zPushButton(this, 116);
    pRepNo = new zPushButton(this, 117);
    pRepNext = new zPushButton(this, 118);
    pRepCancel = new zPushButton(this, 119);
    pRepHelp = new zPushButton(this, 120);
    pRepYes->setNotifyClicked(this, &DReplace::clickedRepYes);
    pRepNo->setNotifyClicked(this, &DReplace::clickedRepNo);
    pRepNext->setNotifyClicked(this, &DReplace::clickedRepNext);
    pRepCancel->setNotifyClicked(this, &DReplace::clickedRepCancel);
    pRepHelp->setNotifyClicked(this, &DReplace::clickedRepHelp);

    pRepPane = new ReplaceRepPane(this, new zGravSizer(zGravSizer::Middle));

    layoutChildren();
    centerWindow(this, 0);
    show();

    prompttext(pRepPane, text);
}

DReplace::~DReplace() = default;

void DReplace::answer(unsigned char a)
{
    answer_ = a;
    answered_ = true;
    endDlg(true);
}

int DReplace::clickedRepYes(zEvent*)
{
    answer('Y');
    return 1;
}
int DReplace::clickedRepNo(zEvent*)
{
    answer('N');
    return 1;
}
int DReplace::clickedRepNext(zEvent*)
{
    answer('X');
    return 1;
}
int DReplace::clickedRepCancel(zEvent*)
{
    answer('C');
    return 1;
}
int DReplace::clickedRepHelp(zEvent*)
{
    // Help closes the dialog too: 'H' goes back as an answer, and no help is opened here.
    answer('H');
    return 1;
}

void DReplace::closeRequested()
{
    answer('N');
}

namespace {
void putIn(zTextPane* pane, std::int16_t colour, const std::string& text)
{
    pane->canvas()->textColor(ui::shell().colors[colour]);
    pane->put(text.c_str());
}

// The pane's rows hold a record of the DOS view's 584 characters twice and the
// question between. A longer record (a host path's lines have any length) is
// shown around its occurrence in as many cells, each cut end marked.
constexpr std::size_t recordCells = 584;
constexpr std::string_view cutMark = "...";

// The last n cells of text, marked as cut when text has more.
std::string lastCells(const std::string& text, std::size_t n)
{
    const std::size_t cells = cells::count(text);
    if (cells <= n) return text;
    if (n <= cutMark.size()) return std::string(cutMark.substr(0, n));
    return std::string(cutMark) + text.substr(cells::prefixBytes(text, cells - (n - cutMark.size())));
}

// The first n cells of text, marked as cut when text has more.
std::string firstCells(const std::string& text, std::size_t n)
{
    if (cells::count(text) <= n) return text;
    if (n <= cutMark.size()) return std::string(cutMark.substr(0, n));
    return text.substr(0, cells::prefixBytes(text, n - cutMark.size())) + std::string(cutMark);
}

struct RecordPieces {
    std::string before, middle, after;
};

// The record as the pane shows it: whole when it fits recordCells, otherwise
// the occurrence (at most half the cells) with what the rest holds of the
// text on either side of it. The record's line end stays.
RecordPieces shownRecord(const std::string& before, const std::string& middle, const std::string& after)
{
    std::size_t endLength = 0;  // of the line end: "\n", or "\r\n" as a caller may give it
    if (after.ends_with("\r\n"))
        endLength = 2;
    else if (after.ends_with('\n'))
        endLength = 1;
    const std::string rest = after.substr(0, after.size() - endLength);
    const std::string lineEnd = after.substr(after.size() - endLength);
    if (cells::count(before) + cells::count(middle) + cells::count(rest) <= recordCells)
        return {before, middle, after};
    RecordPieces shown;
    shown.middle = firstCells(middle, recordCells / 2);
    const std::size_t room = recordCells - cells::count(shown.middle);
    const std::size_t afterRoom = std::min(cells::count(rest), room / 2);
    shown.before = lastCells(before, room - afterRoom);
    shown.after = firstCells(rest, room - cells::count(shown.before)) + lineEnd;
    return shown;
}

// The record's pieces; a record without a line end (the last of a file)
// still ends its row, so the question starts on a row of its own.
void putRecord(zTextPane* pane, const std::string& before, const std::string& middle,
               const std::string& after)
{
    const RecordPieces shown = shownRecord(before, middle, after);
    putIn(pane, engine::settings().dataLineColor, shown.before);
    putIn(pane, engine::settings().matchPhraseColor, shown.middle);
    putIn(pane, engine::settings().dataLineColor, shown.after);
    if (shown.after.empty() || shown.after.back() != '\n') pane->put("\r\n");
}
}  // namespace

void prompttext(zTextPane* pane, const ConfirmText& text)
{
    if (!pane) return;
    zDisplay* canvas = pane->canvas();
    canvas->lock();
    canvas->font(ui::shell().fixedFont);
    canvas->backColor(ui::shell().colors[engine::settings().aboutBackColor]);
    putRecord(pane, text.before, text.match, text.after);
    canvas->textColor(ui::shell().colors[engine::settings().infoColor]);
    pane->put(text.question ? text.question : "");
    pane->put("\r\n");
    if (text.preview) putRecord(pane, text.before, text.replacement, text.after);
    canvas->unlock();
}
