#include "helppath.h"

QString helpHostPath(const QString& name) { return name; }
