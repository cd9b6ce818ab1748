// A long run started from the Begin button on a temporary tree mapped as
// drive C:, watched and stopped while it goes on: the window answers, the
// pane grows, the ways to stop end the run in order, and the files come out
// whole with no work file left.
#include "dos/drives.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "gui_port.h"
#include "korvexw.h"
#include "live_run.h"
#include "ui_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <map>

using namespace ui_testing;

namespace {

constexpr int folders = 3;
constexpr int filesPerFolder = 30;
constexpr int totalFiles = folders * filesPerFolder;

const QByteArray kBefore = "a cat\r\nno match here\r\nthe cat again\r\n";
const QByteArray kAfter = "a dog\r\nno match here\r\nthe dog again\r\n";

// The program's port, with each file's status message a little slow, so that
// a run of a few hundred files lasts long enough to be watched; at one file
// the test's step is put in the queue, to be taken by the run's next serving.
class SlowPort : public GuiPort {
public:
    int files = 0;
    int actAt = -1;
    std::function<void()> step;
    void overwriteText(const char* text) override
    {
        QThread::usleep(2000);
        if (++files == actAt && step) QTimer::singleShot(0, step);
        GuiPort::overwriteText(text);
    }
    // The same for each line listed, when asked for: a long file's run.
    bool slowLines = false;
    int lines = 0;
    void lineAdded(const MyString& line) override
    {
        if (slowLines) {
            QThread::usleep(200);
            if (++lines == actAt && step) QTimer::singleShot(0, step);
        }
        GuiPort::lineAdded(line);
    }
};

QStringList outputLines()
{
    QStringList lines;
    for (long i = 0; i < engine::listSize().totlines; ++i)
        lines << QString::fromLatin1(engine::outputList()[i].buf ? engine::outputList()[i].buf : "");
    return lines;
}

// The ways a user stops a run, each from inside the running run.
enum class StopBy { beginButton, escape, altS, menuItem, exitButton, windowClosed };

void stopBy(StopBy how)
{
    switch (how) {
    case StopBy::beginButton: ui::shell().mWin->pbeginButton->button()->click(); break;
    case StopBy::escape: QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Escape); break;
    case StopBy::altS: QTest::keyClick(ui::shell().mWin, Qt::Key_S, Qt::AltModifier); break;
    case StopBy::menuItem: ui::shell().mWin->menu()->action(803)->trigger(); break;
    case StopBy::exitButton: ui::shell().mWin->pexitButton->button()->click(); break;
    case StopBy::windowClosed: ui::shell().mWin->close(); break;
    }
}

}  // namespace

Q_DECLARE_METATYPE(StopBy)

class LiveRunTest : public QObject {
    Q_OBJECT
    QTemporaryDir* tree = nullptr;
    SlowPort port;

    QString fileName(int folder, int file) const
    {
        return tree->filePath(QStringLiteral("D%1/F%2.TXT").arg(folder).arg(file, 3, 10, QChar('0')));
    }

    QStringList workFilesLeft() const
    {
        QStringList left;
        QDirIterator it(tree->path(), {"KORVEXW.*"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) left << it.next();
        return left;
    }

    // Begin, with step taken at the given file; what the run listed.
    QStringList runWith(int actAt, std::function<void()> step)
    {
        port.files = 0;
        port.actAt = actAt;
        port.step = std::move(step);
        button(ui::shell().mWin, 100)->click();  // returns when the run has ended
        return outputLines();
    }

private slots:
    void initTestCase()
    {
        startApplication();
        openMainWindow(900, 700);
        ui::shell().mWin->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui::shell().mWin));
        setUiPort(&port);
    }

    void init()
    {
        tree = new QTemporaryDir;
        QVERIFY(tree->isValid());
        for (int d = 0; d < folders; ++d) {
            QVERIFY(QDir(tree->path()).mkdir(QStringLiteral("D%1").arg(d)));
            for (int f = 0; f < filesPerFolder; ++f) {
                QFile file(fileName(d, f));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(kBefore);
            }
        }
        QCOMPARE(dos::setDriveTable({{'C', tree->path().toStdString()}}), 0);
        engine::RunRequest request = engine::runRequest();
        std::strcpy(request.params.kvwpath, "C:\\*.TXT");
        std::strcpy(request.params.kvwsearch, "cat");
        request.params.kvwrep[0] = '\0';
        request.options.ignorecase = request.options.deleting = request.options.testmode =
            request.options.names = request.options.regex = 0;
        request.options.recurse = 1;
        request.options.y = 1;  // a rewriting run asks nothing: nothing but the stop ends it early
        engine::runRequest() = request;
    }

    void cleanup()
    {
        port.step = nullptr;
        port.slowLines = false;
        cancelDialogSteps();
        dos::resetDriveTable();
        delete tree;
        tree = nullptr;
        if (app->quitRequested()) app->go();  // a stop by Exit asked the loop to end: used up here
    }

    void cleanupTestCase()
    {
        setUiPort(&guiPort());
        closeMainWindow();
    }

    void eachStopEndsTheRunInOrder_data()
    {
        QTest::addColumn<StopBy>("how");
        QTest::addColumn<bool>("rewriting");
        QTest::addColumn<bool>("quits");
        const std::map<StopBy, const char*> names = {{StopBy::beginButton, "Stop button"},
                                                     {StopBy::escape, "Esc"},
                                                     {StopBy::altS, "Alt+S"},
                                                     {StopBy::menuItem, "Action menu"},
                                                     {StopBy::exitButton, "Exit"},
                                                     {StopBy::windowClosed, "window closed"}};
        // Alt+S and the menu item reach the same handler as the button: one listing run each.
        for (const auto& [how, name] : names)
            for (bool rewriting : {false, true})
                if (!rewriting || (how != StopBy::altS && how != StopBy::menuItem))
                    QTest::newRow(
                        qPrintable(QString("%1, %2").arg(name, rewriting ? "replacing" : "listing")))
                        << how << rewriting << (how == StopBy::exitButton || how == StopBy::windowClosed);
    }

    void eachStopEndsTheRunInOrder()
    {
        QFETCH(StopBy, how);
        QFETCH(bool, rewriting);
        QFETCH(bool, quits);
        if (rewriting) std::strcpy(engine::runRequest().params.kvwrep, "dog");
        QElapsedTimer sinceStop;
        QString buttonDuringRun;
        const QStringList lines = runWith(30, [&] {
            buttonDuringRun = ui::shell().mWin->pbeginButton->button()->text();
            sinceStop.start();
            stopBy(how);
        });
        qInfo("stopped %lld ms after the stop was given", sinceStop.elapsed());

        QCOMPARE(buttonDuringRun, QStringLiteral("&Stop"));
        QCOMPARE(ui::shell().mWin->pbeginButton->button()->text(), QStringLiteral("&Begin"));
        // Alt+S was Stop during the run; it is Setup's again.
        QCOMPARE(ui::shell().mWin->psetupButton->button()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
        QVERIFY(!liverun::going());
        QCOMPARE(app->quitRequested(), quits);

        // The pane ends with the stop and the usual count, of fewer files than the tree holds.
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines[lines.size() - 2], QStringLiteral(" Stopped by the user."));
        QVERIFY(!lines.contains("No more files."));
        const QRegularExpression count("^(\\d+) file\\(s\\) examined\\.$");
        const QRegularExpressionMatch examined = count.match(lines.last());
        QVERIFY2(examined.hasMatch(), qPrintable(lines.last()));
        QVERIFY(examined.captured(1).toInt() >= 30);
        QVERIFY(examined.captured(1).toInt() < totalFiles);

        // Every file whole: as it was, or changed all through; as many changed as
        // the run says it replaced in; no work file anywhere.
        int changed = 0;
        for (int d = 0; d < folders; ++d)
            for (int f = 0; f < filesPerFolder; ++f) {
                QFile file(fileName(d, f));
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                QVERIFY2(bytes == kBefore || (rewriting && bytes == kAfter), qPrintable(fileName(d, f)));
                changed += bytes == kAfter;
            }
        QCOMPARE(changed, int(lines.filter(QRegularExpression("^--\\s+2 strings replaced\\. --$")).size()));
        if (rewriting) QVERIFY(changed > 0);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    void aStopIsTakenInsideALongFileThatIsOnlyRead()
    {
        QVERIFY(QDir(tree->path()).mkdir("BIG"));
        QByteArray big;
        for (int i = 0; i < 2000; ++i) big += "line with a cat in it\r\n";
        QFile file(tree->filePath("BIG/ONE.TXT"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(big);
        file.close();
        std::strcpy(engine::runRequest().params.kvwpath, "C:\\BIG\\*.TXT");
        engine::runRequest().options.recurse = 0;
        port.slowLines = true;
        port.lines = 0;
        const QStringList lines = runWith(100, [] { stopBy(StopBy::beginButton); });
        engine::runRequest().options.recurse = 1;
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{" Stopped by the user.", "1 file(s) examined."}));
        const qsizetype records = lines.filter("line with a cat in it").size();
        QVERIFY(records >= 99);
        QVERIFY2(records < 2000, qPrintable(QString::number(records)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), big);
    }

    void thePaneGrowsAndFollowsTheEndUntilTheUserScrolls()
    {
        long followedVpos = -1, followedHigh = -2, linesThen = 0, scrolledVpos = -1, linesLater = 0,
             resizedVpos = -1;
        QByteArray lastRow, lastLine;
        QString status;
        bool setupEnabled = true, printEnabled = true;
        port.files = 0;
        port.actAt = 25;
        port.step = [&] {
            // Following the end: the last line listed is the pane's last row.
            followedVpos = engine::page().vpos;
            followedHigh = ui::shell().mWin->Pane1->scrollBarVert()->hi();
            linesThen = engine::listSize().totlines;
            lastRow = paneRows().last();
            lastLine = engine::outputList()[linesThen - 1].buf;
            status = ui::shell().mWin->pSB->shownText();
            setupEnabled = ui::shell().mWin->psetupButton->button()->isEnabled();
            printEnabled = ui::shell().mWin->pPrintButton->button()->isEnabled();
            // The user goes to the top and one line down; the run goes on.
            QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Down);
            scrolledVpos = engine::page().vpos;
            port.actAt = 50;
            port.step = [&] {
                // A smaller window rebuilds the pane; the page stays where the user put it.
                ui::shell().mWin->resize(880, 640);
                port.actAt = 75;
                port.step = [&] {
                    linesLater = engine::listSize().totlines;
                    resizedVpos = engine::page().vpos;
                };
            };
        };
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(resizedVpos, scrolledVpos);

        QVERIFY(linesThen > engine::page().numlines);  // more than a page by then
        QCOMPARE(followedVpos, followedHigh);
        QCOMPARE(lastRow, lastLine);
        // The line changes at most 10 times a second: any file of the run's so far.
        QVERIFY2(
            status.contains(QRegularExpression("^Searching " + QRegularExpression::escape(tree->path()) +
                                               "/D0/F\\d+\\.TXT  -  \\d+ files? examined, \\d+ match(es)?$")),
            qPrintable(status));
        QVERIFY(!setupEnabled);
        QVERIFY(!printEnabled);
        QCOMPARE(scrolledVpos, 5L);  // one arrow step down from the top
        QVERIFY(linesLater > linesThen);
        // Where the user put it, to the end of the run and after it.
        QCOMPARE(engine::page().vpos, scrolledVpos);
        QCOMPARE(ui::shell().mWin->Pane1->scrollBarVert()->pos(), int(scrolledVpos));
        QCOMPARE(outputLines().last(), QString("%1 file(s) examined.").arg(totalFiles));
        QVERIFY(ui::shell().mWin->psetupButton->button()->isEnabled());
        ui::shell().mWin->resize(900, 700);  // the other tests' window
        QApplication::processEvents();
    }

    void theKeysStayWhereTheUserPutsThem()
    {
        // Begin by its Alt key after the parameters dialog: the keys were on Setup.
        ui::shell().mWin->psetupButton->button()->setFocus();
        bool paneHadKeys = false, buttonKeptKeys = false, newPaneHasKeys = false;
        port.files = 0;
        port.actAt = 10;
        port.step = [&] {
            paneHadKeys = ui::shell().mWin->Pane1->hasFocus();
            ui::shell().mWin->pexitButton->button()->setFocus();  // Tab to a button while the pane grows
            port.actAt = 40;
            port.step = [&] {
                buttonKeptKeys = QApplication::focusWidget() == ui::shell().mWin->pexitButton->button();
                ui::shell().mWin->Pane1->setFocus();
                ui::shell().mWin->resize(880, 640);  // a new pane for the new size
                port.actAt = 70;
                port.step = [&] { newPaneHasKeys = ui::shell().mWin->Pane1->hasFocus(); };
            };
        };
        button(ui::shell().mWin, 100)->click();
        QVERIFY(paneHadKeys);
        QVERIFY(buttonKeptKeys);
        QVERIFY(newPaneHasKeys);
        QVERIFY(ui::shell().mWin->Pane1->hasFocus());  // the end of the run gives them to the pane
        ui::shell().mWin->resize(900, 700);
        QApplication::processEvents();
    }

    void aRunLeftAloneEndsAtTheTopAsAlways()
    {
        const QStringList lines = runWith(-1, nullptr);
        QCOMPARE(lines.last(), QString("%1 file(s) examined.").arg(totalFiles));
        QVERIFY(lines.contains("No more files."));
        QVERIFY(!lines.contains(" Stopped by the user."));
        QCOMPARE(engine::page().vpos, 0L);
        QCOMPARE(ui::shell().mWin->Pane1->scrollBarVert()->pos(), 0);
    }

    void theWindowKeepsAnsweringAllThroughARun()
    {
        // A timer of the window's own goes on firing while the run goes on.
        int ticks = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { ticks += liverun::going() ? 1 : 0; });
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (sinceTick.isValid()) longestGap = std::max(longestGap, sinceTick.elapsed());
            sinceTick.restart();
        });
        port.files = 0;
        port.actAt = 1;
        port.step = [&] { tick.start(); };
        button(ui::shell().mWin, 100)->click();
        tick.stop();
        qInfo("longest time between two ticks of a 10 ms timer during the run: %lld ms", longestGap);
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }

    void whatWouldMeetTheRunHalfwayIsRefused_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Setup") << 802;
        QTest::newRow("Print") << 804;
        QTest::newRow("Undo last run") << 809;
        QTest::newRow("Undo earlier run") << 810;
    }

    void whatWouldMeetTheRunHalfwayIsRefused()
    {
        QFETCH(int, command);
        // A run with something to undo, so that the Undo item is there to refuse.
        if (command == 809 || command == 810) {
            std::strcpy(engine::runRequest().params.kvwrep, "dog");
            runWith(-1, nullptr);
            QVERIFY(ui::shell().mWin->menu()->action(command)->isEnabled());
        }
        const auto firstFile = [&] {
            QFile one(fileName(0, 0));
            return one.open(QIODevice::ReadOnly) ? one.readAll() : QByteArray("<missing>");
        };
        const QByteArray before = firstFile();
        engine::runRequest().params.kvwrep[0] = '\0';  // a listing run, to be met halfway
        bool enabledDuringRun = true;
        // Any dialog or message box that opens is counted and closed.
        int dialogs = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                modal->reject();
            } else if (auto* form = dynamic_cast<zFormDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                form->endDlg(false);
            }
        });
        watch.start();
        const QStringList lines = runWith(30, [&] {
            enabledDuringRun = ui::shell().mWin->menu()->action(command)->isEnabled();
            // Called as the shortcut or a button's handler would call it.
            if (command == 802) ui::shell().mWin->cmdActionSetup(nullptr);
            if (command == 804) ui::shell().mWin->cmdActionPrint(nullptr);
            if (command == 809) ui::shell().mWin->cmdActionUndo(nullptr);
            if (command == 810) ui::shell().mWin->cmdActionUndoEarlier(nullptr);
        });
        QVERIFY(!enabledDuringRun);
        QCOMPARE(dialogs, 0);
        QVERIFY(lines.contains("No more files."));  // the run went on to its end
        QVERIFY(ui::shell().mWin->menu()->action(command)->isEnabled());
        QCOMPARE(ui::shell().mWin->Panep, nullptr);  // nothing printed
        QCOMPARE(firstFile(), before);               // nothing taken back
    }

    void theStatusLineCountsInWords_data()
    {
        QTest::addColumn<long>("files");
        QTest::addColumn<long>("matches");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none yet") << 0L << 0L << "Searching C:\\A.C  -  0 files examined, 0 matches";
        QTest::newRow("one of each") << 1L << 1L << "Searching C:\\A.C  -  1 file examined, 1 match";
        QTest::newRow("many") << 1234L << 56L << "Searching C:\\A.C  -  1234 files examined, 56 matches";
    }

    void theStatusLineCountsInWords()
    {
        QFETCH(long, files);
        QFETCH(long, matches);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(liverun::statusLine("Searching C:\\A.C", files, matches)), shown);
    }
};

QTEST_MAIN(LiveRunTest)
#include "live_run_test.moc"
