#include "engine/file_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "dos/error.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/host_file.h"
#include "dos/paths.h"
#include "engine/copy_back_batch.h"
#include "engine/occurrence.h"
#include "engine/page_state.h"
#include "engine/raw_record.h"
#include "engine/read_ahead.h"
#include "engine/record_context.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/run_state.h"
#include "engine/run_work_files.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/undo_record.h"
#include "engine/update_report.h"
#include "engine/walk.h"
#include "utils/fileops.h"
#include "workers/pool.h"

using engine::Step;
using engine::StopReason;

namespace {

// What the scan keeps while it goes on: one value, so that a reset is one
// assignment (once its open files are closed).
struct FileScan {
    engine::ScanRecord record;     // the file being scanned and its current record
    dos::File* datfile = nullptr;  // its open stream, or null
    // In a rewriting run, the file being rewritten, open once for reading and
    // writing in binary: it is judged, read, checked and written through this
    // one descriptor, never by its name again.
    dos::File* editfile = nullptr;
    // The real host path of the folder the run searches, for the rule that a
    // rewrite never reaches through a link out of it.
    std::string startFolder;
    // The files a rewriting run has opened. Links can lead to one file under
    // several names; changing it a second time would apply each replacement
    // to its own result.
    std::set<dos::FileId> filesSeen;
    FingerprintBuilder passPrint{false};  // the bytes the rewriting pass reads, as it reads them
    // Where the rewriting pass's current record starts in the file, and the next one.
    long long recordPlace = 0;
    long long nextPlace = 0;
    // Whether the file's first bytes hold a NUL, once a match made it matter.
    std::optional<bool> nulInHead;
};

FileScan scan;

// True when the run has met this file before; remembers it otherwise.
bool metBefore(const char* path)
{
    dos::FileId id;
    const bool known = dos::fileIdFound(foundFile(), &id) == 0 || dos::fileId(path, &id) == 0;
    return known && !scan.filesSeen.insert(id).second;
}

// Copies text into out (room bytes), cut to fit.
void copyCut(char* out, std::size_t room, const char* text)
{
    const std::size_t n = strnlen(text, room - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

enum class Read { record, end, tooLong };

// The next record of datfile into rec. A last line without a line feed gets
// one; a line of more than recordTextLimit() characters is no record.
Read readRecord()
{
    std::string& rec = scan.record.rec;
    engine::emptyRecord(scan.record);
    const std::size_t limit = static_cast<std::size_t>(engine::recordTextLimit());
    char chunk[2048];
    int length = 0;
    scan.record.lineFeedAdded = false;
    while (dos::fgets(chunk, sizeof chunk, scan.datfile, &length)) {
        rec.append(chunk, static_cast<std::size_t>(length));
        if (rec.back() == '\n') return rec.size() > limit + 1 ? Read::tooLong : Read::record;
        if (rec.size() > limit) return Read::tooLong;
    }
    if (rec.empty()) return Read::end;
    scan.record.lineFeedAdded = true;
    rec.push_back('\n');
    return Read::record;
}

// The file was not opened, for the failure reported.
OpenResult notOpened(LineResult report)
{
    return report == lineRefused ? openOutOfMemory : fileSkipped;
}

// What the copy back of the batches asks of the scan.
BatchScan batchScan()
{
    return BatchScan{scan.record.mfile, filesummary};
}

}  // namespace

LineResult settleCopyBack()
{
    return settleBatches(batchScan());
}

namespace {

// What the units the scan uses keep of one run's files: the names found as
// the walk found them, the run's work files, the lines held for a batch.
void forgetRunFiles()
{
    forgetFoundFiles();
    resetRunWorkFiles();
    resetHeldLines();
}

}  // namespace

void resetScanState()
{
    if (scan.datfile) dos::fclose(scan.datfile);
    if (scan.editfile) dos::fclose(scan.editfile);
    resetBatches();
    holdLinesIn(nullptr);
    forgetRunFiles();
    scan = FileScan{};
}

void beginScanRun()
{
    scan.filesSeen.clear();
    forgetRunFiles();
    // The run has made the folder it searches current.
    enterSearchPath();
}

LineResult leaveSearchPath()
{
    const LineResult settled = settleCopyBack();
    removeSpareWorkFiles();
    return settled;
}

void enterSearchPath()
{
    std::string host;
    scan.startFolder =
        dos::toHostPath(engine::walkState().curdir, host) == 0 ? dos::realHostPath(host) : std::string();
}

void endScanRun()
{
    removeSpareWorkFiles();
    endJournal();
    // The run's worker threads end with it: a process forked after the run
    // has none of them missing.
    workers::finish();
}

void closeFiles()
{
    if (scan.datfile) {
        dos::fclose(scan.datfile);
        scan.datfile = nullptr;
    }
    if (scan.editfile) {
        dos::fclose(scan.editfile);
        scan.editfile = nullptr;
    }
    engine::closework();
}

namespace {

// Where the first occurrence of searchstr in the record starts at or after
// from, or -1. With ignorecase the record is matched as if upper-cased (a-z only).
int findMatch(int from)
{
    return findOccurrence(scan.record.rec.data(), static_cast<int>(scan.record.rec.size()), from);
}

// Passes over the records ahead that cannot match, in bulk, as far as the
// stream's read-ahead holds them as they will be read. Read one by one they would
// only be found not to match and dropped, so this is for a pass that writes no
// record. Stops before the record that holds the first possible match and before
// a line too long to be a record: the record-by-record reading deals with those.
// (A match can only lie where the search string occurs in the block; one that
// spans records, through a line feed in the search string, is looked at again
// record by record. A pattern is tried on each record of the block.)
//
// A search string without CR and line feed cannot match across the CR of a
// CR LF pair, which reading drops, so text with DOS line ends is passed over in
// bulk too. Such a line is held to the limit with its CR counted: one that
// would just fit as a record is left to the record-by-record reading.
long skipUnmatched()
{
    long lines = 0;
    const bool overPairs = !searchHoldsLineEnd();
    const auto peek = overPairs ? dos::fpeekLines : dos::fpeek;
    const auto skip = overPairs ? dos::fskipLines : dos::fskip;
    const char* data = nullptr;
    std::size_t size;
    while ((size = peek(scan.datfile, &data)) > 0) {
        const void* lastLf = memrchr(data, '\n', size);
        if (!lastLf) return lines;
        std::size_t stop =
            static_cast<std::size_t>(static_cast<const char*>(lastLf) - data) + 1;  // whole records
        const long at = firstPossibleOccurrence(data, static_cast<long>(stop));
        if (at >= 0) {
            const void* lf = memrchr(data, '\n', static_cast<std::size_t>(at));
            stop = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1 : 0;
        }
        // Each record passed over has its line feed within a record's length of its start.
        const std::size_t recordLength = static_cast<std::size_t>(engine::recordTextLimit()) + 1;
        std::size_t passed = 0;
        while (passed < stop) {
            const void* lf = memrchr(data + passed, '\n', std::min<std::size_t>(recordLength, stop - passed));
            if (!lf) break;
            passed = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
        }
        lines += static_cast<long>(std::count(data, data + passed, '\n'));
        skip(scan.datfile, passed);
        if (passed < size) return lines;
    }
    return lines;
}

}  // namespace

const engine::ScanRecord& scanRecord()
{
    return scan.record;
}

namespace {

// The file the walk found is the one the scan works on.
void takeFoundFile()
{
    scan.nulInHead.reset();
    copyCut(scan.record.mfile.path, sizeof scan.record.mfile.path, engine::walkState().curdir);
    copyCut(scan.record.mfile.name, sizeof scan.record.mfile.name, foundFileName());
    scan.record.mfile.combine();
}

}  // namespace

OpenResult openmfile()
{
    takeFoundFile();
    // The first pass only reads: it looks at the file the walk just listed,
    // through the listing. A file to be rewritten is opened once more, for
    // reading and writing, at its first match; whether it may be written is
    // told then, for a file that matches.
    if (engine::flags().changefile && metBefore(scan.record.mfile.spec)) {
        // Dealt with once already, under the other name. Its copy back may
        // still wait: the batch ends, so that the disk and the list are
        // settled for it before anything else happens to it.
        return settleCopyBack() == lineRefused ? openOutOfMemory : fileSkipped;
    }
    // A file read ahead and found to hold nothing is done but for its name.
    std::string shown;
    const bool nothingInIt = readAheadFoundNothing(foundFileName(), scan.record.mfile.spec, shown);
    if (!nothingInIt) {
        scan.datfile = dos::fopenfound(foundFile(), "rt");
        if (!scan.datfile) scan.datfile = dos::fopen(scan.record.mfile.spec, "rt");
    }
    constexpr char searchingPrefix[] = "Searching ";
    constexpr std::size_t prefixLength = sizeof searchingPrefix - 1;
    char message[lineRoom];
    std::memcpy(message, searchingPrefix, prefixLength);
    if (!nothingInIt) {
        // Named from here on as the walk found it: the host path need not be
        // worked out again for each message about the file.
        std::string found;
        if (!engine::options().dosnames && dos::foundHostPath(foundFile(), found))
            showFoundAs(scan.record.mfile.spec, found);
        shown = shownName(scan.record.mfile.spec);
    }
    copyCut(message + prefixLength, sizeof message - prefixLength, shown.c_str());
    footmsg(message);
    if (nothingInIt) return fileHoldsNothing;
    if (!scan.datfile) {
        engine::countUnreadFile();
        return notOpened(accessErr("open", scan.record.mfile.spec));
    }
    return fileOpened;
}

namespace {

// Closes the scanned file and the work file when it goes out of scope, so that
// no way out of a file's scan can leave them open.
class FilesClosedOnExit {
public:
    FilesClosedOnExit() = default;
    ~FilesClosedOnExit() { closeFiles(); }
    FilesClosedOnExit(const FilesClosedOnExit&) = delete;
    FilesClosedOnExit& operator=(const FilesClosedOnExit&) = delete;
};

// What one pass over a file's records does.
enum class Pass {
    listing,    // a listing run's only pass: every matching record is listed
    findFirst,  // an editing run's first look: stops at the first match, deals with none
    editing,    // the editing pass of a run that changes no file: every match is dealt with
    rewriting,  // the editing pass of a rewriting run: every record goes to the work file too,
                // as the file holds it (editfile, in binary)
};

enum class PassEnd {
    textRead,    // no record left, a line too long to be a record, or a work file write failed
    firstMatch,  // the findFirst pass met a matching record
    stopWalk,    // record editing asked to stop the walk
    tooComplex,  // the pattern gave up on a record: the file must be left as it is
    binary,      // a matching record made the file binary: it is named as such, and left as it is
};

// How much of a file is looked at for a NUL byte: a text file holds none there.
constexpr std::size_t binaryHead = 64 * 1024;

// Whether the run tells binary files apart: a host path's run lists no
// record of one and changes none, unless asked to (--binary, BINARY=Y). A run
// that lists only names or counts lists no records, so it needs not know.
bool binaryMatters()
{
    return engine::flags().hostrules && !engine::options().binary && !engine::options().names &&
           !engine::options().count;
}

// Whether a listing has said all it will of a file once it is named: a
// names-only run that shows no count and names the files that match. Then
// nothing in the rest of the file changes what is listed, and the rest is
// not read. A DOS path's run reads on: its records end at the DOS limit, and
// a longer line after the match is told as it always was. So does a search
// by pattern, which may give up on a later record: the run says so and
// fails, whatever it found before.
bool namedAtFirstMatch()
{
    return engine::options().names && !engine::options().withoutMatch && !engine::options().count &&
           engine::flags().hostrules && !searchingByPattern();
}

// Whether the file's first binaryHead bytes hold a NUL (read once, on its own
// descriptor, so that the scan's stream stays where it is).
bool headHoldsNul()
{
    if (scan.nulInHead) return *scan.nulInHead;
    dos::File* file = dos::fopenfound(foundFile(), "rb");
    if (!file) file = dos::fopen(scan.record.mfile.spec, "rb");
    bool nul = false;
    if (file) {
        std::vector<char> head(binaryHead);
        const std::size_t got = dos::fread(head.data(), 1, head.size(), file);
        nul = std::memchr(head.data(), 0, got) != nullptr;
        dos::fclose(file);
    }
    scan.nulInHead = nul;
    return nul;
}

// The matching record just read makes its file binary: it holds a NUL, or the file's first bytes do.
bool binaryMatch()
{
    if (!binaryMatters()) return false;
    return std::memchr(scan.record.rec.data(), 0, scan.record.rec.size()) != nullptr || headHoldsNul();
}

// What a run says of a binary file that holds the search string, instead of its records.
LineResult tellBinary()
{
    const std::string name = shownName(scan.record.mfile.spec);
    const std::string line =
        engine::flags().searching
            ? " Binary file " + name + " matches"
            : " Binary file " + name + " holds the search string: not updated (--binary updates it)";
    return infoline(line.c_str());
}

// The line that says where the scan of the file ended, and why.
LineResult tellLongLine(long line)
{
    engine::countCutShort();
    if (!engine::flags().hostrules) {
        char text[lineRoom];
        std::snprintf(text, sizeof text,
                      " Line %ld of %s is longer than %d characters: the rest of the file was not searched",
                      line, shownName(scan.record.mfile.spec).c_str(), maxRecordText);
        return infoline(text);
    }
    // A host path's name may be longer than any line composed here: never cut.
    const std::string text = " Line " + std::to_string(line) + " of " + shownName(scan.record.mfile.spec) +
                             " is longer than 64 MiB: the rest of the file was not searched";
    return infoline(text.c_str());
}

// The next record of the pass.
Read nextRecord(bool rewriting)
{
    if (!rewriting) return readRecord();
    switch (readRawRecord(scan.editfile, scan.passPrint, scan.record)) {
    case RawRead::record:
        // The records of the text follow one another, byte for byte.
        scan.recordPlace = scan.nextPlace;
        scan.nextPlace += static_cast<long long>(scan.record.rawrec.bytes.size());
        return Read::record;
    case RawRead::end: return Read::end;
    case RawRead::tooLong: break;
    }
    return Read::tooLong;
}

// After the last record of a rewrite: what follows the text (a Ctrl-Z and
// everything after it, CRs after the last line) goes to the work file as it is.
void writeTail()
{
    writework(scan.record.rawrec.tail.data(), static_cast<int>(scan.record.rawrec.tail.size()));
    if (!scan.record.rawrec.textEnded) return;
    char block[8192];
    std::size_t got;
    while ((got = dos::fread(block, 1, sizeof block, scan.editfile)) > 0) {
        scan.passPrint.add(block, got);
        writework(block, static_cast<int>(got));
    }
}

// A matching record of a rewrite has been dealt with: when it was changed
// or deleted, the run's record of changes gets its bytes before and after.
void recordChange(const std::string& before)
{
    if (engine::recordEdit().delrec)
        addUndoChange(scan.recordPlace, scan.record.recno, before, "");
    else if (scan.record.rawrec.bytes != before)
        addUndoChange(scan.recordPlace, scan.record.recno, before, scan.record.rawrec.bytes);
}

// Why a file is not updated when the pattern gave up on one of its records.
constexpr const char* patternGaveUp = "the search pattern is too complex for one of its records";

// Tells, once per pass, that the pattern gave up on a record of the file:
// the one just read (recno).
LineResult tellTooComplex(bool& told)
{
    if (told) return lineListed;
    told = true;
    engine::countGaveUpFile();
    return tellProblem("Pattern too complex for line " + std::to_string(scan.record.recno) + " of " +
                       shownName(scan.record.mfile.spec));
}

// The message for a change that would make the record too long.
void tellRecordTooLong()
{
    char message[lineRoom];
    std::snprintf(message, sizeof message, "New record contains more than the maximun %d bytes.",
                  maxRecordText);
    settleCopyBack();  // the message waits for the user; a refused line stops the walk anyway
    uiPort().errorMessage(message);
}

// Reads the file record by record from where it stands and deals with the
// matching ones as pass says; hits counts the records handed to record
// editing. last: how the last read ended; why: why the walk is to stop.
PassEnd scanRecords(Pass pass, long& hits, Read& last, StopReason& why)
{
    why = StopReason::listRefused;  // unless record editing says otherwise
    engine::beginEditPass();
    hits = 0;
    scan.record.recno = 0;
    // Records that are not written anywhere need not be read one by one.
    const bool rewriting = pass == Pass::rewriting;
    // A pattern's first look reads the whole file: a record the pattern gives
    // up on leaves the file as it is, which is best known before any question.
    // So does one for binary files: a matching record with a NUL anywhere.
    const bool lookThrough = pass == Pass::findFirst && (searchingByPattern() || binaryMatters());
    bool matched = false;
    bool toldTooComplex = false;
    // Records around the matches are listed from what the scan reads, so none is passed over in bulk.
    const bool withContext = pass == Pass::listing && engine::listsContext();
    // Past -m's last match, only the records after it are still listed.
    bool countReached = false;
    const bool describing = engine::options().describe && pass != Pass::findFirst;
    if (withContext) engine::beginContext();
    for (;;) {
        // A pass that writes nothing may end anywhere: a user's stop is taken
        // here too, so that a long file does not hold it up.
        if (!rewriting && engine::stoppedByUser()) {
            why = StopReason::userStopped;
            return PassEnd::stopWalk;
        }
        if (!rewriting && !withContext) scan.record.recno += skipUnmatched();
        const long long offset = describing && !rewriting ? dos::ftell(scan.datfile) : -1;
        if ((last = nextRecord(rewriting)) != Read::record) break;
        ++scan.record.recno;
        if (countReached) {
            if (!engine::contextRecord(scan.record, offset).goesOn()) return PassEnd::stopWalk;
            if (!engine::afterContextLeft()) return PassEnd::textRead;
            continue;
        }
        scan.record.matchp = engine::recordEdit().skiptonext ? -1 : findMatch(0);
        if (scan.record.matchp < 0 && !engine::recordEdit().skiptonext && occurrenceGaveUp()) {
            // Not judged: listed as such; a pass that may change the file ends.
            if (tellTooComplex(toldTooComplex) == lineRefused) return PassEnd::stopWalk;
            if (pass != Pass::listing) return PassEnd::tooComplex;
        } else if (scan.record.matchp < 0) {
            if (rewriting)
                writework(scan.record.rawrec.bytes.data(), static_cast<int>(scan.record.rawrec.bytes.size()));
            if (withContext && !engine::contextRecord(scan.record, offset).goesOn()) return PassEnd::stopWalk;
        } else if (binaryMatch()) {
            // Its records are not the user's text: one line says it matches, nothing is changed.
            engine::countHit();
            return tellBinary() == lineRefused ? PassEnd::stopWalk : PassEnd::binary;
        } else if (pass == Pass::findFirst) {
            if (!lookThrough) return PassEnd::firstMatch;
            matched = true;
        } else {
            ++hits;
            engine::countHit();
            const std::string before = rewriting ? scan.record.rawrec.bytes : std::string();
            if (withContext && !engine::beforeMatch(scan.record).goesOn()) return PassEnd::stopWalk;
            scan.record.source =
                describing ? engine::describeRecord(scan.record, rewriting ? scan.recordPlace : offset,
                                                    engine::LineSource::Role::match)
                           : nullptr;
            const Step hit = processhit(scan.record);
            scan.record.source.reset();
            if (withContext) engine::afterMatch(scan.record);
            if (!hit.goesOn()) {
                if (hit.reason == StopReason::recordTooLong) tellRecordTooLong();
                why = hit.reason;
                return PassEnd::stopWalk;
            }
            // The files waiting before this one end now rather than hold its lines without bound.
            if (finishBatchesHoldingTooMuch(batchScan()) == lineRefused) return PassEnd::stopWalk;
            // The search after a replacement gave up on the rest of the record.
            if (occurrenceGaveUp())
                return tellTooComplex(toldTooComplex) == lineRefused ? PassEnd::stopWalk
                                                                     : PassEnd::tooComplex;
            if (rewriting) recordChange(before);
            if (pass == Pass::listing && namedAtFirstMatch()) return PassEnd::textRead;
            // As many listed as asked for: the rest of the file is not read.
            if (pass == Pass::listing && engine::options().maxCount > 0 &&
                hits >= engine::options().maxCount) {
                if (!withContext || !engine::afterContextLeft()) return PassEnd::textRead;
                countReached = true;
            }
        }
        // A failed write is in wferror; only a rewrite writes the work file.
        if (rewriting && engine::workFile().wferror) return PassEnd::textRead;
    }
    if (last == Read::tooLong) {
        // A rewrite is judged for such lines before it starts: one met now was
        // written since, and the rewrite is abandoned as changed meanwhile. A
        // first look that found a match leaves the line to the pass after it.
        if (!rewriting && !matched && tellLongLine(scan.record.recno + 1) == lineRefused)
            return PassEnd::stopWalk;
    } else if (rewriting) {
        writeTail();
    }
    return matched ? PassEnd::firstMatch : PassEnd::textRead;
}

// The first line of more than recordTextLimit() characters, as the text view
// reads the file (CRs dropped, nothing after a Ctrl-Z); 0 when there is none,
// -1 when the file could not be read.
long firstLongLine(dos::File* file)
{
    dos::rewind(file);
    const long limit = engine::recordTextLimit();
    long line = 1;
    long length = 0;  // of the line so far, its CRs not counted
    char block[8192];
    std::size_t got;
    while ((got = dos::fread(block, 1, sizeof block, file)) > 0) {
        const char* const z = static_cast<const char*>(std::memchr(block, 26, got));
        const char* const end = z ? z : block + got;
        for (const char* at = block; at < end;) {
            const char* const lf =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* const stop = lf ? lf : end;
            length += static_cast<long>((stop - at) - std::count(at, stop, '\r'));
            if (length > limit) return line;
            if (!lf) break;
            ++line;
            length = 0;
            at = lf + 1;
        }
        if (z) return 0;  // nothing after a Ctrl-Z is text
    }
    return dos::ferror(file) ? -1 : 0;
}

// Whether path lies inside the folder the run searches.
bool insideStartFolder(const std::string& path)
{
    if (scan.startFolder.empty() || path.empty()) return false;
    if (scan.startFolder == "/") return true;
    return path.size() > scan.startFolder.size() &&
           path.compare(0, scan.startFolder.size(), scan.startFolder) == 0 &&
           path[scan.startFolder.size()] == '/';
}

// How getting a rewrite ready ended.
enum class Ready { go, listOnly, skipped };

// Opens the file for its rewrite and judges it: a plain file that may be
// written, inside the searched folder, and one a rewrite reproduces byte for
// byte but the changes. skipped: the file was reported (stop says how the
// report went); listOnly: it cannot be rewritten, its matches are listed.
Ready openForRewrite(LineResult& stop)
{
    stop = lineListed;
    scan.editfile = dos::fopen(scan.record.mfile.spec, "r+b");
    if (!scan.editfile) {
        const bool readOnly =
            dos::access(scan.record.mfile.spec, 0) == 0 && dos::access(scan.record.mfile.spec, 2) != 0;
        stop = notUpdated(scan.record.mfile.spec,
                          readOnly ? "it is read-only" : "it cannot be opened for writing");
        return Ready::skipped;
    }
    std::string real;
    if (dos::hostPathOf(scan.editfile, real) != 0 || !insideStartFolder(real)) {
        stop = notUpdated(scan.record.mfile.spec, "it links outside the searched folder");
        return Ready::skipped;
    }
    const long longLine = firstLongLine(scan.editfile);
    if (longLine < 0) {
        engine::countNotUpdated();
        engine::countUnreadFile();
        stop = accessErr("read", scan.record.mfile.spec);
        return Ready::skipped;
    }
    dos::rewind(scan.editfile);
    return longLine > 0 ? Ready::listOnly : Ready::go;
}

// The file's rewrite begins: the run's record of changes is told where the file is.
void beginUndoRecord()
{
    std::string real;
    dos::FileId id;
    if (dos::hostPathOf(scan.editfile, real) == 0 && dos::fileIdOf(scan.editfile, &id) == 0)
        beginUndoFile(real, shownName(scan.record.mfile.spec), id, dos::birthTimeOf(scan.editfile));
}

// Gets the file ready for the editing pass, datfile at its start. A copy
// back still waiting for the disk is settled first when the user is to be
// asked, so that nothing waits unsynced while the user thinks. Otherwise its
// work file keeps its name until the barrier of this file's copy back, and
// this file's work file takes the next free number; only when no other is
// free is it settled at once. Nothing when ready; otherwise what searchfile()
// returns.
std::optional<Step> prepareEditingPass()
{
    if (engine::flags().prompt && settleCopyBack() == lineRefused)
        return Step::stopWalk(StopReason::listRefused);
    bool refused = false;
    const auto settleHere = [&refused] {
        if (!workFileWaitsIn(scan.record.mfile.path)) return false;
        refused = settleCopyBack() == lineRefused;
        return true;
    };
    dos::Error folderRefused = dos::Error::none;
    const WorkResult work = openwork(scan.record.mfile.path, folderRefused, settleHere);
    if (work == workFailed) {
        char message[lineRoom];
        std::snprintf(message, sizeof message, "Unable to open work file: %s",
                      shownName(engine::workFile().wfile.spec).c_str());
        settleCopyBack();  // the message waits for the user; the run stops after it anyway
        uiPort().errorMessage(message);
        return Step::stopRun(StopReason::noWorkFile);
    }
    if (refused) return Step::stopWalk(StopReason::listRefused);
    // What was found of the state folders when the journal was first needed comes first.
    if (listRecoveryReport() == lineRefused) return Step::stopWalk(StopReason::listRefused);
    if (work == workUnjournalled) {
        // Nothing of the file has been listed yet: it is left as it is, and why is told.
        return notUpdated(scan.record.mfile.spec, unjournalled().c_str()) == lineRefused
                   ? Step::stopWalk(StopReason::listRefused)
                   : Step::goOn();
    }
    if (work == workRefused) {
        // Nothing of the file was changed; the walk goes on with the next one.
        const std::string why =
            std::string("its folder cannot be written (") + dos::errorText(folderRefused) + ")";
        return notUpdated(scan.record.mfile.spec, why.c_str()) == lineRefused
                   ? Step::stopWalk(StopReason::listRefused)
                   : Step::goOn();
    }
    if (tellProblem(journalProblemOnce()) == lineRefused) return Step::stopWalk(StopReason::listRefused);
    return std::nullopt;
}

// Ends the scan of a file whose records have all been dealt with: closes it,
// finishes the work file and, when the file is to change (or could not be
// rewritten in full), copies it back or tells why not; then the summary.
// incomplete: why the editing pass of a rewrite did not read and write the
// whole text ("" when it did).
// A run listing the files without a match names this one: read to its end,
// every record judged, none matched.
LineResult listWithoutMatch()
{
    engine::countNameHit();
    return addlineAsIs(shownName(scan.record.mfile.spec).c_str(), engine::settings().fileNameColor, -1, -1,
                       -1, -1);
}

// A counting run's line for the file: its name and its number of matching records.
LineResult listCount(long hits)
{
    const std::string line = shownName(scan.record.mfile.spec) + ":" + std::to_string(hits);
    return addlineAsIs(line.c_str(), engine::settings().fileNameColor, -1, -1, -1, -1);
}

// A file known to hold no match without a scan (empty, or read ahead to its
// end): listed when the run lists such files, or counts.
Step unscannedFile()
{
    LineResult listed = lineListed;
    if (engine::options().names && engine::options().withoutMatch)
        listed = listWithoutMatch();
    else if (engine::options().count)
        listed = listCount(0);
    return listed == lineRefused ? Step::stopWalk(StopReason::listRefused) : Step::goOn();
}

// judged: every record of the file was read and looked at (none too long to be
// a record, none the search pattern gave up on).
Step finishFile(long hits, std::string incomplete, bool judged)
{
    const bool readFailed =
        dos::ferror(scan.datfile) != 0 || (scan.editfile && dos::ferror(scan.editfile) != 0);
    dos::fclose(scan.datfile);
    scan.datfile = nullptr;
    if (engine::flags().changefile && engine::workFile().newfile && finishwork() == workFailed &&
        incomplete.empty())
        incomplete = diskReason("the work file could not be written");
    LineResult report = lineListed;
    if (engine::flags().changefile && engine::workFile().newfile && readFailed) {
        // The file is still whole: the unfinished work file goes, the file stays.
        delwork();
        engine::countNotUpdated();
        engine::countUnreadFile();
        engine::setReplaced(0);
        report = accessErr("read", scan.record.mfile.spec);
    } else if (engine::flags().changefile && engine::workFile().newfile && !incomplete.empty()) {
        delwork();
        report = notUpdated(scan.record.mfile.spec, incomplete.c_str());
    } else if (engine::flags().changefile && engine::workFile().newfile && engine::recordEdit().repct != 0) {
        bool kept = false;
        scan.passPrint.finish();
        report = deferCopyBack(scan.record.mfile, scan.editfile, hits, scan.passPrint, kept);
        if (kept) {
            // Its ending is listed when its batch is finished.
            // A refused line has run oom(), which stops the run: the walk's
            // next call returns at once, as after any file's summary.
            batchGrew(batchScan());
            return Step::goOn();
        }
    } else if (readFailed) {
        engine::countUnreadFile();
        report = accessErr("read", scan.record.mfile.spec);
    } else if (engine::options().names && engine::options().withoutMatch && hits == 0 && judged) {
        report = listWithoutMatch();
    } else if (engine::options().count && judged) {
        report = listCount(hits);
    }
    // Unless its copy back began, the file stays as it was: nothing of it to take back.
    undoFileDropped();
    if (report == lineRefused) return Step::stopWalk(StopReason::listRefused);
    delwork();
    // A refused line has run oom(), which stops the run: the walk's next call
    // returns at once, so the file's scan itself is over either way.
    filesummary(hits);
    return Step::goOn();
}

}  // namespace

Step searchfile()
{
    if (engine::runStopped()) return Step::stopRun(StopReason::runStopped);
    // Between two files nothing is half done: the place a user's stop is taken.
    if (engine::stoppedByUser()) return Step::stopWalk(StopReason::userStopped);
    closeFiles();
    const FilesClosedOnExit closeOnExit;
    // A failed write to an earlier file's work file says nothing about this one.
    engine::beginFileEdit();
    if (ownWorkFile(foundFile(), foundFileName(), engine::walkState().curdir)) return Step::goOn();
    const WorkFileLook look = lookAtWorkFileName(foundFile(), foundFileName(), engine::walkState().curdir);
    if (look == WorkFileLook::anotherRunsFile) return Step::goOn();
    engine::countFile();
    // Empty, as a file that holds nothing is searched; what another run may
    // write into it from now on is that run's.
    if (look == WorkFileLook::empty) {
        takeFoundFile();
        return unscannedFile();
    }
    if (const OpenResult opened = openmfile(); opened != fileOpened) {
        if (opened == fileHoldsNothing) return unscannedFile();
        return opened == openOutOfMemory ? Step::stopWalk(StopReason::listRefused) : Step::goOn();
    }

    // A listing run deals with every match in its one pass. An editing run
    // first only looks for a match, and reads the file again to edit it when
    // there is one.
    long hits = 0;
    Read last = Read::end;
    std::string incomplete;
    StopReason why = StopReason::none;
    const long cutShortBefore = engine::counters().cutshort, gaveUpBefore = engine::counters().gaveupfiles;
    PassEnd end = scanRecords(engine::flags().searching ? Pass::listing : Pass::findFirst, hits, last, why);
    if (end == PassEnd::firstMatch) {
        dos::rewind(scan.datfile);
        Pass pass = engine::flags().changefile ? Pass::rewriting : Pass::editing;
        if (engine::flags().changefile) {
            LineResult stop = lineListed;
            const Ready ready = openForRewrite(stop);
            if (ready == Ready::skipped) {
                // The guard above closes datfile on the way out.
                return stop == lineRefused ? Step::stopWalk(StopReason::listRefused) : Step::goOn();
            }
            if (ready == Ready::listOnly) {
                // Never changed, but its matches before that line are listed,
                // as a listing run lists them, and then why it was not updated.
                engine::setListOnly();
                end = scanRecords(Pass::listing, hits, last, why);
                if (end == PassEnd::stopWalk) return Step::stopWalk(why);
                char reason[64];
                if (engine::flags().hostrules)
                    std::snprintf(reason, sizeof reason, "it has a line longer than 64 MiB");
                else
                    std::snprintf(reason, sizeof reason, "it has a line longer than %d characters",
                                  maxRecordText);
                if (notUpdated(scan.record.mfile.spec, reason) == lineRefused)
                    return Step::stopWalk(StopReason::listRefused);
                filesummary(hits);
                return Step::goOn();
            }
            scan.record.rawrec = RawRecord();
            scan.passPrint = FingerprintBuilder(true);
            scan.recordPlace = scan.nextPlace = 0;
        }
        if (const std::optional<Step> stop = prepareEditingPass()) return *stop;
        if (pass == Pass::rewriting) beginUndoRecord();
        end = scanRecords(pass, hits, last, why);
        if (pass == Pass::rewriting && end == PassEnd::tooComplex) {
            incomplete = patternGaveUp;
        } else if (pass == Pass::rewriting && end == PassEnd::textRead) {
            if (last == Read::tooLong)
                incomplete = "it was changed by another program";
            else if (engine::workFile().wferror)
                incomplete = diskReason("the work file could not be written");
        }
    } else if (end == PassEnd::tooComplex && engine::flags().changefile) {
        // The first look gave up on a record: the file is left as it is.
        if (notUpdated(scan.record.mfile.spec, patternGaveUp) == lineRefused)
            return Step::stopWalk(StopReason::listRefused);
    }
    if (end == PassEnd::stopWalk) {
        undoFileDropped();  // the scan stops before the copy back
        return Step::stopWalk(why);
    }
    if (end == PassEnd::binary) {
        // Left as it is, whatever was asked; only a listing has records to sum up.
        undoFileDropped();
        delwork();
        if (engine::flags().searching) filesummary(hits);
        return Step::goOn();
    }
    const bool judged =
        engine::counters().cutshort == cutShortBefore && engine::counters().gaveupfiles == gaveUpBefore;
    return finishFile(hits, incomplete, judged);
}

LineResult filesummary(long hits)
{
    if (hits == 0 || engine::options().names || engine::options().count) return lineListed;
    char line[lineRoom];
    std::snprintf(line, sizeof line, "-- %s contains %ld matching record%s.",
                  shownFileName(scan.record.mfile.spec).c_str(), hits, hits == 1 ? "" : "s");
    engine::LineSourcePtr source;
    if (engine::options().describe) {
        auto end = std::make_shared<engine::LineSource>();
        end->role = engine::LineSource::Role::fileEnd;
        end->file = shownName(scan.record.mfile.spec);
        end->hits = hits;
        source = std::move(end);
    }
    if (infoline(line, std::move(source)) == lineRefused) return lineRefused;
    const char* format = nullptr;
    if (engine::flags().replacing)
        format = engine::options().testmode ? "-- %4ld strings would have been replaced. TEST MODE --"
                                            : "-- %4ld strings replaced. --";
    else if (engine::options().deleting)
        format = engine::options().testmode ? "-- %4ld records would have been deleted. TEST MODE --"
                                            : "-- %4ld records deleted. --";
    if (!format) return lineListed;
    std::snprintf(line, sizeof line, format, engine::recordEdit().repct);
    if (infoline(line) == lineRefused) return lineRefused;
    char blank[1] = "";
    return addline(blank, 1, -1, -1, -1, -1);
}
