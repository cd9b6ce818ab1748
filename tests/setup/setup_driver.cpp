/*
 * Builds closures that send Qt mouse and key events to the widgets behind window handles, and
 * installs a dialog hook that plays them from the caller's queue. The hook acts when the dialog's
 * name matches the queue's front; otherwise it returns false and leaves the queue as it is, so the
 * steps are used strictly in order.
 */
#include "setup_driver.h"

#include <QLineEdit>
#include <QtTest>

#include "windows/testing.h"

namespace setupdriver {

Action click(int id)
{
    return [id](HWND dialog) {
        QTest::mouseClick(winlayer::testing::widgetOf(GetDlgItem(dialog, id)), Qt::LeftButton);
    };
}

Action key(Qt::Key k)
{
    return [k](HWND dialog) { QTest::keyClick(winlayer::testing::widgetOf(dialog), k); };
}

Action closeBox()
{
    return [](HWND dialog) { winlayer::testing::widgetOf(dialog)->close(); };
}

Action typeAndContinue(const QString& path)
{
    return [path](HWND dialog) {
        auto* edit = qobject_cast<QLineEdit*>(winlayer::testing::widgetOf(GetDlgItem(dialog, 101)));
        edit->clear();
        QTest::keyClicks(edit, path);
        QTest::mouseClick(winlayer::testing::widgetOf(GetDlgItem(dialog, 1)), Qt::LeftButton);
    };
}

void answerInTurn(Steps& steps)
{
    winlayer::testing::setDialogHook([&steps](HWND dialog, const std::string& name) {
        if (steps.empty() || steps.front().first != name) return false;
        // Copied and popped before it runs: pop_front destroys the stored pair, and a dialog
        // opened by the action itself has to meet the next step.
        const Action act = steps.front().second;
        steps.pop_front();
        act(dialog);
        return true;
    });
}

std::string textOf(HWND window)
{
    char text[300];
    GetWindowText(window, text, sizeof text);
    return text;
}

}  // namespace setupdriver
