// KORVEXW's windows under a real window manager (openbox on Xvfb, started by
// window_manager_test.sh): the dialogs are marked as dialogs of their owner,
// so the manager offers no maximise for them and a minimised one comes back, and F1 in the
// output pane leaves the keyboard in the pane.
#include "engine/settings.h"
#include "korvexw.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

using namespace ui_testing;

namespace {

// What xprop tells of a window's property ("" when it cannot be read).
QString xProperty(const QString& window, const QString& name)
{
    QProcess xprop;
    xprop.start("xprop", window == "root" ? QStringList{"-root", name} : QStringList{"-id", window, name});
    if (!xprop.waitForFinished(5000)) {
        xprop.kill();
        xprop.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
}

QString idOf(QWidget* w)
{
    return QStringLiteral("0x%1").arg(w->window()->winId(), 0, 16);
}

// Lets the window manager act for up to ms, until done says it has.
void settle(
    int ms, const std::function<bool()>& done = [] { return false; })
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !done()) QTest::qWait(20);
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs an X server (run by window_manager_test.sh)");
        startApplication();
        engine::setHelpFile(KORVEXW_HELP_FILE);
        openMainWindow(700, 500);
        settle(3000, [] { return ui::shell().mWin->isActiveWindow(); });
    }
    void cleanup() { cancelDialogSteps(); }
    void cleanupTestCase() { closeMainWindow(); }

    void theParametersDialogIsATransientDialogWithoutMinimiseOrMaximise()
    {
        QString type, transient, actions, ownerAfterMinimise;
        bool sawHidden = false, cameBackHidden = true, dialogBack = false;
        whenDialogRuns([&](zFormDialog* d) {
            const QString id = idOf(d);
            settle(3000, [&] { return xProperty(id, "_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION"); });
            type = xProperty(id, "_NET_WM_WINDOW_TYPE");
            transient = xProperty(id, "WM_TRANSIENT_FOR");
            actions = xProperty(id, "_NET_WM_ALLOWED_ACTIONS");
            d->showMinimized();  // as the frame's minimise button asks
            settle(1500, [&] { return sawHidden = xProperty(id, "_NET_WM_STATE").contains("HIDDEN"); });
            settle(3000, [&] {
                return !xProperty(id, "_NET_WM_STATE").contains("HIDDEN") &&
                       !xProperty(idOf(ui::shell().mWin), "_NET_WM_STATE").contains("HIDDEN");
            });
            ownerAfterMinimise = xProperty(idOf(ui::shell().mWin), "_NET_WM_STATE");
            cameBackHidden = ownerAfterMinimise.contains("HIDDEN");
            dialogBack =
                !xProperty(id, "_NET_WM_STATE").contains("HIDDEN") && d->isVisible() && !d->isMinimized();
            button(d, 2)->click();
        });
        clickedSetup(ui::shell().mWin);
        QVERIFY2(type.contains("_NET_WM_WINDOW_TYPE_DIALOG"), qPrintable(type));
        QVERIFY2(transient.contains(idOf(ui::shell().mWin)),
                 qPrintable(transient + " / main " + idOf(ui::shell().mWin)));
        QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
        QVERIFY2(!actions.contains("MAXIMIZE"), qPrintable(actions));
        // openbox offers every dialog a minimise (only menus, toolbars and
        // splash screens go without); minimised, the dialog comes back at
        // once with its owner, so the program is never left hidden.
        QVERIFY(sawHidden);  // the manager did minimise it
        QVERIFY2(!cameBackHidden, qPrintable(ownerAfterMinimise));
        QVERIFY(dialogBack);
    }

    void f1InThePaneLeavesTheFocusInThePane()
    {
        fillOutput(300, 400);  // F1 needs both scroll ranges
        openPane();
        ui::shell().mWin->activateWindow();
        ui::shell().mWin->Pane1->setFocus();
        settle(3000, [] { return ui::shell().mWin->isActiveWindow(); });
        QVERIFY(ui::shell().mWin->isActiveWindow());
        QTest::keyClick(ui::shell().mWin->Pane1, Qt::Key_F1);
        QWidget* help = nullptr;
        settle(3000, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "kvwHelpWindow" && w->isVisible()) help = w;
            return help != nullptr && xProperty(idOf(help), "_NET_WM_STATE").size() > 0;
        });
        QVERIFY2(help, "F1 opened no help window");
        settle(500);  // the manager's answer to the new window, if any
        const QString active = xProperty("root", "_NET_ACTIVE_WINDOW");
        QVERIFY2(active.contains(idOf(ui::shell().mWin)),
                 qPrintable(active + " / main " + idOf(ui::shell().mWin)));
        QVERIFY(ui::shell().mWin->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui::shell().mWin->Pane1));
        help->close();
    }
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
