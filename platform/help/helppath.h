// Where the help engine finds the file a program names.
#pragma once

#include <QString>

// The host path of the help file a program names. Programs name files as DOS
// paths ("C:\KORVEX\KORVEXW.HLP", or a bare name in the current DOS
// directory); an absolute host path ("/usr/share/...") is taken as it is.
// Empty when a DOS path leads nowhere.
QString helpHostPath(const QString& name);
