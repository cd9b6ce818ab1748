// The layer's print job on a real printer display printing to PDF: pages and
// bands in order from idle steps, the progress dialog, Cancel, and the file
// read back with pdftotext.
#include "print_test_support.h"
#include "zapp/zprinter.h"
#include "zapp/zprintjob.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Draws a page number and each band it is asked for on the page it is on,
// and says how many pages it has.
class CountingDocument : public zPrintable {
public:
    explicit CountingDocument(int pages) : pages_(pages) {}
    int print(zPrinterDisplay* pd, const QRect& band) override
    {
        bands.push_back(band);
        const std::string text = "page " + std::to_string(page_);
        pd->text(0, band.top() + 100, text.data(), int(text.size()));
        return 0;
    }
    bool morePages() override
    {
        ++morePagesCalls;
        // Moves on first and then says whether that page exists: with 3 pages the answers are
        // true, true, false, so the job asks three times.
        return ++page_ <= pages_;
    }
    std::vector<QRect> bands;
    int morePagesCalls = 0;

private:
    int pages_;
    int page_ = 1;
};

}  // namespace

// Qt Test runs the private slots in the order declared, initTestCase before the others.
class PrintJobTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsEveryPageFromIdleSteps();
    void cancelInTheProgressDialogStopsTheJob();
    void aFileOfThatNameSurvivesACancelledJob();
    void aFileThatCannotBeWrittenIsReported();

private:
    std::unique_ptr<zApp> app_;
    QTemporaryDir dir_;
};

void PrintJobTest::initTestCase()
{
    QString error;
    app_ = startPrintTestApp(error);
    // A failure here makes Qt Test give up the run, so no test goes on without the application.
    QVERIFY2(app_, qPrintable(error));
}

void PrintJobTest::printsEveryPageFromIdleSteps()
{
    const QString pdf = dir_.filePath(QStringLiteral("three.pdf"));
    // Set before the printer display is made, so that the display has this file to print into.
    zPrinterDisplay::setDefaultOutputFile(pdf, QPageSize(QPageSize::A4));
    zPrinterDisplay pd;
    CountingDocument doc(3);
    auto* dlg = new zDefPrJobDlg(nullptr);
    // The job and its dialog go away by themselves after the end. The QPointers turn null then, so
    // the test can wait for that without touching a deleted object.
    QPointer<zDefPrJobDlg> dlgAlive = dlg;
    QVERIFY(dlg->isVisible());
    QPointer<zPrintJob> job = new zPrintJob(&doc, &pd, dlg);
    job->setJobName(QStringLiteral("Korvex_Print"));
    QCOMPARE(job->go(), 1);
    // go shows page 1 and returns: the bands come later, from the loop.
    QVERIFY(doc.bands.empty());
    QCOMPARE(qobject_cast<QLabel*>(dlg->controlWidget(zDefPrJobDlg::pageText))->text(),
             QStringLiteral("Page #1"));

    // Waiting runs the event loop, and the pages are printed from there.
    QVERIFY(QTest::qWaitFor([&] { return job.isNull(); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return dlgAlive.isNull(); }, 60000));
    QCOMPARE(doc.bands.size(), std::size_t(3 * zPrintJob::bandsPerPage));
    QCOMPARE(doc.morePagesCalls, 3);
    // The first band has the size of the visible area but starts at 0,0, whatever corner the area
    // itself has.
    QCOMPARE(doc.bands.front(), QRect(QPoint(0, 0), pd.visibleArea().size()));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(pages[i].trimmed(), QStringLiteral("page %1").arg(i + 1));
}

// A job of many pages, started and printing when the test goes on.
struct LongJob {
    explicit LongJob(const QString& pdf)
    {
        zPrinterDisplay::setDefaultOutputFile(pdf, QPageSize(QPageSize::A4));
        // Made here because a plain member would be built before this body runs, and so before the
        // output file is set.
        pd = std::make_unique<zPrinterDisplay>();
        dlg = new zDefPrJobDlg(nullptr);
        job = new zPrintJob(&doc, pd.get(), dlg);
    }
    bool start()
    {
        // True once the job was accepted and two bands are drawn. With 1000 pages to go, the job
        // is then still in the middle of its work.
        return job->go() == 1 && QTest::qWaitFor([&] { return doc.bands.size() >= 2; }, 60000);
    }
    // Declared before pd and so destroyed after it.
    CountingDocument doc{1000};
    std::unique_ptr<zPrinterDisplay> pd;
    // Not owned, and not cleared when the dialog goes away: use it only while the job is alive.
    zDefPrJobDlg* dlg;
    QPointer<zPrintJob> job;
};

void PrintJobTest::cancelInTheProgressDialogStopsTheJob()
{
    const QString pdf = dir_.filePath(QStringLiteral("cancelled.pdf"));
    LongJob running(pdf);
    QVERIFY(running.start());
    auto& [doc, pd, dlg, job] = running;
    QCOMPARE(qobject_cast<QLabel*>(dlg->controlWidget(zDefPrJobDlg::bandText))->text(),
             QStringLiteral("Band #1"));

    auto* cancel = qobject_cast<QPushButton*>(dlg->controlWidget(zDefPrJobDlg::cancelButton));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    // The job may be deleted at once or only stopped; both will do.
    QVERIFY(!job || !job->running());
    // Counted right after the click, so a band drawn by a step still waiting in the event loop
    // would show up in the comparison below.
    const std::size_t printed = doc.bands.size();
    // Through its object: clang 14 does not let a lambda capture a structured binding.
    QVERIFY(QTest::qWaitFor([&running] { return running.job.isNull(); }, 60000));
    QTest::qWait(0);
    QCOMPARE(doc.bands.size(), printed);  // nothing more after Cancel
    QVERIFY(printed < 1000);
    QVERIFY(!pd->inDoc());
    QVERIFY(!QFile::exists(pdf));  // an aborted document leaves no file behind
    // The star also finds a partial file whose name continues after .pdf.
    QVERIFY(QDir(dir_.path()).entryList({QStringLiteral("cancelled.pdf*")}, QDir::Files).isEmpty());
}

void PrintJobTest::aFileOfThatNameSurvivesACancelledJob()
{
    const QString pdf = dir_.filePath(QStringLiteral("kept.pdf"));
    {
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier document");
    }
    LongJob running(pdf);
    QVERIFY(running.start());
    running.job->abort();
    // Read right after abort, without a turn of the event loop: the old content must be in place
    // by then.
    QFile earlier(pdf);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier document"));
}

void PrintJobTest::aFileThatCannotBeWrittenIsReported()
{
    // The folder does not exist, so the file cannot be created.
    const QString pdf = dir_.filePath(QStringLiteral("no such folder/out.pdf"));
    zPrinterDisplay::setDefaultOutputFile(pdf, QPageSize(QPageSize::A4));
    zPrinterDisplay pd;
    CountingDocument doc(3);
    QPointer<zDefPrJobDlg> dlg = new zDefPrJobDlg(nullptr);
    QPointer<zPrintJob> job = new zPrintJob(&doc, &pd, dlg);
    job->setJobName(QStringLiteral("Korvex_Print"));
    QString message;
    // Set before go, because the message box holds go up in an event loop of its own. The timer
    // fires in that loop, notes the text and closes the box; without it go would not return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    QCOMPARE(job->go(), 0);
    QCOMPARE(message, QStringLiteral(
                          "The document Korvex_Print could not be printed. The file %1 could not be written.")
                          .arg(pdf));
    QVERIFY(doc.bands.empty());
    // Even a job that never started deletes itself and its dialog.
    QVERIFY(QTest::qWaitFor([&] { return job.isNull() && dlg.isNull(); }, 60000));
}

// Makes no application object: initTestCase gets it from startPrintTestApp, and app_ keeps it for
// the whole run.
QTEST_APPLESS_MAIN(PrintJobTest)
#include "print_job_test.moc"
