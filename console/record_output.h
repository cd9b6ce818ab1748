// The listing in the forms other programs read: PATH:TEXT per record
// (--no-heading), PATH:LINE:COLUMN:TEXT per occurrence (--vimgrep), or JSON
// Lines in the begin/match/context/end/summary messages that search tools
// exchange (--json). It works from the source each line carries
// (engine/line_source.h); the lines without one are left to the caller.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/line_source.h"
#include "line_format.h"

enum class OutputForm {
    headings,  // each file's heading, its records below it, its summary (the pane's form)
    flat,      // --no-heading: PATH:TEXT (PATH:N:TEXT with -n), as grep prints it
    vimgrep,   // --vimgrep: PATH:LINE:COLUMN:TEXT for each occurrence
    json,      // --json: one JSON message per line
};

class RecordOutput {
public:
    // rewriting: a run that changes files, whose JSON tells each change as a match.
    RecordOutput(OutputForm form, bool lineNumbers, bool context, bool rewriting);

    // What to write to standard output for a line with that source and those
    // attributes (its text as the list shows it); nullopt when the line is
    // not the form's to write (the caller writes it as today).
    std::optional<std::string> lineFor(const engine::LineSource& source, const LineAttrs& attrs,
                                       std::string_view shown, const LineStyle& style);

    // --json: the final summary message, after the last file.
    std::string summary() const;

private:
    struct Stats {
        long searches = 0;
        long searchesWithMatch = 0;
        long long bytesPrinted = 0;
        long matchedLines = 0;
        long matches = 0;
    };

    static nlohmann::ordered_json statsOf(const Stats& stats, std::chrono::steady_clock::duration elapsed);
    std::string jsonLine(const engine::LineSource& source);
    std::string flatLine(const engine::LineSource& source, const LineAttrs& attrs, std::string_view shown,
                         const LineStyle& style);

    OutputForm form_;
    bool lineNumbers_;
    bool context_;
    bool rewriting_;
    std::string lastFile_;  // the file of the last record written
    bool wroteRecord_ = false;
    Stats total_, file_;
    long lastMatchedLine_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point fileStarted_;
};
