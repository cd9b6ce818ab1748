// The main window while a search run goes on (live_run.h): what it offers,
// and what it refuses until the run has ended.
#include "korvex.h"
#include "live_run.h"

#include <QAction>
#include <QPushButton>
#include <QShortcut>

namespace {

constexpr int beginCommand = 803;
// The commands a run must not meet halfway: a second run's parameters, an
// undo (the last or an earlier one), a printout of a list not yet complete.
constexpr int refusedCommands[] = {802, 804, 809, 810};

}  // namespace

void DMain::runStarted()
{
    if (pbeginButton && pbeginButton->button()) pbeginButton->button()->setText(QStringLiteral("&Stop"));
    if (menu_)
        if (QAction* begin = menu_->action(beginCommand)) begin->setText(QStringLiteral("&Stop"));
    for (zPushButton* b : {psetupButton, pPrintButton})
        if (b && b->button()) b->button()->setEnabled(false);
    // Alt+S is Stop now; Setup's own Alt+S would make the key ambiguous.
    if (psetupButton && psetupButton->button()) psetupButton->button()->setShortcut(QKeySequence());
    if (menu_)
        for (int command : refusedCommands) menu_->enable(command, false);
    if (!stopKey_) {
        stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        QObject::connect(stopKey_, &QShortcut::activated, [] { liverun::stop(); });
    }
    stopKey_->setEnabled(true);
}

void DMain::runEnded()
{
    if (stopKey_) stopKey_->setEnabled(false);
    if (pbeginButton && pbeginButton->button()) pbeginButton->button()->setText(QStringLiteral("&Begin"));
    if (menu_)
        if (QAction* begin = menu_->action(beginCommand)) begin->setText(QStringLiteral("&Begin"));
    for (zPushButton* b : {psetupButton, pPrintButton})
        if (b && b->button()) b->button()->setEnabled(true);
    if (psetupButton && psetupButton->button())
        psetupButton->button()->setShortcut(QKeySequence::mnemonic(psetupButton->button()->text()));
    if (menu_)
        for (int command : refusedCommands) menu_->enable(command, true);
    updateUndoItem();  // enabled only when there is a run to undo
}

void DMain::closeRequested()
{
    if (liverun::going())
        liverun::stopAndQuit();
    else
        zFormDialog::closeRequested();
}
