// The process entry of a program on the layer: the application object, the
// program's resources, then the program's own zApp::main.
#include "zapp/zapp.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string programName;
QtMessageHandler usualHandler = nullptr;
// What the desktop layer says while it starts, held back until it is up:
// without a display it would end with its own warnings and the advice to
// reinstall, then abort the process, where one line says what is wrong.
std::vector<QByteArray> startMessages;

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        startMessages.push_back(qFormatLogMessage(type, context, message).toLocal8Bit());
        return;
    }
    std::fprintf(stderr,
                 "%s needs a graphical desktop, and none could be reached: start it from a desktop session "
                 "(DISPLAY or WAYLAND_DISPLAY).\n",
                 programName.c_str());
    std::_Exit(1);
}

std::string baseName(const char* path)
{
    if (!path || !*path) return "The program";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv)
{
    programName = baseName(argc > 0 ? argv[0] : nullptr);
    usualHandler = qInstallMessageHandler(holdOrEnd);
    zApp application(argc, argv);
    qInstallMessageHandler(usualHandler);
    for (const QByteArray& line : startMessages) std::fprintf(stderr, "%s\n", line.constData());
    startMessages.clear();

    QString error;
    if (!application.loadResources(zApp::defaultResources(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    application.main();
    return 0;
}
