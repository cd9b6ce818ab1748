// The start of the SETUP program, once the desktop layer is up: the drive
// table the user set, then the installer run from the directory it was
// started from.
#include <QCoreApplication>
#include <QFileInfo>

#include <string>

#include "dos/drive_setting.h"
#include "dos/paths.h"
#include "setup.h"

int runSetupProgram(const char* startedAs)
{
    std::string error;
    if (!dos::applyDriveSettingFromEnvironment(error))
        return stopUnreadableScript("the drives cannot be set (" + error + ")");
    // The program's own path as it was started (a link to the program counts
    // as the program, so a distribution directory may hold a link).
    QString started = QString::fromLocal8Bit(startedAs ? startedAs : "");
    if (!started.contains(u'/')) started = QCoreApplication::applicationFilePath();
    const QFileInfo program(started);
    const std::string host = program.absoluteFilePath().toStdString();
    std::string dosPath;
    if (dos::toDosPath(host, dosPath) != 0)
        return stopUnreadableScript("its folder " + program.absolutePath().toStdString() +
                                    " is on no drive of KORVEX_DRIVES");

    static char instanceTag;
    return setupMain(reinterpret_cast<HINSTANCE>(&instanceTag), dosPath.c_str(), SW_SHOWNORMAL);
}
