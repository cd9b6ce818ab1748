// Which part of korvex's output an output-list line belongs to.
#pragma once

class MyString;

enum class LineKind {
    record,   // a record of a file: the match highlighted, or the changed record
    found,    // what was found and done: headings, names, answers, per-file summaries
    closing,  // the walk's closing lines: "No more files." and the count of files examined
    problem,  // a file that could not be opened, read or updated, and where its text is kept
};

// Tells by the line's colour runs and its text, which the engine writes in fixed
// forms: records are the only lines with a split, and the closing and problem
// lines start with texts no heading, name or summary starts with.
LineKind lineKind(const MyString& line);
