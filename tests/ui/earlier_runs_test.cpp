// Action → "Undo Earlier Run…": the kept runs listed as korvex --runs lists
// them, and the one chosen taken back while the others stay.
#include "dos/drives.h"
#include "engine/search_run.h"
#include "engine/state_folder.h"
#include "engine/undo_command.h"
#include "korvexw.h"
#include "ui_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>

using namespace ui_testing;

namespace {

// A run over one file that replaces every "cat" without asking.
void replaceIn(const char* dosPath, const char* replacement)
{
    std::strcpy(engine::runRequest().params.kvwpath, dosPath);
    std::strcpy(engine::runRequest().params.kvwsearch, "cat");
    std::strcpy(engine::runRequest().params.kvwrep, replacement);
    // The request is shared by all runs, so the options are reset first and only then is y set;
    // the other way round, the reset would wipe it.
    engine::runRequest().options = engine::Options();
    engine::runRequest().options.y = 1;
    searchBegin();
}

// Each file starts with its own letter, so bytes put back into the wrong file would fail the
// comparison.
const QByteArray kA = "a cat\r\n", kB = "b cat\r\n", kC = "c cat\r\n";

}  // namespace

// The tree directory is mapped as drive C: and holds the three files; state is the state home
// between tests. Rows that make runs switch to a state home of their own, so none are ever kept in
// state.
class EarlierRunsTest : public QObject {
    Q_OBJECT

    QTemporaryDir tree, state;

private slots:
    void initTestCase()
    {
        QVERIFY(tree.isValid() && state.isValid());
        // Set before the window opens, so that the program under test keeps its runs in the
        // temporary directory and not in the user's own state home.
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        forgetStateFolder();
        startApplication();
        openMainWindow(900, 600);
    }
    void cleanup()
    {
        cancelDialogSteps();
        dos::resetDriveTable();
    }
    void cleanupTestCase() { closeMainWindow(); }

    void withNoRunKeptTheUserIsTold()
    {
        QString told;
        // Queued before the trigger because the message box blocks inside trigger(): the box's own
        // event loop fires the timer, which reads the text and closes it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            told = box->text();
            box->accept();
        });
        QAction* item = ui::shell().mWin->menu()->action(810);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Undo &Earlier Run…"));
        item->trigger();
        QCOMPARE(told, QStringLiteral("No runs kept."));
    }

    // Three runs; the middle one chosen: its file gets its bytes back, the
    // files of the runs before and after it keep their changes.
    void theChosenRunIsTakenBackAndTheOthersStay_data()
    {
        QTest::addColumn<int>("row");  // 0 the newest
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("c");
        QTest::newRow("the newest") << 0 << QByteArray("a dog\r\n") << QByteArray("b cow\r\n") << kC;
        // The runs are made in the order A, B, C and listed newest first, so row 1 is B's run:
        // only B.TXT returns to kB, while A keeps dog and C keeps pig.
        QTest::newRow("the middle one") << 1 << QByteArray("a dog\r\n") << kB << QByteArray("c pig\r\n");
        QTest::newRow("the oldest") << 2 << kA << QByteArray("b cow\r\n") << QByteArray("c pig\r\n");
        QTest::newRow("cancelled") << -1 << QByteArray("a dog\r\n") << QByteArray("b cow\r\n")
                                   << QByteArray("c pig\r\n");
    }

    void theChosenRunIsTakenBackAndTheOthersStay()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, c);
        QTemporaryDir own;  // no runs of other rows
        qputenv("XDG_STATE_HOME", own.path().toUtf8());
        forgetStateFolder();
        // Written afresh for each row, since the row before left some of them changed.
        QVERIFY(writeFile(tree.filePath("A.TXT"), kA) && writeFile(tree.filePath("B.TXT"), kB) &&
                writeFile(tree.filePath("C.TXT"), kC));
        QCOMPARE(dos::setDriveTable({{'C', tree.path().toStdString()}}), 0);
        replaceIn("C:\\A.TXT", "dog");
        replaceIn("C:\\B.TXT", "cow");
        replaceIn("C:\\C.TXT", "pig");
        // Read before the dialog opens, because undoing a run changes its line.
        const std::vector<std::string> expected = keptRunLines();
        QCOMPARE(expected.size(), std::size_t(3));

        QStringList listed;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* list = dialog->findChild<QListWidget*>("keptRuns");
            for (int i = 0; list && i < list->count(); ++i) listed << list->item(i)->text();
            // Row -1 stands for leaving the dialog without choosing, and all three files must then
            // keep their changes.
            if (row < 0) {
                dialog->reject();
                return;
            }
            list->setCurrentRow(row);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Undo Run")) button->click();
        });
        ui::shell().mWin->menu()->action(810)->trigger();
        // A wrong size ends the test here, so the indexing below stays within the list.
        QCOMPARE(listed.size(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(listed[i], QString::fromStdString(expected[std::size_t(i)]));
        QCOMPARE(readFile(tree.filePath("A.TXT")), a);
        QCOMPARE(readFile(tree.filePath("B.TXT")), b);
        QCOMPARE(readFile(tree.filePath("C.TXT")), c);
        // An undone run stays in the list at the same row, marked at its end. The cancelled row is
        // skipped, as -1 is no index.
        if (row >= 0)
            QVERIFY(QString::fromStdString(keptRunLines()[std::size_t(row)]).endsWith(", taken back"));
        // Back to the shared state home before own goes out of scope and deletes its directory.
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        forgetStateFolder();
    }
};

QTEST_MAIN(EarlierRunsTest)
#include "earlier_runs_test.moc"
