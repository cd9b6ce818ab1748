// The start of the SETUP program, once the desktop layer is up: the drive
// table the user set, then the installer run from the directory it was
// started from.
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <string>

#include "dos/drive_setting.h"
#include "dos/paths.h"
#include "setup.h"

int runSetupProgram(const char* startedAs)
{
    std::string error;
    if (!dos::applyDriveSettingFromEnvironment(error)) {
        std::fprintf(stderr, "SETUP: %s\n", error.c_str());
        return 1;
    }
    // The program's own path as it was started (a link to the program counts
    // as the program, so a distribution directory may hold a link).
    QString started = QString::fromLocal8Bit(startedAs ? startedAs : "");
    if (!started.contains(u'/')) started = QCoreApplication::applicationFilePath();
    const std::string host = QFileInfo(started).absoluteFilePath().toStdString();
    std::string dosPath;
    if (dos::toDosPath(host, dosPath) != 0) dosPath.clear();

    static char instanceTag;
    return setupMain(reinterpret_cast<HINSTANCE>(&instanceTag), dosPath.c_str(), SW_SHOWNORMAL);
}
