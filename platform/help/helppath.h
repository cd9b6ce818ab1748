// Where the help engine finds the file a program names.
#pragma once

#include <QString>

// The host path of the help file called `name` by the program.
QString helpHostPath(const QString& name);
