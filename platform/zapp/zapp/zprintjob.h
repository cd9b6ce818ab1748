// A print job: it prints a document page by page and band by band from the
// idle steps of the message loop, so the program stays usable meanwhile,
// and shows its progress in a small dialog with a Cancel button.
#pragma once

#include "zapp/zdialog.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class zPrinterDisplay;

// What a job prints: a window class that can draw one band of a page on a
// printer and say whether another page follows.
class zPrintable {
public:
    virtual ~zPrintable() = default;
    // Draws what falls into band (printer pixels) of the current page; 0 when done.
    virtual int print(zPrinterDisplay* pd, const QRect& band) = 0;
    // Called when a page has no band left: true when another page follows.
    virtual bool morePages() = 0;
};

// The progress dialog, from the program's dialog template "Print": text 102
// shows "Page #" and the page, text 103 "Band #" and the band, and the
// "Cancel" button (2) ends the job. It is modeless.
class zDefPrJobDlg : public zFormDialog {
public:
    static constexpr int pageText = 102;
    static constexpr int bandText = 103;
    static constexpr int cancelButton = 2;

    explicit zDefPrJobDlg(zWindow* parent);

    void showPage(int page);
    void showBand(int band);
    // Set by the job it belongs to; Cancel and Close abort that job.
    void job(class zPrintJob* j) { job_ = j; }
    void closeRequested() override;

private:
    int clickedCancel(zEvent*);
    void setText(int id, const QString& text);

    QPointer<zPrintJob> job_;
};

class zPrintJob : public QObject {
public:
    // The printer's pages are printed as this many bands each.
    static constexpr int bandsPerPage = 1;

    // The job prints pane on pd and reports in dlg; it owns dlg and deletes it
    // when it ends.
    zPrintJob(zPrintable* pane, zPrinterDisplay* pd, zDefPrJobDlg* dlg);
    ~zPrintJob() override;

    void setJobName(const QString& name) { jobName_ = name; }
    const QString& jobName() const { return jobName_; }

    // Starts the document and shows page 1; the bands follow in idle steps.
    // 0 when the printer could not start the document (the job has then ended).
    int go();
    // Aborts the document (Cancel) and ends the job.
    void abort();

    bool running() const { return idle_ != 0; }
    int page() const { return page_; }
    int band() const { return band_; }

private:
    void step();
    // The printer failed: the job ends as aborted, and the user is told.
    void fail();
    void finish();

    zPrintable* pane_;
    zPrinterDisplay* pd_;
    QPointer<zDefPrJobDlg> dlg_;
    QString jobName_;
    int idle_ = 0;
    int page_ = 0;
    int band_ = 0;
    bool ended_ = false;
};
