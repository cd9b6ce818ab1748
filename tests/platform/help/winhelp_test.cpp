// WinHelp as a program uses it: contents, context topics, quitting, and the
// engine's own messages for requests it cannot carry out.
#include "dos/drives.h"
#include "helpwindow.h"
#include "winhelp.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The macro must expand to a string literal at build time, because it initialises a plain char
// pointer that is passed to WinHelp as it is.
const char* const shippedFile = KORVEXW_HELP_FILE;

// Takes the first visible HelpWindow among the top-level widgets, or null when there is none. A
// window that is closed but not yet deleted is hidden and so counts as not open.
HelpWindow* openHelpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible()) return h;
    return nullptr;
}

// With no window open the result is an empty string, so a startsWith check on a heading fails
// instead of dereferencing null. An open window must contain a QTextBrowser, since the child is
// used without a test.
QString shownText()
{
    HelpWindow* w = openHelpWindow();
    return w ? w->findChild<QTextBrowser*>()->toPlainText() : QString();
}

// Answers the next message box of the engine and remembers its caption and text.
struct MessageBoxWatcher {
    QString caption, text;
    int seen = 0;
    // Has to be called before the WinHelp call that is expected to fail. That call blocks in the
    // message box, and the zero timer then fires from the box's own event loop. The lambda holds
    // this, so the watcher must outlive the pending timer.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer can fire before the box is up. Arming again polls until a message box is
            // the active modal widget.
            if (!box) return arm();
            caption = box->windowTitle();
            text = box->text();
            ++seen;
            // Accepting ends the box's modal loop and lets WinHelp return, so caption and text are
            // copied first.
            box->accept();
        });
    }
};

}  // namespace

// The tests share one process and therefore the engine's single help window. Each slot opens what
// it needs and relies on cleanup to leave no window for the next. A slot ending in _data fills the
// rows for the slot of the same name without that ending.
class WinHelpTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void contentsShowsTheFirstTopic();
    void contextNumbersShowTheirTopics_data();
    void contextNumbersShowTheirTopics();
    void aSecondRequestReusesTheWindow();
    void linksAndBackNavigateTopics();
    void quitClosesTheWindowAndIsHarmlessTwice();
    void failedRequestsSayWhyAndShowNothing_data();
    void failedRequestsSayWhyAndShowNothing();
    void unknownCommandIsRefusedSilently();
    void dosNamesAreFoundThroughTheDriveTable();
    void staysUsableWhileTheProgramAsksInAModalDialog();
};

// Qt Test runs this after every test function and every data row, also after a failed one. A
// window left open would break the later checks that no help window is shown.
void WinHelpTest::cleanup()
{
    WinHelp(nullptr, shippedFile, HELP_QUIT, 0);
}

void WinHelpTest::contentsShowsTheFirstTopic()
{
    QCOMPARE(WinHelp(nullptr, shippedFile, HELP_CONTENTS, 0), 1);
    HelpWindow* w = openHelpWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("KORVEX Help"));
    // Topics are counted from zero, so the contents page is topic 0.
    QCOMPARE(w->currentTopic(), std::size_t(0));
    QVERIFY(shownText().startsWith(QStringLiteral("KORVEX for Windows: contents")));
}

void WinHelpTest::contextNumbersShowTheirTopics_data()
{
    // Qt Test matches columns by exact type. The literals carry the ul suffix because the column
    // and the QFETCH in the test are both unsigned long; a plain 2 would be an int.
    QTest::addColumn<unsigned long>("context");
    QTest::addColumn<QString>("heading");
    QTest::newRow("search parameters dialog") << 2ul << "Search parameters";
    QTest::newRow("confirmation dialog") << 3ul << "Confirming a change";
}

void WinHelpTest::contextNumbersShowTheirTopics()
{
    QFETCH(unsigned long, context);
    QFETCH(QString, heading);
    QCOMPARE(WinHelp(nullptr, shippedFile, HELP_CONTEXT, context), 1);
    QVERIFY(shownText().startsWith(heading));
}

void WinHelpTest::aSecondRequestReusesTheWindow()
{
    WinHelp(nullptr, shippedFile, HELP_CONTENTS, 0);
    HelpWindow* first = openHelpWindow();
    WinHelp(nullptr, shippedFile, HELP_CONTEXT, 3);
    // Comparing pointers shows that the same object was kept, not that an equal window replaced
    // it.
    QCOMPARE(openHelpWindow(), first);
    int windows = 0;
    // Counts hidden help windows too, which openHelpWindow would skip, so a second window that was
    // merely hidden is noticed. The comparison adds 1 for a HelpWindow and 0 for another widget.
    for (QWidget* w : QApplication::topLevelWidgets()) windows += qobject_cast<HelpWindow*>(w) != nullptr;
    QCOMPARE(windows, 1);
}

void WinHelpTest::linksAndBackNavigateTopics()
{
    WinHelp(nullptr, shippedFile, HELP_CONTENTS, 0);
    HelpWindow* w = openHelpWindow();
    auto* browser = w->findChild<QTextBrowser*>();
    // Emitting the signal stands in for a mouse click and needs no knowledge of where the link is
    // drawn.
    emit browser->anchorClicked(QUrl(QStringLiteral("topic:settings")));
    QVERIFY(shownText().startsWith(QStringLiteral("The settings file KORVEXW.INI")));
    emit browser->anchorClicked(QUrl(QStringLiteral("https://example.org/")));  // leads nowhere
    QVERIFY(shownText().startsWith(QStringLiteral("The settings file KORVEXW.INI")));

    QPushButton* back = nullptr;
    // The button is found by its label, including the ampersand that marks the shortcut key. If
    // the label changes, back stays null and the check below fails before it is dereferenced.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Back")) back = b;
    QVERIFY(back && back->isEnabled());
    back->click();
    // One step back from settings reaches topic 0, and the button is then disabled. Had the web
    // link been added to the history, a single click would not have got there.
    QCOMPARE(w->currentTopic(), std::size_t(0));
    QVERIFY(!back->isEnabled());
}

void WinHelpTest::quitClosesTheWindowAndIsHarmlessTwice()
{
    WinHelp(nullptr, shippedFile, HELP_CONTENTS, 0);
    // QPointer becomes null when its object is deleted. The check after HELP_QUIT therefore proves
    // that the window is destroyed before WinHelp returns, not just hidden.
    QPointer<HelpWindow> w = openHelpWindow();
    QVERIFY(w);
    QCOMPARE(WinHelp(nullptr, shippedFile, HELP_QUIT, 0), 1);
    QVERIFY(w.isNull());
    QCOMPARE(WinHelp(nullptr, shippedFile, HELP_QUIT, 0), 1);

    // A window the reader closed is gone too; the next request opens a new one.
    WinHelp(nullptr, shippedFile, HELP_CONTENTS, 0);
    openHelpWindow()->close();
    // Deletion requested with deleteLater normally waits for the event loop. Delivering the
    // DeferredDelete events here completes it, so the next request meets an engine whose window is
    // really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!openHelpWindow());
    QCOMPARE(WinHelp(nullptr, shippedFile, HELP_CONTEXT, 2), 1);
    QVERIFY(openHelpWindow());
}

void WinHelpTest::failedRequestsSayWhyAndShowNothing_data()
{
    QTest::addColumn<QString>("file");  // "%d/" is replaced by a temporary directory
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<unsigned>("command");
    QTest::addColumn<unsigned long>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file named") << "" << QByteArray() << HELP_CONTENTS << 0ul
                                   << "No help file was named, so no help can be shown.";
    QTest::newRow("missing file") << "%d/NONE.HLP" << QByteArray() << HELP_CONTENTS << 0ul
                                  << "The help file %d/NONE.HLP cannot be read: the file does not exist.";
    QTest::newRow("a directory") << "%d/" << QByteArray() << HELP_CONTENTS << 0ul
                                 << "The help file %d/ cannot be read: it is not a file.";
    // The content "fifo" is a marker that makes the test create a pipe at this path; it is not
    // written to a file.
    QTest::newRow("a pipe, never opened") << "%d/PIPE.HLP" << QByteArray("fifo") << HELP_CONTENTS << 0ul
                                          << "The help file %d/PIPE.HLP cannot be read: it is not a file.";
    QTest::newRow("not a help file")
        << "%d/X.HLP" << QByteArray("just text\n") << HELP_CONTEXT << 2ul
        << "The help file %d/X.HLP cannot be read: it does not start with a .HELP line.";
    // The content is empty here, so the test writes nothing over the shipped file.
    QTest::newRow("unknown context")
        << QString(shippedFile) << QByteArray() << HELP_CONTEXT << 99ul
        << QString("The help file %1 has no topic for context number 99.").arg(shippedFile);
}

void WinHelpTest::failedRequestsSayWhyAndShowNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(unsigned, command);
    QFETCH(unsigned long, data);
    QFETCH(QString, message);
    // Each data row gets a fresh directory, which is removed when the row ends. Its path goes into
    // both the file name and the expected message, so the two agree.
    QTemporaryDir dir;
    file.replace(QStringLiteral("%d"), dir.path());
    message.replace(QStringLiteral("%d"), dir.path());
    // The content picks the setup: the marker makes a pipe, other text is written to a file, and
    // an empty value leaves the path alone. That last case keeps the missing file missing.
    if (content == "fifo") {
        // Opening a pipe for reading blocks until a writer appears, so an engine that opened it
        // before checking its type would hang here.
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (!content.isEmpty()) {
        // The file object ends with this block, which flushes and closes it before WinHelp reads
        // the content.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    MessageBoxWatcher watcher;
    watcher.arm();
    QCOMPARE(WinHelp(nullptr, file.toLocal8Bit().constData(), command, data), 0);
    // The watcher answers one box and does not arm itself again, so a count of 1 means that the
    // failure was reported to the user.
    QCOMPARE(watcher.seen, 1);
    QCOMPARE(watcher.caption, QStringLiteral("Help"));
    QCOMPARE(watcher.text, message);
    QVERIFY(!openHelpWindow());
}

void WinHelpTest::unknownCommandIsRefusedSilently()
{
    // No watcher is armed, so a message box would block this call. Returning 0 at all shows that
    // the refusal was silent.
    QCOMPARE(WinHelp(nullptr, shippedFile, 0x0101, 0), 0);
    QVERIFY(!openHelpWindow());
    QVERIFY(!QApplication::activeModalWidget());
}

void WinHelpTest::dosNamesAreFoundThroughTheDriveTable()
{
    // The program names its help file as DOS does: a drive, 8.3 names in any
    // case, or a bare name in the current directory.
    QTemporaryDir root;
    // The space in the directory name is deliberate. The 8.3 alias drops it, keeps six characters
    // and adds a number: Help Files becomes HELPFI~1, the name used below.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Help Files")));
    QVERIFY(QFile::copy(QString::fromLocal8Bit(shippedFile),
                        root.filePath(QStringLiteral("Help Files/KORVEXW.HLP"))));
    QCOMPARE(dos::setDriveTable({{'D', QFile::encodeName(root.path()).toStdString()}}), 0);
    QCOMPARE(WinHelp(nullptr, "D:\\HELPFI~1\\KORVEXW.HLP", HELP_CONTEXT, 2), 1);
    QVERIFY(shownText().startsWith(QStringLiteral("Search parameters")));
    QCOMPARE(WinHelp(nullptr, "d:/helpfi~1/korvexw.hlp", HELP_CONTENTS, 0), 1);
    // Changing the directory first lets the bare file name below be resolved against drive D.
    QCOMPARE(dos::chdir("D:\\HELPFI~1"), 0);
    QCOMPARE(WinHelp(nullptr, "KORVEXW.HLP", HELP_CONTEXT, 3), 1);
    QVERIFY(shownText().startsWith(QStringLiteral("Confirming a change")));

    MessageBoxWatcher watcher;
    watcher.arm();
    QCOMPARE(WinHelp(nullptr, "D:\\NOWHERE\\KORVEXW.HLP", HELP_CONTENTS, 0), 0);
    // The message quotes the DOS name as the program gave it, not the host path it maps to.
    QCOMPARE(
        watcher.text,
        QStringLiteral("The help file D:\\NOWHERE\\KORVEXW.HLP cannot be read: the file does not exist."));
    // The table lives outside this test object, so the mapping of D would otherwise carry over to
    // later tests.
    dos::resetDriveTable();
}

// Records whether a window is shut out by a modal dialog.
struct BlockWatcher : QObject {
    bool blocked = false;
    // Qt sends WindowBlocked and WindowUnblocked to a window as modal dialogs shut it out and
    // release it, so the flag holds the latest state. Returning false lets each event go on to the
    // window.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked) blocked = true;
        if (e->type() == QEvent::WindowUnblocked) blocked = false;
        return false;
    }
};

void WinHelpTest::staysUsableWhileTheProgramAsksInAModalDialog()
{
    WinHelp(nullptr, shippedFile, HELP_CONTENTS, 0);  // help opened before the dialog
    HelpWindow* w = openHelpWindow();
    BlockWatcher watcher;
    w->installEventFilter(&watcher);
    // The flag starts as true so that the test fails if the timer's code does not run.
    bool blockedDuringDialog = true, helpAnswered = false;
    QDialog dialog;
    // The zero timer fires inside the event loop of dialog.exec(), which is the only time the
    // modal state can be observed. The captured locals stay alive because exec() returns before
    // they go out of scope.
    QTimer::singleShot(0, [&] {
        QCoreApplication::processEvents();
        blockedDuringDialog = watcher.blocked;
        // Help asked for from inside the dialog (its Help button).
        helpAnswered = WinHelp(&dialog, shippedFile, HELP_CONTEXT, 2) == 1;
        QCoreApplication::processEvents();
        // Keeps a block seen before the second request, even if that request has since released
        // the window.
        blockedDuringDialog = blockedDuringDialog || watcher.blocked;
        dialog.accept();
    });
    dialog.exec();
    QVERIFY(helpAnswered);
    QVERIFY(!blockedDuringDialog);
    QVERIFY(openHelpWindow());
}

// Creates the QApplication the widgets need and runs the slots. The moc output is included below
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WinHelpTest)
#include "winhelp_test.moc"
