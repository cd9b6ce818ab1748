// Action / Save Output As: the output list written to a text file, one line
// of it a line of the file, as the printout shows it (no colours). The file
// is written beside its place under another name and put in place only when
// all of it is on the disk, so an existing file is either kept as it was or
// replaced whole.
#pragma once

#include <QString>

// Writes the list to path; false with a message in error when it could not.
bool saveOutput(const QString& path, QString& error);

// (Written by hand, not through QSaveFile: that class takes a write the
// disk cut short for a whole file.)

// The command: asks for the file, writes it, tells the user how it went.
void saveOutputAs();
