#include "engine/undo_restore.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>

#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/undo_runs.h"

using undo_format::FieldReader;
using undo_format::Tag;

namespace {

// The fingerprint of bytes taken in order, as fingerprint() (file_scan.h) makes it.
class PrintBuilder {
public:
    void add(const char* bytes, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            hash_ = (hash_ ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        size_ += static_cast<long long>(length);
    }
    FileFingerprint result() const { return FileFingerprint{size_, hash_}; }

private:
    long long size_ = 0;
    std::uint64_t hash_ = 14695981039346656037ull;  // 64-bit FNV-1a
};

constexpr std::size_t blockSize = 1 << 16;

// Reads the file as it is now, in order, from its start; every byte read
// goes into its fingerprint.
class CurrentBytes {
public:
    explicit CurrentBytes(const dos::HostHandle& file) : file_(file) {}

    // The next length bytes into out (nullptr: only looked at); false when
    // the file ended or could not be read before.
    template <class Out>
    bool take(long long length, Out&& out)
    {
        char block[blockSize];
        while (length > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<long long>(length, sizeof block));
            const long got = file_.readAt(block, want, at_);
            if (got <= 0) return false;
            print_.add(block, static_cast<std::size_t>(got));
            out(block, static_cast<std::size_t>(got));
            at_ += got;
            length -= got;
        }
        return true;
    }
    // Whether the next bytes are exactly these.
    bool match(const std::string& expected)
    {
        std::size_t seen = 0;
        bool same = true;
        const bool read = take(static_cast<long long>(expected.size()), [&](const char* b, std::size_t n) {
            same = same && expected.compare(seen, n, b, n) == 0;
            seen += n;
        });
        return read && same;
    }
    // The rest of the file into out.
    template <class Out>
    bool rest(Out&& out)
    {
        while (take(blockSize, out)) {}
        return readFailed() == false;
    }
    bool readFailed() const
    {
        char probe;
        return file_.readAt(&probe, 1, at_) < 0;
    }
    FileFingerprint print() const { return print_.result(); }

private:
    const dos::HostHandle& file_;
    long long at_ = 0;
    PrintBuilder print_;
};

// The old bytes being rebuilt: into a copy (none in test mode), and their fingerprint.
class RebuiltBytes {
public:
    explicit RebuiltBytes(dos::HostHandle* copy) : copy_(copy) {}
    void operator()(const char* bytes, std::size_t length)
    {
        print_.add(bytes, length);
        if (!copy_ || error_) return;
        pending_.append(bytes, length);
        if (pending_.size() >= blockSize) flush();
    }
    int finish()
    {
        flush();
        return error_;
    }
    FileFingerprint print() const { return print_.result(); }

private:
    void flush()
    {
        if (!copy_ || error_ || pending_.empty()) return;
        error_ = copy_->writeAt(pending_.data(), pending_.size(), written_);
        written_ += static_cast<long long>(pending_.size());
        pending_.clear();
    }
    dos::HostHandle* copy_;
    PrintBuilder print_;
    std::string pending_;
    long long written_ = 0;
    int error_ = 0;
};

enum class Outcome {
    restored,      // (in test mode: would be)
    asBefore,      // the file holds its bytes from before the run already
    changedSince,  // it is not what the run wrote: left alone
    failed,        // it could not be restored: why says why
};

struct FileResult {
    Outcome outcome = Outcome::failed;
    std::string why;
};

FileResult failed(std::string why)
{
    return {Outcome::failed, std::move(why)};
}

// One recorded change of a file.
struct Change {
    long long place = 0;
    std::string oldBytes, newBytes;
};

// Reads the changes of one file from its record, in order.
class ChangeReader {
public:
    ChangeReader(const dos::HostHandle& record, const UndoFileRecord& file)
        : entries_(record, file.changesAt), file_(file)
    {}
    bool next(Change& change)
    {
        Tag tag;
        std::string payload;
        while (left_ > 0 && entries_.next(tag, payload)) {
            if (tag != Tag::change) continue;
            FieldReader fields(payload);
            if (fields.u32() != file_.number) continue;
            change.place = static_cast<long long>(fields.u64());
            fields.u64();  // the line, for the reader of the record
            change.oldBytes = fields.text();
            change.newBytes = fields.text();
            --left_;
            return fields.ok();
        }
        return false;
    }

private:
    undo_format::EntryReader entries_;
    const UndoFileRecord& file_;
    long left_ = file_.changes;
};

// The file's fingerprint now.
FileFingerprint printNow(const dos::HostHandle& target)
{
    CurrentBytes now(target);
    if (!now.rest([](const char*, std::size_t) {})) return FileFingerprint();
    return now.print();
}

// Rebuilds the file's old bytes from what it holds now (what the run wrote)
// and its changes. Empty when that worked; else what went wrong.
std::optional<FileResult> rebuild(const dos::HostHandle& target, const dos::HostHandle& record,
                                  const UndoFileRecord& file, RebuiltBytes& out)
{
    CurrentBytes now(target);
    ChangeReader changes(record, file);
    long long oldAt = 0;  // how far the old bytes are rebuilt
    Change change;
    for (long n = 0; n < file.changes; ++n) {
        if (!changes.next(change) || change.place < oldAt) return failed("its record is damaged");
        // Up to the change the file holds its old bytes; there it holds the
        // record as the run wrote it.
        if (!now.take(change.place - oldAt, out) || !now.match(change.newBytes))
            return FileResult{Outcome::changedSince, ""};
        out(change.oldBytes.data(), change.oldBytes.size());
        oldAt = change.place + static_cast<long long>(change.oldBytes.size());
    }
    if (!now.rest(out)) return failed("it cannot be read");
    if (now.print() != file.after) return FileResult{Outcome::changedSince, ""};
    if (out.print() != file.before) return failed("its record does not give back its old bytes");
    return std::nullopt;
}

// A private copy beside the records, for the rebuilt bytes.
int makeCopy(dos::HostHandle& copy, std::string& path)
{
    static long made = 0;
    const std::string folder = undoFolder();
    if (const int error = dos::makeHostFolder(folder)) return error;
    for (int tries = 0; tries < 100; ++tries) {
        path = folder + "/restore-" + std::to_string(dos::hostProcessId()) + "-" + std::to_string(++made) +
               ".tmp";
        const int error = copy.createPrivate(path);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

FileResult restoreFile(const dos::HostHandle& record, const UndoFileRecord& file, bool test)
{
    dos::HostHandle target;
    if (const int error = target.openExisting(file.host, !test)) {
        dos::FileId id;
        // Gone, a link now, or no plain file: not what the run wrote.
        if (dos::hostFileIdentity(file.host, id) != 0 || id != file.id || error == ELOOP || error == EINVAL)
            return {Outcome::changedSince, ""};
        return failed("it cannot be opened for writing (" + dos::hostErrorText(error) + ")");
    }
    dos::HostFacts facts;
    if (target.facts(facts) != 0) return failed("it cannot be read");
    if (facts.id != file.id) return {Outcome::changedSince, ""};
    if (facts.size != file.after.size) {
        // A file whose copy back never happened holds its old bytes still.
        return {printNow(target) == file.before ? Outcome::asBefore : Outcome::changedSince, ""};
    }

    dos::HostHandle copy;
    std::string copyPath;
    if (!test) {
        if (const int error = makeCopy(copy, copyPath))
            return failed("no copy can be made (" + dos::hostErrorText(error) + ")");
    }
    RebuiltBytes out(test ? nullptr : &copy);
    std::optional<FileResult> wrong = rebuild(target, record, file, out);
    if (!wrong) {
        if (const int error = out.finish())
            wrong = failed("no copy can be made (" + dos::hostErrorText(error) + ")");
    }
    if (!wrong && !test) {
        // The file must not have changed while it was read.
        dos::HostFacts again;
        if (target.facts(again) != 0 || again.size != facts.size || again.changedNs != facts.changedNs)
            wrong = FileResult{Outcome::changedSince, ""};
    }
    if (!wrong && !test) {
        if (const int error = copy.sync()) {
            wrong = failed("no copy can be made (" + dos::hostErrorText(error) + ")");
        } else if (const int failure = writeRestoredFile(target, copy, file.before.size)) {
            // The file may be partly written: the copy holds its whole old text.
            return failed("the write failed (" + dos::hostErrorText(failure) + "); its old text is kept in " +
                          copyPath);
        }
    }
    if (!copyPath.empty()) dos::removeHostEntry(copyPath);
    if (wrong) {
        if (wrong->outcome == Outcome::changedSince && printNow(target) == file.before)
            return {Outcome::asBefore, ""};
        return *wrong;
    }
    return {Outcome::restored, ""};
}

// Lists a line; false when the list refused it (the out-of-memory stop has run).
bool say(const std::string& text)
{
    return infoline(text.c_str()) == lineListed;
}

bool heading(const std::string& text)
{
    std::string line = text;
    return addline(line.data(), fileNameColor, -1, -1, -1, -1) == lineListed;
}

std::string timeText(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string quotedText(const std::string& text)
{
    return "\"" + text + "\"";
}

// What the run did, in a few words.
std::string runText(const UndoRunInfo& info)
{
    std::string what = info.path + "  ";
    if (info.deleting)
        what += "delete " + quotedText(info.search);
    else
        what += "replace " + quotedText(info.search) + " with " + quotedText(info.replacement);
    return what;
}

// The run an undo of which takes back, by its number (0: the last one not
// taken back and not going on); nullptr when there is none.
const UndoRunRecord* chosenRun(const std::vector<UndoRunRecord>& runs, int which)
{
    if (which > 0)
        return which <= static_cast<int>(runs.size()) ? &runs[static_cast<std::size_t>(which - 1)] : nullptr;
    for (const UndoRunRecord& run : runs)
        if (!run.takenBack && !run.busy) return &run;
    return nullptr;
}

std::string count(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Takes back the run whose record is open and locked; lists every file.
UndoResult undoRun(dos::HostHandle& record, UndoRunRecord& run, bool test)
{
    if (!heading("**** Undo of the run of " + timeText(run.info.time) + " ****") ||
        !say(" " + runText(run.info)))
        return undoIncomplete;
    if (!run.canBeUndone()) {
        say(run.tooLarge ? " This run cannot be undone: its record would have passed 1 GB"
                         : " This run cannot be undone: its record could not be written");
        return undoIncomplete;
    }
    if (run.filesToRestore() == 0) {
        say("Nothing to undo.");
        return undoNothing;
    }
    long restored = 0, left = 0;
    for (const UndoFileRecord& file : run.files) {
        if (!file.toRestore()) continue;
        footmsg(("Restoring " + file.shown).c_str());
        const FileResult result = restoreFile(record, file, test);
        std::string line;
        switch (result.outcome) {
        case Outcome::restored: line = (test ? " Would restore " : " Restored ") + file.shown; break;
        case Outcome::asBefore: line = " " + file.shown + " is as it was before the run"; break;
        case Outcome::changedSince: line = " Not restored " + file.shown + ": changed since"; break;
        case Outcome::failed: line = " Unable to restore " + file.shown + ": " + result.why; break;
        }
        const bool done = result.outcome == Outcome::restored || result.outcome == Outcome::asBefore;
        (done ? restored : left) += 1;
        if (done && !test) {
            undo_format::Fields mark;
            appendUndoEntry(record, run.end, Tag::restored, mark.u32(file.number).bytes(), true);
        }
        if (!say(line)) return undoIncomplete;
    }
    // A run none of whose files could be restored has not been taken back.
    if (!test && restored > 0) appendUndoEntry(record, run.end, Tag::takenBack, "", true);
    char line[lineRoom];
    std::snprintf(line, sizeof line,
                  test ? "-- %4ld files would have been restored. TEST MODE --"
                       : "-- %4ld files restored. --",
                  restored);
    if (!say(line)) return undoIncomplete;
    if (left > 0) {
        std::snprintf(line, sizeof line, "-- %4ld files not restored. --", left);
        if (!say(line)) return undoIncomplete;
    }
    return left > 0 ? undoIncomplete : undoAllRestored;
}

UndoResult undoChosen(int which, bool test)
{
    const std::vector<UndoRunRecord> runs = keptUndoRuns();
    const UndoRunRecord* chosen = chosenRun(runs, which);
    if (!chosen) {
        say(which > 0
                ? "Nothing to undo: " + count(static_cast<long>(runs.size()), "run is", "runs are") + " kept."
                : "Nothing to undo.");
        return undoNothing;
    }
    // The record is read again under its lock: no other undo of it, and no
    // run still writing it, can go on beside this one.
    dos::HostHandle record;
    UndoRunRecord run;
    if (record.openExisting(chosen->recordPath, !test) != 0 || !record.tryLock() ||
        !readUndoRun(record, run)) {
        say(" The run of " + timeText(chosen->info.time) + " is going on: it cannot be undone now");
        return undoIncomplete;
    }
    // Whatever a crash cut short at its end goes before anything is added.
    if (!test) record.truncate(run.end);
    return undoRun(record, run, test);
}

}  // namespace

int writeRestoredFile(dos::HostHandle& target, const dos::HostHandle& rebuilt, long long size)
{
    char block[blockSize];
    for (long long at = 0; at < size;) {
        const long got =
            rebuilt.readAt(block, static_cast<std::size_t>(std::min<long long>(size - at, blockSize)), at);
        if (got <= 0) return got < 0 ? EIO : ENODATA;
        if (const int error = target.writeAt(block, static_cast<std::size_t>(got), at)) return error;
        at += got;
    }
    if (const int error = target.truncate(size)) return error;
    return target.sync();
}

UndoResult undoBegin(int which, bool test)
{
    openRunOutput();
    uiPort().enterOverwrite();
    const UndoResult result = undoChosen(which, test);
    uiPort().exitOverwrite();
    closeRunOutput();
    return result;
}

long undoableFiles()
{
    const std::vector<UndoRunRecord> runs = keptUndoRuns();
    const UndoRunRecord* last = chosenRun(runs, 0);
    return last && last->canBeUndone() ? last->filesToRestore() : 0;
}

UndoResult undoRunsList()
{
    openRunOutput();
    const std::vector<UndoRunRecord> runs = keptUndoRuns();
    int number = 0;
    for (const UndoRunRecord& run : runs) {
        ++number;
        std::string line = (number < 10 ? "  " : " ") + std::to_string(number) + "  " +
                           timeText(run.info.time) + "  " + runText(run.info) + "  " +
                           count(run.filesChanged(), "file", "files") + ", " +
                           count(run.changes(), "change", "changes");
        if (!run.canBeUndone())
            line += ", cannot be undone";
        else if (run.busy)
            line += ", going on";
        else if (run.takenBack)
            line += run.filesToRestore() > 0
                        ? ", taken back but " + count(run.filesToRestore(), "file", "files") + " not restored"
                        : ", taken back";
        if (!say(line)) break;
    }
    if (runs.empty()) say("No runs kept.");
    closeRunOutput();
    return runs.empty() ? undoNothing : undoAllRestored;
}
