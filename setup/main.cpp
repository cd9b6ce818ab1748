// The SETUP program: starts the desktop layer and runs the installer from
// the directory it was started from.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <string>

#include "dos/paths.h"
#include "resources/setup/setup_resources.h"
#include "setup.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setResourceScript(setupResourceScript());

    // The program's own path as it was started (a link to the program counts
    // as the program, so a distribution directory may hold a link).
    QString started = QString::fromLocal8Bit(argv[0]);
    if (!started.contains(u'/')) started = QCoreApplication::applicationFilePath();
    const std::string host = QFileInfo(started).absoluteFilePath().toStdString();
    std::string dosPath;
    if (dos::toDosPath(host, dosPath) != 0) dosPath.clear();

    static char instanceTag;
    return setupMain(reinterpret_cast<HINSTANCE>(&instanceTag), dosPath.c_str(), SW_SHOWNORMAL);
}
