// The SETUP program: starts the desktop layer and runs the installer.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "resources/setup/setup_resources.h"
#include "setup.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// Without a display the desktop layer gives up inside the application
// object, by aborting the process; the installer ends instead with a word
// to the user and the exit code of a run that never began.
void endWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (qtHandler) qtHandler(type, context, message);
        return;
    }
    std::fputs("SETUP needs a graphical desktop, and none could be reached: start it from a desktop "
               "session (DISPLAY or WAYLAND_DISPLAY).\n",
               stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[])
{
    qtHandler = qInstallMessageHandler(endWithoutDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    setResourceScript(setupResourceScript());
    return runSetupProgram(argv[0]);
}
