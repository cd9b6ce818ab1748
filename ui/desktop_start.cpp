#include "desktop_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <cstring>
#include <string>

#include "dos/drive_setting.h"
#include "dos/drives.h"
#include "dos/paths.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "help/helpbook.h"
#include "help/helppath.h"
#include "korvex_icon.h"

namespace {

bool hasArgument(const char* argument)
{
    return QCoreApplication::arguments().contains(QString::fromLatin1(argument));
}

QIcon programIcon()
{
    QIcon drawn;
    for (int size : {16, 32, 48, 64, 128, 256}) drawn.addPixmap(QPixmap::fromImage(drawKorvexIcon(size)));
    // The theme's copy, once installed, so the window and the menu show the same picture.
    return QIcon::fromTheme(QStringLiteral("korvex"), drawn);
}

}  // namespace

bool joinDesktop()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvex.KORVEX"));
    QGuiApplication::setWindowIcon(programIcon());
    // A launcher starts programs in a folder of its own choice: from the menu
    // the search starts where the user's files are.
    const bool moved = hasArgument("--home") && QDir::setCurrent(QDir::homePath());
    std::string error;
    if (!dos::applyDriveSettingFromEnvironment(error)) {
        std::fprintf(stderr, "KORVEXW: %s\n", error.c_str());
        return false;
    }
    // The DOS view takes its current directory from the host's, which has changed.
    if (moved && !std::getenv("KORVEX_DRIVES")) dos::resetDriveTable();
    return true;
}

void findInstalledHelp()
{
    if (engine::settings().kpath[0] && std::strncmp(engine::settings().helpFileName, engine::settings().kpath,
                                                    std::strlen(engine::settings().kpath)) == 0)
        return;
    const QFileInfo installed(QCoreApplication::applicationDirPath() + "/../share/korvex/KORVEXW.HLP");
    if (!installed.isFile() || !installed.isReadable()) return;
    const std::string host = installed.canonicalFilePath().toStdString();
    std::string dosPath;
    // A folder no drive reaches is named by its host path, which the help engine takes too.
    if (dos::toDosPath(host, dosPath) != 0) dosPath = host;
    engine::setHelpFile(dosPath.c_str());
}

bool reportWhere(int* code)
{
    if (!hasArgument("--where")) return false;
    const QString host = helpHostPath(QString::fromLocal8Bit(engine::settings().helpFileName));
    const HelpReadResult help = readHelpFile(host);
    std::printf("help file: %s (%s)\n", engine::settings().helpFileName,
                help.book ? qPrintable("read from " + host) : qPrintable("cannot be read: " + help.error));
    std::printf("start path: %s\n", engine::runRequest().params.kvwpath);
    std::printf("current directory: %s\n", QDir::currentPath().toLocal8Bit().constData());
    *code = help.book ? 0 : 1;
    return true;
}
