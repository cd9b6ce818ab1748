/*
 * Makes undo records for tests in two ways. One assembles the bytes of a finished record entry by
 * entry, in either hash kind; the other drives the engine's own recording calls while it rewrites
 * a real file. Both take their fingerprints from text in memory. In the second way the order
 * matters: the file is begun, its changes are added, the record is made ready, and only then is
 * the file written.
 */
#include "recorded_rewrite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dos/host_file.h"
#include "engine/undo_format.h"

namespace undo_testing {

namespace {

// A file's records, each with its own line end (a last line may have none).
std::vector<std::string> records(const std::string& bytes)
{
    // Joined again, the pieces give back the same bytes: "a\nb" splits into "a\n" and "b", and
    // empty input gives no records.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
        out.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return out;
}

// Both test frameworks report a test that throws as failed.
void check(bool holds, const std::string& what)
{
    if (!holds) throw std::runtime_error("recorded rewrite: " + what);
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

UndoRunInfo runInfo(long long time, const std::string& search, const std::string& replacement)
{
    UndoRunInfo info;
    info.time = time;
    info.path = "C:\\*.TXT";
    info.search = search;
    info.replacement = replacement;
    // An empty replacement always marks the run as a deleting one.
    info.deleting = replacement.empty();
    return info;
}

// One run over one file with a single change, from the whole of before to the whole of after. The
// fnv form differs in its opening and leaves out the folder and the file's birth time, so those
// fields must stay behind their conditions. The file at host must exist, since its device and
// inode go into the record.
std::string earlierRecord(HashKind kind, const std::string& host, const std::string& shown,
                          const std::string& before, const std::string& after, const std::string& folder)
{
    using undo_format::Fields;
    using undo_format::Tag;
    const bool fnv = kind == HashKind::fnv;
    Fields run, file, change, ready;
    run.u64(1'700'000'000).text("C:\\*.TXT").text("cat").text("dog").u32(0);
    if (!fnv) run.text(folder);
    dos::HostFacts facts;
    check(dos::hostFacts(host, &facts) == 0, host + " cannot be looked at");
    file.u32(1).text(dos::realHostPath(host)).text(shown).u64(facts.id.device).u64(facts.id.inode);
    // A negative birth time means none is known and is written as the format's own mark for that.
    if (!fnv)
        file.u64(facts.bornAt >= 0 ? static_cast<std::uint64_t>(facts.bornAt) : undo_format::unknownTime);
    change.u32(1).u64(0).u64(1).text(before).text(after);
    const FileFingerprint was = printOf(before, kind), is = printOf(after, kind);
    ready.u32(1).u64(static_cast<std::uint64_t>(was.size)).u64(was.hash);
    ready.u64(static_cast<std::uint64_t>(is.size)).u64(is.hash).u64(1);
    return std::string(fnv ? undo_format::fnvOpening : undo_format::opening) +
           undo_format::entry(Tag::run, run.bytes(), kind) +
           undo_format::entry(Tag::file, file.bytes(), kind) +
           undo_format::entry(Tag::change, change.bytes(), kind) +
           undo_format::entry(Tag::ready, ready.bytes(), kind) + undo_format::entry(Tag::ended, "", kind);
}

FileFingerprint printOf(const std::string& bytes, HashKind kind)
{
    FingerprintBuilder print(false, -1, kind);
    print.add(bytes.data(), bytes.size());
    return print.result();
}

std::string rewriteRecorded(const std::string& host, const std::string& shown, const std::vector<Edit>& edits,
                            bool ready)
{
    const std::string before = slurp(host);
    dos::FileId id;
    check(dos::hostFileId(host, &id) == 0, host + " is missing");
    dos::HostFacts facts;
    check(dos::hostFacts(host, &facts) == 0, host + " cannot be looked at");
    beginUndoFile(dos::realHostPath(host), shown, id, facts.bornAt);
    std::string after;
    long long place = 0;
    int line = 0;
    for (const std::string& record : records(before)) {
        ++line;
        std::optional<std::string> becomes = record;
        for (const Edit& e : edits)
            if (e.line == line) becomes = e.becomes;
        if (becomes != record) addUndoChange(place, line, record, becomes.value_or(""));
        after += becomes.value_or("");
        // Advances by the old record's size, so places are offsets into the text before the
        // rewrite, whatever earlier edits added or removed.
        place += static_cast<long long>(record.size());
    }
    // Leaves a record with its changes but no ready mark, and the file untouched.
    if (!ready) return before;
    // Checked before the file is opened for writing: if the record fails, the throw leaves the old
    // text in place.
    check(undoFileReady(printOf(before), printOf(after), static_cast<long>(edits.size())),
          "the record of " + host + " could not be written");
    // In place, as the copy back writes it: the file keeps its inode.
    std::ofstream(host, std::ios::binary | std::ios::in | std::ios::trunc) << after;
    return after;
}

}  // namespace undo_testing
