#include "korvex.h"

#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/settings.h"

ReplaceRepPane::ReplaceRepPane(zWindow* parent, zSizer* sizer)
    : zTextPane(parent, sizer, WS_CHILD | WS_VISIBLE, 18, 74)
{
    backgroundColor(colors[engine::settings().aboutBackColor]);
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
    backgroundColor(colors[engine::settings().aboutBackColor]);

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
    pane->canvas()->textColor(colors[colour]);
    pane->put(text.c_str());
}

// The record's pieces; a record without a line end (the last of a file)
// still ends its row, so the question starts on a row of its own.
void putRecord(zTextPane* pane, const std::string& before, const std::string& middle,
               const std::string& after)
{
    putIn(pane, engine::settings().dataLineColor, before);
    putIn(pane, engine::settings().matchPhraseColor, middle);
    putIn(pane, engine::settings().dataLineColor, after);
    if (after.empty() || after.back() != '\n') pane->put("\r\n");
}
}  // namespace

void prompttext(zTextPane* pane, const ConfirmText& text)
{
    if (!pane) return;
    zDisplay* canvas = pane->canvas();
    canvas->lock();
    canvas->font(fixedFont);
    canvas->backColor(colors[engine::settings().aboutBackColor]);
    putRecord(pane, text.before, text.match, text.after);
    canvas->textColor(colors[engine::settings().infoColor]);
    pane->put(text.question ? text.question : "");
    pane->put("\r\n");
    if (text.preview) putRecord(pane, text.before, text.replacement, text.after);
    canvas->unlock();
}
