// Opening a listed record in the user's editor, at its line.
//
// Which editor: the EDITOR setting of KORVEXW.INI (a command in which %f
// stands for the file and %l for the line, e.g. "kate --line %l %f"); else
// $VISUAL or $EDITOR, when it is an editor that runs in a terminal, in a
// terminal window; else the desktop's program for the file (xdg-open), which
// takes no line. The command is split into words first and %f and %l are
// put into single words after that, and it starts without a shell, so no
// file name can become more than the one argument it is.
#pragma once

#include <string>
#include <vector>

// What a line of the output list opens: a record its file at its line, a
// file's heading or a names-only line its file at line 1.
struct RecordTarget {
    std::string path;  // host path of the file; empty: the line opens nothing
    long line = 1;
};
RecordTarget recordTarget(long entry);

// Where the command comes from.
struct EditorChoice {
    std::string setting;         // EDITOR= of the settings file
    std::string visual, editor;  // $VISUAL, $EDITOR
    std::string terminal;        // the terminal program (x-terminal-emulator), "" when there is none
};
EditorChoice currentEditorChoice();

// The program and its arguments that open path at line.
std::vector<std::string> editorCommand(const EditorChoice& choice, const std::string& path, long line);

// Starts the editor for the list entry; tells the user when it cannot.
void openRecord(long entry);
