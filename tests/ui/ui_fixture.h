// What the tests of KORVEXW's windows share: the application with the
// program's resources, a main window, and a way to act inside a modal dialog.
#pragma once

#include "korvex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QPushButton;
class QTemporaryDir;
class QWidget;

namespace ui_testing {

// The application object, KORVEXW's resources, the engine's port and the
// colour table; made once per test program.
void startApplication();

// A main window in its normal size, with the given outer size; the previous
// one, if any, is deleted first.
DMain* openMainWindow(int width, int height);
void closeMainWindow();

// Runs step once the next modal dialog is running; the dialog keeps running
// afterwards unless step ends it.
void whenDialogRuns(std::function<void(zFormDialog*)> step);
// Forgets every step that has not run yet (call it at the end of each test).
void cancelDialogSteps();

// Types text into a widget as key presses (any characters).
void type(QWidget* widget, const QString& text);

// The push button with a template id.
QPushButton* button(zFormDialog* dialog, int id);

// Empties the output list and adds lines of the given text lengths, each an
// information line.
void fillOutput(int lines, int length);

// Every line of the output pane as it shows now, without the empty rows below
// the last line.
QList<QByteArray> paneRows();

// A file's bytes; "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);
// Writes bytes as a file's whole content; false when they could not all be
// written.
bool writeFile(const QString& path, const QByteArray& bytes);

// Writes the files (each a name and its bytes) into tree and maps tree as
// drive C:; false when the folder was not made or any of it failed.
bool mapAsDriveC(const QTemporaryDir& tree, const QList<std::pair<QString, QByteArray>>& files);

}  // namespace ui_testing
