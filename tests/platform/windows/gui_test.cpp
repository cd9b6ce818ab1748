// The window layer headless: classes, windows, the queue, dialogs, message
// boxes, drawing and the system directories.
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "windows/internal.h"
#include "windows/testing.h"
#include "windows/winapi.h"

namespace {

// Filled by both procedures below and emptied by cleanup() after each test; a test that counts
// messages from a later point clears it itself.
std::vector<UINT> seen;  // messages the test procedures received

// Records each message before handling it. Painting fills a 10 by 10 red square, which the tests
// look for on the canvas, and destruction posts a quit with code 7, which they look for in the
// queue.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(message);
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r{0, 0, 10, 10};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

WNDCLASS classNamed(const char* name)
{
    WNDCLASS wc;
    wc.lpfnWndProc = recordingProc;
    // A black background tells pixels the class brush filled from the red ones recordingProc
    // paints.
    wc.hbrBackground = GetStockBrush(BLACK_BRUSH);
    wc.lpszClassName = name;
    return wc;
}

// cleanup() does not reset this, so it means something only after the test itself has caused a
// command.
int lastCommand = 0;

// Ends the dialog with the id of the control that sent the command, so DialogBox returns that id
// and a test can tell which button was taken.
BOOL CALLBACK commandEndsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    seen.push_back(message);
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        // The low word of wParam is the control's id; the high word has to be cut off before
        // comparing.
        lastCommand = LOWORD(DWORD(wParam));
        EndDialog(dialog, lastCommand);
    }
    return FALSE;
}

// Control 1 is the default button and control 2 the one Esc stands for. The "%s" and the "&" are
// there to show that texts are stored unchanged, and control 201 is hidden inside a visible
// dialog.
const char* const kScript = R"(
dialog dlg_Test
  caption "Test %s"
  style popup caption sysmenu modalframe visible
  font 8 "MS Sans Serif"
  size 180 90
  control 1 button "OK" 10 70 40 14 defpushbutton tabstop
  control 2 button "Cancel" 60 70 40 14 pushbutton tabstop
  control 3 button "Other" 110 70 40 14 pushbutton tabstop
  control 101 edit "" 10 30 60 12 border tabstop
  control 901 static "Hello %s & more" 10 10 150 8 left
  control 201 button "" 10 50 150 10 groupbox hidden
end
)";

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

}  // namespace

// QtTest runs each private slot as a test, with initTestCase once before them and cleanup after
// each. A slot whose name ends in _data supplies the rows for the slot named without it.
class GuiTest : public QObject {
    Q_OBJECT
    QTemporaryDir scratch;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        const QString script = scratch.filePath("test.rcs");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kScript);
        // Closed before it is loaded, so that the whole script has reached the disk. If this slot
        // fails, QtTest runs none of the tests.
        f.close();
        QVERIFY(setResourceScript(script.toUtf8().constData()));
    }

    void cleanup()
    {
        // The hooks hold references to local variables of the test that set them, so they must be
        // gone before anything can call them again.
        winlayer::testing::clearHooks();
        MSG m;
        // Empties the queue, including a quit message left by a destroyed window, so that the next
        // test starts with nothing waiting.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
        seen.clear();
    }

    void aClassNameIsRefusedWhileAnotherCopyHoldsIt()
    {
        WNDCLASS wc = classNamed("Lock Test Setup");
        QVERIFY(RegisterClass(&wc) != 0);
        WNDCLASS again = classNamed("LOCK TEST SETUP");
        QCOMPARE(RegisterClass(&again), ATOM(0));  // names ignore case

        // Another process of this user is refused the name while we hold it...
        const QString self = QCoreApplication::applicationFilePath();
        // Starts this same program again; main() then only tries to register the name and exits
        // with 1 when refused, 0 when it got it.
        QCOMPARE(QProcess::execute(self, {"--register-class", "Lock Test Setup"}), 1);
        // ...and gets it once we let it go.
        QVERIFY(UnregisterClass("Lock Test Setup", nullptr));
        // The child exits without unregistering, so the registration after it also shows that a
        // hold on the name ends with its process.
        QCOMPARE(QProcess::execute(self, {"--register-class", "Lock Test Setup"}), 0);
        QVERIFY(RegisterClass(&wc) != 0);
        QVERIFY(UnregisterClass("Lock Test Setup", nullptr));
    }

    void windowProcedureGetsPaintAndDestroy()
    {
        WNDCLASS wc = classNamed("Paint Test");
        QVERIFY(RegisterClass(&wc));
        HWND w = CreateWindow("Paint Test", "Paint Test", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                              nullptr);
        QVERIFY(w);
        ShowWindow(w, SW_SHOWNORMAL);
        UpdateWindow(w);
        // ShowWindow and UpdateWindow together must cause a single paint, not one each.
        QCOMPARE(std::count(seen.begin(), seen.end(), WM_PAINT), 1);
        const QImage canvas = winlayer::testing::canvasOf(w);
        QCOMPARE(pixel(canvas, 9, 9), QColor(Qt::red));
        QCOMPARE(pixel(canvas, 10, 10),
                 QColor(Qt::black));  // right and bottom edges exclusive; class background
        UpdateWindow(w);
        QCOMPARE(std::count(seen.begin(), seen.end(), WM_PAINT), 1);  // nothing waits to be painted

        QVERIFY(DestroyWindow(w));
        // No message loop has run, so DestroyWindow must have called the procedure directly before
        // it returned.
        QCOMPARE(seen.back(), WM_DESTROY);
        QVERIFY(!IsWindow(w));
        MSG m;
        QVERIFY(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        // This is the message recordingProc posted on destruction; its exit code travels in
        // wParam.
        QCOMPARE(m.message, WM_QUIT);
        QCOMPARE(int(m.wParam), 7);
        UnregisterClass("Paint Test", nullptr);
    }

    void peekMessageTakesOneMessageAtATime()
    {
        PostMessage(nullptr, WM_COMMAND, 1, 0);
        PostMessage(nullptr, WM_COMMAND, 2, 0);
        MSG m;
        // Looking without removing must leave the message in place, so the next call sees number 1
        // again before number 2 comes.
        QVERIFY(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
        QCOMPARE(int(m.wParam), 1);
        QVERIFY(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        QCOMPARE(int(m.wParam), 1);
        QVERIFY(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        QCOMPARE(int(m.wParam), 2);
        QVERIFY(!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    }

    void messagesForAGoneDialogAndItsControlsAreDropped()
    {
        // Keys typed ahead into a dialog that then ends must not reach a
        // window made later in the same place.
        HWND dialog = CreateDialog(nullptr, "dlg_Test", nullptr, commandEndsDialog);
        QVERIFY(dialog);
        // Queues one message for a control and, with the next line, one for the dialog itself,
        // since both have to vanish with the dialog.
        QTest::keyClick(winlayer::testing::widgetOf(GetDlgItem(dialog, 3)), Qt::Key_Return);
        PostMessage(dialog, WM_COMMAND, 1, 0);
        DestroyWindow(dialog);
        MSG m;
        // A null window asks for messages of any window, so nothing at all may be left.
        QVERIFY(!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    }

    void dialogKeys_data()
    {
        QTest::addColumn<QString>("action");
        // The expected result: the id of the control whose command ends the dialog.
        QTest::addColumn<int>("command");
        QTest::newRow("Enter is the default button") << "enter" << 1;
        QTest::newRow("Enter on a focused button is that button") << "enter-on-3" << 3;
        QTest::newRow("Esc is control 2") << "escape" << 2;
        QTest::newRow("Close on the system menu is control 2") << "close" << 2;
        QTest::newRow("a click is the button's command") << "click-3" << 3;
    }

    void dialogKeys()
    {
        QFETCH(QString, action);
        QFETCH(int, command);
        bool acted = false;
        // DialogBox does not return until the dialog ends, so the user's part has to be played
        // from inside it; this hook is where that happens.
        winlayer::testing::setDialogHook([&](HWND dialog, const std::string& name) {
            // Acts once only. If the dialog is still up and the hook is asked again, it answers
            // false, which ends DialogBox with -1 and fails the comparison instead of hanging the
            // test.
            if (acted || name != "dlg_Test") return false;
            acted = true;
            QWidget* surface = winlayer::testing::widgetOf(dialog);
            QWidget* other = winlayer::testing::widgetOf(GetDlgItem(dialog, 3));
            if (action == "enter") QTest::keyClick(surface, Qt::Key_Return);
            if (action == "enter-on-3") QTest::keyClick(other, Qt::Key_Return);
            if (action == "escape") QTest::keyClick(surface, Qt::Key_Escape);
            // Closing the widget stands for Close on the system menu and must come out as the
            // command of control 2.
            if (action == "close") surface->close();
            if (action == "click-3") QTest::mouseClick(other, Qt::LeftButton);
            return true;
        });
        // commandEndsDialog hands the command's id to EndDialog, so the same number is expected
        // here and in lastCommand.
        QCOMPARE(DialogBox(nullptr, "dlg_Test", nullptr, commandEndsDialog), command);
        QCOMPARE(seen.front(), WM_INITDIALOG);
        QCOMPARE(lastCommand, command);
    }

    void dialogWithoutAnswerEndsInsteadOfHanging()
    {
        // False means that the hook did nothing, and with no user to wait for the dialog must end
        // by itself. The result -1 is no control's id, and a dialog missing from the script gives
        // it too.
        winlayer::testing::setDialogHook([](HWND, const std::string&) { return false; });
        QCOMPARE(DialogBox(nullptr, "dlg_Test", nullptr, commandEndsDialog), -1);
        QCOMPARE(DialogBox(nullptr, "dlg_Missing", nullptr, commandEndsDialog), -1);
    }

    void controlTextsAndTheirShownForm()
    {
        HWND dialog = CreateDialog(nullptr, "dlg_Test", nullptr, commandEndsDialog);
        QVERIFY(dialog);
        QVERIFY(winlayer::testing::widgetOf(dialog)->isVisible());  // the template says visible
        char text[200];
        // The length leaves out the closing NUL: "Test %s" is 7 characters, with the "%s" not
        // filled in.
        QCOMPARE(GetWindowText(dialog, text, sizeof text), 7);
        QCOMPARE(std::string(text), std::string("Test %s"));
        HWND label = GetDlgItem(dialog, 901);
        // The capacity counts the closing NUL, so 6 leaves room for the five letters of "Hello".
        SendMessage(label, WM_GETTEXT, 6, LPARAM(text));
        QCOMPARE(std::string(text), std::string("Hello"));  // capacity cuts
        auto* shown = qobject_cast<QLabel*>(winlayer::testing::widgetOf(label));
        // The two spaces are those that stood on either side of the "&", which is taken out of the
        // shown text only.
        QCOMPARE(shown->text(), QString("Hello %s  more"));  // '&' marks a letter in a label
        HWND edit = GetDlgItem(dialog, 101);
        QTest::keyClicks(winlayer::testing::widgetOf(edit), "C:\\NEW");
        GetWindowText(edit, text, sizeof text);
        QCOMPARE(std::string(text), std::string("C:\\NEW"));
        // A visible dialog must not bring up a control whose own style says hidden.
        QVERIFY(!winlayer::testing::widgetOf(GetDlgItem(dialog, 201))->isVisible());
        QVERIFY(GetDlgItem(dialog, 999) == nullptr);
        DestroyWindow(dialog);
    }

    void modelessDialogHasNoDialogKeys()
    {
        HWND dialog = CreateDialog(nullptr, "dlg_Test", nullptr, commandEndsDialog);
        // Drops the messages of creation, so the counts below cover only the key.
        seen.clear();
        // In a modal dialog this key would be the command of control 2; here it has to arrive as a
        // plain WM_KEYDOWN and cause no command.
        QTest::keyClick(winlayer::testing::widgetOf(dialog), Qt::Key_Escape);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        QCOMPARE(std::count(seen.begin(), seen.end(), WM_KEYDOWN), 1);
        QCOMPARE(std::count(seen.begin(), seen.end(), WM_COMMAND), 0);
        // A click is a command even there.
        QTest::mouseClick(winlayer::testing::widgetOf(GetDlgItem(dialog, 2)), Qt::LeftButton);
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        // The id came through the queue and DispatchMessage, with no modal loop involved.
        QCOMPARE(lastCommand, 2);
        DestroyWindow(dialog);
    }

    void messageBoxIsAnsweredByTheHook()
    {
        std::string text, caption;
        UINT type = 0;
        // The hook answers in place of a user, and whatever it returns becomes MessageBox's
        // result; the arguments are copied out to be compared afterwards.
        winlayer::testing::setMessageBoxHook([&](HWND, const std::string& t, const std::string& c, UINT f) {
            text = t;
            caption = c;
            type = f;
            return IDNO;
        });
        QCOMPARE(MessageBox(nullptr, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
        QCOMPARE(text, std::string("Sure?"));
        QCOMPARE(caption, std::string("Question"));
        QCOMPARE(type, MB_YESNO | MB_ICONQUESTION);
    }

    void messageBoxShowsWhatTheFlagsAsk_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("icon");
        // Counts within the row's own list: 1 in the OK and Cancel row is Cancel.
        QTest::addColumn<int>("pressed");  // index of the button the user presses
        QTest::addColumn<int>("answer");
        QTest::newRow("OK with exclamation")
            << uint(MB_ICONEXCLAMATION) << QStringList{"OK"} << int(QMessageBox::Warning) << 0 << IDOK;
        QTest::newRow("OK and Cancel with stop")
            << uint(MB_OKCANCEL | MB_ICONHAND) << QStringList{"OK", "Cancel"} << int(QMessageBox::Critical)
            << 1 << IDCANCEL;
        // The labels include the "&" because they are compared with the button's raw text.
        QTest::newRow("Yes and No with question")
            << uint(MB_YESNO | MB_ICONQUESTION) << QStringList{"&Yes", "&No"} << int(QMessageBox::Question)
            << 0 << IDYES;
        QTest::newRow("information") << uint(MB_ICONINFORMATION) << QStringList{"OK"}
                                     << int(QMessageBox::Information) << 0 << IDOK;
        QTest::newRow("no icon") << uint(MB_OK) << QStringList{"OK"} << int(QMessageBox::NoIcon) << 0 << IDOK;
    }

    void messageBoxShowsWhatTheFlagsAsk()
    {
        QFETCH(uint, type);
        QFETCH(QStringList, buttons);
        QFETCH(int, icon);
        QFETCH(int, pressed);
        QFETCH(int, answer);
        QStringList shown;
        int shownIcon = -1;
        QString title, text;
        Qt::WindowFlags flags;
        // The user, once the box is up.
        std::function<void()> user = [&] {
            // Null until MessageBox has its box up. Then the function queues itself again through
            // a zero timer, which lets the event loop go on and show the box.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(0, user);
                return;
            }
            // All that is compared later is copied now, because the box is closed by the click
            // below and MessageBox then returns.
            for (QAbstractButton* b : box->buttons()) shown << b->text();
            shownIcon = box->icon();
            flags = box->windowFlags();
            title = box->windowTitle();
            text = box->text();
            // Found by its label, since the box may keep its buttons in another order than the
            // row. The row's list is sorted only after this, so the index still fits.
            QAbstractButton* press = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttons.value(pressed)) press = b;
            // If the label is missing the box is dismissed all the same, so the test fails on the
            // comparisons instead of waiting for ever.
            if (press)
                press->click();
            else
                box->reject();
        };
        // Queued before the call, because MessageBox blocks and runs the timer from its own event
        // loop.
        QTimer::singleShot(0, user);
        QCOMPARE(MessageBox(nullptr, "First line.\n Second", "Caption", type), answer);
        // The order of the buttons depends on the platform's style, so both lists are sorted and
        // only their contents are compared.
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(title, QString("Caption"));
        QCOMPARE(text, QString("First line.\n Second"));
        // A dialog frame with caption and system menu, nothing more.
        QVERIFY(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint));
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void aDialogHasTheFrameItsTemplateAsks()
    {
        HWND dialog = CreateDialog(nullptr, "dlg_Test", nullptr, commandEndsDialog);
        QVERIFY(dialog);
        const Qt::WindowFlags flags = winlayer::testing::widgetOf(dialog)->windowFlags();
        // CustomizeWindowHint turns off Qt's default title bar hints, so only the buttons named
        // beside it are asked for.
        QVERIFY(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint));
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        DestroyWindow(dialog);
    }

    void rectangleAndClippedText()
    {
        WNDCLASS wc = classNamed("Draw Test");
        // The default procedure replaces recordingProc so that no red square is painted over what
        // the test draws. The gray background differs from every colour drawn on it.
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = GetStockBrush(GRAY_BRUSH);
        RegisterClass(&wc);
        HWND w = CreateWindow("Draw Test", "", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr, nullptr, nullptr);
        HDC dc = GetDC(w);
        QVERIFY(Rectangle(dc, 10, 10, 20, 16));
        // Serves both as the area filled blue and as the clip for the text: columns 100 to 129,
        // since the right edge is exclusive.
        RECT left{100, 0, 130, 40};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &left, blue);
        DeleteObject(blue);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 0));
        // Ten wide letters starting at the left edge of a 30 pixel rectangle would run well past
        // its right edge without the clip.
        ExtTextOut(dc, 100, 5, ETO_CLIPPED, &left, "WWWWWWWWWW", 10, nullptr);
        ReleaseDC(w, dc);
        const QImage c = winlayer::testing::canvasOf(w);
        QCOMPARE(pixel(c, 10, 10), QColor(Qt::black));      // frame, top-left corner
        QCOMPARE(pixel(c, 19, 15), QColor(Qt::black));      // last column and row are frame
        QCOMPARE(pixel(c, 11, 11), QColor(Qt::white));      // inside: the default white brush
        QCOMPARE(pixel(c, 20, 16), QColor(128, 128, 128));  // beyond: untouched
        int yellowInside = 0, yellowOutside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 90; x < 200; ++x) {
                const QColor p = pixel(c, x, y);
                // Allows for smoothed edges, where yellow mixes with the blue beneath. The
                // untouched gray background is 128 in each channel, so it fails all three
                // conditions and is not counted.
                const bool yellowish = p.red() > 128 && p.green() > 128 && p.blue() < 128;
                (x >= 100 && x < 130 ? yellowInside : yellowOutside) += yellowish;
            }
        QVERIFY(yellowInside > 0);
        QCOMPARE(yellowOutside, 0);  // the text runs on but is clipped
        DestroyWindow(w);
        UnregisterClass("Draw Test", nullptr);
    }

    void timesNewRomanFallsBackToAMetricTwin()
    {
        HFONT font =
            CreateFont(54, 0, 0, 0, 700, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, DEFAULT_PITCH | FF_ROMAN, "Times New Roman");
        QVERIFY(font);
        // QFontInfo tells which font was really chosen, while the QFont itself would just repeat
        // the name asked for.
        const QFontInfo info(font->font);
        QVERIFY2(info.family() == "Times New Roman" || info.family() == "Liberation Serif",
                 qPrintable(info.family()));
        QVERIFY(info.italic());
        QVERIFY(info.bold());
        // Two pixels of slack cover rounding in the font's ascent and descent.
        QVERIFY(qAbs(QFontMetrics(font->font).height() - 54) <= 2);  // a positive height is the cell
        QVERIFY(DeleteObject(font));
        QVERIFY(!DeleteObject(font));  // gone: a second delete is refused, not a crash
    }

    void systemDirectoriesAreOursAndReachableAsDosPaths()
    {
        QTemporaryDir home;
        // The data directory and drive C: both point at home, so the directories made under the
        // one can be named through the other.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QVERIFY(dos::setDriveTable({{'C', home.path().toStdString()}}) == 0);
        char dir[131];
        // On success the result leaves out the closing NUL, 17 for this path.
        QCOMPARE(GetWindowsDirectory(dir, sizeof dir), UINT(std::strlen("C:\\KORVEX\\WINDOWS")));
        QCOMPARE(std::string(dir), std::string("C:\\KORVEX\\WINDOWS"));
        GetSystemDirectory(dir, sizeof dir);
        QCOMPARE(std::string(dir), std::string("C:\\KORVEX\\WINDOWS\\SYSTEM"));
        // Asking for the path also created the directory, whose first part is lower case on the
        // host though the DOS path shows it in capitals.
        QVERIFY(QDir(home.filePath("korvex/WINDOWS/SYSTEM")).exists());
        char small[5] = "xxxx";
        // The path has 24 characters, so 25 bytes are needed with the NUL. A result larger than
        // the buffer is how a caller learns that nothing was stored.
        QCOMPARE(GetSystemDirectory(small, sizeof small),
                 UINT(std::strlen("C:\\KORVEX\\WINDOWS\\SYSTEM") + 1));
        QCOMPARE(std::string(small), std::string("xxxx"));  // too small: the size needed, nothing stored
        // Drive C: must not go on pointing at home, which is deleted when this test returns.
        dos::resetDriveTable();
        qunsetenv("XDG_DATA_HOME");
    }
};

int main(int argc, char** argv)
{
    // A second copy of a program, for the class-lock test.
    if (argc == 3 && std::string(argv[1]) == "--register-class") {
        // This branch makes no widgets, so the smaller application class is enough. It returns
        // before qExec, which would take the option for one of its own arguments.
        QGuiApplication app(argc, argv);
        WNDCLASS wc = classNamed(argv[2]);
        // The exit code is the child's whole answer to the waiting test: 0 when the name was free,
        // 1 when it was refused.
        return RegisterClass(&wc) ? 0 : 1;
    }
    // Widgets need a QApplication, so it is made before the tests and outlives the test object.
    QApplication app(argc, argv);
    GuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_test.moc"
