// Every help request of the program, from where the user makes it: the Help
// button and menu, F1 in the output pane, the Help buttons of the parameters
// and confirmation dialogs, and the end of the program closing help.
#include "dos/drives.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "gui_port.h"
#include "helpwindow.h"
#include "korvex.h"
#include "korvexw.h"
#include "services.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Only a visible window counts, so a help window that is hidden but still exists reads as no help.
HelpWindow* helpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible()) return h;
    return nullptr;
}

// An empty string stands for no help window, which lets a test expect that case with QString().
QString shownTopic()
{
    HelpWindow* w = helpWindow();
    return w ? w->book().topics[w->currentTopic()].name : QString();
}

// Runs step on the next modal dialog of the program, once it is up.
void onNextDialog(std::function<void(zFormDialog*)> step)
{
    // The timer fires inside the event loop of the dialog, while the call that opened it is still
    // blocked, so a test must call this before it opens the dialog.
    QTimer::singleShot(0, [step] {
        auto* dialog = dynamic_cast<zFormDialog*>(QApplication::activeModalWidget());
        // When no dialog is up yet, or the one found is not in its modal loop, the same step is
        // posted again for a later try.
        if (!dialog || !dialog->inModal()) return onNextDialog(step);
        step(dialog);
    });
}

void click(zFormDialog* dialog, int id)
{
    if (auto* b = qobject_cast<QPushButton*>(dialog->controlWidget(id))) b->click();
}

void fillOutput(int lines, int width)
{
    delArray();
    engine::measureAfresh();
    for (int i = 0; i < lines; ++i) {
        std::string text(std::size_t(width), 'x');
        addline(text.data(), 1, -1, -1, -1, -1);
    }
}

}  // namespace

// Qt Test runs the slots in the order declared. The test that quits the program stands last, as
// those before it share the window and the application.
class HelpRequestsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void helpButtonAndMenuShowTheContents();
    void f1InTheOutputPaneNeedsBothScrollRanges_data();
    void f1InTheOutputPaneNeedsBothScrollRanges();
    void parametersDialogHelpShowsContext2AndStaysOpen();
    void confirmationHelpShowsContext3AndAsksAgain();
    void endOfTheProgramClosesHelp();

private:
    std::unique_ptr<zApp> app_;
    DMain* window_ = nullptr;
    QTemporaryDir sample_;
};

void HelpRequestsTest::initTestCase()
{
    static int argc = 1;
    static char name[] = "help_requests_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<zApp>(argc, argv);
    QString error;
    QVERIFY2(app_->loadResources(zApp::defaultResources(), &error), qPrintable(error));
    setUiPort(&guiPort());
    for (int i = 0; i < 16; ++i) ui::shell().colors[i] = zColor(colorx[i]);
    engine::setHelpFile(KORVEXW_HELP_FILE);
    engine::setOpenMaximized(false);
    window_ = new DMain(nullptr, 502);
    ui::shell().mWin = window_;
    // The size matters to the F1 rows: 3 lines of 10 characters must fit the output pane, while
    // 300 lines or 400 characters must not.
    window_->resize(800, 600);
    QApplication::processEvents();
}

void HelpRequestsTest::cleanup()
{
    // Runs after each test and each data row, so help left open by one cannot answer for the next.
    helpQuit();
}

void HelpRequestsTest::helpButtonAndMenuShowTheContents()
{
    window_->pHelpButton->click();
    QCOMPARE(shownTopic(), QStringLiteral("contents"));
    helpQuit();
    QVERIFY(!helpWindow());
    window_->cmdHelpHelpContents(nullptr);
    QCOMPARE(shownTopic(), QStringLiteral("contents"));
}

void HelpRequestsTest::f1InTheOutputPaneNeedsBothScrollRanges_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opensHelp");
    QTest::newRow("everything fits") << 3 << 10 << Qt::KeyboardModifiers() << false;
    QTest::newRow("longer only") << 300 << 10 << Qt::KeyboardModifiers() << false;
    QTest::newRow("wider only") << 3 << 400 << Qt::KeyboardModifiers() << false;
    QTest::newRow("longer and wider") << 300 << 400 << Qt::KeyboardModifiers() << true;
    QTest::newRow("longer and wider, Ctrl")
        << 300 << 400 << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
}

void HelpRequestsTest::f1InTheOutputPaneNeedsBothScrollRanges()
{
    QFETCH(int, lines);
    QFETCH(int, width);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opensHelp);
    fillOutput(lines, width);
    openPane();
    // The rows use 3 or 300 lines and 10 or 400 characters, so 100 merely tells small from large.
    // Checking the scroll ranges before the key is pressed shows that the row really sets up the
    // case it names.
    QCOMPARE(window_->Pane1->scrollBarVert()->empty(), lines < 100);
    QCOMPARE(window_->Pane1->scrollBarHoriz()->empty(), width < 100);
    // The window must be active and the pane focused before the key, since the later checks are
    // that help took neither away.
    window_->activateWindow();
    window_->Pane1->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_->Pane1, Qt::Key_F1, modifiers);
    QCOMPARE(shownTopic(), opensHelp ? QStringLiteral("contents") : QString());
    // The help is open, and the keys still go to the output pane.
    QApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window_));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Pane1));
    if (HelpWindow* help = helpWindow()) help->close();
    delArray();
}

void HelpRequestsTest::parametersDialogHelpShowsContext2AndStaysOpen()
{
    bool stayedOpen = false;
    QString topic;
    // The step runs while clickedSetup() blocks, so it only notes what it sees for the checks
    // afterwards. It has to end by closing the dialog, or the call would not return.
    onNextDialog([&](zFormDialog* d) {
        click(d, 115);
        topic = shownTopic();
        stayedOpen = d->inModal();
        click(d, 2);
    });
    QCOMPARE(clickedSetup(window_), 1);
    QCOMPARE(topic, QStringLiteral("parameters"));
    QVERIFY(stayedOpen);
}

void HelpRequestsTest::confirmationHelpShowsContext3AndAsksAgain()
{
    QFile file(sample_.filePath(QStringLiteral("PETS.TXT")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the cat sat\r\n");
    file.close();
    // Drive C becomes the temporary folder, so C:\PETS.TXT is the sample file written above.
    QCOMPARE(dos::setDriveTable({{'C', QFile::encodeName(sample_.path()).toStdString()}}), 0);
    std::strcpy(engine::runRequest().params.kvwpath, "C:\\PETS.TXT");
    std::strcpy(engine::runRequest().params.kvwsearch, "cat");
    std::strcpy(engine::runRequest().params.kvwrep, "dog");
    engine::runRequest().options.y = 0;
    engine::runRequest().options.deleting = 0;
    engine::runRequest().options.names = 0;

    int questions = 0;
    QString topicWhenAskedAgain;
    // A named std::function, because the step hands itself on to wait for the second question; the
    // count tells the two apart.
    std::function<void(zFormDialog*)> answer = [&](zFormDialog* d) {
        if (++questions == 1) {
            click(d, 120);  // Help: the dialog closes, help shows, the question comes again
            onNextDialog(answer);
        } else {
            topicWhenAskedAgain = shownTopic();
            click(d, 119);  // Cancel
        }
    };
    onNextDialog(answer);
    searchBegin();
    QCOMPARE(questions, 2);
    QCOMPARE(topicWhenAskedAgain, QStringLiteral("confirm"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the cat sat\r\n"));  // cancelled: unchanged
    // The drive table outlives this test, so without the reset C: would go on leading to the
    // temporary folder.
    dos::resetDriveTable();
}

void HelpRequestsTest::endOfTheProgramClosesHelp()
{
    helpContents();
    // QPointer turns null when the window is destroyed, so the last check asks for more than
    // hiding. The check before pgmQuit() rules out a pointer that was null all along.
    QPointer<HelpWindow> open = helpWindow();
    QVERIFY(open);
    pgmQuit();
    QVERIFY(open.isNull());
}

QTEST_APPLESS_MAIN(HelpRequestsTest)
#include "help_requests_test.moc"
