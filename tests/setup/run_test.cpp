// Whole runs of SETUP, headless, on a temporary drive C:, with the dialogs
// and message boxes answered by the test as a user would.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dos/datetime.h"
#include "dos/drives.h"
#include "dos/faults.h"
#include "dos/files.h"
#include "plan.h"
#include "resources/setup/setup_resources.h"
#include "setup.h"
#include "setup_driver.h"
#include "shell/shell.h"
#include "windows/testing.h"

namespace {

using setupdriver::Action;
using setupdriver::click;
using setupdriver::closeBox;
using setupdriver::key;
using setupdriver::textOf;
using setupdriver::typeAndContinue;

// One scripted reply of the user. The dialog hook in init() compares dialog with the name of the
// dialog being shown and runs act on its window only when they are equal, so the steps must be
// queued in the order in which the dialogs come up.
struct Step {
    std::string dialog;
    Action act;
};

// The buttons, icon and owner each of the installer's boxes must have, known
// by a piece of its text.
struct BoxKind {
    // Looked for anywhere in the message, since the installer puts names and paths around it: "
    // already exists.\nDo you wish to overwrite it?" follows the path of the file in question.
    const char* text;
    UINT flags;
    int owned;  // 1 owned by a window, 0 without owner, -1 either
};
// The first row whose text is found decides, so a piece must be long enough not to occur in
// another box's message. Flags are compared whole; as MB_OK is 0, a row with MB_OK alone asks for
// a box without any icon.
const BoxKind kBoxKinds[] = {
    {"Error initializing ", MB_OK | MB_ICONEXCLAMATION, 0},
    {"Setup cannot read its SETUP.INI: ", MB_OK | MB_ICONEXCLAMATION, 0},
    {"Setup has not completed the installation of ", MB_YESNO | MB_ICONQUESTION, 1},
    {"The path you have specified does not exist.", MB_OK, 1},
    {"You may not create the specified directory.", MB_OK, 1},
    {"Please insert disk #", MB_OKCANCEL | MB_ICONHAND, 1},
    {" already exists.\nDo you wish to overwrite it?", MB_YESNO | MB_ICONQUESTION, 1},
    {"Error writing file, ", MB_OK | MB_ICONHAND, 1},
    {" has not been properly installed.", MB_OK | MB_ICONINFORMATION, 0},
    {"Program Manager group could not be created.", MB_OK | MB_ICONINFORMATION, -1},
    {"A critical DDE error has occured", MB_OK | MB_ICONINFORMATION, 0},
    {"DDE Disconnected, ", MB_OK | MB_ICONINFORMATION, 0},
    {" has been successfully installed.", MB_YESNO | MB_ICONQUESTION, 0},
};

// Empty when the box is as it should be, else what is wrong with it.
std::string boxFault(HWND owner, const std::string& text, UINT flags)
{
    for (const BoxKind& kind : kBoxKinds) {
        if (text.find(kind.text) == std::string::npos) continue;
        // Equality and not a bit test, so a box with the right buttons but one flag more, such as
        // another icon or default button, counts as wrong.
        if (flags != kind.flags) return text + ": flags " + std::to_string(flags);
        // A negative owned skips the test. Otherwise the two truth values must agree: with owned 1
        // and a null owner, false meets true and the box is reported; with owned 0 and a null
        // owner, both are false and it passes.
        if (kind.owned >= 0 && (owner != nullptr) != (kind.owned == 1)) return text + ": wrong owner";
        return {};
    }
    // A message without a row is a fault in itself, so a new box in the installer, or a changed
    // wording, needs its row in kBoxKinds before the tests that show it can pass.
    return text + ": not a box of the installer";
}

// The SZDD header keeps the expanded name's last character at offset 9.
constexpr int MISSING_CHAR_OFFSET = 9;

}  // namespace

// QtTest calls init() before and cleanup() after each test function, and for each data row again.
// In between, a test writes the script and files, sets steps, answer and the on... callbacks, and
// calls run(), which returns when the installer has ended. The hooks fill log and wrongBoxes
// meanwhile, and the checks then read these, the files on the host and the global setupState.
class RunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root;
    // Used up from the front by the dialog hook. A dialog refused by the installer stays open and
    // takes the next step, so a second step for the same dialog stands for the user's second try.
    std::deque<Step> steps;
    // Entries read "dialog:NAME" or "box:CAPTION|TEXT"; logged() and boxCaptions() depend on this
    // form.
    std::vector<std::string> log;         // dialogs and message boxes, in the order shown
    // Gathered during the run and compared in cleanup(), so each test checks its boxes without
    // asking for it.
    std::vector<std::string> wrongBoxes;  // boxes shown with other buttons, icon or owner
    // Gets the caption and the text and returns the ID of the button pressed. init() sets a
    // default; a test that needs other replies replaces the whole function, so it must then deal
    // with all captions that can come up in its run.
    std::function<int(const std::string&, const std::string&)> answer;
    std::function<void(HWND)> onCopying;                    // the progress dialog once it is made
    std::function<void(HWND)> onDestroy;                    // any window about to go
    std::function<void(const std::string& caption)> onBox;  // before a box is answered
    // Null until the progress dialog has been made in this run. The destroy hook fires for other
    // windows too, so the tests compare with this handle to find the right one.
    HWND progressDialog = nullptr;
    // The values from before the first test, put back by cleanup(). A variable that was not set is
    // saved as empty and comes back as an empty one.
    QByteArray savedHome, savedState;

    // The root of the temporary directory is C:\, so host("APP/BIG.DAT") is the file the installer
    // knows as C:\APP\BIG.DAT.
    QString host(const QString& relative) const { return root->filePath(relative); }

    // Makes the directories above the file and replaces a file that is there. QVERIFY leaves only
    // the function it stands in: after a failed open the failure is recorded, but the calling test
    // goes on.
    void write(const QString& relative, const QByteArray& bytes)
    {
        // The directories are made from the path as given, so writing "APP/BIG.DAT/inside" turns
        // BIG.DAT into a directory. The "unwritable" ending of exitCodes() makes use of that.
        QDir().mkpath(QFileInfo(host(relative)).path());
        QFile f(host(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Empty both for a file that is not there and for one of no length; where the difference
    // counts, the tests ask QFile::exists or isFile as well.
    QByteArray read(const QString& relative) const
    {
        QFile f(host(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Goes through the DOS layer, so the date and time are set in the packed form in which
    // getftime() gives them back in replaceModes(). Minutes and seconds are left as DateTime has
    // them, hence two stamps with equal arguments compare as the same time.
    static void stamp(const char* dosPath, int year, int month, int day, int hour)
    {
        dos::DateTime t;
        t.year = year;
        t.month = month;
        t.day = day;
        t.hour = hour;
        QCOMPARE(dos::setftime(dosPath, dos::packDate(t), dos::packTime(t)), 0);
    }

    // Replaces the whole script, so a test may write a common one first and then another for a
    // single row; the last one written before run() counts.
    void script(const QByteArray& text) { write("DIST/SETUP.INI", text); }

    // The usual user: Continue in the welcome dialog, the given directory in the next.
    void acceptDefaults(const QString& dir = "C:\\APP")
    {
        // Assigns the whole queue and does not add to it. A test that wants other steps sets them
        // after this call, and a second call with another directory replaces the first.
        steps = {{"dlg_Welcome", click(1)}, {"dlg_InstallTo", typeAndContinue(dir)}};
    }

    // Runs the installer inside the test's own process, which is why its global state has to be
    // reset for each run. The directory of the path given here is C:\DIST, the one script() writes
    // SETUP.INI into.
    int run() { return setupMain(nullptr, "C:\\DIST\\SETUP.EXE", SW_SHOWNORMAL); }

    // Compares the whole entry and not a part of it, so a box must be given with its caption, the
    // bar and its complete text.
    bool logged(const std::string& entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    std::vector<std::string> boxCaptions() const
    {
        std::vector<std::string> out;
        // An entry that starts with "box:" has its caption from offset 4 up to the first bar. In
        // "box:Setup|Demo has not..." the bar is at 9, and 9 - 4 = 5 characters give "Setup".
        for (const std::string& e : log)
            if (e.rfind("box:", 0) == 0) out.push_back(e.substr(4, e.find('|') - 4));
        return out;
    }

    // Returns contents and not names, in whatever order the directory yields them; the callers
    // count them or search them all. A directory that does not exist gives an empty list.
    QStringList desktopFiles(const QString& dir) const
    {
        QStringList texts;
        // Without the Subdirectories flag the iterator stays in this one directory, so entries
        // further down are not counted.
        QDirIterator it(host(dir), {"*.desktop", "*.directory"}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) texts << QString::fromUtf8(f.readAll());
        }
        return texts;
    }

    // GetWindowRect answers in screen coordinates, while the pixels of the dialog's canvas are
    // read relative to the dialog itself; ScreenToClient makes the one into the other. It needs a
    // live dialog, so it is called from the destroy callback and not after run().
    QPoint barCorner(HWND dialog)
    {
        RECT place;
        GetWindowRect(GetDlgItem(dialog, 201), &place);
        POINT p{place.left, place.top};
        ScreenToClient(dialog, &p);
        return {p.x, p.y};
    }

private slots:
    void initTestCase()
    {
        // The dialogs are built from this script, so it is set once before the first test.
        QVERIFY(setResourceScript(setupResourceScript()));
        savedHome = qgetenv("HOME");
        savedState = qgetenv("XDG_STATE_HOME");
    }

    void init()
    {
        // A new directory for each row: nothing one run installed, and no file a test put there,
        // is found by the next.
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        QDir(root->path()).mkpath("DIST");
        // Only C: exists at the start of a test. A test that needs a second drive adds it, and
        // theProgramTakesTheDrivesFromTheEnvironment() drops this table again.
        QVERIFY(dos::setDriveTable({{'C', root->path().toStdString()}}) == 0);
        // The menu entries and the [System] files go below these directories. Set inside the root,
        // they keep the runs out of the real user's menus and can be read back with host().
        qputenv("XDG_DATA_HOME", host("XDGDATA").toUtf8());
        qputenv("XDG_CONFIG_HOME", host("XDGCONF").toUtf8());
        // This home lies on the drive, as C:\HOME\ME, from which the proposed directory
        // C:\HOME\ME\KORVEX follows. The directory itself is not made here.
        qputenv("HOME", host("HOME/ME").toUtf8());
        // Stands in for the desktop's opener. After sh -c the first argument is $0, here the path
        // of the file "opened", and the document to open arrives as $1; printf writes it without a
        // newline, so readMeOffer() can compare the content with the path exactly.
        kvw::shell::setOpenerCommand(
            {"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", host("opened").toStdString()});
        // setupState is global and outlives a run. Without the reset the bytes written, the
        // percentage or a cancel request of one test would still be there in the next.
        resetSetupState();
        steps.clear();
        log.clear();
        progressDialog = nullptr;
        // The replies of a user who wants the installation: do not exit, overwrite, acknowledge
        // the rest. The disk prompt is cancelled, because OK without the file asks again and a
        // test with a file too few would not end.
        answer = [](const std::string& caption, const std::string&) {
            if (caption.rfind("Exit ", 0) == 0) return IDNO;
            if (caption == "New Disk Needed") return IDCANCEL;
            if (caption == "File Already Exists") return IDYES;
            return IDOK;
        };
        onCopying = nullptr;
        onDestroy = nullptr;
        onBox = nullptr;
        winlayer::testing::setDialogHook([this](HWND dialog, const std::string& name) {
            // False tells the layer that the script has no answer for this dialog. The step stays
            // in the queue, so steps put in the wrong order show up as a dialog nobody answered.
            if (steps.empty() || steps.front().dialog != name) return false;
            // Copied and taken out of the queue before it is run: act can lead to another dialog
            // or box while it is still at work, and the hook must then find the next step at the
            // front, not this one.
            Step step = steps.front();
            steps.pop_front();
            // Two answers to the same open dialog make one entry as long as nothing was logged
            // between them. After a message box the last entry is the box, and the dialog is
            // entered a second time.
            if (log.empty() || log.back() != "dialog:" + name) log.push_back("dialog:" + name);
            step.act(dialog);
            return true;
        });
        // The progress dialog does not wait for an answer as the others do, so it takes no step.
        // Its handle is stored before onCopying runs, and whatever that callback presses is dealt
        // with while the files are being copied.
        winlayer::testing::setModelessHook([this](HWND dialog, const std::string& name) {
            log.push_back("dialog:" + name);
            progressDialog = dialog;
            if (onCopying) onCopying(dialog);
        });
        wrongBoxes.clear();
        winlayer::testing::setMessageBoxHook(
            [this](HWND owner, const std::string& text, const std::string& caption, UINT flags) {
                // Logged before it is judged or answered, so the entry is there even if onBox
                // looks at the log. onBox comes before answer and sees the files and setupState as
                // they are while the question is up.
                log.push_back("box:" + caption + "|" + text);
                // The fault is only noted here: QVERIFY and QCOMPARE return without a value, which
                // a hook that must return a button cannot do.
                if (std::string fault = boxFault(owner, text, flags); !fault.empty())
                    wrongBoxes.push_back(fault);
                if (onBox) onBox(caption);
                return answer(caption, text);
            });
        winlayer::testing::setDestroyHook([this](HWND w) {
            if (onDestroy) onDestroy(w);
        });
    }

    void cleanup()
    {
        // A test that fails returns at once and may leave a fault switched on; cleared here, it
        // cannot break the file operations of the next one.
        dos::clearFaults();
        // The hooks hold this object, and the callbacks they call hold references to local
        // variables of a test that has already returned. No window or box may reach them after
        // this point.
        winlayer::testing::clearHooks();
        kvw::shell::setOpenerCommand({});
        dos::resetDriveTable();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        // Set by the tests of runSetupProgram(). Left in place, the drives of one test would be
        // taken by the next one that reads the environment.
        qunsetenv("KORVEX_DRIVES");
        qputenv("HOME", savedHome);
        qputenv("XDG_STATE_HOME", savedState);
        root.reset();
        // Last on purpose: a QCOMPARE that fails returns from cleanup(), and by now the
        // environment, the hooks and the drives have been put back. A wrong box fails the test
        // even if all its own checks passed.
        QCOMPARE(wrongBoxes, std::vector<std::string>{});
    }

    // No SETUP.INI is written here, which is not an error: the name becomes "Setup", and with the
    // installer's own " Setup" added the caption is "Setup Setup". A script that is there but
    // cannot be read is another matter, see aScriptOutOfReachStopsTheRun().
    void withoutScriptEverythingTakesItsDefault()
    {
        std::string welcomeCaption, proposed;
        steps = {{"dlg_Welcome",
                  [&](HWND d) {
                      welcomeCaption = textOf(d);
                      click(1)(d);
                  }},
                 {"dlg_InstallTo", [&](HWND d) {
                      // Control 101 is the field for the destination. It is read before
                      // typeAndContinue() puts another directory into it.
                      proposed = textOf(GetDlgItem(d, 101));
                      typeAndContinue("C:\\APP")(d);
                  }}};
        // A value no percentage can have, so that the check of 0 also fails if the progress dialog
        // was never destroyed.
        int shown = -1;
        onDestroy = [&](HWND w) {
            if (w == progressDialog) shown = setupState.percentDone;
        };
        QCOMPARE(run(), 0);
        QCOMPARE(welcomeCaption, std::string("Setup Setup"));
        QCOMPARE(proposed, std::string("C:\\HOME\\ME\\KORVEX"));  // never the drive itself
        QCOMPARE(log, (std::vector<std::string>{"dialog:dlg_Welcome", "dialog:dlg_InstallTo",
                                                "dialog:dlg_InstallFiles"}));
        QCOMPARE(shown, 0);  // nothing copied; the bar is drawn at 100 at the end of the list
        // The group is made even with nothing to put in it: one directory entry named after the
        // default name, and no launchers.
        const QStringList dirs = desktopFiles("XDGDATA/desktop-directories");
        QCOMPARE(dirs.size(), 1);
        QVERIFY(dirs.front().contains("Name=Setup"));
        QCOMPARE(desktopFiles("XDGDATA/applications").size(), 0);
    }

    void welcomeTextsCarryTheName()
    {
        script("[Application]\nName=Demo Tools\n");
        std::string text901, text902;
        // Button 2 is Exit. The default answer to the question that follows is No, so the same
        // welcome dialog is still open and takes the second step.
        steps = {{"dlg_Welcome",
                  [&](HWND d) {
                      text901 = textOf(GetDlgItem(d, 901));
                      text902 = textOf(GetDlgItem(d, 902));
                      click(2)(d);
                  }},
                 {"dlg_Welcome", click(1)},
                 {"dlg_InstallTo", typeAndContinue("C:\\APP")}};
        QCOMPARE(run(), 0);
        QCOMPARE(text901, std::string("Welcome to Demo Tools Setup."));
        QCOMPARE(text902, std::string("Setup will install the Demo Tools files to your system."));
        // Exit answered No leaves the dialog open; the run goes on.
        QVERIFY(logged(
            "box:Exit Demo Tools Setup|Setup has not completed the installation of Demo Tools.\n Do you wish "
            "to exit Setup now?"));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("code");
        // The code tells how far the run came: 1 for an end at or before the welcome dialog, 2 in
        // the destination dialog, 3 while copying and 4 when the files are in place but the group
        // or an item could not be made.
        QTest::newRow("exit confirmed in the welcome dialog") << "welcome" << 1;
        QTest::newRow("Esc confirmed in the welcome dialog") << "welcome-esc" << 1;
        QTest::newRow("class name taken by another copy") << "class" << 1;
        QTest::newRow("exit confirmed in the destination dialog") << "destination" << 2;
        QTest::newRow("Close confirmed in the destination dialog") << "destination-close" << 2;
        QTest::newRow("disk prompt cancelled") << "disk" << 3;
        QTest::newRow("cancel confirmed while copying") << "cancel" << 3;
        QTest::newRow("damaged compressed file") << "damaged" << 3;
        QTest::newRow("target cannot be written") << "unwritable" << 3;
        QTest::newRow("target is read-only") << "read-only" << 3;
        QTest::newRow("no system directory for a System entry") << "no-system" << 3;
        QTest::newRow("Close on the progress dialog's menu confirmed") << "close-copying" << 3;
        QTest::newRow("Program Manager cannot make the group") << "group" << 4;
        QTest::newRow("an item in a directory that is not there") << "item" << 4;
    }

    // All rows start from one file of 10000 bytes and a user who accepts everything; the row's
    // name then changes one thing. Most changes are made by writing over what was prepared above
    // them, so their place after the common part matters.
    void exitCodes()
    {
        QFETCH(QString, ending);
        QFETCH(int, code);
        script("[Application]\nName=Demo\n[Files]\nBIG.DAT=Big file,1\n");
        write("DIST/BIG.DAT", QByteArray(10000, 'x'));
        acceptDefaults();
        // Unlike the default, Exit is answered Yes here; otherwise the rows that press Exit,
        // Cancel or Close would simply go on installing.
        answer = [](const std::string& caption, const std::string&) {
            if (caption.rfind("Exit ", 0) == 0) return IDYES;
            if (caption == "New Disk Needed") return IDCANCEL;
            return IDOK;
        };
        if (ending == "welcome") steps = {{"dlg_Welcome", click(2)}};
        if (ending == "welcome-esc") steps = {{"dlg_Welcome", key(Qt::Key_Escape)}};
        if (ending == "destination") steps = {{"dlg_Welcome", click(1)}, {"dlg_InstallTo", click(2)}};
        if (ending == "destination-close") steps = {{"dlg_Welcome", click(1)}, {"dlg_InstallTo", closeBox()}};
        // With the file gone the installer asks for its disk, and the answer above cancels that
        // prompt.
        if (ending == "disk") QFile::remove(host("DIST/BIG.DAT"));
        if (ending == "cancel") onCopying = [](HWND d) { click(2)(d); };
        if (ending == "close-copying") onCopying = closeBox();
        // NODIR is not in the installation directory, so the item cannot be made although the file
        // itself is copied. It is the directory that counts: aLongExecuteTextIsSentWhole() makes
        // items for programs that were not installed.
        if (ending == "item")
            script("[Application]\nName=Demo\n[Files]\nBIG.DAT=Big "
                   "file,1\n[Icons]\nNODIR\\NOTTHERE.EXE=Missing\n");
        if (ending == "damaged") {
            // The literal is split after \x33 because a hex escape takes all hex digits that
            // follow, and the A would become part of it. The length 10 is given because the text
            // holds a zero byte, at which a plain string would end. These are the eight signature
            // bytes, the mode A and an empty name character.
            QByteArray szdd("SZDD\x88\xF0\x27\x33"
                            "A\0",
                            10);
            // The expanded size, lowest byte first: 0x10 + 0x27 * 256 = 16 + 9984 = 10000. The
            // flag byte FF written after it announces eight plain characters, but only three
            // follow, so the data ends inside its first group.
            szdd += QByteArray("\x10\x27\0\0", 4);  // 10000 bytes promised, none there
            write("DIST/BIG.DAT", szdd + QByteArray("\xff"
                                                    "abc",
                                                    4));
        }
        // A directory with a file in it stands where the target should go. The copy can still be
        // written beside it, and only the last move into place fails, as the expected message
        // says.
        if (ending == "unwritable") write("APP/BIG.DAT/inside", "a directory where the file should go");
        if (ending == "group") write("XDGCONF", "a file where the menu directory should be");
        // Made for each row but used by one. It must live until the end of the test, since its
        // destructor removes the directory.
        QTemporaryDir outside;  // a data directory no drive reaches
        if (ending == "no-system") {
            script("[Application]\nName=Demo\n[System]\nBIG.DAT=Big file,1\n");
            // The system directory is derived from the data directory. Moved to a place outside
            // the drive's root it has no DOS path, and a [System] file has nowhere to go.
            qputenv("XDG_DATA_HOME", outside.path().toUtf8());
        }
        if (ending == "read-only") {
            // The file is written first and made read-only after that; in the other order this
            // write would fail for an ordinary user.
            write("APP/BIG.DAT", "the user's own, kept read-only");
            QFile::setPermissions(host("APP/BIG.DAT"), QFile::ReadOwner | QFile::ReadGroup);
        }
        WNDCLASS taken;
        // The installer names its window class after the product, "Demo Setup". Registering that
        // name first makes its own registration fail, just as a second running copy would.
        taken.lpfnWndProc = DefWindowProc;
        taken.lpszClassName = "Demo Setup";
        if (ending == "class") QVERIFY(RegisterClass(&taken));

        QCOMPARE(run(), code);

        const std::vector<std::string> captions = boxCaptions();
        QVERIFY(!captions.empty());
        // Whatever box reported the cause, the general message closes the run, also for the
        // endings the user chose.
        QCOMPARE(captions.back(), std::string("Setup"));  // the not-installed message comes last
        QVERIFY(
            logged("box:Setup|Demo has not been properly installed.\n You may need to run Setup again in its "
                   "entirety for proper operation."));
        // The class was registered by the test and not by the installer, so the test takes it
        // back; the name is used by other tests as well.
        if (ending == "class") {
            UnregisterClass("Demo Setup", nullptr);
            QCOMPARE(log.front(),
                     std::string("box:Setup|Error initializing Demo Setup. Please exit and restart Windows, "
                                 "then try again."));
            QVERIFY(!logged("dialog:dlg_Welcome"));
        }
        // A copy that fails says which file, and why.
        const std::string failed = "Error writing file, you may need to run Setup again for a proper "
                                   "installation\n\n";
        if (ending == "damaged")
            QVERIFY(logged("box:Setup Error -3|" + failed +
                           "C:\\DIST\\BIG.DAT: it cannot be read whole (damaged, or cut short)"));
        if (ending == "unwritable")
            QVERIFY(logged("box:Setup Error 5|" + failed +
                           "C:\\APP\\BIG.DAT: its new copy could not take its place (Access denied)"));
        if (ending == "no-system")
            QVERIFY(
                logged("box:Setup Error 3|" + failed + "BIG.DAT: there is no system directory to put it in"));
        if (ending == "read-only") {
            QVERIFY(logged("box:Setup Error 5|" + failed + "C:\\APP\\BIG.DAT: it is read-only"));
            QCOMPARE(read("APP/BIG.DAT"), QByteArray("the user's own, kept read-only"));
        }
        // The copy is written under a work name, so both must be checked: no BIG.DAT, and no other
        // file left in the directory either.
        if (ending == "cancel" || ending == "damaged") {
            // The stop leaves no half-written file behind.
            QVERIFY(!QFile::exists(host("APP/BIG.DAT")));
            QCOMPARE(QDir(host("APP")).entryList(QDir::Files).size(), 0);
        }
        if (ending == "group" || ending == "item") {
            // Exactly two boxes, the cause and the closing message: an item that fails is reported
            // once and not again for the whole group.
            QCOMPARE(captions.size(), size_t(2));
            QCOMPARE(captions.front(), std::string("Group Creation Error"));
        }
        // The backdrop is gone on every ending.
        MSG m;
        // Empties the message queue and notes whether WM_QUIT was in it, the sign that the main
        // window was destroyed. When the class name was taken there was no window, so no quit is
        // expected. Emptying the queue also keeps a leftover WM_QUIT from ending the message loop
        // of the next test.
        bool quit = false;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) quit = quit || m.message == WM_QUIT;
        QCOMPARE(quit, ending != "class");
    }

    // However a copy ends, a file that was there before is either whole as it
    // was or whole as the distribution has it, and no other file is touched.
    void existingFilesAreNeverLost_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("failure");  // the file and cause the error message names
        QTest::newRow("cancel confirmed while copying") << "cancel" << 3 << "";
        QTest::newRow("disk full while copying")
            << "disk-full" << 3 << "C:\\APP\\BIG.DAT: its new copy could not be written (Disk full)";
        QTest::newRow("the new copy cannot be moved into place")
            << "no-move" << 3 << "C:\\APP\\BIG.DAT: its new copy could not take its place (Access denied)";
        QTest::newRow("a file of the user's named like the work file") << "work-name" << 0 << "";
        QTest::newRow("disk full on a target named like the work file")
            << "work-name-target" << 3
            << "C:\\APP\\SETUP$$$.TMP: its new copy could not be written (Disk full)";
        QTest::newRow("destination is the distribution directory") << "into-source" << 0 << "";
    }

    // The user's file normally lies at the target. The two rows with work-name put it at
    // SETUP$$$.TMP, the name the installer uses for a copy in progress, and into-source makes the
    // distribution itself the thing that must survive.
    void existingFilesAreNeverLost()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, failure);
        const QByteArray own("the user's own file, not to be lost");
        QString target = "APP/BIG.DAT";
        script("[Application]\nName=Demo\n[Files]\nBIG.DAT=Big file,1\n");
        write("DIST/BIG.DAT", QByteArray(10000, 'x'));
        acceptDefaults();
        if (fault == "work-name" || fault == "work-name-target") write("APP/SETUP$$$.TMP", own);
        // The script now installs a file that has the work file's name, so that name is the target
        // and the user's file there is the old version to be kept when the disk fills up.
        if (fault == "work-name-target") {
            script("[Application]\nName=Demo\n[Files]\nSETUP$$$.TMP=Notes,1\n");
            write("DIST/SETUP$$$.TMP", QByteArray(10000, 'x'));
            target = "APP/SETUP$$$.TMP";
        }
        // In the work-name row the user's file has been written above and BIG.DAT must be new; in
        // the into-source row the files of DIST are the ones to be kept.
        if (fault != "work-name" && fault != "into-source") write(target, own);
        QByteArray compressed;
        if (fault == "into-source") {
            // A compressed file that recorded no name character keeps its name:
            // installed into its own directory, it would be its own target.
            compressed = QByteArray("SZDD\x88\xF0\x27\x33"
                                    "A\0",
                                    10) +
                         QByteArray("\x08\0\0\0", 4) +
                         QByteArray("\xff"
                                    "ABCDEFGH",
                                    9);
            // Unlike the damaged file in exitCodes() this one is whole: size 8, a flag byte FF and
            // eight plain characters. Its name character is zero, so PACKED.DA_ cannot be turned
            // into another name.
            script("[Application]\nName=Demo\n[Files]\nPACKED.DA_=Packed,1\nBIG.DAT=Big file,1\n");
            write("DIST/PACKED.DA_", compressed);
            acceptDefaults("C:\\DIST");
        }
        // 4096 is below the 10000 bytes to be copied, so the fault comes when the copy has already
        // begun and there is something to clean up.
        if (fault == "disk-full" || fault == "work-name-target") dos::failWritesAfter(4096);
        // The copy is written in full and only its last step, the rename over the old file, is
        // refused.
        if (fault == "no-move") dos::failRename(true);
        if (fault == "cancel") onCopying = [](HWND d) { click(2)(d); };
        answer = [](const std::string& caption, const std::string&) {
            return caption.rfind("Exit ", 0) == 0 ? IDYES : IDOK;
        };

        QCOMPARE(run(), code);
        dos::clearFaults();

        if (fault == "work-name") {
            QCOMPARE(read("APP/SETUP$$$.TMP"), own);
            QCOMPARE(read("APP/BIG.DAT"), QByteArray(10000, 'x'));
            // Two files, the user's and the one installed: the copy went through some other work
            // name, and that one is gone again.
            QCOMPARE(QDir(host("APP")).entryList(QDir::Files).size(), 2);
        } else if (fault == "into-source") {
            QCOMPARE(read("DIST/PACKED.DA_"), compressed);
            QCOMPARE(read("DIST/BIG.DAT"), QByteArray(10000, 'x'));
            // SETUP.INI, PACKED.DA_ and BIG.DAT, as before the run. Neither an expanded file nor a
            // work file was added.
            QCOMPARE(QDir(host("DIST")).entryList(QDir::Files).size(), 3);
        } else {
            QCOMPARE(read(target), own);
            // The list must hold the target and nothing else, which also proves that the
            // half-written copy was removed after the failure.
            QCOMPARE(QDir(host("APP")).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
            // On a failure the first box names the error, its code in the caption. After a cancel
            // the first one is the Exit question, so that row is left out.
            if (fault != "cancel") QCOMPARE(boxCaptions().front().rfind("Setup Error ", 0), size_t(0));
            if (!failure.isEmpty())
                QVERIFY(logged("box:" + boxCaptions().front() +
                               "|Error writing file, you may need to run Setup again for a proper "
                               "installation\n\n" +
                               failure.toStdString()));
        }
    }

    // A run stopped in the middle of a copy: killed, or still going. Its half
    // copy lies beside the target as SETUP$$$.TMP.
    std::unique_ptr<QProcess> stoppedRun(const char* how)
    {
        // A process of its own, since a kill in the middle of a copy would take the test down with
        // it. KVW_KILLED_RUN is the path of the helper program; it is told the root, the
        // destination and whether to die or to wait.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder for the records must be the one the test later sets for its own run, or that
        // run would not find what the helper recorded.
        env.insert("XDG_STATE_HOME", host("STATE"));
        env.insert("XDG_DATA_HOME", host("XDGDATA"));
        env.insert("XDG_CONFIG_HOME", host("XDGCONF"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->start(KVW_KILLED_RUN, {root->path(), "C:\\APP", how});
        return process;
    }

    QStringList entriesOf(const QString& dir) const
    {
        // Hidden and system files are listed too, so that no leftover goes unseen, and the order
        // by name makes the result comparable with a fixed list.
        return QDir(host(dir)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // What a killed run left goes with the next run; a file that merely has
    // the name, a record that is not the user's own and private, and the
    // copy of a run still going are left alone.
    void aKilledRunsCopyGoesWithTheNextRun_data()
    {
        QTest::addColumn<QString>("change");  // made after the kill, before the next run
        QTest::addColumn<bool>("removed");
        QTest::newRow("nothing changed") << "" << true;
        QTest::newRow("the copy replaced by a file of the user's") << "users-file" << false;
        QTest::newRow("the record writable by others") << "record-open" << false;
        QTest::newRow("the record another user's") << "record-owner" << false;
        QTest::newRow("the record folder open to others") << "folder-open" << false;
        QTest::newRow("the record folder a link") << "folder-link" << false;
        QTest::newRow("the run still going") << "running" << false;
        // Killed after naming its copy, before the copy's identity was recorded:
        // then nothing was written into it yet.
        QTest::newRow("only named, and empty") << "named-only" << true;
        QTest::newRow("only named, and not empty") << "named-only-written" << false;
    }

    void aKilledRunsCopyGoesWithTheNextRun()
    {
        QFETCH(QString, change);
        QFETCH(bool, removed);
        // Only root can give a file to another user. The row is skipped before anything is
        // started.
        if (change == "record-owner" && ::geteuid() != 0)
            QSKIP("a record of another user's needs root, to give it to that user");
        script("[Application]\nName=Demo\n[Files]\nBIG.DAT=Big file,1\n");
        write("DIST/BIG.DAT", QByteArray(100000, 'x'));
        write("APP/BIG.DAT", "the old file");
        std::unique_ptr<QProcess> first = stoppedRun(change == "running" ? "hold" : "kill");
        // The held run reports "held" on its output once it is stopped in the copy; reading that
        // line makes sure the half copy exists before the test goes on. A killed run needs no
        // signal, its end is awaited and must be a crash and not a normal exit.
        if (change == "running") {
            QVERIFY(first->waitForReadyRead(60000));
            QCOMPARE(first->readLine(), QByteArray("held\n"));
        } else {
            QVERIFY(first->waitForFinished(60000));
            QCOMPARE(first->exitStatus(), QProcess::CrashExit);
        }
        // What the stop left: the old file whole, the half copy beside it.
        QCOMPARE(read("APP/BIG.DAT"), QByteArray("the old file"));
        // These checks show that the stop came at the right moment. Had the helper finished its
        // copy, or not begun it, the rest of the test would prove nothing.
        QCOMPARE(entriesOf("APP"), (QStringList{"BIG.DAT", "SETUP$$$.TMP"}));
        const QString records = host("STATE/korvex/setup");
        const QStringList named = QDir(records).entryList({"*.rec"}, QDir::Files);
        // One copy in progress, one record. The rows below change either this record, its folder
        // or the copy it speaks of.
        QCOMPARE(named.size(), 1);
        const QString record = records + "/" + named.front();
        const QByteArray usersOwn = "the user's own file of that name";
        if (change == "users-file") {
            // Removed first, because write() alone would empty and refill the same file, and to
            // the file system it would still be the one the killed run made.
            QVERIFY(QFile::remove(host("APP/SETUP$$$.TMP")));
            write("APP/SETUP$$$.TMP", usersOwn);
        }
        // Keeps the first two lines of the record and drops the rest, and empties the copy: the
        // state of a run killed after it had named its copy and before it recorded which file that
        // is. The second variant then puts content into the copy, so it can no longer be taken for
        // an untouched work file.
        if (change.startsWith("named-only")) {
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            file.close();
            QVERIFY(lines.size() > 2);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines[0] + "\n" + lines[1] + "\n");
            file.close();
            QVERIFY(QFile::resize(host("APP/SETUP$$$.TMP"), 0));
            if (change == "named-only-written") write("APP/SETUP$$$.TMP", usersOwn);
        }
        // Each of these breaks one condition for trusting a record: it is open to others, belongs
        // to user 4242, or lies in a folder that others can read or that is only a link. The copy
        // must then stay, although the record itself still fits it.
        if (change == "record-open") QVERIFY(::chmod(record.toLocal8Bit().constData(), 0666) == 0);
        if (change == "record-owner") QVERIFY(::chown(record.toLocal8Bit().constData(), 4242, 4242) == 0);
        if (change == "folder-open") QVERIFY(::chmod(records.toLocal8Bit().constData(), 0755) == 0);
        if (change == "folder-link") {
            QVERIFY(QDir().rename(records, host("STATE/elsewhere")));
            QVERIFY(QFile::link(host("STATE/elsewhere"), records));
        }
        // Taken after the change and before the next run, so that it is the exact content the run
        // has to leave alone.
        const QByteArray leftCopy = read("APP/SETUP$$$.TMP");
        // Two copies of one product's SETUP never run at once; another
        // product's may install into the same directory.
        if (change == "running") script("[Application]\nName=Other\n[Files]\nBIG.DAT=Big file,1\n");

        // Set only now and only for the run in this process; the helper got the same folder
        // through its own environment. cleanup() puts the old value back.
        qputenv("XDG_STATE_HOME", host("STATE").toUtf8());
        acceptDefaults();
        answer = [](const std::string&, const std::string&) { return IDOK; };
        // Kept in a variable and compared further down: a failing QCOMPARE would return at once,
        // and the held helper is to be stopped first.
        const int code = run();
        if (first->state() != QProcess::NotRunning) {
            first->kill();
            first->waitForFinished(60000);
        }
        QCOMPARE(code, 0);
        QCOMPARE(read("APP/BIG.DAT"), QByteArray(100000, 'x'));
        // Where the record could be relied on, both the half copy and the record are gone.
        // Otherwise the copy is still there, byte for byte, and yet BIG.DAT was installed, so the
        // run must have used another work name.
        if (removed) {
            QCOMPARE(entriesOf("APP"), QStringList{"BIG.DAT"});
            QCOMPARE(QDir(records).entryList({"*.rec"}, QDir::Files), QStringList{});
        } else {
            // The next run wrote its copy under the next free name.
            QCOMPARE(entriesOf("APP"), (QStringList{"BIG.DAT", "SETUP$$$.TMP"}));
            QCOMPARE(read("APP/SETUP$$$.TMP"), leftCopy);
        }
        if (change == "users-file") QCOMPARE(leftCopy, usersOwn);
    }

    // A file of the distribution named like a work file is written under
    // another work file's name: its record then never names a file installed.
    void aTargetNamedLikeAWorkFileIsNotItsOwnWorkFile()
    {
        script("[Application]\nName=Demo\n[Files]\nSETUP$$$.TMP=Notes,1\n");
        write("DIST/SETUP$$$.TMP", QByteArray(10000, 'n'));
        acceptDefaults();
        // Cancel is pressed only to get a question on the screen. While it is up the copy is half
        // done, and onBox can look at the directory.
        onCopying = [](HWND d) { click(2)(d); };
        QStringList midway;
        onBox = [&](const std::string&) { midway = entriesOf("APP"); };
        QCOMPARE(run(), 0);  // Cancel answered No
        // The first work name is also the target's, so the next one is taken. Only this file is
        // there at that moment; at the end it has become SETUP$$$.TMP.
        QCOMPARE(midway, QStringList{"SETUP$01.TMP"});
        QCOMPARE(entriesOf("APP"), QStringList{"SETUP$$$.TMP"});
        QCOMPARE(read("APP/SETUP$$$.TMP"), QByteArray(10000, 'n'));
    }

    // No folder for the records (a home that cannot be written, no runtime
    // folder): the files are installed all the same, and SETUP makes no
    // folder in another user's (as root, for that user's home).
    void withoutARecordFolderTheFilesAreInstalled_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("the state folder a file") << "file";
        QTest::newRow("the state folder another user's") << "others";
    }

    void withoutARecordFolderTheFilesAreInstalled()
    {
        QFETCH(QString, state);
        // As in the test of the killed run, the folder can be given to another user only by root.
        if (state == "others" && ::geteuid() != 0)
            QSKIP("a folder of another user's needs root, to give it to that user");
        script("[Application]\nName=Demo\n[Files]\nBIG.DAT=Big file,1\n");
        write("DIST/BIG.DAT", QByteArray(10000, 'x'));
        if (state == "file") write("STATE", "a file where the state folder should be");
        if (state == "others") {
            QVERIFY(QDir(root->path()).mkpath("STATE"));
            QVERIFY(::chown(host("STATE").toLocal8Bit().constData(), 4242, 4242) == 0);
        }
        qputenv("XDG_STATE_HOME", host("STATE").toUtf8());
        // Remembered apart from the value, since qgetenv gives an empty result both for an empty
        // variable and for one that is not set.
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // The runtime folder would be a second place for the records. Without it the state folder
        // is the only choice, and that one cannot be used.
        qunsetenv("XDG_RUNTIME_DIR");
        acceptDefaults();
        // The variable is put back before the code is compared, because a failed comparison
        // returns and cleanup() does not restore this one.
        const int code = run();
        if (hadRuntime) qputenv("XDG_RUNTIME_DIR", runtime);
        QCOMPARE(code, 0);
        QCOMPARE(read("APP/BIG.DAT"), QByteArray(10000, 'x'));
        QCOMPARE(entriesOf("APP"), QStringList{"BIG.DAT"});
        // Root could write into the folder in spite of its owner, so an empty listing shows that
        // the installer looked at the owner and kept out.
        if (state == "others")
            QCOMPARE(QDir(host("STATE")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    }

    void cancelAnsweredNoGoesOn()
    {
        script("[Application]\nName=Demo\n[Files]\nBIG.DAT=Big file,1\n");
        write("DIST/BIG.DAT", QByteArray(10000, 'x'));
        write("APP/BIG.DAT", "the old file");
        acceptDefaults();
        onCopying = [](HWND d) { click(2)(d); };
        // While the question is up the copy is half done: a run killed now
        // leaves the old file whole.
        QByteArray midway;
        uint32_t written = 0;
        // Runs while the Exit question is up, which the click on Cancel brings about during the
        // copy. The default answer is No.
        onBox = [&](const std::string&) {
            midway = read("APP/BIG.DAT");
            written = setupState.bytesWritten;
        };
        QCOMPARE(run(), 0);
        // Strictly between nothing and all, which proves that the question came in the middle of
        // the file and that the check of the old content means something.
        QVERIFY(written > 0 && written < 10000);
        QCOMPARE(midway, QByteArray("the old file"));
        QCOMPARE(boxCaptions(), std::vector<std::string>{"Exit Demo Setup"});
        QCOMPARE(read("APP/BIG.DAT"), QByteArray(10000, 'x'));
        // A refused cancel must be taken back. Were the request still set, the copy would stop at
        // the next look at it.
        QVERIFY(!setupState.cancelRequested);
    }

    void ddeCallbackMessages()
    {
        // The callback is called directly, without a run. XTYP_REGISTER between the two others
        // must add no box, so the log holds two entries for three calls.
        ddeCallback(XTYP_DISCONNECT, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        ddeCallback(XTYP_REGISTER, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        ddeCallback(XTYP_ERROR, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        QCOMPARE(log, (std::vector<std::string>{
                          "box:Setup|DDE Disconnected, Restart Windows and try again.",
                          "box:Setup|A critical DDE error has occured, Restart Windows and try again."}));
    }

    void destinationDirectoryTest_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // caption of the box shown, empty for none
        QTest::addColumn<QString>("accepted");
        QTest::newRow("new directory, trailing backslash dropped") << "C:\\NEW\\"
                                                                   << ""
                                                                   << "C:\\NEW";
        QTest::newRow("existing directory") << "C:\\DIST"
                                            << ""
                                            << "C:\\DIST";
        QTest::newRow("parent missing") << "C:\\A\\B"
                                        << "No such directory"
                                        << "C:\\GOOD";
        QTest::newRow("a file of that name") << "C:\\DIST\\SETUP.INI"
                                             << "Access Denied"
                                             << "C:\\GOOD";
    }

    void destinationDirectoryTest()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, accepted);
        script("[Application]\nName=Demo\n");
        steps = {{"dlg_Welcome", click(1)}, {"dlg_InstallTo", typeAndContinue(typed)}};
        // A refused directory leaves the dialog open after the message, and this second step then
        // gives it one that is accepted.
        if (!message.isEmpty()) steps.push_back({"dlg_InstallTo", typeAndContinue("C:\\GOOD")});
        QCOMPARE(run(), 0);
        QCOMPARE(QString(setupState.installDir), accepted);
        // mid(3) takes off the drive, the colon and the backslash: "C:\NEW" becomes "NEW", which
        // host() finds below the root.
        QVERIFY(QDir(host(accepted.mid(3))).exists());
        const std::vector<std::string> captions = boxCaptions();
        if (message.isEmpty())
            QVERIFY(captions.empty());
        else
            QCOMPARE(captions, std::vector<std::string>{message.toStdString()});
    }

    void replaceModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");  // none, older, same, newer
        // 0 is none of the button IDs. It stands for a question that is not to be asked, and in
        // the one P row with 0 for a box that gave no answer, which must count as No.
        QTest::addColumn<int>("reply");       // to the overwrite question
        QTest::addColumn<bool>("replaced");
        QTest::newRow("D, no target") << "D"
                                      << "none" << 0 << true;
        QTest::newRow("D, older target") << "D"
                                         << "older" << 0 << true;
        QTest::newRow("D, same date and time") << "D"
                                               << "same" << 0 << true;
        // With D the dates decide: a target that is older or of the same time is replaced, and
        // only a newer one is kept. N keeps any target, Y replaces any, and P asks.
        QTest::newRow("D, newer target") << "D"
                                         << "newer" << 0 << false;
        QTest::newRow("N, target") << "n"
                                   << "older" << 0 << false;
        QTest::newRow("N, no target") << "N"
                                      << "none" << 0 << true;
        QTest::newRow("P answered No") << "P"
                                       << "older" << IDNO << false;
        QTest::newRow("P answered Yes") << "P"
                                        << "newer" << IDYES << true;
        QTest::newRow("P without an answer (the box could not be shown)") << "P"
                                                                          << "older" << 0 << false;
        QTest::newRow("Y, newer target") << "Y"
                                         << "newer" << 0 << true;
        // The blank is part of the mode, so it is not P: no question is put and the file is
        // replaced like one without a mode.
        QTest::newRow("a blank mode") << " P"
                                      << "newer" << 0 << true;
    }

    void replaceModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QFETCH(int, reply);
        QFETCH(bool, replaced);
        // NEXT.TXT is there to show that a file which was kept does not end the list.
        script(("[Files]\nPROG.EXE=Program,1," + mode + "\nNEXT.TXT=Next,1\n").toUtf8());
        write("DIST/PROG.EXE", "the new program");
        write("DIST/NEXT.TXT", "the next file");
        // The source is set to 12 o'clock and the target to 11, 12 or 13 on the same day, so the
        // hour alone makes it older, the same or newer.
        stamp("C:\\DIST\\PROG.EXE", 1994, 6, 1, 12);
        if (target != "none") {
            write("APP/PROG.EXE", "the old program");
            const int hour = target == "older" ? 11 : target == "same" ? 12 : 13;
            stamp("C:\\APP\\PROG.EXE", 1994, 6, 1, hour);
        }
        acceptDefaults();
        std::string question;
        answer = [&](const std::string& caption, const std::string& text) {
            if (caption != "File Already Exists") return IDOK;
            question = text;
            return reply;
        };
        // The user's own permission bits on the file they had, not the new file's defaults.
        const QFile::Permissions own =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        // Done after the content and the time have been set. Both the owner and the user bits are
        // named because QFile::permissions() reports both, and the result is compared whole.
        if (target != "none") QVERIFY(QFile::setPermissions(host("APP/PROG.EXE"), own));
        QCOMPARE(run(), 0);
        QCOMPARE(read("APP/PROG.EXE"), QByteArray(replaced ? "the new program" : "the old program"));
        if (target != "none") QCOMPARE(QFile::permissions(host("APP/PROG.EXE")), own);
        QCOMPARE(read("APP/NEXT.TXT"), QByteArray("the next file"));  // the next entry follows in every case
        // The question is expected only for exactly P and with a target there; in the other rows
        // the text must have stayed empty.
        QCOMPARE(question.empty(), mode != "P" || target == "none");
        if (!question.empty())
            QCOMPARE(question,
                     std::string("C:\\APP\\PROG.EXE already exists.\nDo you wish to overwrite it?"));
        if (replaced) {
            // Read through the DOS layer in packed form, the same in which stamp() set the source.
            uint16_t sd, st, td, tt;
            dos::getftime("C:\\DIST\\PROG.EXE", &sd, &st);
            dos::getftime("C:\\APP\\PROG.EXE", &td, &tt);
            QCOMPARE(td, sd);  // the copy takes the source's date and time
            QCOMPARE(tt, st);
        }
    }

    void diskPromptWaitsForTheFile()
    {
        script("[Files]\nONE.TXT=One,1\nTWO.TXT=Two,2\n");
        write("DIST/ONE.TXT", "one");
        acceptDefaults();
        int prompts = 0;
        answer = [&](const std::string& caption, const std::string& text) {
            if (caption != "New Disk Needed") return IDOK;
            // A prompt with another text is cancelled. That ends the run with an error, and the
            // test fails on the exit code and does not go on asking.
            if (text != "Please insert disk #2") return IDCANCEL;
            // OK without a new disk asks again; the second time the disk is in.
            if (++prompts == 2) write("DIST/TWO.TXT", "two");
            return IDOK;
        };
        QCOMPARE(run(), 0);
        QCOMPARE(prompts, 2);
        QCOMPARE(read("APP/TWO.TXT"), QByteArray("two"));
    }

    void compressedFilesAreExpandedToTheirOriginalNames()
    {
        QByteArray text;
        for (int i = 0; i < 400; ++i) text += "Line " + QByteArray::number(i) + " of the read-me file.\r\n";
        write("work/README.TXT", text);
        // The compressor runs as a program of its own and leaves README.TXT_ beside the original,
        // with the underscore added to the whole name.
        QCOMPARE(QProcess::execute(KVW_MSCOMPRESS, {host("work/README.TXT")}), 0);
        QFile compressed(host("work/README.TXT_"));
        QVERIFY(compressed.open(QIODevice::ReadOnly));
        QByteArray szdd = compressed.readAll();
        // The eight signature bytes are followed by the mode at 8 and this character at 9. With
        // the T in it, README.TX_ can be given back its name README.TXT.
        szdd[MISSING_CHAR_OFFSET] = 'T';  // as the old compressor's name-replacing option left it
        write("DIST/README.TX_", szdd);
        write("DIST/EXACT.BIN",
              QByteArray(4096, '\x1a'));  // a multiple of the block size, Ctrl-Z bytes and all
        write("DIST/EMPTY.TXT", "");
        script("[Files]\nREADME.TX_=Read "
               "me,1\nEXACT.BIN=Exact,1\nEMPTY.TXT=Empty,1\n[System]\nSYS.DLL=Library,1\n");
        // Two and two zero bytes and seven letters make the 11 given as length. Without it the
        // text would end after MZ, and the zero bytes are there to be copied.
        write("DIST/SYS.DLL", QByteArray("MZ\0\0library", 11));
        acceptDefaults();
        QCOMPARE(run(), 0);
        QCOMPARE(read("APP/README.TXT"), text);
        QVERIFY(!QFile::exists(host("APP/README.TX_")));
        QCOMPARE(read("APP/EXACT.BIN"), QByteArray(4096, '\x1a'));
        QVERIFY(QFileInfo(host("APP/EMPTY.TXT")).isFile());
        QCOMPARE(QFileInfo(host("APP/EMPTY.TXT")).size(), 0);
        // Files of the [System] section do not go to the directory the user chose but to
        // WINDOWS/SYSTEM below the data directory, which init() has set to XDGDATA.
        QCOMPARE(read("XDGDATA/korvex/WINDOWS/SYSTEM/SYS.DLL"), QByteArray("MZ\0\0library", 11));
        // Counts the bytes written and not those read: the compressed file enters with its
        // expanded size, the empty one adds nothing, and the library adds 11.
        QCOMPARE(setupState.bytesWritten, uint32_t(text.size() + 4096 + 11));
    }

    // mscompress keeps the whole name and adds an underscore; the script may
    // name the file in the old form or in that one.
    void compressorNamesAreFound_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("onDisk");  // the name the compressed file has on the host
        QTest::addColumn<QString>("installed");
        QTest::newRow("old form on the disk") << "NOTES.TX_"
                                              << "NOTES.TX_"
                                              << "NOTES.TXT";
        QTest::newRow("mscompress name, script in the old form") << "NOTES.TX_"
                                                                 << "NOTES.TXT_"
                                                                 << "NOTES.TXT";
        QTest::newRow("mscompress name in the script too") << "NOTES.TXT_"
                                                           << "NOTES.TXT_"
                                                           << "NOTES.TXT";
        QTest::newRow("mscompress name in lower case") << "NOTES.TX_"
                                                       << "notes.txt_"
                                                       << "notes.txt";
        // 13 characters: a key cut to an 8.3 name's 12 is never found.
        QTest::newRow("mscompress name of an eight-letter name") << "LONGNAME.TXT_"
                                                                 << "LONGNAME.TXT_"
                                                                 << "LONGNAME.TXT";
        QTest::newRow("another extension is another file") << "NOTES.TX_"
                                                           << "NOTES.DOC_"
                                                           << "";
    }

    void compressorNamesAreFound()
    {
        QFETCH(QString, key);
        QFETCH(QString, onDisk);
        QFETCH(QString, installed);
        QByteArray text;
        for (int i = 0; i < 300; ++i) text += "Note " + QByteArray::number(i) + " of the notes.\r\n";
        // The name on the disk without its underscore is what the compressor is given, and it adds
        // the underscore again. "NOTES.TX_" is so made from a file NOTES.TX, "notes.txt_" from
        // notes.txt.
        write("work/" + onDisk.chopped(1), text);
        QCOMPARE(QProcess::execute(KVW_MSCOMPRESS, {host("work/" + onDisk.chopped(1))}), 0);
        QFile compressed(host("work/" + onDisk.chopped(1) + "_"));
        QVERIFY(compressed.open(QIODevice::ReadOnly));
        // The name character is entered only when the key is in the old form and the disk has the
        // same name: "NOTES.TX_" has one dot and the three characters TX_ after it. In
        // "NOTES.TXT_" four follow, the name is complete, and the header is left as the compressor
        // wrote it.
        QByteArray szdd = compressed.readAll();
        // The old compressor recorded the character it took out of the name.
        if (onDisk == key && key.count('.') == 1 && key.section('.', 1).size() == 3)
            szdd[MISSING_CHAR_OFFSET] = 'T';
        write("DIST/" + onDisk, szdd);
        script(("[Application]\nName=Demo\n[Files]\n" + key + "=Notes,1\n").toUtf8());
        acceptDefaults();
        // When no name on the disk fits, the installer asks for the disk, the default answer
        // cancels, and the run ends with 3.
        QCOMPARE(run(), installed.isEmpty() ? 3 : 0);
        if (installed.isEmpty()) {
            QCOMPARE(boxCaptions().front(), std::string("New Disk Needed"));
            return;
        }
        QCOMPARE(QDir(host("APP")).entryList(QDir::Files), QStringList{installed});
        QCOMPARE(read("APP/" + installed), text);
    }

    // A script that names no directory, or only a drive, would send the files
    // to the drive's current directory: the host's root when SETUP starts from
    // "/". KORVEX in the home is proposed instead, or nothing (the user is
    // asked) when no drive holds the home. What the user types is taken.
    void aDriveIsNeverProposed_data()
    {
        QTest::addColumn<QString>("directory");  // Directory= of the script, or none
        QTest::addColumn<QString>("home");       // HOME below the drive's root; empty: on no drive
        QTest::addColumn<QString>("startedIn");  // the current directory of C: at the start
        QTest::addColumn<QString>("typed");      // empty: Continue on what is proposed
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("installedIn");  // below the drive's root
        // What is proposed in the rows where the script gives no directory or only a drive. It
        // follows from HOME, which is C:\HOME\ME in these rows.
        const QString home = "C:\\HOME\\ME\\KORVEX";
        QTest::newRow("no Directory key") << ""
                                          << "HOME/ME"
                                          << "C:\\"
                                          << "" << home << "HOME/ME/KORVEX";
        QTest::newRow("Directory=C:") << "C:"
                                      << "HOME/ME"
                                      << "C:\\"
                                      << "" << home << "HOME/ME/KORVEX";
        QTest::newRow("Directory=C:\\") << "C:\\"
                                        << "HOME/ME"
                                        << "C:\\"
                                        << "" << home << "HOME/ME/KORVEX";
        QTest::newRow("Directory=C:\\DIST\\.., the root by another way") << "C:\\DIST\\.."
                                                                         << "HOME/ME"
                                                                         << "C:\\"
                                                                         << "" << home << "HOME/ME/KORVEX";
        QTest::newRow("Directory=D:\\, another drive's root") << "D:\\"
                                                              << "HOME/ME"
                                                              << "C:\\"
                                                              << "" << home << "HOME/ME/KORVEX";
        QTest::newRow("Directory=C: started in the home") << "C:"
                                                          << "HOME/ME"
                                                          << "C:\\HOME\\ME"
                                                          << "" << home << "HOME/ME/KORVEX";
        QTest::newRow("a directory of the script stays") << "C:\\APPS\\DEMO"
                                                         << "HOME/ME"
                                                         << "C:\\"
                                                         << ""
                                                         << "C:\\APPS\\DEMO"
                                                         << "APPS/DEMO";
        QTest::newRow("a home on no drive: the user is asked") << "C:"
                                                               << ""
                                                               << "C:\\"
                                                               << "C:\\APP"
                                                               << ""
                                                               << "APP";
        // A drive letter without a backslash means the drive's current directory. C: was started
        // in C:\HOME\ME, so typing "C:" installs there, although the script's own directory was
        // proposed.
        QTest::newRow("C: typed is its current directory") << "C:\\APP"
                                                           << "HOME/ME"
                                                           << "C:\\HOME\\ME"
                                                           << "C:"
                                                           << "C:\\APP"
                                                           << "HOME/ME";
        QTest::newRow("the root typed is the root") << ""
                                                    << "HOME/ME"
                                                    << "C:\\HOME"
                                                    << "C:\\" << home << "";
    }

    void aDriveIsNeverProposed()
    {
        QFETCH(QString, directory);
        QFETCH(QString, home);
        QFETCH(QString, startedIn);
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        QFETCH(QString, installedIn);
        QByteArray text = "[Application]\nName=Demo\n";
        if (!directory.isEmpty()) text += "Directory=" + directory.toUtf8() + "\n";
        script(text + "[Files]\nONE.TXT=One,1\n[Icons]\nONE.TXT=One\n");
        write("DIST/ONE.TXT", "one");
        QVERIFY(QDir(root->path()).mkpath("HOME/ME"));
        QVERIFY(QDir(root->path()).mkpath("APPS"));
        QVERIFY(QDir(root->path()).mkpath("DDRIVE"));
        QVERIFY(dos::addDrive('D', host("DDRIVE").toStdString()) == 0);
        QTemporaryDir elsewhere;  // a home no drive reaches
        // The other temporary directory lies outside the root, so no drive letter leads to it and
        // there is nothing to derive a proposal from.
        qputenv("HOME", (home.isEmpty() ? elsewhere.path() : host(home)).toUtf8());
        // The current directory of C: is what a bare "C:" stands for; the rows set it to show that
        // the proposal does not depend on it.
        QCOMPARE(dos::chdir(startedIn.toLatin1().constData()), 0);
        std::string shown;
        steps = {{"dlg_Welcome", click(1)}, {"dlg_InstallTo", [&](HWND d) {
                                                 shown = textOf(GetDlgItem(d, 101));
                                                 // With an empty proposal Continue is pressed all the
                                                 // same, to see the refusal; what the row types then
                                                 // comes with the extra step below. Otherwise the
                                                 // typed directory is used, or the proposal taken as
                                                 // it is.
                                                 if (typed.isEmpty() || proposed.isEmpty())
                                                     click(1)(d);
                                                 else
                                                     typeAndContinue(typed)(d);
                                             }}};
        // Continue on an empty field is refused; the user then types a directory.
        if (proposed.isEmpty()) steps.push_back({"dlg_InstallTo", typeAndContinue(typed)});
        QCOMPARE(run(), 0);
        QCOMPARE(QString::fromStdString(shown), proposed);
        // One box for the refused empty field and none in the other rows, so what was proposed or
        // typed was accepted at the first try.
        QCOMPARE(boxCaptions(), proposed.isEmpty() ? std::vector<std::string>{"No such directory"}
                                                   : std::vector<std::string>{});
        const QString installed = installedIn.isEmpty() ? "ONE.TXT" : installedIn + "/ONE.TXT";
        QCOMPARE(read(installed), QByteArray("one"));
        if (!installedIn.isEmpty()) QVERIFY(!QFile::exists(host("ONE.TXT")));
        QVERIFY(!QFile::exists(host("DDRIVE/ONE.TXT")));
        // The launcher runs the file where it is.
        const QStringList apps = desktopFiles("XDGDATA/applications");
        QCOMPARE(apps.size(), 1);
        // The launcher must hold the host's path and not the DOS one, since the desktop that
        // starts it knows nothing of drive letters.
        QVERIFY(apps.front().contains(QFileInfo(host(installed)).absoluteFilePath()));
    }

    void aByteOrderMarkBeforeTheScriptIsSkipped()
    {
        // The mark stands directly before the first bracket. If it were taken as part of the line,
        // [Application] would not be seen as a section and the caption would show the default
        // name. The lines also end in CR LF here, and the CR must not become part of the name.
        script("\xEF\xBB\xBF[Application]\r\nName=Demo\r\n[Files]\r\nONE.TXT=One,1\r\n");
        write("DIST/ONE.TXT", "one");
        std::string caption;
        steps = {{"dlg_Welcome",
                  [&](HWND d) {
                      caption = textOf(d);
                      click(1)(d);
                  }},
                 {"dlg_InstallTo", typeAndContinue("C:\\APP")}};
        QCOMPARE(run(), 0);
        QCOMPARE(caption, std::string("Demo Setup"));
        QCOMPARE(read("APP/ONE.TXT"), QByteArray("one"));
    }

    // The program reads the drive table the user set, as the other programs do,
    // before it looks for its own directory.
    void theProgramTakesTheDrivesFromTheEnvironment()
    {
        script("[Application]\nName=Demo\n");
        // Drops the C: that init() set, so that the only drive is the one from the environment,
        // and the same root is now reached as E:.
        dos::resetDriveTable();
        qputenv("KORVEX_DRIVES", ("E=" + root->path()).toUtf8());
        std::string setupDir;
        steps = {{"dlg_Welcome", [&](HWND d) {
                      // Read while the welcome dialog is open, when the run has already settled
                      // its own directory; then Exit ends it with code 1.
                      setupDir = setupState.setupDir;
                      click(2)(d);
                  }}};
        answer = [](const std::string& caption, const std::string&) {
            return caption.rfind("Exit ", 0) == 0 ? IDYES : IDOK;
        };
        QCOMPARE(runSetupProgram(host("DIST/SETUP").toLocal8Bit().constData()), 1);
        QCOMPARE(setupDir, std::string("E:\\DIST\\"));
        QCOMPARE(QString(setupState.appName), QString("Demo"));  // its script was found there
    }

    // Without its script SETUP would install nothing, make an empty group and
    // end as if all was well: it says so and stops at the start instead.
    void aScriptOutOfReachStopsTheRun_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");  // what the message gives after the colon
        QTest::newRow("KORVEX_DRIVES malformed")
            << "drives-malformed"
            << "the drives cannot be set (KORVEX_DRIVES: 'E' is not LETTER=FOLDER)";
        QTest::newRow("KORVEX_DRIVES names a folder that is not there")
            << "drives-missing"
            << "the drives cannot be set (KORVEX_DRIVES: a repeated drive letter or a folder that does not "
               "exist)";
        QTest::newRow("the distribution on no drive") << "no-drive"
                                                      << "its folder ROOT/DIST is on no drive of "
                                                         "KORVEX_DRIVES";
        QTest::newRow("SETUP.INI a folder") << "folder"
                                            << "C:\\DIST\\SETUP.INI cannot be opened (Access denied)";
        QTest::newRow("SETUP.INI cannot be read") << "read-fault"
                                                  << "C:\\DIST\\SETUP.INI cannot be read whole (Read fault)";
    }

    void aScriptOutOfReachStopsTheRun()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        script("[Application]\nName=Demo\n[Files]\nONE.TXT=One,1\n");
        write("DIST/ONE.TXT", "one");
        acceptDefaults();
        QVERIFY(QDir(root->path()).mkpath("OTHER"));
        if (fault == "drives-malformed") qputenv("KORVEX_DRIVES", "E");
        if (fault == "drives-missing") qputenv("KORVEX_DRIVES", "E=/no/such/folder");
        if (fault == "no-drive") qputenv("KORVEX_DRIVES", ("E=" + host("OTHER")).toUtf8());
        if (fault == "folder") {
            QFile::remove(host("DIST/SETUP.INI"));
            // A directory takes the place of the script: the name is there but cannot be opened as
            // a file. Were there simply no SETUP.INI, the run would go on with its defaults.
            QVERIFY(QDir(root->path()).mkpath("DIST/SETUP.INI"));
        }
        // With a limit of 0 the very first read fails, after the file has been opened without
        // trouble; that is why the message speaks of reading and not of opening.
        if (fault == "read-fault") dos::failReadsAfter(0);
        // The rows about KORVEX_DRIVES need the program's own start, which reads that variable.
        // The others concern the file alone and use the C: of init().
        const int code = fault.startsWith("drives") || fault == "no-drive"
                             ? runSetupProgram(host("DIST/SETUP").toLocal8Bit().constData())
                             : run();
        dos::clearFaults();
        QCOMPARE(code, 1);
        // The rows are built before init() makes the directory, so they cannot know its path and
        // carry the word ROOT in its place.
        reason.replace("ROOT", root->path());
        // The whole log is compared: two boxes and no dialog, so the run stopped before the user
        // was asked anything.
        QCOMPARE(log,
                 (std::vector<std::string>{
                     "box:Setup|Setup cannot read its SETUP.INI: " + reason.toStdString() + ".",
                     "box:Setup|Setup has not been properly installed.\n You may need to run Setup again "
                     "in its entirety for proper operation."}));
        QVERIFY(!QFile::exists(host("APP")));
        QCOMPARE(desktopFiles("XDGDATA/desktop-directories").size(), 0);
    }

    void withoutADisplaySetupSaysSoAndEnds()
    {
        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without the two variables and with xcb demanded, Qt has no display to connect to, also
        // when the tests themselves run on a desktop.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        setup.setProcessEnvironment(env);
        setup.start(KVW_SETUP_PROGRAM, {});
        QVERIFY(setup.waitForFinished(30000));
        // Qt ends a program with an abort when its platform cannot be started. A normal exit with
        // code 1 shows that the installer noticed the lack of a display before that could happen.
        QCOMPARE(setup.exitStatus(), QProcess::NormalExit);
        QCOMPARE(setup.exitCode(), 1);
        QVERIFY2(setup.readAllStandardError().contains("SETUP needs a graphical desktop"),
                 "the reason is told on stderr");
    }

    void progressBarShowsBytesAgainstSpaceRequired()
    {
        // Three blocks, so that the dialog's first paint (which empties the bar) is long past.
        script("[Application]\nSpaceRequired=10000\n[Files]\nHALF.DAT=Half,1\nASK.DAT=Ask,1,P\n");
        write("DIST/HALF.DAT", QByteArray(5000, 'h'));
        write("DIST/ASK.DAT", QByteArray(5000, 'a'));
        // A target that is already there, so that mode P asks about ASK.DAT. At that moment
        // HALF.DAT is finished and nothing of the second file is written: 5000 of 10000 bytes, or
        // 50%.
        write("APP/ASK.DAT", "old");
        acceptDefaults();
        QImage atQuestion, atEnd;
        QString shownFile;
        onBox = [&](const std::string& caption) {
            if (caption != "File Already Exists") return;
            // The canvas is fetched while the question is up, since the bar moves on as soon as it
            // is answered.
            atQuestion = winlayer::testing::canvasOf(progressDialog);
            shownFile = QString::fromStdString(textOf(GetDlgItem(progressDialog, 1002)));
        };
        QPoint corner;
        // The last chance to see the bar at 100%: after run() the dialog and its canvas are gone.
        onDestroy = [&](HWND w) {
            if (w != progressDialog) return;
            atEnd = winlayer::testing::canvasOf(w);
            corner = barCorner(w);
        };
        QCOMPARE(run(), 0);
        QCOMPARE(shownFile, QString("C:\\APP\\ASK.DAT"));
        const int x = corner.x(), y = corner.y() + 15;  // below the percentage text
        const QColor blue(0, 0, 255), white(Qt::white), black(Qt::black);
        // 50%: filled to x + 150 (exclusive), the column x + 150 untouched, white after it.
        QCOMPARE(atQuestion.pixelColor(x, y), blue);
        // The inside of the bar is 300 pixels wide, so 50% fills 150 of them, the columns x to x +
        // 149. Column x + 299 is the last one inside, which is why it is the one looked at for
        // 100%.
        QCOMPARE(atQuestion.pixelColor(x + 149, y), blue);
        QCOMPARE(atQuestion.pixelColor(x + 150, y), white);  // the frame's own white inside
        QCOMPARE(atQuestion.pixelColor(x + 151, y), white);
        QCOMPARE(atQuestion.pixelColor(x - 1, y), black);  // the frame
        QCOMPARE(atQuestion.pixelColor(x + 300, y), black);
        // The end of the list draws 100%.
        QCOMPARE(atEnd.pixelColor(x + 299, y), blue);
        QCOMPARE(setupState.percentDone, int16_t(100));
    }

    void unusableSpaceRequiredShowsTheShareOfFiles()
    {
        // SpaceRequired=none gives no number and is stored as 0, by which nothing can be divided.
        // The share of the files takes its place: when the second of two is begun one is done, 1 *
        // 100 / 2 = 50.
        script("[Application]\nSpaceRequired=none\n[Files]\nA.DAT=A,1\nB.DAT=B,1\n");
        write("DIST/A.DAT", "a");
        write("DIST/B.DAT", "b");
        acceptDefaults();
        QCOMPARE(run(), 0);
        QCOMPARE(setupState.spaceRequired, 0);
        QCOMPARE(setupState.percentDone, int16_t(50));  // while the second of two files was copied
    }

    void groupAndItemsBecomeDesktopEntries()
    {
        script("[Application]\nName=Demo\nGroup Description=Demo "
               "Tools\n[Files]\nDEMO.EXE=Demo,1\nDEMOCFG.EXE=Cfg,1\n"
               "[Icons]\nDEMO.EXE=Demo\nDEMOCFG.EXE=Demo Settings\n");
        write("DIST/DEMO.EXE", "#!/bin/sh\n");
        write("DIST/DEMOCFG.EXE", "#!/bin/sh\n");
        // Only DEMO.EXE is made executable. The other stays as it was written, so that both cases
        // are seen in one run.
        QFile::setPermissions(host("DIST/DEMO.EXE"),
                              QFile::permissions(host("DIST/DEMO.EXE")) | QFile::ExeOwner);
        acceptDefaults("C:\\DEMO");
        QCOMPARE(run(), 0);
        // A program stays runnable, a file that was not stays as it was.
        QVERIFY(QFileInfo(host("DEMO/DEMO.EXE")).isExecutable());
        QVERIFY(!QFileInfo(host("DEMO/DEMOCFG.EXE")).isExecutable());
        QStringList dirs = desktopFiles("XDGDATA/desktop-directories");
        QCOMPARE(dirs.size(), 1);
        QVERIFY(dirs.front().contains("Name=Demo Tools\n"));
        const QStringList apps = desktopFiles("XDGDATA/applications");
        QCOMPARE(apps.size(), 2);
        const QString demo = host("DEMO/DEMO.EXE"), cfg = host("DEMO/DEMOCFG.EXE");
        bool sawDemo = false, sawCfg = false;
        // The entries come in no fixed order, so each is tried against both expectations. The
        // newline after "Name=Demo" keeps "Name=Demo Settings" from matching.
        for (const QString& entry : apps) {
            sawDemo = sawDemo || (entry.contains("Name=Demo\n") && entry.contains(demo));
            sawCfg = sawCfg || (entry.contains("Name=Demo Settings\n") && entry.contains(cfg));
        }
        QVERIFY(sawDemo);
        QVERIFY(sawCfg);
        QVERIFY(QDir(host("XDGCONF/menus/applications-merged")).entryList(QDir::Files).size() == 1);
    }

    void aLongExecuteTextIsSentWhole()
    {
        QByteArray text = "[Application]\nGroup Description=Many\n[Icons]\n";
        // Seventy items with long titles make the text for the Program Manager longer than 4095
        // characters. The script has no [Files], so the programs do not exist, and their launchers
        // are made all the same.
        for (int i = 0; i < 70; ++i)
            text += "PROG" + QByteArray::number(i) + ".EXE=Item number " + QByteArray::number(i) +
                    " with a longer title\n";
        script(text);
        acceptDefaults();
        QCOMPARE(run(), 0);
        uint32_t length = 0;
        // The text is built once more from the lists the run left in setupState, to prove that
        // this run really passed the limit. The 70 launchers then show that none was cut off.
        QVERIFY(buildExecuteText(setupState.groupDescription, setupState.iconList.get(), &length).size() >
                4095);
        QCOMPARE(desktopFiles("XDGDATA/applications").size(), 70);
    }

    void readMeOffer_data()
    {
        QTest::addColumn<QString>("readMe");
        QTest::addColumn<int>("reply");
        QTest::newRow("Yes opens it") << "README.TXT" << IDYES;
        QTest::newRow("No leaves it") << "README.TXT" << IDNO;
        QTest::newRow("noreadme in lower case is a name") << "noreadme" << IDYES;
        QTest::newRow("NOREADME asks nothing") << "NOREADME" << 0;
    }

    void readMeOffer()
    {
        QFETCH(QString, readMe);
        QFETCH(int, reply);
        // The name serves as the ReadMe key and as a file to install, so the document is there
        // when it is offered. With NOREADME such a file is installed too, and still nothing is
        // asked.
        script(("[Application]\nName=Demo\nReadMe=" + readMe + "\n[Files]\n" + readMe + "=Read me,1\n")
                   .toUtf8());
        write("DIST/" + readMe, "read me");
        acceptDefaults();
        std::string question, caption;
        answer = [&](const std::string& c, const std::string& text) {
            question = text;
            caption = c;
            return reply;
        };
        QCOMPARE(run(), 0);
        // NOREADME in capitals means that there is nothing to view. The row with the same word in
        // small letters expects a question like any other name.
        if (reply == 0) {
            QVERIFY(question.empty());
            return;
        }
        QCOMPARE(caption, readMe.toStdString());
        // The stages in their order, the question last.
        QCOMPARE(log.size(), size_t(4));
        QCOMPARE(log[0], std::string("dialog:dlg_Welcome"));
        QCOMPARE(log[1], std::string("dialog:dlg_InstallTo"));
        QCOMPARE(log[2], std::string("dialog:dlg_InstallFiles"));
        QCOMPARE(log[3].rfind("box:" + readMe.toStdString() + "|", 0), size_t(0));
        QCOMPARE(
            question,
            ("Demo has been successfully installed.\nDo you wish to view " + readMe + "?").toStdString());
        // The shell creates the file "opened" before printf has written into it, so the wait is
        // for content and not only for the file; else an empty text could be read. The path
        // compared is the host's, which is what the opener receives.
        if (reply == IDYES) {
            // The opener runs on its own; the installer does not wait for it.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(host("opened")) && !read("opened").isEmpty(), 10000);
            QCOMPARE(QString::fromUtf8(read("opened")), QFileInfo(host("APP/" + readMe)).absoluteFilePath());
        } else {
            // The answer No must not start the opener at all, so its file does not exist.
            QVERIFY(!QFile::exists(host("opened")));
        }
    }
};

QTEST_MAIN(RunTest)
#include "run_test.moc"
