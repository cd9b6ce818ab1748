// Whole runs started from the Begin button on a temporary tree mapped as
// drive C:, with the confirmation dialog answered by the test: what the
// output pane shows and what the files hold afterwards.
#include "dos/drives.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/state_folder.h"
#include "korvexw.h"
#include "services.h"
#include "ui_fixture.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <deque>

using namespace ui_testing;

namespace {

// Answers every confirmation dialog with the next button of the list and
// counts the questions.
struct Answerer {
    // Ids of the dialog's buttons in the order of the questions: 116 is Yes, 117 No, 118 Next File
    // and 119 Cancel.
    std::deque<int> buttons;
    int asked = 0;
    void start()
    {
        // A step runs for one dialog, so it arms the next one itself. After the last question one
        // step is still waiting and points to this object, which lives in the test function;
        // cleanup cancels it before any more events are handled.
        whenDialogRuns([this](zFormDialog* d) {
            ++asked;
            // A question beyond the list is answered with No, so a run that asks too often ends
            // with a wrong count instead of waiting for an answer.
            const int id = buttons.empty() ? 117 : buttons.front();
            if (!buttons.empty()) buttons.pop_front();
            button(d, id)->click();
            start();
        });
    }
};

// Three matches in the first file, two of them on one line, and one in the second make four
// questions for a full run.
const QByteArray kA = "one cat\r\ntwo cat cat\r\nthree\r\n";
const QByteArray kB = "cat in b\r\n";

}  // namespace

class WholeRunTest : public QObject {
    Q_OBJECT
    QTemporaryDir* tree = nullptr;

private slots:
    void initTestCase()
    {
        startApplication();
        openMainWindow(900, 700);
    }

    void init()
    {
        tree = new QTemporaryDir;
        QVERIFY(mapAsDriveC(*tree, {{"A.TXT", kA}, {"B.TXT", kB}}));
        std::strcpy(engine::runRequest().params.kvwpath, "C:\\*.TXT");
        std::strcpy(engine::runRequest().params.kvwsearch, "cat");
        std::strcpy(engine::runRequest().params.kvwrep, "dog");
        engine::runRequest().options.ignorecase = engine::runRequest().options.deleting =
            engine::runRequest().options.y = engine::runRequest().options.testmode =
                engine::runRequest().options.recurse = engine::runRequest().options.names =
                    engine::runRequest().options.regex = 0;
    }

    void cleanup()
    {
        // The waiting steps go first, since they may refer to variables of the test that has just
        // ended. The drive table is reset before the folder it points to is removed.
        cancelDialogSteps();
        dos::resetDriveTable();
        delete tree;
        tree = nullptr;
    }

    void cleanupTestCase() { closeMainWindow(); }

    void answersDecideWhatIsWritten_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::newRow("Yes to all") << QList<int>{116, 116, 116, 116} << 4
                                    << QByteArray("one dog\r\ntwo dog dog\r\nthree\r\n")
                                    << QByteArray("dog in b\r\n");
        QTest::newRow("No to all") << QList<int>{117, 117, 117, 117} << 4 << kA << kB;
        // Each match has its own question, not each line: Yes for "one cat", No and Yes for the
        // two on the second line, No for the other file. That gives "two cat dog".
        QTest::newRow("Yes then No") << QList<int>{116, 117, 116, 117} << 4
                                     << QByteArray("one dog\r\ntwo cat dog\r\nthree\r\n") << kB;
        // The first answer leaves the rest of A.TXT without questions, and the second goes to
        // B.TXT.
        QTest::newRow("Next File") << QList<int>{118, 116} << 2 << kA << QByteArray("dog in b\r\n");
        // The Yes given before Cancel has no effect: the file keeps its old bytes as a whole.
        QTest::newRow("Cancel") << QList<int>{116, 119} << 2 << kA << kB;
    }

    void answersDecideWhatIsWritten()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        Answerer answerer;
        answerer.buttons.assign(answers.begin(), answers.end());
        answerer.start();
        button(ui::shell().mWin, 100)->click();  // Begin
        QCOMPARE(answerer.asked, questions);
        QCOMPARE(readFile(tree->filePath("A.TXT")), a);
        QCOMPARE(readFile(tree->filePath("B.TXT")), b);
        QCOMPARE(QDir(tree->path()).entryList({"KORVEXW.*"}, QDir::Files),
                 QStringList());  // no work file left

        // The pane shows the list from its first line: heading, record with
        // its match in the highlight colour, the question.
        const QList<QByteArray> rows = paneRows();
        QVERIFY(rows.size() >= 3);
        QCOMPARE(rows[0], "**** File " + tree->filePath("A.TXT").toUtf8() + " ****");
        QCOMPARE(ui::shell().mWin->Pane1->cellColor(0, 0),
                 ui::shell().colors[engine::settings().fileNameColor]);
        QCOMPARE(rows[1], QByteArray("one cat"));
        QCOMPARE(ui::shell().mWin->Pane1->cellColor(1, 4),
                 ui::shell().colors[engine::settings().matchPhraseColor]);
        QCOMPARE(rows[2], QByteArray(" Replace the above record with the following?"));
        QCOMPARE(rows[3], QByteArray("one dog"));
        if (answers.first() != 119 && answers.last() != 119) {
            QVERIFY(rows.contains("No more files."));
            QVERIFY(rows.contains("2 file(s) examined."));
        }
        QCOMPARE(engine::page().vpos, 0L);
        QVERIFY(engine::listSize().totlines <=
                engine::page().numlines);  // the whole list fits this window's page
        QCOMPARE(long(rows.size()), engine::listSize().totlines);
    }

    void aListingRunAsksNothing()
    {
        engine::runRequest().params.kvwrep[0] = '\0';
        Answerer answerer;
        answerer.start();
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(answerer.asked, 0);
        const QList<QByteArray> rows = paneRows();
        QCOMPARE(rows.first(), "**** File " + tree->filePath("A.TXT").toUtf8() + " ****");
        QVERIFY(rows.contains("two cat cat"));
        QVERIFY(rows.contains("cat in b"));
        QVERIFY(rows.contains("2 file(s) examined."));
        QCOMPARE(readFile(tree->filePath("A.TXT")), kA);
    }

    void aStatusMessageShowsWhileTheRunLastsOnly()
    {
        QStringList seen;
        whenDialogRuns([&](zFormDialog* d) {
            seen << ui::shell().mWin->pSB->shownText().trimmed();
            button(d, 119)->click();
        });
        ui::shell().mWin->pSB->setText("idle");
        button(ui::shell().mWin, 100)->click();
        // The file asked about, with the counts so far, however recently the line changed.
        QCOMPARE(seen, QStringList{"Searching " + tree->filePath("A.TXT") + "  -  1 file examined, 1 match"});
        QCOMPARE(ui::shell().mWin->pSB->shownText(), QStringLiteral("idle"));
    }

    void anInvalidPathIsAnError()
    {
        std::strcpy(engine::runRequest().params.kvwpath, "C:\\NOWHERE\\*.TXT");
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(caption, QStringLiteral("ERROR"));
        QCOMPARE(text, "Invalid path: " + tree->filePath("NOWHERE/"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(paneRows(), QList<QByteArray>());
    }

    // Undo last run, in the Action menu after Begin: greyed while there is
    // nothing to undo, asks first, lists what it restored.
    void undoLastRunAsksThenTakesTheRunBack()
    {
        // A state folder of this test's own; the program's own again after it,
        // however the test ends, so that no later test writes into the user's.
        QTemporaryDir state;
        const bool stateWasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        const QByteArray programsState = qgetenv("XDG_STATE_HOME");
        const auto restoreState = qScopeGuard([&] {
            if (stateWasSet)
                qputenv("XDG_STATE_HOME", programsState);
            else
                qunsetenv("XDG_STATE_HOME");
            forgetStateFolder();
        });
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        forgetStateFolder();
        QAction* undo = ui::shell().mWin->menu()->action(809);
        QVERIFY(undo);
        QMenu* action = ui::shell().mWin->menu()->bar()->actions().first()->menu();
        QCOMPARE(action->actions().indexOf(undo),
                 action->actions().indexOf(ui::shell().mWin->menu()->action(803)) + 1);
        QCOMPARE(undo->text(), QStringLiteral("&Undo last run"));
        const auto openActionMenu = [&] {
            action->popup(QPoint(0, 0));
            action->hide();
            // The menu's own comings and goings are over, and the main window has
            // the keys again, before a run serves the window's events.
            QApplication::processEvents();
            ui::shell().mWin->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(ui::shell().mWin));
        };
        openActionMenu();
        QVERIFY(!undo->isEnabled());

        engine::runRequest().options.y = 1;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        button(ui::shell().mWin, 100)->click();  // Begin: both files rewritten
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        engine::runRequest().options.y = 0;
        const QByteArray a = readFile(tree->filePath("A.TXT"));
        QVERIFY(a != kA);
        QVERIFY(undo->isEnabled());

        QStringList questions;
        const auto answerWith = [&](QMessageBox::StandardButton answer) {
            QTimer::singleShot(0, [&questions, answer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                questions << box->text();
                box->button(answer)->click();
            });
        };
        // Ctrl+Z asks; the question names the run by its time and what it did
        // (the strings replaced in A's two records and B's one).
        ui::shell().mWin->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui::shell().mWin));
        answerWith(QMessageBox::No);
        QTest::keyClick(ui::shell().mWin, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(questions.size(), 1);
        const auto askedFor = [&](qint64 t) {
            return "Undo the run of " + QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm:ss") +
                   " that replaced 4 strings in 2 files?";
        };
        QVERIFY2(questions[0] == askedFor(before) || questions[0] == askedFor(after),
                 qPrintable(questions[0]));
        QCOMPARE(readFile(tree->filePath("A.TXT")), a);
        QVERIFY(undo->isEnabled());

        // The menu from the keyboard alone: Alt+A opens Action, U is Undo.
        ui::shell().mWin->activateWindow();  // the question had the keyboard
        QVERIFY(QTest::qWaitForWindowActive(ui::shell().mWin));
        answerWith(QMessageBox::Yes);
        QTest::keyClick(ui::shell().mWin, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(action));
        QTest::keyClick(action, Qt::Key_U);
        QCOMPARE(questions.size(), 2);
        QCOMPARE(readFile(tree->filePath("A.TXT")), kA);
        QCOMPARE(readFile(tree->filePath("B.TXT")), kB);
        const QList<QByteArray> rows = paneRows();
        QVERIFY(rows.contains(" Restored " + tree->filePath("A.TXT").toUtf8()));
        QVERIFY(rows.contains("--    2 files restored. --"));
        QVERIFY(!undo->isEnabled());

        // A run made elsewhere (another KORVEXW, korvex) shows when the menu opens.
        std::strcpy(engine::runRequest().params.kvwpath, "C:\\A.TXT");
        engine::runRequest().options.y = 1;
        searchBegin();
        engine::runRequest().options.y = 0;
        QVERIFY(!undo->isEnabled());
        openActionMenu();
        QVERIFY(undo->isEnabled());
    }

    void aHostPathTypedIsSearchedAndItsFilesNamedAsOnDisk()
    {
        QVERIFY(QDir(tree->path()).mkpath("Long folder name"));
        QVERIFY(writeFile(tree->filePath("Long folder name/notes.txt"), "a cat here\r\n"));
        const QByteArray typed = tree->filePath("Long folder name/*.txt").toUtf8();
        QVERIFY(typed.size() < 64);  // it fits the parameters' field
        std::strcpy(engine::runRequest().params.kvwpath, typed.constData());
        engine::runRequest().params.kvwrep[0] = '\0';
        button(ui::shell().mWin, 100)->click();
        const QList<QByteArray> rows = paneRows();
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(),
                 "**** File " + tree->filePath("Long folder name/notes.txt").toUtf8() + " ****");
        QCOMPARE(QByteArray(engine::runRequest().params.kvwpath),
                 typed);                         // the field shows what was typed next time
        QCOMPARE(dos::driveTable().size(), 1u);  // the folder's drive is gone again
    }

    // A host path's record may be of any length: the pane scrolls to the end
    // of the longest, and a replacement in it is asked and made.
    void aHundredThousandCharacterRecordScrollsAndIsReplaced()
    {
        const QByteArray record = QByteArray(100000, 'y') + "cat";
        QVERIFY(writeFile(tree->filePath("LONG.TXT"), record + "\r\ncat short\r\n"));
        const QByteArray typed = tree->filePath("LONG.TXT").toUtf8();
        std::strcpy(engine::runRequest().params.kvwpath, typed.constData());
        engine::runRequest().params.kvwrep[0] = '\0';
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(engine::listSize().longest, 100003L);
        const long numcols = engine::page().numcols;
        const int end = ui::shell().mWin->Pane1->scrollBarHoriz()->hi();
        QCOMPARE(long(end), 100003L - numcols);
        // At the end of the bar (as the End key puts it) the record's end shows, its match highlighted.
        engine::setPagePosition(0, end);
        ui::shell().mWin->Pane1->grab();
        QCOMPARE(engine::page().hpos, long(end));
        QCOMPARE(ui::shell().mWin->Pane1->rowText(1), QByteArray(int(numcols) - 3, 'y') + "cat");
        QCOMPARE(ui::shell().mWin->Pane1->cellColor(1, int(numcols) - 1),
                 ui::shell().colors[engine::settings().matchPhraseColor]);

        std::strcpy(engine::runRequest().params.kvwrep, "dog");
        Answerer answerer;
        answerer.buttons = {116, 116};
        answerer.start();
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(answerer.asked, 2);
        QCOMPARE(readFile(tree->filePath("LONG.TXT")), QByteArray(100000, 'y') + "dog\r\ndog short\r\n");
    }

    void aPatternRunAsksAboutEachMatchAndShowsItsReplacement()
    {
        engine::runRequest().options.regex = 1;
        std::strcpy(engine::runRequest().params.kvwsearch, "([a-z])at\\b");
        std::strcpy(engine::runRequest().params.kvwrep, "<$1og>");
        QList<QByteArray> shown;
        QList<zColor> colours;
        whenDialogRuns([&](zFormDialog* d) {
            auto* r = static_cast<DReplace*>(d);
            r->pRepPane->grab();
            for (int i = 0; i < 3; ++i) shown << r->pRepPane->rowText(i);
            colours << r->pRepPane->cellColor(0, 3) << r->pRepPane->cellColor(0, 4)
                    << r->pRepPane->cellColor(0, 6);
            button(d, 119)->click();  // Cancel: nothing is written
        });
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(shown, (QList<QByteArray>{"one cat", " Replace the above record with the following?",
                                           "one <cog>"}));
        // The match alone is highlighted, the blank before it is not.
        QCOMPARE(colours[0], ui::shell().colors[engine::settings().dataLineColor]);
        QCOMPARE(colours[1], ui::shell().colors[engine::settings().matchPhraseColor]);
        QCOMPARE(colours[2], ui::shell().colors[engine::settings().matchPhraseColor]);
        QCOMPARE(readFile(tree->filePath("A.TXT")), kA);
        const QList<QByteArray> rows = paneRows();
        QCOMPARE(rows.value(1), QByteArray("one cat"));
        QCOMPARE(rows.value(3), QByteArray("one <cog>"));
    }

    void aPatternThatDoesNotCompileIsAnErrorAndOpensTheParameters()
    {
        engine::runRequest().options.regex = 1;
        std::strcpy(engine::runRequest().params.kvwsearch, "ca(t");
        QString caption, text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
        int dialogs = 0;
        whenDialogRuns([&](zFormDialog* d) {
            ++dialogs;
            button(d, 2)->click();  // cancelled: no run
        });
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(caption, QStringLiteral("ERROR"));
        QCOMPARE(text, QStringLiteral("Invalid search pattern at 4: missing closing parenthesis"));
        QCOMPARE(dialogs, 1);
        QCOMPARE(readFile(tree->filePath("A.TXT")), kA);
        QCOMPARE(readFile(tree->filePath("B.TXT")), kB);
    }

    // The exit step may come while a file is being rewritten (the program told
    // to end, memory run out): the list is emptied, help closed and the work
    // file removed, and the file keeps what it held.
    void theExitStepMidRewriteLeavesNoWorkFileAndNoHelp()
    {
        engine::setHelpFile(KORVEXW_HELP_FILE);
        const auto workFiles = [&] { return QDir(tree->path()).entryList({"KORVEXW.*"}, QDir::Files); };
        const auto helpOpen = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && QByteArray(w->metaObject()->className()) == "HelpWindow") return true;
            return false;
        };
        QStringList workBefore, workAfter;
        bool helpBefore = false, helpAfter = true;
        long linesAfter = -1;
        whenDialogRuns([&](zFormDialog* d) {
            workBefore = workFiles();
            helpContents();
            helpBefore = helpOpen();
            ui::shell().quitalready = 0;
            pgmQuit();
            workAfter = workFiles();
            helpAfter = helpOpen();
            linesAfter = engine::listSize().totlines;
            button(d, 119)->click();  // Cancel
        });
        button(ui::shell().mWin, 100)->click();
        ui::shell().quitalready = 0;
        engine::setHelpFile("");
        QCOMPARE(workBefore, QStringList{"KORVEXW.000"});
        QVERIFY(helpBefore);
        QCOMPARE(workAfter, QStringList());
        QVERIFY(!helpAfter);
        QCOMPARE(linesAfter, 0L);
        QCOMPARE(readFile(tree->filePath("A.TXT")), kA);
        QCOMPARE(readFile(tree->filePath("B.TXT")), kB);
    }

    void anEmptySearchStringOpensTheParameters()
    {
        std::strcpy(engine::runRequest().params.kvwsearch, "  ");
        int dialogs = 0;
        whenDialogRuns([&](zFormDialog* d) {
            ++dialogs;
            button(d, 2)->click();  // cancelled: no run
        });
        button(ui::shell().mWin, 100)->click();
        QCOMPARE(dialogs, 1);
        QCOMPARE(readFile(tree->filePath("A.TXT")), kA);
    }
};

QTEST_MAIN(WholeRunTest)
#include "whole_run_test.moc"
