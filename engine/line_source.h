// Where an output-list line comes from, for a front end that shows the
// listing in another form than the pane's (file:line:text, JSON, ...): the
// file, the record's number and place, all its occurrences. A run attaches one
// to its lines only when asked (Options::describe), and always to context
// records and to the gaps between their groups, which look like no other line.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct LineSource {
    enum class Role {
        heading,  // "**** File ... ****": a file's records follow
        match,    // a matching record, as the file holds it
        context,  // a record listed around a matching one (-A, -B, -C)
        gap,      // "--": the next group of records does not touch the one before
        preview,  // a rewriting run's record as the change would make it
        change,   // "Replaced." / "Deleted.": one change made
        fileEnd,  // the file's summary: its records are over
    };
    struct Span {
        int start = 0;  // bytes into text
        int end = 0;
    };

    Role role = Role::match;
    std::string file;         // the file as the run shows it
    long line = 0;            // the record's number in the file, from 1
    long long offset = -1;    // bytes of the file before the record; -1 when not known
    std::string text;         // the record as read (CRs dropped), its line feed included
    std::vector<Span> spans;  // every occurrence in text, in order (a change: the one changed)
    std::string replacement;  // a change: the text that took the occurrence's place ("" deleted)
    long hits = 0;            // fileEnd: the file's matching records
};

using LineSourcePtr = std::shared_ptr<const LineSource>;

}  // namespace engine
