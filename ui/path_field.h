// The parameters dialog's path field. A path in DOS form keeps the old
// field's rules: capitals, at most 64 characters, the DOS view. A host path
// (/home/me/src/*.c, ./src, ~/notes, a plain relative name) keeps its case
// and may be as long as the host allows; the run searches it by host rules.
#pragma once

#include <QByteArray>

#include <string>

#include "engine/run_state.h"

class QLineEdit;

namespace pathfield {

// The most characters of a DOS path the field takes.
constexpr int dosPathLimit = 64;

// True when the text is to be read in the DOS view: it names a drive or
// holds a backslash, or every path is shown by its DOS name.
bool inDosForm(const QString& text, bool dosNames);

// Puts the field's rules on the line: capitals and 64 characters while the
// text is in DOS form, the text as typed up to the host's limit otherwise.
// A longer text the program puts in stays whole (the user may shorten it).
void applyRules(QLineEdit* field, bool dosNames);
// The program puts a text of this many bytes into the field.
void givenText(QLineEdit* field, qsizetype bytes);

// What the field opens with: the path as last typed.
QByteArray openingText(const engine::Params& params);

// The typed path into the request: a DOS path into kvwpath; a host path
// as typed into kvwpath as far as it fits and, where the run cannot take
// it from there (relative, or too long), made absolute into longpath.
void storeTyped(const QByteArray& typed, engine::Params& params, bool dosNames);

}  // namespace pathfield
