// The process entry of a program on the layer: the application object, the
// program's resources, then the program's own zApp::main.
#include "zapp/zapp.h"

#include <cstdio>

int main(int argc, char** argv)
{
    zApp application(argc, argv);
    QString error;
    if (!application.loadResources(zApp::defaultResources(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    application.main();
    return 0;
}
