#include "resources/setup/setup_resources.h"

#include <QtGlobal>

const char* setupResourceScript()
{
    // The resources sit in a static library; make sure they are linked in.
    Q_INIT_RESOURCE(setup_resources);
    return ":/setup/setup.rcs";
}
