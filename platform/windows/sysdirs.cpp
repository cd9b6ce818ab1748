// The layer's own Windows and system directories, under the user's data directory.
#include <QDir>
#include <QString>

#include <cstring>
#include <string>

#include "dos/paths.h"
#include "windows/winapi.h"

namespace {

// Builds the host path of the layer's Windows directory from the environment, creates the
// directory on demand and hands it out as a DOS path. Both public functions go through
// reportDirectory; when neither variable gives a usable base, an empty path runs through to a
// result of 0.
QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
}

UINT reportDirectory(const QString& hostDir, LPSTR out, UINT capacity)
{
    if (hostDir.isEmpty() || !QDir().mkpath(hostDir)) return 0;
    std::string dosPath;
    if (dos::toDosPath(QDir(hostDir).absolutePath().toStdString(), dosPath) != 0 || dosPath.empty()) return 0;
    // A path of 10 characters needs a capacity of 11: given 10, the result is 11 and out stays
    // untouched; given 11, it is 10.
    if (dosPath.size() + 1 > capacity || !out) return UINT(dosPath.size() + 1);
    std::memcpy(out, dosPath.c_str(), dosPath.size() + 1);
    return UINT(dosPath.size());
}

QString windowsHostDir()
{
    const QString home = dataHome();
    return home.isEmpty() ? QString() : home + QStringLiteral("/korvex/WINDOWS");
}

}  // namespace

UINT GetWindowsDirectory(LPSTR out, UINT capacity)
{
    return reportDirectory(windowsHostDir(), out, capacity);
}

UINT GetSystemDirectory(LPSTR out, UINT capacity)
{
    const QString windows = windowsHostDir();
    return reportDirectory(windows.isEmpty() ? QString() : windows + QStringLiteral("/SYSTEM"), out,
                           capacity);
}
