/*
 * Prints a document in small steps from the application's idle callback, so the message loop keeps
 * running and the cancel dialog can answer. go starts the document and registers step; each step
 * prints one band or, once the page's bands are done, turns the page or ends the document. Every
 * ending goes through finish, and ended_ makes sure its work is done once.
 */
#include "zapp/zprintjob.h"

#include "zapp/zapp.h"
#include "zapp/zmessage.h"
#include "zapp/zprinter.h"

#include <QLabel>
#include <QPrinter>

zDefPrJobDlg::zDefPrJobDlg(zWindow* parent) : zFormDialog(parent, rc::ResourceId("Print"))
{
    (new zPushButton(this, cancelButton))->setNotifyClicked(this, &zDefPrJobDlg::clickedCancel);
    show();
}

void zDefPrJobDlg::setText(int id, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(controlWidget(id))) {
        label->setText(text);
        label->repaint();  // shown at once: a band may take a while
    }
}

void zDefPrJobDlg::showPage(int page)
{
    setText(pageText, QStringLiteral("Page #%1").arg(page));
}
void zDefPrJobDlg::showBand(int band)
{
    setText(bandText, QStringLiteral("Band #%1").arg(band));
}

int zDefPrJobDlg::clickedCancel(zEvent*)
{
    // finish resets job_ to null, so a click that arrives after the job has ended does nothing.
    if (job_) job_->abort();
    return 1;
}

void zDefPrJobDlg::closeRequested()
{
    if (job_) job_->abort();
}

zPrintJob::zPrintJob(zPrintable* pane, zPrinterDisplay* pd, zDefPrJobDlg* dlg)
    : pane_(pane), pd_(pd), dlg_(dlg)
{
    if (dlg_) dlg_->job(this);
}

zPrintJob::~zPrintJob()
{
    if (!ended_) abort();
}

// The job must be created with new: it deletes itself through finish, even when this returns 0. A
// return of 1 means only that printing has begun.
int zPrintJob::go()
{
    if (!pd_ || !pane_) {
        finish();
        return 0;
    }
    if (!pd_->startDoc(jobName_)) {
        fail();
        return 0;
    }
    page_ = 1;
    band_ = 0;
    if (dlg_) dlg_->showPage(page_);
    idle_ = app ? app->addIdle([this] { step(); }) : 0;
    if (!idle_) abort();  // no message loop to print from
    return idle_ ? 1 : 0;
}

void zPrintJob::step()
{
    if (ended_) return;
    if (band_ < bandsPerPage) {
        ++band_;
        if (dlg_) dlg_->showBand(band_);
        const QRect page = pd_->visibleArea();
        // Rounded up so the bands cover the whole page: 1003 pixels in 4 bands gives 251 each, and
        // the last band reaches one pixel past the edge.
        const int height = (page.height() + bandsPerPage - 1) / bandsPerPage;
        pane_->print(pd_, QRect(0, (band_ - 1) * height, page.width(), height));
        if (pd_->printer()->printerState() == QPrinter::Error) fail();
        return;
    }
    if (!pane_->morePages()) {
        if (pd_->endDoc())
            finish();
        else
            fail();
        return;
    }
    if (!pd_->newPage()) {
        fail();
        return;
    }
    ++page_;
    band_ = 0;
    if (dlg_) dlg_->showPage(page_);
}

void zPrintJob::abort()
{
    if (ended_) return;
    if (pd_) pd_->abortDoc();
    finish();
}

void zPrintJob::fail()
{
    if (ended_) return;
    // Said by the printing system, as a spooler would: the program only knows
    // that its job has ended.
    QString text = QStringLiteral("The document %1 could not be printed.").arg(jobName_);
    const QString file = pd_ ? pd_->outputFile() : QString();
    if (!file.isEmpty()) text += QStringLiteral(" The file %1 could not be written.").arg(file);
    zWindow* owner = dlg_ ? dlg_->parentWindow() : nullptr;
    // The job ends before the box opens, because the box runs its own event loop in which a
    // callback still registered could call step again.
    abort();
    zMessage(owner, text, QStringLiteral("Print"), MB_OK | MB_ICONEXCLAMATION);
}

void zPrintJob::finish()
{
    if (ended_) return;
    ended_ = true;
    if (idle_ && app) app->removeIdle(idle_);
    idle_ = 0;
    if (dlg_) {
        dlg_->job(nullptr);
        dlg_->hide();
        dlg_->deleteLater();
    }
    // Deferred, as finish can be reached from step or from the dialog's cancel handler, whose
    // objects are still in use up the call stack.
    deleteLater();
}
