// Giving the path field a folder or a file from the desktop: the folder
// chooser behind "&Browse…", and drops on the field and on the window.
#include "engine/search_run.h"
#include "path_drop.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>

using namespace ui_testing;

namespace {

// Control 106 is the dialog's path field. The cast gives null when that control is not a line
// edit, and the tests use the result as it comes, so the number has to stay in step with the
// dialog.
QLineEdit* pathField(zFormDialog* d)
{
    return qobject_cast<QLineEdit*>(d->controlWidget(106));
}

// Drops the urls on target as the desktop does; true when it was taken.
bool drop(QWidget* target, const QList<QUrl>& urls)
{
    // The mime data lives on the stack and serves both events. That is enough because sendEvent
    // returns after the event has been handled.
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the drag gets no drop event, just as on the desktop, so a refusal is
    // reported without touching the target further.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

}  // namespace

// The main window opened in initTestCase serves all the tests here. What changes from test to test
// is the engine's run request, which init() resets, and the dialog steps handed to whenDialogRuns,
// which run while the dialog is open.
class PathDropTest : public QObject {
    Q_OBJECT

    QTemporaryDir tree;

private slots:
    void initTestCase()
    {
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath("Notes Folder"));
        QFile file(tree.path() + "/Notes Folder/Todo.TXT");
        QVERIFY(file.open(QIODevice::WriteOnly));
        startApplication();
        openMainWindow(700, 500);
    }
    void init()
    {
        // The pattern "*.txt" is what the folder tests expect to find again behind the folder. One
        // test closes the dialog with OK and so leaves a full file path in the record, which must
        // not reach the next test.
        std::strcpy(engine::runRequest().params.kvwpath, "*.txt");
        engine::runRequest().params.longpath.clear();
        std::strcpy(engine::runRequest().params.kvwsearch, "x");
    }
    void cleanup() { cancelDialogSteps(); }
    void cleanupTestCase() { closeMainWindow(); }

    void thePathMadeOfWhatWasGiven_data()
    {
        QTest::addColumn<QStringList>("dropped");  // "~" is the test's tree
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("path");
        // The last part of the current path decides: "*.txt" holds a wildcard and is put behind
        // the new folder, whereas "place" in the next row holds none and is dropped with the rest.
        QTest::newRow("a folder keeps the pattern") << QStringList{"~/Notes Folder"} << "/old/*.txt"
                                                    << "~/Notes Folder/*.txt";
        QTest::newRow("a folder for a path without pattern") << QStringList{"~/Notes Folder"} << "/old/place"
                                                             << "~/Notes Folder";
        // The pattern is also found behind a backslash, and the slash that already ends the folder
        // is not doubled.
        QTest::newRow("a folder for a DOS pattern") << QStringList{"~/Notes Folder/"} << "C:\\SRC\\*.C"
                                                    << "~/Notes Folder/*.C";
        QTest::newRow("a file: its folder and its name") << QStringList{"~/Notes Folder/Todo.TXT"} << "*.c"
                                                         << "~/Notes Folder/Todo.TXT";
        QTest::newRow("the first local one")
            << QStringList{"https://example.org/a", "~/Notes Folder"} << "*.*"
            << "~/Notes Folder/*.*";
        // An empty result stands for "nothing usable", both here and for a local file that does
        // not exist.
        QTest::newRow("nothing on this machine") << QStringList{"https://example.org/a"} << "*.*"
                                                 << "";
        QTest::newRow("a file that is not there") << QStringList{"~/gone.txt"} << "*.*"
                                                  << "";
    }

    void thePathMadeOfWhatWasGiven()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, current);
        QFETCH(QString, path);
        QList<QUrl> urls;
        // A leading "~" makes a local file URL: mid(1) keeps the slash, so "~/gone.txt" becomes
        // the tree's path plus "/gone.txt". Other strings are parsed as URLs as they stand.
        for (QString d : dropped)
            urls << (d.startsWith("~") ? QUrl::fromLocalFile(tree.path() + d.mid(1)) : QUrl(d));
        path.replace("~", tree.path());
        QCOMPARE(pathdrop::pathForDrop(urls, current), path);
    }

    void aDropOnTheFieldFillsThePath()
    {
        QString text, afterForeign;
        // Starts as true so that the check below also fails when the dialog step did not run at
        // all.
        bool foreignTaken = true;
        whenDialogRuns([&](zFormDialog* d) {
            foreignTaken = drop(pathField(d), {QUrl("https://example.org/x")});
            afterForeign = pathField(d)->text();
            drop(pathField(d), {QUrl::fromLocalFile(tree.path() + "/Notes Folder")});
            text = pathField(d)->text();
            button(d, 2)->click();
        });
        // The dialog runs inside this call, so the locals the step captured by reference are still
        // alive. The checks come afterwards because a failing QVERIFY in the lambda would leave
        // just the lambda, not the test.
        clickedSetup(ui::shell().mWin);
        QVERIFY(!foreignTaken);
        QCOMPARE(afterForeign, QStringLiteral("*.txt"));
        QCOMPARE(text, tree.path() + "/Notes Folder/*.txt");
    }

    void aDropOnTheWindowOpensTheDialogWithThePath()
    {
        QString text;
        whenDialogRuns([&](zFormDialog* d) {
            text = pathField(d)->text();
            button(d, 1)->click();
        });
        QVERIFY(drop(ui::shell().mWin, {QUrl::fromLocalFile(tree.path() + "/Notes Folder/Todo.TXT")}));
        // The dialog may open from the event loop after the drop has returned, so the comparison
        // is retried while events are processed.
        QTRY_COMPARE(text, tree.path() + "/Notes Folder/Todo.TXT");
        QCOMPARE(QString::fromUtf8(engine::runRequest().params.kvwpath),
                 tree.path() + "/Notes Folder/Todo.TXT");
    }

    void browseChoosesAFolder()
    {
        QString text, caption;
        bool chooserOpened = false;
        whenDialogRuns([&](zFormDialog* d) {
            QPushButton* browse = nullptr;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Browse…")) browse = b;
            // The timer is set before the click because click() does not return while the chooser
            // is open. The lambda then runs inside the chooser's own event loop.
            QTimer::singleShot(20, [&] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!chooser) return;
                chooserOpened = true;
                caption = chooser->windowTitle();
                chooser->setDirectory(tree.path() + "/Notes Folder");  // accepted as it stands
                // accept() is protected in QFileDialog, and invoking it by name gets round that.
                QMetaObject::invokeMethod(chooser, "accept");
            });
            QVERIFY(browse);
            browse->click();
            text = pathField(d)->text();
            button(d, 2)->click();
        });
        clickedSetup(ui::shell().mWin);
        QVERIFY(chooserOpened);
        QCOMPARE(caption, QStringLiteral("Choose a Folder to Search"));
        QCOMPARE(text, tree.path() + "/Notes Folder/*.txt");
    }

    void everyMnemonicOfTheDialogIsItsOwn()
    {
        QStringList letters;
        whenDialogRuns([&](zFormDialog* d) {
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
                const qsizetype at = b->text().indexOf('&');
                // An ampersand at the very end marks no letter. Letters are lowered because
                // mnemonics ignore case: "&Browse…" adds "b".
                if (at >= 0 && at + 1 < b->text().size()) letters << b->text().mid(at + 1, 1).toLower();
            }
            button(d, 2)->click();
        });
        clickedSetup(ui::shell().mWin);
        // Guards the next check, which an empty list would pass with 0 equal to 0. A letter used
        // twice makes the set smaller than the list.
        QVERIFY(letters.contains("b"));
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }
};

QTEST_MAIN(PathDropTest)
#include "path_drop_test.moc"
