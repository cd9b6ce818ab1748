// A SETUP run stopped in the middle of a copy, as a kill or a run still
// going would leave it: its dialogs are answered as a user would answer
// them, then, while the progress dialog asks whether to cancel (half the
// file written beside its target), the process is killed ("kill") or waits
// until it is ("hold", after "held" on stdout).
//   setup_killed_run DRIVE-C-FOLDER DESTINATION kill|hold
#include <QApplication>

#include <csignal>
#include <cstdio>
#include <deque>
#include <string>
#include <unistd.h>

#include "dos/drives.h"
#include "resources/setup/setup_resources.h"
#include "setup.h"
#include "setup_driver.h"
#include "windows/testing.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4 || !setResourceScript(setupResourceScript()) || dos::setDriveTable({{'C', argv[1]}}) != 0)
        return 2;
    const bool hold = std::string(argv[3]) == "hold";
    setupdriver::Steps steps = {
        {"dlg_Welcome", setupdriver::click(1)},
        {"dlg_InstallTo", setupdriver::typeAndContinue(QString::fromLocal8Bit(argv[2]))}};
    setupdriver::answerInTurn(steps);
    winlayer::testing::setModelessHook(
        [](HWND dialog, const std::string&) { setupdriver::click(2)(dialog); });
    winlayer::testing::setMessageBoxHook([hold](HWND, const std::string&, const std::string& caption, UINT) {
        if (caption.rfind("Exit ", 0) != 0) return IDOK;
        if (!hold) ::raise(SIGKILL);
        std::puts("held");
        std::fflush(stdout);
        for (;;) ::pause();
    });
    return setupMain(nullptr, "C:\\DIST\\SETUP.EXE", SW_SHOWNORMAL);
}
