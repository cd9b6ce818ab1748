// The Print command end to end: the output list printed through the print
// pane and the print job into a PDF file, read back with pdftotext and
// compared page by page and line by line.
#include "print_pane.h"

#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/settings.h"
#include "print_test_support.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int charWidth = 8, charHeight = 16;  // of the screen font; they only size the hidden pane

// Answers the next modal dialog: accepts or cancels the Print dialog, and
// remembers the text of a message box.
struct DialogAnswer {
    bool accept = true;
    int printDialogs = 0;
    QString message;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
                ++printDialogs;
                accept ? print->accept() : print->reject();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message = box->text();
                box->accept();
            } else {
                arm();
            }
        });
    }
};

// The printed lines of one page, without the blank lines pdftotext adds.
QStringList linesOf(const QString& page)
{
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

void fillOutput(const std::vector<std::string>& lines)
{
    delArray();
    engine::measureAfresh();
    for (const std::string& line : lines) {
        std::string copy = line;
        addline(copy.data(), 1, -1, -1, -1, -1);
    }
}

}  // namespace

class PrintPaneTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printsTheListPageByPageInCourier();
    void printsUtf8AsItsCharactersInTheCellFont();
    void printsAHundredThousandCharacterRecordCutAtThePage();
    void printsAnEmptyListAsOneEmptyPage();
    void cancellingThePrintDialogPrintsNothing();
    void oneJobAtATimeAndTheJobKeepsItsLines();
    void closingThePaneMidJobLeavesNoFile_data();
    void closingThePaneMidJobLeavesNoFile();
    void recordsPrintWithTheirLineNumbersWhenAsked_data();
    void recordsPrintWithTheirLineNumbersWhenAsked();

private:
    bool waitForJob()
    {
        return QTest::qWaitFor([&] { return !held_ || !held_->printing(); }, 120000);
    }
    // Prints the output list, the print dialog answered, and waits for the job.
    bool printList(DialogAnswer& answer)
    {
        answer.arm();
        printOutputList(owner_, held_, charWidth, charHeight);
        return waitForJob();
    }
    // The same into a PDF file of that name in the test's folder.
    bool printListInto(const char* name, DialogAnswer& answer)
    {
        pdf_ = dir_.filePath(QString::fromLatin1(name));
        zPrinterDisplay::setDefaultOutputFile(pdf_, QPageSize(QPageSize::A4));
        return printList(answer);
    }
    std::unique_ptr<zApp> app_;
    QTemporaryDir dir_;
    QString pdf_;
    printPane* held_ = nullptr;
    zWindow* owner_ = nullptr;
};

void PrintPaneTest::initTestCase()
{
    QString error;
    app_ = startPrintTestApp(error);
    QVERIFY2(app_, qPrintable(error));
    owner_ = new zWindow(nullptr, nullptr, 0);
}

void PrintPaneTest::init()
{
    static int n = 0;
    pdf_ = dir_.filePath(QStringLiteral("out%1.pdf").arg(++n));
    zPrinterDisplay::setDefaultOutputFile(pdf_, QPageSize(QPageSize::A4));
    delArray();
}

void PrintPaneTest::cleanup()
{
    delete held_;
    QVERIFY(held_ == nullptr);  // the pane clears its holder
    delArray();
}

void PrintPaneTest::printsTheListPageByPageInCourier()
{
    // First find the page geometry of this printer with a list of one line.
    fillOutput({"probe"});
    DialogAnswer answer;
    answer.arm();
    printOutputList(owner_, held_, charWidth, charHeight);
    QVERIFY(held_ && held_->printing());
    QVERIFY(waitForJob());
    // The Courier cell: 60/720 by 125/720 inch, on a printer of 1200 dpi.
    QVERIFY2(qAbs(held_->charWidth() - 100) <= 2, qPrintable(QString::number(held_->charWidth())));
    QVERIFY2(qAbs(held_->lineHeight() - 208) <= 6, qPrintable(QString::number(held_->lineHeight())));
    const PrintPage page = held_->page();
    const int perPage = page.rows - 3, width = page.columns - 1;
    QVERIFY(perPage > 10 && width > 40);
    // In character cells, within the pane's buffer of totlines + 1 rows and
    // longest + 4 columns: "probe" is 5 wide and the list one line long.
    QCOMPARE(held_->pagesize,
             QRect(0, 0, std::min(page.columns, 5 + 4 - 1), std::min(page.rows - 1, 1 + 1 - 1)));

    // Two full pages and four lines, with a line far wider than the page and
    // a record whose colours must not show.
    std::vector<std::string> lines;
    for (int i = 0; i < 2 * perPage + 4; ++i) lines.push_back("line " + std::to_string(i) + " of the list");
    std::string wide;
    for (int i = 0; wide.size() < 600; ++i) wide += std::to_string(i % 10);
    lines[5] = wide;
    fillOutput(lines);
    std::string record = "the cat sat";
    addline(record.data(), engine::settings().dataLineColor, 4, engine::settings().matchPhraseColor, 7,
            engine::settings().dataLineColor);
    lines.push_back(record);

    QVERIFY(printListInto("list.pdf", answer));

    const QStringList pages = pdfPages(pdf_);
    QCOMPARE(pages.size(), 3);
    std::size_t next = 0;
    const int expectedSizes[] = {perPage, perPage, 5};
    for (int p = 0; p < 3; ++p) {
        const QStringList printed = linesOf(pages[p]);
        QCOMPARE(printed.size(), expectedSizes[p]);
        for (const QString& line : printed) {
            const std::string expected = lines[next++].substr(0, std::size_t(width));
            QCOMPARE(line, QString::fromStdString(expected));
        }
    }
    QCOMPARE(next, lines.size());

    // Line k of a page has the top of its cell k line heights below the top
    // of the printable area: the first line one line down, no other margin.
    const double pointsPerPixel = 72.0 / held_->pd.pixelsPerInchY();
    const double lh = held_->lineHeight() * pointsPerPixel;
    const double areaTop = held_->pd.printer()->pageLayout().paintRect(QPageLayout::Point).top();
    const std::vector<double> tops = pdfWordTops(pdf_, QStringLiteral("line"));
    QCOMPARE(int(tops.size()), perPage - 1);  // line 5 is the wide one
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const int k = int(i) + (i < 5 ? 1 : 2);
        const double expected = areaTop + k * lh;
        QVERIFY2(qAbs(tops[i] - expected) < 2.5,
                 qPrintable(QStringLiteral("line %1 at %2, not %3").arg(k).arg(tops[i]).arg(expected)));
    }
    // Courier, or the face made to its metrics where Courier is not installed.
    const QString fonts = pdfFonts(pdf_);
    QVERIFY2(fonts.contains(QStringLiteral("Courier")) || fonts.contains(QStringLiteral("LiberationMono")),
             qPrintable(fonts));
}

// A host path's record may be of any length: the printout cuts it at the
// page's width as it cuts every line, and the lines after it follow.
void PrintPaneTest::printsAHundredThousandCharacterRecordCutAtThePage()
{
    fillOutput({"probe"});
    DialogAnswer answer;
    QVERIFY(printList(answer));
    const int width = held_->page().columns - 1;

    std::string record;
    for (int i = 0; record.size() < 100000; ++i) record += char('a' + i % 26);
    record += "cat";
    fillOutput({"**** File /tmp/long.txt ****"});
    std::string listed = record;
    addline(listed.data(), engine::settings().dataLineColor, 100000, engine::settings().matchPhraseColor,
            100003, engine::settings().dataLineColor);
    std::string after = "-- long.txt contains 1 matching record.";
    addline(after.data(), 1, -1, -1, -1, -1);
    QCOMPARE(engine::listSize().longest, 100003L);

    QVERIFY(printListInto("long.pdf", answer));
    const QStringList pages = pdfPages(pdf_);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(linesOf(pages[0]), (QStringList{QStringLiteral("**** File /tmp/long.txt ****"),
                                             QString::fromStdString(record.substr(0, std::size_t(width))),
                                             QString::fromStdString(after)}));
}

void PrintPaneTest::recordsPrintWithTheirLineNumbersWhenAsked_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("off") << false
                         << QStringList{"**** File /data/notes.txt ****", "the cat sat", "a cat", "1 match"};
    QTest::newRow("on: records only, each with its own number")
        << true << QStringList{"**** File /data/notes.txt ****", "7:the cat sat", "1234567:a cat", "1 match"};
}

void PrintPaneTest::recordsPrintWithTheirLineNumbersWhenAsked()
{
    QFETCH(bool, numbers);
    QFETCH(QStringList, printed);
    delArray();
    engine::measureAfresh();
    addlineAsIs("**** File /data/notes.txt ****", engine::settings().fileNameColor, -1, -1, -1, -1);
    addrec("the ", "cat", " sat\n", {}, 7);
    addrec("a ", "cat", "\n", {}, 1234567);
    infoline("1 match");
    engine::runRequest().options.lineNumbers = numbers ? 1 : 0;
    DialogAnswer answer;
    QVERIFY(printList(answer));
    engine::runRequest().options.lineNumbers = 0;
    const QStringList pages = pdfPages(pdf_);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(linesOf(pages[0]), printed);
}

void PrintPaneTest::printsUtf8AsItsCharactersInTheCellFont()
{
    fillOutput({"probe"});
    DialogAnswer answer;
    QVERIFY(printList(answer));
    const int width = held_->page().columns - 1;

    // A line one character wider than the page, of two-byte characters; a
    // byte that is not UTF-8 prints as its Windows-1252 character.
    std::string wide;
    for (int i = 0; i <= width; ++i) wide += i % 10 == 9 ? "|" : "ä";
    fillOutput({"Grüße € — Ω", wide, "M\xE4rz"});
    QVERIFY(printListInto("utf8.pdf", answer));

    const QStringList pages = pdfPages(pdf_);
    QCOMPARE(pages.size(), 1);
    const QString cut = QString::fromStdString(wide).left(width);
    QCOMPARE(linesOf(pages[0]), (QStringList{QStringLiteral("Grüße € — Ω"), cut, QStringLiteral("März")}));
    // Every character comes from the cell font itself: none fell back to
    // another font (or to a box).
    const QStringList fontLines = pdfFonts(pdf_).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontLines.isEmpty());
    for (const QString& line : fontLines)
        QVERIFY2(line.startsWith(QStringLiteral("LiberationMono")), qPrintable(line));
}

void PrintPaneTest::printsAnEmptyListAsOneEmptyPage()
{
    DialogAnswer answer;
    answer.arm();
    printOutputList(owner_, held_, charWidth, charHeight);
    QCOMPARE(answer.printDialogs, 1);
    QVERIFY(waitForJob());
    const QStringList pages = pdfPages(pdf_);
    QVERIFY(pages.size() <= 1);
    if (!pages.isEmpty()) QVERIFY(linesOf(pages[0]).isEmpty());
}

void PrintPaneTest::cancellingThePrintDialogPrintsNothing()
{
    fillOutput({"a line"});
    DialogAnswer answer;
    answer.accept = false;
    answer.arm();
    printOutputList(owner_, held_, charWidth, charHeight);
    QCOMPARE(answer.printDialogs, 1);
    QVERIFY(held_);  // the pane stays, without job or dialog
    QCOMPARE(held_->cancel, std::int16_t(0));
    QVERIFY(!held_->printing() && !held_->pjd);
    QTest::qWait(0);
    QVERIFY(!QFile::exists(pdf_));

    answer.arm();  // Print again asks again
    printOutputList(owner_, held_, charWidth, charHeight);
    QCOMPARE(answer.printDialogs, 2);
}

void PrintPaneTest::oneJobAtATimeAndTheJobKeepsItsLines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) lines.push_back("old " + std::to_string(i));
    fillOutput(lines);
    DialogAnswer answer;
    answer.arm();
    printOutputList(owner_, held_, charWidth, charHeight);
    printPane* running = held_;
    QVERIFY(running->printing());

    // A new run replaces the list while the job prints ...
    fillOutput({"new 0", "new 1"});
    // ... and a second Print says a job is running and changes nothing.
    answer.arm();
    printOutputList(owner_, held_, charWidth, charHeight);
    QCOMPARE(answer.printDialogs, 1);
    QCOMPARE(
        answer.message,
        QStringLiteral(
            "The output is still being printed. Print again when that job is done, or cancel it first."));
    QCOMPARE(held_, running);

    QVERIFY(waitForJob());
    QStringList printed;
    for (const QString& page : pdfPages(pdf_)) printed << linesOf(page);
    QCOMPARE(printed.size(), 400);
    QCOMPARE(printed.front(), QStringLiteral("old 0"));
    QCOMPARE(printed.back(), QStringLiteral("old 399"));
}

void PrintPaneTest::closingThePaneMidJobLeavesNoFile_data()
{
    QTest::addColumn<bool>("programEnds");
    QTest::newRow("the pane deleted") << false;
    // The program's end leaves the pane's copy of the lines to the system first.
    QTest::newRow("the program ends") << true;
}

void PrintPaneTest::closingThePaneMidJobLeavesNoFile()
{
    // As when the program ends while its output is being printed.
    QFETCH(bool, programEnds);
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) lines.push_back("line " + std::to_string(i));
    fillOutput(lines);
    DialogAnswer answer;
    answer.arm();
    printOutputList(owner_, held_, charWidth, charHeight);
    QVERIFY(held_ && held_->printing());
    QPointer<zPrintJob> job = held_->pj;
    QPointer<zDefPrJobDlg> progress = held_->pjd;
    QTest::qWait(0);
    if (programEnds) {
        held_->endWithTheProgram();
        QVERIFY(!held_->printing());
        QVERIFY(!held_->morePages());
    }
    delete held_;
    QVERIFY(held_ == nullptr);
    QVERIFY(QTest::qWaitFor([&] { return job.isNull() && progress.isNull(); }, 60000));
    QVERIFY(!QFile::exists(pdf_));
    QVERIFY(QDir(dir_.path())
                .entryList({QFileInfo(pdf_).fileName() + QStringLiteral("*")}, QDir::Files)
                .isEmpty());
}

QTEST_APPLESS_MAIN(PrintPaneTest)
#include "print_pane_test.moc"
