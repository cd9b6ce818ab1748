// What KORVEXW keeps from one session to the next (KORVEXW.state): the
// parameters dialog's drop-downs and boxes, the window's place, and the
// INI's values winning where they changed since.
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/state_folder.h"
#include "session_memory.h"
#include "ui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace ui_testing;

namespace {

// The dialog hands out the line edit inside an editable drop-down, so the combo box is its parent.
// A missing control or another kind of parent gives null, which items() turns into an empty list.
QComboBox* dropDown(zFormDialog* d, int id)
{
    QWidget* edit = d->controlWidget(id);
    return edit ? qobject_cast<QComboBox*>(edit->parentWidget()) : nullptr;
}

QStringList items(QComboBox* combo)
{
    QStringList list;
    for (int i = 0; combo && i < combo->count(); ++i) list << combo->itemText(i);
    return list;
}

// The record as KORVEXW.INI left it: a path, and ignore case off.
void iniRecord(const char* path)
{
    std::strcpy(engine::runRequest().params.kvwpath, path);
    engine::runRequest().params.longpath.clear();
    // Both strings are emptied, so any text found in them later came from the session memory or
    // the dialog.
    engine::runRequest().params.kvwsearch[0] = engine::runRequest().params.kvwrep[0] = '\0';
    // Resets all options, so a test that wants another INI value has to set it after calling
    // iniRecord().
    engine::runRequest().options = engine::Options();
}

// A remembered session that differs from the INI it saw: iniPath and iniOptions are what the INI
// held then, paths and options what the user ended with. The flags follow the dialog's boxes from
// control 109 on, so {1, 0, 1, 0, 1, ...} ticks 109, 111 and 113.
session::Memory lastSession(const char* iniPath)
{
    session::Memory m;
    m.paths = {"/srv/Notes/*.txt", "C:\\OLD\\*.*"};
    m.searches = {"Cat", "dog"};
    m.replacements = {"Mouse"};
    m.options = session::OptionFlags{1, 0, 1, 0, 1, 0, 0};
    m.iniPath = QString::fromUtf8(iniPath);
    m.iniOptions = session::OptionFlags{};
    // The INI asked for a maximized window but the user left it at normal size. The two values
    // differ so that a test can tell which one was taken.
    m.iniMaximized = true;
    m.window = QRect(40, 50, 600, 400);
    m.maximized = false;
    return m;
}

}  // namespace

// The tests play a session change in a fixed order: write a memory file, set the record as the INI
// would, then call startFromMemory(), which compares the INI values seen last time with those of
// now. The memory module keeps state of its own besides the file, so both are cleared between
// tests.
class SessionMemoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir state;

private slots:
    void initTestCase()
    {
        QVERIFY(state.isValid());
        // The variable is set before the state folder is forgotten and before anything opens, so
        // the folder is looked up afresh in the temporary directory and the user's real state file
        // stays untouched.
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        forgetStateFolder();
        startApplication();
        openMainWindow(700, 500);
    }
    void init()
    {
        // Memory and file are both dropped: a file left by an earlier test could be read again,
        // and values still held in memory could hide that there is no file. Removing a file that
        // is absent does no harm.
        session::forgetMemory();
        QFile::remove(QString::fromStdString(session::memoryFile()));
    }
    void cleanup()
    {
        cancelDialogSteps();
        session::forgetMemory();
    }
    void cleanupTestCase() { closeMainWindow(); }

    void theDialogStartsWithTheLastSessionsValues()
    {
        QVERIFY(session::writeMemory(lastSession("*.*")));
        iniRecord("*.*");
        // The second argument is the INI's present wish for a maximized window. It equals the
        // remembered iniMaximized, so nothing counts as changed here.
        session::startFromMemory(engine::runRequest(), true);
        QStringList paths, searches, replacements;
        QString path, search, rep;
        // Each starts as the opposite of what is expected, so a step that did not run cannot pass
        // the checks.
        bool ignore = false, prompt = true, recurse = false;
        whenDialogRuns([&](zFormDialog* d) {
            paths = items(dropDown(d, 106));
            searches = items(dropDown(d, 107));
            replacements = items(dropDown(d, 108));
            path = qobject_cast<QLineEdit*>(d->controlWidget(106))->text();
            search = qobject_cast<QLineEdit*>(d->controlWidget(107))->text();
            rep = qobject_cast<QLineEdit*>(d->controlWidget(108))->text();
            ignore = qobject_cast<QCheckBox*>(d->controlWidget(109))->isChecked();
            prompt = qobject_cast<QCheckBox*>(d->controlWidget(111))->isChecked();
            recurse = qobject_cast<QCheckBox*>(d->controlWidget(113))->isChecked();
            button(d, 2)->click();
        });
        // clickedSetup gives 1 when the dialog is cancelled with button 2, and 0 when it is left
        // with OK, button 1.
        QCOMPARE(clickedSetup(ui::shell().mWin), 1);
        // Cancelled: the next opening offers them again; OK makes them the record's.
        QString again;
        whenDialogRuns([&](zFormDialog* d) {
            again = qobject_cast<QLineEdit*>(d->controlWidget(107))->text();
            button(d, 1)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        QCOMPARE(again, QStringLiteral("Cat"));
        QCOMPARE(QByteArray(engine::runRequest().params.kvwsearch), QByteArray("Cat"));
        QCOMPARE(QByteArray(engine::runRequest().params.kvwrep), QByteArray("Mouse"));
        // The remembered strings wait apart from the record until the dialog is accepted. OK uses
        // them up, so none are left waiting.
        QVERIFY(!session::startTexts().has_value());
        QCOMPARE(paths, QStringList({"/srv/Notes/*.txt", "C:\\OLD\\*.*"}));
        QCOMPARE(searches, QStringList({"Cat", "dog"}));
        QCOMPARE(replacements, QStringList({"Mouse"}));
        QCOMPARE(path, QStringLiteral("/srv/Notes/*.txt"));
        QCOMPARE(search, QStringLiteral("Cat"));
        QCOMPARE(rep, QStringLiteral("Mouse"));
        QVERIFY(ignore);
        QVERIFY(!prompt);  // y was 1: do not ask
        QVERIFY(recurse);
    }

    void okPutsTheValuesFirstAndKeepsTwentyInAPrivateFile()
    {
        session::Memory m;
        for (int i = 0; i < 25; ++i) m.searches << QStringLiteral("old%1").arg(i);
        // Takes the place of "old3", so the typed text is already in the history, but not at its
        // front.
        m.searches[3] = "needle";
        QVERIFY(session::writeMemory(m));
        iniRecord("*.*");
        session::startFromMemory(engine::runRequest(), true);
        whenDialogRuns([&](zFormDialog* d) {
            auto* search = qobject_cast<QLineEdit*>(d->controlWidget(107));
            // The field may already offer the newest remembered string, here "old0". It is emptied
            // first so that the typed text is all it holds.
            search->clear();
            type(search, "needle");
            qobject_cast<QLineEdit*>(d->controlWidget(106))->setText("/data/Reports");
            qobject_cast<QCheckBox*>(d->controlWidget(112))->setChecked(true);
            button(d, 1)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        const std::string file = session::memoryFile();
        struct stat info {};
        // lstat looks at the entry itself and not at what a link points to, so this also describes
        // the file as written.
        QCOMPARE(::lstat(file.c_str(), &info), 0);
        // The mask removes the file type bits from st_mode and leaves the permissions: read and
        // write for the owner, nothing for others.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        const session::Memory back = session::readMemory();
        // Of 25 strings "needle" moves to the front, followed by old0 to old2 and old4 to old19,
        // which makes 20. The entries old20 to old24 fall off the end.
        QCOMPARE(back.searches.size(), session::historyLength);
        QCOMPARE(back.searches.first(), QStringLiteral("needle"));
        QCOMPARE(back.searches.count("needle"), 1);  // moved to the front, not doubled
        QCOMPARE(back.searches[1], QStringLiteral("old0"));
        QCOMPARE(back.paths.first(), QStringLiteral("/data/Reports"));
        QVERIFY(back.options.has_value());
        QCOMPARE((*back.options)[3], short(1));  // test mode
        // The new contents are first written under a temporary name with ".new-" in it. After a
        // successful write no such file may remain beside the real one.
        QVERIFY(!QDir(state.path() + "/korvex").entryList({"*.new-*"}, QDir::Files).size());
    }

    // Each value the INI gives wins when it changed since the last session
    // (or was never seen); otherwise the last session's value is kept.
    void theIniWinsWhereItChangedSince_data()
    {
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("iniNow");
        QTest::addColumn<short>("iniIgnoreSeen");
        QTest::addColumn<short>("iniIgnoreNow");
        QTest::addColumn<bool>("iniMaxSeen");
        QTest::addColumn<bool>("iniMaxNow");
        QTest::addColumn<QString>("path");
        QTest::addColumn<short>("ignore");
        QTest::addColumn<bool>("maximized");
        // With the INI the same as last time, the user's last values hold: the remembered path,
        // ignore case at 1 although the INI says 0, and a window that is not maximized although
        // the INI says so.
        QTest::newRow("nothing changed")
            << "*.*"
            << "*.*" << short(0) << short(0) << true << true << "/srv/Notes/*.txt" << short(1) << false;
        // Each value is judged on its own: the new INI path is taken, while ignore case and the
        // window still come from the last session.
        QTest::newRow("the path changed") << "*.*"
                                          << "C:\\NEW\\*.TXT" << short(0) << short(0) << true << true
                                          << "C:\\NEW\\*.TXT" << short(1) << false;
        QTest::newRow("ignore case changed")
            << "*.*"
            << "*.*" << short(0) << short(1) << true << true << "/srv/Notes/*.txt" << short(1) << false;
        QTest::newRow("ignore case set off")
            << "*.*"
            << "*.*" << short(1) << short(0) << true << true << "/srv/Notes/*.txt" << short(0) << false;
        // The INI went from false to true, so true is taken over the remembered normal size.
        QTest::newRow("OPENMAXIMIZED changed")
            << "*.*"
            << "*.*" << short(0) << short(0) << false << true << "/srv/Notes/*.txt" << short(1) << true;
    }

    void theIniWinsWhereItChangedSince()
    {
        QFETCH(QString, seen);
        QFETCH(QString, iniNow);
        QFETCH(short, iniIgnoreSeen);
        QFETCH(short, iniIgnoreNow);
        QFETCH(bool, iniMaxSeen);
        QFETCH(bool, iniMaxNow);
        QFETCH(QString, path);
        QFETCH(short, ignore);
        QFETCH(bool, maximized);
        // The remembered ignore flag is set to the opposite of what the INI showed then. With an
        // unchanged INI the two can therefore be told apart: seen 0 and still 0 must give the
        // user's 1.
        session::Memory m = lastSession(seen.toUtf8().constData());
        (*m.iniOptions)[0] = iniIgnoreSeen;
        (*m.options)[0] = iniIgnoreSeen == 0 ? 1 : 0;  // the user turned it round last time
        m.iniMaximized = iniMaxSeen;
        QVERIFY(session::writeMemory(m));
        iniRecord(iniNow.toUtf8().constData());
        // Has to follow iniRecord(), which resets the options, and precede startFromMemory(),
        // which compares this value with the one remembered.
        engine::runRequest().options.ignorecase = iniIgnoreNow;
        session::startFromMemory(engine::runRequest(), iniMaxNow);
        QCOMPARE(QString::fromUtf8(engine::runRequest().params.kvwpath), path);
        QCOMPARE(engine::runRequest().options.ignorecase, ignore);
        QCOMPARE(session::opensMaximized(), maximized);
        // The last strings wait for the dialog: Begin opens it first.
        QCOMPARE(QByteArray(engine::runRequest().params.kvwsearch), QByteArray());
        QVERIFY(session::startTexts().has_value());
        QCOMPARE(session::startTexts()->search, QStringLiteral("Cat"));
    }

    // A file another user could have written or swapped in steers nothing.
    void aFileNotTheUsersOwnAndPrivateIsIgnored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("readable by others") << "mode 0644";
        QTest::newRow("a link to a private file") << "link";
        QTest::newRow("another user's") << "owner";
        QTest::newRow("not ours at all") << "garbage";
    }

    void aFileNotTheUsersOwnAndPrivateIsIgnored()
    {
        QFETCH(QString, how);
        // Every case begins with a file that would be accepted, so the change made below is the
        // sole reason for refusing it.
        QVERIFY(session::writeMemory(lastSession("*.*")));
        const std::string file = session::memoryFile();
        if (how == "mode 0644") {
            QCOMPARE(::chmod(file.c_str(), 0644), 0);
        } else if (how == "link") {
            // Renaming keeps owner and mode, so the link's target would still pass as a private
            // file. It is the link in the file's place that has to be refused.
            const std::string elsewhere = state.path().toStdString() + "/planted";
            QCOMPARE(::rename(file.c_str(), elsewhere.c_str()), 0);
            QCOMPARE(::symlink(elsewhere.c_str(), file.c_str()), 0);
        } else if (how == "owner") {
            // Only a privileged user can give a file away. Root can also read it whatever its
            // mode, so the refusal then rests on the owner and not on a failed open.
            if (::geteuid() != 0) QSKIP("needs root to give the file to another user");
            QCOMPARE(::chown(file.c_str(), 4242, 4242), 0);
        } else {
            QFile f(QString::fromStdString(file));
            // Truncating keeps owner and permissions, so the contents alone are wrong here. The
            // file is closed at the end of the block, before it is read.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[1, 2");
        }
        iniRecord("*.*");
        session::startFromMemory(engine::runRequest(), true);
        QCOMPARE(QByteArray(engine::runRequest().params.kvwsearch), QByteArray());
        // This is where a wrongly accepted file would show: the remembered flag is 1, and the
        // INI's 0 is unchanged since, so the 1 would have been taken over.
        QCOMPARE(engine::runRequest().options.ignorecase, short(0));
        QVERIFY(session::memory().paths.isEmpty());
        QVERIFY(session::memory().options == std::nullopt);
        ::unlink(file.c_str());
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QVERIFY(session::writeMemory(lastSession("*.*")));
        // The temporary name is taken by something that cannot be removed as a file.
        const QString blocker =
            QString::fromStdString(session::memoryFile()) + ".new-" + QString::number(::getpid());
        // A folder that is not empty can be neither unlinked nor removed by rmdir. The name
        // carries the process number, so it matches the one this process uses for its own
        // temporary file.
        QVERIFY(QDir().mkpath(blocker + "/inside"));
        session::Memory other;
        other.searches = {"lost"};
        QVERIFY(!session::writeMemory(other));
        // The refused write must leave the earlier file whole, with "Cat" still first and no trace
        // of "lost".
        QCOMPARE(session::readMemory().searches.first(), QStringLiteral("Cat"));
        // All tests run in one process and so share the temporary name. Left in place, the folder
        // would make later writes fail too, and init() removes just the memory file.
        QDir(blocker).removeRecursively();
    }

    void theWindowOpensWhereItWasLeft()
    {
        // Closing the window stores its place, so this has to come before writeMemory() or it
        // would overwrite the session prepared here.
        closeMainWindow();
        QVERIFY(session::writeMemory(lastSession("*.*")));
        iniRecord("*.*");
        session::startFromMemory(engine::runRequest(), true);
        // The window is made after startFromMemory(), because it takes its size from what was
        // remembered. It is put into the shell so that closeMainWindow() finds it.
        ui::shell().mWin = new DMain(nullptr, 502);
        QApplication::processEvents();
        QVERIFY(!ui::shell().mWin->isMaximized());
        // Compares with the size set by lastSession(), not with the 700 by 500 that the other
        // tests open with.
        QCOMPARE(ui::shell().mWin->QWidget::size(), QSize(600, 400));
        ui::shell().mWin->resize(640, 420);
        QApplication::processEvents();
        // The resized window is written out on closing, which the next lines read back from the
        // file.
        closeMainWindow();
        const session::Memory back = session::readMemory();
        QVERIFY(back.window.has_value());
        QCOMPARE(back.window->size(), QSize(640, 420));
        QVERIFY(!back.maximized);
        // Gives the shell an open window again, as the shared set-up left it and cleanupTestCase()
        // expects.
        openMainWindow(700, 500);
    }
};

QTEST_MAIN(SessionMemoryTest)
#include "session_memory_test.moc"
