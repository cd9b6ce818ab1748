// What the user does with the output once a run has listed it: opening a
// record in an editor, selecting and copying lines, finding text, saving the
// list, and the line numbers of the records. Runs on a temporary tree mapped
// as drive C:, started from the Begin button.
#include "dos/drives.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/settings.h"
#include "find_bar.h"
#include "korvexw.h"
#include "pane_find.h"
#include "pane_selection.h"
#include "record_opener.h"
#include "save_output.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace ui_testing;

namespace {

// Replaces the editor command in the settings. They outlive a single test, so init() and cleanup()
// both pass an empty command to keep one test's editor out of the next. The line is built in a
// std::string because parseIniLine() needs writable characters.
void setEditor(const std::string& command)
{
    std::string line = "EDITOR=" + command;
    parseIniLine(line.data());
}

// The list entry whose text is text; -1 when none is.
long entryOf(const char* text)
{
    // The whole text has to match, and of several equal entries the first one is returned.
    for (long i = 0; i < engine::listSize().totlines; ++i)
        if (std::strcmp(engine::outputList()[i].buf, text) == 0) return i;
    return -1;
}

// The pane's row that shows text now; -1 when none does.
int rowOf(const QByteArray& text)
{
    // Grabbing the widget makes it paint, so the row texts read below belong to the list as it
    // stands now. The result is a row of the visible page, which equals the list entry only while
    // the page is at the top.
    ui::shell().mWin->Pane1->grab();
    for (int r = 0; r < ui::shell().mWin->Pane1->rows(); ++r)
        if (ui::shell().mWin->Pane1->rowText(r) == text) return r;
    return -1;
}

// Where a click falls on the middle of a row of the pane, a few cells in.
QPoint pointOfRow(int row)
{
    // The page has a margin of half a cell on the left and at the top. With cells of 8 by 16, row
    // 3 gives x = 4 + 16 = 20 and y = 8 + 48 + 8 = 64, the middle of that row.
    const int cw = ui::shell().mWin->Pane1->cellWidth(), ch = ui::shell().mWin->Pane1->cellHeight();
    return {cw / 2 + 2 * cw, ch / 2 + row * ch + ch / 2};
}

// Answers the next modal widget that is no form dialog of ours (a message
// box or a file dialog) with answer, once it runs.
void whenModalRuns(std::function<void(QWidget*)> answer)
{
    // Has to be called before the action that opens the modal widget, because that action blocks;
    // the timer then fires inside the widget's own event loop. As long as no fitting widget is
    // active, the function arms itself again every 10 ms. The lambda holds its own copy of answer,
    // which therefore outlives this call.
    QTimer::singleShot(10, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !dynamic_cast<zFormDialog*>(modal))
            answer(modal);
        else
            whenModalRuns(answer);
    });
}

// A search for "cat" lists two records of A.TXT, one of them with two matches, and one of B.TXT;
// "three" is there as a line that must not be listed. Many expected rows, counts and offsets below
// depend on these exact texts.
const QByteArray kA = "one cat\r\ntwo cat cat\r\nthree\r\n";
const QByteArray kB = "cat in b\r\n";

}  // namespace

// All tests share one main window, opened in initTestCase(), while init() gives each test, and
// each data row, a new file tree and a default run request. A test changes the request where it
// needs to, calls begin(), and then looks at the list, the pane or the files.
class PaneUseTest : public QObject {
    Q_OBJECT
    QTemporaryDir* tree = nullptr;
    // The heading names the file by its path on the host, not by its C: path, so it can only be
    // built once the tree exists.
    QString heading(const char* file) const { return "**** File " + tree->filePath(file) + " ****"; }

    // The tests read the list straight after this call, so they rely on the run being finished
    // when click() returns.
    void begin() { button(ui::shell().mWin, 100)->click(); }

private slots:
    void initTestCase()
    {
        startApplication();
        openMainWindow(900, 700);
    }

    void init()
    {
        tree = new QTemporaryDir;
        // Mapping comes before any run, since the search path set below is on drive C:. The
        // pattern C:\*.TXT covers both files.
        QVERIFY(mapAsDriveC(*tree, {{"A.TXT", kA}, {"B.TXT", kB}}));
        engine::RunRequest& request = engine::runRequest();
        std::strcpy(request.params.kvwpath, "C:\\*.TXT");
        std::strcpy(request.params.kvwsearch, "cat");
        // An empty replacement text is the starting point; the line number test fills it in for
        // its rewriting run.
        request.params.kvwrep[0] = 0;
        request.options = engine::Options{};
        setEditor("");
    }

    // Runs after a failed test too, so it undoes whatever a test may have left behind when a check
    // made it return early.
    void cleanup()
    {
        cancelDialogSteps();
        if (FindBar* bar = existingFindBar()) bar->dismiss();
        engine::runRequest().options = engine::Options{};
        setEditor("");
        // The drive table is reset before the tree is deleted, so drive C: doesn't stay mapped to
        // a folder that is gone.
        dos::resetDriveTable();
        delete tree;
        tree = nullptr;
    }

    void cleanupTestCase() { closeMainWindow(); }

    void theEditorCommandOfEachForm_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("command");
        const QString t = "/usr/bin/x-terminal-emulator", f = "/data/my notes.txt";
        QTest::newRow("file:line in one word") << "code -g %f:%l"
                                               << ""
                                               << "" << t << f << QStringList{"code", "-g", f + ":12"};
        QTest::newRow("line before file") << "kate --line %l %f"
                                          << ""
                                          << "" << t << f << QStringList{"kate", "--line", "12", f};
        QTest::newRow("+line") << "gedit +%l %f"
                               << "vim"
                               << "" << t << f << QStringList{"gedit", "+12", f};
        QTest::newRow("quoted program") << "'/opt/my editor/ed' %f"
                                        << ""
                                        << "" << t << f << QStringList{"/opt/my editor/ed", f};
        QTest::newRow("double quotes and backslashes")
            << "\"/opt/my \\\"ed\\\"\" a\\ b %f"
            << ""
            << "" << t << f << QStringList{"/opt/my \"ed\"", "a b", f};
        // Without %f the path is appended as the last argument. The line number is dropped, as
        // nothing in the command asks for it.
        QTest::newRow("no %f: the file last") << "mousepad"
                                              << ""
                                              << "" << t << f << QStringList{"mousepad", f};
        QTest::newRow("%% is a percent sign") << "ed --at=%l%% %f"
                                              << ""
                                              << "" << t << f << QStringList{"ed", "--at=12%", f};
        // The path is put in after the command has been split into words, so blanks, quotes and
        // shell characters in a file name can't add arguments.
        QTest::newRow("a name of shell words stays one argument")
            << "ed %f"
            << ""
            << "" << t << "/d/$(rm -rf ~);`x` *.txt" << QStringList{"ed", "/d/$(rm -rf ~);`x` *.txt"};
        // A relative name with a leading dash gets ./ in front, or the editor would read it as an
        // option.
        QTest::newRow("a name like an option") << "ed %f"
                                               << ""
                                               << "" << t << "-rf" << QStringList{"ed", "./-rf"};
        // $VISUAL wins over $EDITOR. An editor that needs a terminal is started through the
        // terminal's -e, with the line as +12 before the file.
        QTest::newRow("$VISUAL in a terminal") << ""
                                               << "vim"
                                               << "nano" << t << f << QStringList{t, "-e", "vim", "+12", f};
        QTest::newRow("$EDITOR with its options")
            << ""
            << ""
            << "nano -w" << t << f << QStringList{t, "-e", "nano", "-w", "+12", f};
        // "code" is not taken as a terminal editor, so $EDITOR is used although $VISUAL comes
        // first. The full path /usr/bin/vi is still recognised as one.
        QTest::newRow("a desktop $VISUAL gives way to a terminal $EDITOR")
            << ""
            << "code"
            << "/usr/bin/vi" << t << f << QStringList{t, "-e", "/usr/bin/vi", "+12", f};
        QTest::newRow("helix takes file:line") << ""
                                               << "hx"
                                               << "" << t << f << QStringList{t, "-e", "hx", f + ":12"};
        // A terminal editor has nowhere to run without a terminal, so the file goes to xdg-open,
        // which is given no line number.
        QTest::newRow("no terminal: the desktop's program") << ""
                                                            << "vim"
                                                            << ""
                                                            << "" << f << QStringList{"xdg-open", f};
        QTest::newRow("nothing set: the desktop's program") << ""
                                                            << ""
                                                            << "" << t << f << QStringList{"xdg-open", f};
        QTest::newRow("the desktop's program, a name like an option")
            << ""
            << ""
            << "" << t << "-x.txt" << QStringList{"xdg-open", "./-x.txt"};
    }

    void theEditorCommandOfEachForm()
    {
        QFETCH(QString, setting);
        QFETCH(QString, visual);
        QFETCH(QString, editor);
        QFETCH(QString, terminal);
        QFETCH(QString, path);
        QFETCH(QStringList, command);
        // The setting, both variables and the terminal are handed over as plain values, so the
        // result doesn't depend on the environment the test runs in.
        const EditorChoice choice{setting.toStdString(), visual.toStdString(), editor.toStdString(),
                                  terminal.toStdString()};
        QStringList built;
        for (const std::string& word : editorCommand(choice, path.toStdString(), 12))
            built << QString::fromStdString(word);
        QCOMPARE(built, command);
    }

    void openingALineRunsTheEditorOnItsFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("a record, double-clicked") << QByteArray("two cat cat") << false << "A.TXT"
                                                  << "2";
        QTest::newRow("a record, Enter") << QByteArray("three cat") << true << "A.TXT"
                                         << "3";
        QTest::newRow("the second file's record") << QByteArray("cat in b") << false << "B.TXT"
                                                  << "1";
        // Qt Test calls the _data slot before init(), so there is no tree yet and the real heading
        // can't be written here. The test swaps this marker for heading("A.TXT").
        QTest::newRow("a heading: line 1") << QByteArray("<heading>") << true << "A.TXT"
                                           << "1";
    }

    void openingALineRunsTheEditorOnItsFileAndLine()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, byEnter);
        QFETCH(QString, file);
        QFETCH(QString, line);
        QVERIFY(writeFile(tree->filePath("A.TXT"), "one cat\r\ntwo cat cat\r\nthree cat\r\n"));
        // The editor: a script that writes down the arguments it was given.
        QTemporaryDir bin;
        // The blank in the program's name is deliberate: the command only works if the quotes
        // around it are honoured.
        const QString editor = bin.filePath("Fake Editor"), args = bin.filePath("args");
        // The script writes args.new first and then renames it to args. The test waits for args to
        // exist, and a plain redirection would create that file before its content was complete.
        QVERIFY(writeFile(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.new\"\n"
                                  "mv \"$(dirname \"$0\")/args.new\" \"$(dirname \"$0\")/args\"\n"));
        QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        setEditor("'" + editor.toStdString() + "' --Line=%l %f");
        begin();
        const QByteArray shown = row == "<heading>" ? heading("A.TXT").toUtf8() : row;
        const int r = rowOf(shown);
        QVERIFY(r >= 0);
        if (byEnter) {
            // Enter acts on the pane's current line, so a single click has to choose the row
            // first.
            QTest::mouseClick(ui::shell().mWin->Pane1, Qt::LeftButton, {}, pointOfRow(r));
            QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Return);
        } else {
            QTest::mouseDClick(ui::shell().mWin->Pane1, Qt::LeftButton, {}, pointOfRow(r));
        }
        // The editor is a separate process that runs on its own, so its output is polled for, up
        // to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args), 20000);
        QCOMPARE(readFile(args), ("--Line=" + line + "\n" + tree->filePath(file) + "\n").toUtf8());
    }

    void onlyRecordsHeadingsAndNamesOpenAFile()
    {
        begin();
        // An empty path means that the entry opens nothing; its line number is then a mere filler
        // and is not compared.
        const struct {
            QString text;
            QString path;
            long line;
        } cases[] = {{heading("B.TXT"), tree->filePath("B.TXT"), 1},
                     {"cat in b", tree->filePath("B.TXT"), 1},
                     {"No more files.", "", 1},
                     {"2 file(s) examined.", "", 1}};
        for (const auto& c : cases) {
            const long entry = entryOf(c.text.toUtf8().constData());
            QVERIFY2(entry >= 0, qPrintable(c.text));
            const RecordTarget target = recordTarget(entry);
            QCOMPARE(QString::fromStdString(target.path), c.path);
            if (!c.path.isEmpty()) QCOMPARE(target.line, c.line);
        }
        // A names-only run lists bare names: each opens its file.
        engine::runRequest().options.names = 1;
        // The option only takes effect with a new run, which replaces the list checked above.
        begin();
        const long name = entryOf(tree->filePath("A.TXT").toUtf8().constData());
        QVERIFY(name >= 0);
        QCOMPARE(QString::fromStdString(recordTarget(name).path), tree->filePath("A.TXT"));
    }

    void theSelectionFollowsClicksAndKeysAndCopiesAsText_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QString>("copied");
        // The summary is no record: it has no number.
        QTest::newRow("plain") << false << "one cat\ntwo cat cat\n-- A.TXT contains 2 matching records.\n";
        QTest::newRow("with line numbers")
            << true << "1:one cat\n2:two cat cat\n-- A.TXT contains 2 matching records.\n";
    }

    void theSelectionFollowsClicksAndKeysAndCopiesAsText()
    {
        QFETCH(bool, numbers);
        QFETCH(QString, copied);
        engine::runRequest().options.lineNumbers = numbers ? 1 : 0;
        begin();
        // The number is part of the row's text in the pane, so the row has to be looked up with
        // its prefix.
        const QByteArray first = numbers ? "1:one cat" : "one cat";
        const int r = rowOf(first);
        QVERIFY(r >= 0);
        QTest::mouseClick(ui::shell().mWin->Pane1, Qt::LeftButton, {}, pointOfRow(r));
        // The selection counts list entries while r is a row of the page. The two agree here
        // because this short list is shown from its top.
        QCOMPARE(selectedLines().first, r);
        QCOMPARE(selectedLines().last, r);
        // From "one cat" two rows down the range also takes in "two cat cat" and the summary line,
        // which are the three lines expected on the clipboard.
        QTest::mouseClick(ui::shell().mWin->Pane1, Qt::LeftButton, Qt::ShiftModifier, pointOfRow(r + 2));
        QCOMPARE(selectedLines().last, r + 2);
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);

        // Shift+Up takes the end back a line; a click elsewhere starts afresh.
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(selectedLines().last, r + 1);
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_Down, Qt::ShiftModifier);
        // The two steps down start from r + 1, where Shift+Up left the moving end, and so reach r
        // + 3.
        QCOMPARE(selectedLines().last, r + 3);
        QTest::mouseClick(ui::shell().mWin->Pane1, Qt::LeftButton, {}, pointOfRow(0));
        QCOMPARE(selectedLines().first, 0);
        QCOMPARE(selectedLines().last, 0);

        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedLines().first, 0);
        QCOMPARE(selectedLines().last, engine::listSize().totlines - 1);
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        // Each copied line ends in a newline, so splitting n entries gives n + 1 pieces, the last
        // of them empty.
        QCOMPARE(lines.size(), engine::listSize().totlines + 1);
        QCOMPARE(lines.last(), QString());
        QCOMPARE(lines[engine::listSize().totlines - 1], QStringLiteral("2 file(s) examined."));

        // A new run forgets what was selected in the list before.
        begin();
        QVERIFY(selectedLines().empty());
    }

    void theSelectionIsDrawn()
    {
        begin();
        const int r = rowOf("two cat cat");
        QVERIFY(r >= 0);
        const int ch = ui::shell().mWin->Pane1->cellHeight();
        // A point on the row right of its text, where only the selection can show.
        const QPoint blank(ui::shell().mWin->Pane1->cellWidth() * 40, ch / 2 + r * ch + ch / 2);
        // The colour is taken before the click so that the same pixel can be compared with and
        // without the selection, whatever colours are set.
        const QColor before = ui::shell().mWin->Pane1->grab().toImage().pixelColor(blank);
        QTest::mouseClick(ui::shell().mWin->Pane1, Qt::LeftButton, {}, pointOfRow(r));
        const QImage after = ui::shell().mWin->Pane1->grab().toImage();
        QVERIFY(after.pixelColor(blank) != before);
        QCOMPARE(after.pixelColor(blank.x(), blank.y() + 2 * ch), before);  // a row not selected
    }

    void theFindBarFindsForwardAndBackAndCloses()
    {
        begin();
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_F, Qt::ControlModifier);
        FindBar* bar = existingFindBar();
        QVERIFY(bar && bar->isOpen());
        QVERIFY(ui::shell().mWin->Pane1->geometry().contains(bar->geometry()));  // over the foot of the pane
        auto* field = bar->findChild<QLineEdit*>();
        QVERIFY(field && field->hasFocus());
        // The search runs while the text is typed: the first occurrence is found, and its line
        // selected, before any F3.
        type(field, "CAT");  // a-z match either case
        const long one = entryOf("one cat"), two = entryOf("two cat cat"), b = entryOf("cat in b");
        QCOMPARE(bar->hit().entry, one);
        QCOMPARE(selectedLines().first, one);
        struct Step {
            Qt::KeyboardModifiers mods;
            long entry;
            std::size_t start;
        };
        // start is the offset of the match within its entry. "two cat cat" has matches at 4 and 8,
        // so it is visited twice in each direction; "cat in b" matches at 0 and "one cat" at 4.
        // The walk goes forward to the last match and then all the way back to the first.
        const Step steps[] = {{{}, two, 4},
                              {{}, two, 8},
                              {{}, b, 0},
                              {Qt::ShiftModifier, two, 8},
                              {Qt::ShiftModifier, two, 4},
                              {Qt::ShiftModifier, one, 4}};
        for (const Step& s : steps) {
            QTest::keyClick(field, Qt::Key_F3, s.mods);
            QCOMPARE(bar->hit().entry, s.entry);
            QCOMPARE(bar->hit().start, s.start);
        }
        // Back from the first: round to the last occurrence of the list.
        QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(bar->hit().entry, b);

        // The hit is marked on the page; the mark goes with the bar.
        const int r = rowOf("cat in b"), cw = ui::shell().mWin->Pane1->cellWidth(),
                  ch = ui::shell().mWin->Pane1->cellHeight();
        // The x value is the margin plus half of the first cell, the middle of the "c". One pixel
        // below the top of the row the small letter leaves the background free, so the colour read
        // there is that of the mark.
        const QPoint onHit(cw / 2 + cw / 2, ch / 2 + r * ch + 1);
        const QColor marked = ui::shell().mWin->Pane1->grab().toImage().pixelColor(onHit);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!bar->isOpen());
        QVERIFY(ui::shell().mWin->Pane1->hasFocus());
        // The same point is read again with the bar closed; a different colour shows that the mark
        // has gone.
        QVERIFY(ui::shell().mWin->Pane1->grab().toImage().pixelColor(onHit) != marked);

        // F3 in the pane opens the bar again with what was typed; text that is not there.
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_F3);
        QVERIFY(bar->isOpen());
        // The reopened bar still holds "CAT", so the field is emptied first, or "dog" would be
        // added to it.
        field->clear();
        type(field, "dog");
        QVERIFY(!bar->hit().found());
        QCOMPARE(bar->findChildren<QLabel*>().last()->text(), QStringLiteral("Not found"));
    }

    void findingScrollsTheHitIntoView()
    {
        QByteArray many;
        // Every line contains "line", so all 300 are listed, but only number 250 also has "cat".
        // The later search for "250 cat" thus has a single hit far below the first page.
        for (int i = 0; i < 300; ++i)
            many += "line " + QByteArray::number(i) + (i == 250 ? " cat" : "") + "\r\n";
        QVERIFY(writeFile(tree->filePath("A.TXT"), many));
        std::strcpy(engine::runRequest().params.kvwsearch, "line");
        begin();
        // A precondition of the test: if the whole list fitted on one page, the hit would be
        // visible without scrolling.
        QVERIFY(engine::listSize().totlines > engine::page().numlines);
        QCOMPARE(engine::page().vpos, 0L);
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_F, Qt::ControlModifier);
        type(existingFindBar()->findChild<QLineEdit*>(), "250 cat");
        const long hit = entryOf("line 250 cat");
        QCOMPARE(existingFindBar()->hit().entry, hit);
        QVERIFY(engine::page().vpos <= hit && hit < engine::page().vpos + engine::page().numlines);
        // The scroll bar has to follow the page, or the next drag would start from the wrong
        // place.
        QCOMPARE(ui::shell().mWin->Pane1->scrollBarVert()->pos(), int(engine::page().vpos));
        QVERIFY(rowOf("line 250 cat") >= 0);
    }

    void lineNumbersShowBeforeEachRecordInThePane_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<QList<QByteArray>>("rows");  // from the second row on
        QTest::newRow("listing, off")
            << false << false << QList<QByteArray>{"one cat", "two cat cat", "-- A.TXT"};
        QTest::newRow("listing, on") << true << false
                                     << QList<QByteArray>{"1:one cat", "2:two cat cat", "-- A.TXT"};
        // A rewriting run holds its lines until the copy back: they keep their numbers.
        QTest::newRow("replacing, on")
            << true << true
            << QList<QByteArray>{"1:one cat", " Replace the above record with the following?", "1:one dog"};
    }

    void lineNumbersShowBeforeEachRecordInThePane()
    {
        QFETCH(bool, numbers);
        QFETCH(bool, replacing);
        QFETCH(QList<QByteArray>, rows);
        engine::runRequest().options.lineNumbers = numbers ? 1 : 0;
        if (replacing) {
            std::strcpy(engine::runRequest().params.kvwrep, "dog");
            engine::runRequest().options.y = 1;
        }
        begin();
        const QList<QByteArray> shown = paneRows();
        QCOMPARE(shown.first(), heading("A.TXT").toUtf8());
        // Only the beginnings are compared, because the summary row goes on after the file's name.
        // Index i + 1 skips the heading, which is checked on its own.
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(shown[i + 1].startsWith(rows[i]), shown[i + 1].constData());
        // Every numbered row names the line its record is on: "one" 1, "two" 2, B's only line 1.
        int numberedRows = 0;
        for (const QByteArray& row : shown) {
            const int colon = row.indexOf(':');
            // A numbered row starts with a digit and has a colon after it. "2 file(s) examined."
            // also starts with a digit but has no colon, so it isn't counted.
            if (colon <= 0 || !QByteArray("123456789").contains(row[0])) continue;
            ++numberedRows;
            const QByteArray expected = row.contains("two") ? "2" : "1";
            QCOMPARE(row.left(colon), expected);
        }
        // Listing: 3 records; replacing: each of the 4 changes lists the record and its new text.
        QCOMPARE(numberedRows, !numbers ? 0 : replacing ? 8 : 3);
        // The number takes the record's colour; the match keeps its own, further on.
        const int offset = numbers ? 2 : 0;
        QCOMPARE(ui::shell().mWin->Pane1->cellColor(1, 0),
                 ui::shell().colors[engine::settings().dataLineColor]);
        QCOMPARE(ui::shell().mWin->Pane1->cellColor(1, offset + 4),
                 ui::shell().colors[engine::settings().matchPhraseColor]);
        QCOMPARE(ui::shell().mWin->Pane1->cellColor(1, offset + 3),
                 ui::shell().colors[engine::settings().dataLineColor]);
    }

    void theParametersBoxTurnsLineNumbersOnForTheListShown()
    {
        begin();
        QVERIFY(rowOf("one cat") >= 0);
        // The steps are set up before the click on Setup, because that click doesn't return until
        // the dialog has been closed from inside the lambda.
        whenDialogRuns([](zFormDialog* d) {
            auto* box = qobject_cast<QCheckBox*>(d->controlWidget(122));
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Line &numbers"));
            QVERIFY(!box->isChecked());
            box->setChecked(true);
            button(d, 1)->click();
        });
        button(ui::shell().mWin, 105)->click();  // Setup
        QCOMPARE(engine::runRequest().options.lineNumbers, short(1));
        // There is no begin() in between: the list already on show must gain its numbers without a
        // new run.
        QVERIFY(rowOf("1:one cat") >= 0);
        QVERIFY(rowOf("2:two cat cat") >= 0);
    }

    void everyControlOfTheParametersHasALetterOfItsOwn()
    {
        QStringList letters;
        whenDialogRuns([&letters](zFormDialog* d) {
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
                // The character after & is the control's Alt key. It is put in lower case because
                // Alt keys don't distinguish case, so &N and &n would clash.
                const int amp = b->text().indexOf('&');
                if (amp >= 0 && amp + 1 < b->text().size()) letters << b->text().mid(amp + 1, 1).toLower();
            }
            button(d, 2)->click();
        });
        button(ui::shell().mWin, 105)->click();
        QVERIFY(letters.contains("n"));  // Line &numbers
        // A set drops repeats, so the sizes differ as soon as two controls share a letter: n, s, n
        // gives 2 against 3.
        const QStringList unique(QSet<QString>(letters.begin(), letters.end()).values());
        QCOMPARE(unique.size(), letters.size());
    }

    void savingWritesTheListAsText_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QString>("text");
        // %1 and %2 stand for the paths of A.TXT and B.TXT, which aren't known yet, since init()
        // creates the tree only after this table is built.
        QTest::newRow("plain")
            << false
            << "**** File %1 ****\none cat\ntwo cat cat\n-- A.TXT contains 2 matching records.\n"
               "**** File %2 ****\ncat in b\n";
        QTest::newRow("with line numbers")
            << true
            << "**** File %1 ****\n1:one cat\n2:two cat cat\n-- A.TXT contains 2 matching records.\n"
               "**** File %2 ****\n1:cat in b\n";
    }

    void savingWritesTheListAsText()
    {
        QFETCH(bool, numbers);
        QFETCH(QString, text);
        engine::runRequest().options.lineNumbers = numbers ? 1 : 0;
        begin();
        QTemporaryDir out;
        const QString path = out.filePath("output.txt");
        // With a longer file in place, a save that wrote over it without cutting it off would
        // leave old text at the end, and the endsWith check below would fail.
        QVERIFY(writeFile(path,
                          "an older file, longer than what replaces it ......................................"
                          "...........................................................................\n"));
        QString error;
        QVERIFY2(saveOutput(path, error), qPrintable(error));
        const QByteArray saved = readFile(path);
        QVERIFY(saved.startsWith(text.arg(tree->filePath("A.TXT"), tree->filePath("B.TXT")).toUtf8()));
        QVERIFY(saved.endsWith("No more files.\n2 file(s) examined.\n"));
        // One newline for each list entry shows that no line was lost, doubled or broken in two.
        QCOMPARE(saved.count('\n'), engine::listSize().totlines);
        // Hidden files are listed too, so a temporary file left over by the save would be noticed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"output.txt"});
    }

    void aSaveThatFailsLeavesTheOldFileWhole()
    {
        begin();
        QTemporaryDir out;
        const QString path = out.filePath("output.txt");
        QVERIFY(writeFile(path, "the user's old output\n"));
        // A disk that takes no more than 20 bytes of any file.
        struct rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // Only the soft limit is lowered. An unprivileged process can't raise its hard limit
        // again, so changing that one would rule out the restore below.
        small.rlim_cur = 20;
        // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails
        // with an error instead, which is the case saveOutput() has to report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool saved = saveOutput(path, error);
        // Limit and signal handler are restored before any check, since a failing QVERIFY returns
        // at once and would leave every later write in this process limited to 20 bytes.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(path), QByteArray("the user's old output\n"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"output.txt"});

        // A folder that is not there: a message, and no file anywhere.
        QVERIFY(!saveOutput(out.filePath("no such folder/output.txt"), error));
        QVERIFY(!error.isEmpty());
    }

    void saveOutputAsFromTheActionMenu()
    {
        begin();
        QAction* item = ui::shell().mWin->menu()->action(811);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Save Output &As…"));
        QTemporaryDir out;
        const QString path = out.filePath("saved.txt");
        // Set up before trigger(), which blocks while the file dialog is open.
        whenModalRuns([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // This is the object name of the name field in Qt's own file dialog; a native dialog
            // of the platform has no such child widget to type into.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        item->trigger();
        // trigger() returns only after the dialog has been answered, so the file is read straight
        // away, without waiting.
        QVERIFY(readFile(path).startsWith(
            ("**** File " + tree->filePath("A.TXT") + " ****\none cat\n").toUtf8()));
        QVERIFY(ui::shell().mWin->pSB->shownText().contains(path));
    }
};

// moc's code for the Q_OBJECT class needs the full class definition, which exists only in this
// source file, so it is included below it.
QTEST_MAIN(PaneUseTest)
#include "pane_use_test.moc"
