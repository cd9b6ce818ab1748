#include "engine/file_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "dos/files.h"
#include "engine/occurrence.h"
#include "engine/page_state.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "utils/fileops.h"

FileName mfile;
dos::File* datfile = nullptr;
char rec[recordRoom] = "";
int reclen = 0;
long recno = 0;
int matchp = -1;
long runhits = 0;

namespace {

// The files a rewriting run has opened. Links can lead to one file under several
// names; changing it a second time would apply each replacement to its own result.
std::set<dos::FileId> filesSeen;

// True when the run has met this file before; remembers it otherwise.
bool metBefore(const char* path)
{
    dos::FileId id;
    const bool known = dos::fileIdFound(foundFile(), &id) == 0 || dos::fileId(path, &id) == 0;
    return known && !filesSeen.insert(id).second;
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
// one; a line of more than maxRecordText characters is no record.
Read readRecord()
{
    int length = 0;
    if (!dos::fgets(rec, maxRecord + 1, datfile, &length)) return Read::end;
    ++recno;
    if (length > 0 && rec[length - 1] == '\n') {
        reclen = length;
        return Read::record;
    }
    if (length > maxRecordText) return Read::tooLong;
    rec[length++] = '\n';
    rec[length] = 0;
    reclen = length;
    return Read::record;
}

// Tells that a file could not be rewritten in full and where its whole text is.
ReportResult keptIn(const char* file, const char* work)
{
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Unable to update %s", file);
    if (infoline(line) == lineRefused) return reportOutOfMemory;
    std::snprintf(line, sizeof line, " Its full text is kept in %s", work);
    return infoline(line) == lineRefused ? reportOutOfMemory : reported;
}

// A file copied back whose data is on its way to the disk while the run goes
// on. Its work file stays until the data is there: a crash a moment later must
// not leave a cut file and no copy.
struct Settling {
    dos::File* file = nullptr;  // the file, open for the sync
    std::string spec;
    std::string workSpec;
};
Settling settling;

// The work file has been finished; puts it over the file when that is safe.
// complete: the second pass read the whole text and every write succeeded;
// otherwise readFailed says whether a read of the file was the cause.
ReportResult copyBack(bool complete, bool readFailed, const FileFingerprint& seen)
{
    if (!complete) {
        // The file is still whole: the unfinished work file goes, the file stays.
        delwork();
        return accessErr(readFailed ? "read" : "update");
    }
    if (fingerprint(mfile.spec) != seen) {
        // Another program changed the file since the second pass read it: the
        // work file would put back the old text and lose that change.
        delwork();
        return accessErr("update");
    }
    // From the moment the file is cut the work file may be its only complete copy.
    keepwork(true);
    int copied = copyFile(wfile.spec, mfile.spec);
    if (copied == 0) {
        // The work file stays (kept) until the copy is on the disk; it goes then.
        if (dos::File* file = dos::fopen(mfile.spec, "rb")) {
            if (dos::fsyncbegin(file, wfile.spec) == 0) {
                settling = Settling{file, mfile.spec, wfile.spec};
                return reported;
            }
            dos::fclose(file);
        }
        copied = -2;
    }
    if (copied > 0) {
        keepwork(false);  // the file was never touched
        return accessErr("update");
    }
    // The file is only partly rewritten: the work file stays under its numbered name.
    return keptIn(mfile.spec, wfile.spec);
}

// The file was not opened, for the failure reported.
OpenResult notOpened(ReportResult report)
{
    return report == reportOutOfMemory ? openOutOfMemory : fileSkipped;
}

// The scan of a file ends after the failure reported.
ScanResult scanEnded(ReportResult report)
{
    return report == reportOutOfMemory ? scanOutOfMemory : scanNextFile;
}

}  // namespace

ReportResult settleCopyBack()
{
    if (!settling.file) return reported;
    const Settling done = std::move(settling);
    settling = Settling();
    const bool synced = dos::fsyncend(done.file) == 0;
    dos::fclose(done.file);
    // Once the copy was on the disk its work file went, on the same thread.
    if (!synced) return keptIn(done.spec.c_str(), done.workSpec.c_str());
    return reported;
}

void resetScanState()
{
    mfile = FileName();
    if (datfile) dos::fclose(datfile);
    datfile = nullptr;
    std::memset(rec, 0, sizeof rec);
    reclen = 0;
    recno = 0;
    matchp = -1;
    runhits = 0;
    filesSeen.clear();
    if (settling.file) dos::fclose(settling.file);
    settling = Settling();
}

void beginScanRun()
{
    runhits = 0;
    filesSeen.clear();
}

void closeFiles()
{
    if (datfile) {
        dos::fclose(datfile);
        datfile = nullptr;
    }
    if (newfile) {
        dos::fclose(newfile);
        newfile = nullptr;
    }
    wfopen = 0;
}

namespace {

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
void skipUnmatched()
{
    const bool overPairs = std::strpbrk(searchstr, "\r\n") == nullptr;
    const auto peek = overPairs ? dos::fpeekLines : dos::fpeek;
    const auto skip = overPairs ? dos::fskipLines : dos::fskip;
    const char* data = nullptr;
    std::size_t size;
    while ((size = peek(datfile, &data)) > 0) {
        const void* lastLf = memrchr(data, '\n', size);
        if (!lastLf) return;
        std::size_t stop =
            static_cast<std::size_t>(static_cast<const char*>(lastLf) - data) + 1;  // whole records
        const long at = firstPossibleOccurrence(data, static_cast<long>(stop));
        if (at >= 0) {
            const void* lf = memrchr(data, '\n', static_cast<std::size_t>(at));
            stop = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1 : 0;
        }
        // Each record passed over has its line feed within maxRecord bytes of its start.
        std::size_t passed = 0;
        while (passed < stop) {
            const void* lf = memrchr(data + passed, '\n', std::min<std::size_t>(maxRecord, stop - passed));
            if (!lf) break;
            passed = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
        }
        recno += static_cast<long>(std::count(data, data + passed, '\n'));
        skip(datfile, passed);
        if (passed < size) return;
    }
}

}  // namespace

int findMatch(int from)
{
    return findOccurrence(rec, reclen, from);
}

namespace {

// Reads the file's bytes, block by block, into each(block, length) and the
// fingerprint; stops early when each returns false. False when the file could
// not be opened or read (print.size is then -1).
constexpr std::size_t readBlockSize = 8192;

template <class Each>
bool readBlocks(const char* path, FileFingerprint& print, Each each)
{
    print = FileFingerprint();
    dos::File* file = dos::fopen(path, "rb");
    if (!file) return false;
    std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    long long size = 0;
    bool going = true;
    unsigned char block[readBlockSize];
    std::size_t got;
    while (going && (got = dos::fread(block, 1, sizeof block, file)) > 0) {
        for (std::size_t i = 0; i < got; ++i) hash = (hash ^ block[i]) * 1099511628211ull;
        size += static_cast<long long>(got);
        going = each(block, got);
    }
    const bool read = !dos::ferror(file);
    dos::fclose(file);
    if (read && going) {
        print.size = size;
        print.hash = hash;
    }
    return read;
}

}  // namespace

FileFingerprint fingerprint(const char* path)
{
    FileFingerprint print;
    readBlocks(path, print, [](const unsigned char*, std::size_t) { return true; });
    return print;
}

bool rewritable(const char* path, FileFingerprint* seen)
{
    bool ok = true;
    bool sawCtrlZ = false;
    bool pendingCr = false;
    long lineLength = 0;
    FileFingerprint print;
    const bool read = readBlocks(path, print, [&](const unsigned char* block, std::size_t got) {
        for (std::size_t i = 0; i < got && ok; ++i) {
            const unsigned char c = block[i];
            if (sawCtrlZ || (pendingCr && c != '\n')) {
                ok = false;
                break;
            }
            pendingCr = false;
            if (c == 26)
                sawCtrlZ = true;
            else if (c == '\r')
                pendingCr = true;
            else if (c == '\n')
                lineLength = 0;
            else if (++lineLength > maxRecordText)
                ok = false;
        }
        return ok;
    });
    if (seen) *seen = print;
    return read && ok && !pendingCr;
}

OpenResult openmfile()
{
    copyCut(mfile.path, sizeof mfile.path, curdir);
    copyCut(mfile.name, sizeof mfile.name, foundFileName());
    mfile.combine();
    // The first pass only reads: it looks at the file the walk just listed,
    // through the listing. When that fails the same test by name tells why. A
    // file to be rewritten is opened by its name again for the second pass.
    if (changefile) {
        if (dos::accessfound(foundFile(), 2) != 0 && dos::access(mfile.spec, 2) != 0)
            return notOpened(accessErr("update"));
        if (metBefore(mfile.spec)) return fileSkipped;  // dealt with once already, under the other name
    }
    datfile = dos::fopenfound(foundFile(), "rt");
    if (!datfile) datfile = dos::fopen(mfile.spec, changefile ? "r+t" : "rt");
    constexpr char searchingPrefix[] = "Searching ";
    constexpr std::size_t prefixLength = sizeof searchingPrefix - 1;
    char message[lineRoom];
    std::memcpy(message, searchingPrefix, prefixLength);
    copyCut(message + prefixLength, sizeof message - prefixLength, mfile.spec);
    footmsg(message);
    if (!datfile) return notOpened(accessErr("open"));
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
    rewriting,  // the editing pass of a rewriting run: every record goes to the work file too
};

enum class PassEnd {
    textRead,    // no record left, a line too long to be a record, or a work file write failed
    firstMatch,  // the findFirst pass met a matching record
    stopWalk,    // record editing asked to stop the walk
    tooComplex,  // the pattern gave up on a record: the file must be left as it is
};

// Tells, once per pass, that the pattern gave up on a record of the file.
ReportResult tellTooComplex(bool& told)
{
    if (told) return reported;
    told = true;
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Pattern too complex for a record of %s", mfile.spec);
    return infoline(line) == lineRefused ? reportOutOfMemory : reported;
}

// Reads datfile record by record from where it stands and deals with the
// matching ones as pass says; hits counts the records handed to record
// editing. last: how the last read ended.
PassEnd scanRecords(Pass pass, long& hits, Read& last)
{
    skiptonext = 0;
    title = 0;
    delrec = 0;
    repct = 0;
    hits = 0;
    recno = 0;
    // Records that are not written anywhere need not be read one by one.
    const bool rewriting = pass == Pass::rewriting;
    // A pattern's first look reads the whole file: a record the pattern gives
    // up on leaves the file as it is, which is best known before any question.
    const bool lookThrough = pass == Pass::findFirst && searchingByPattern();
    bool matched = false;
    bool toldTooComplex = false;
    for (;;) {
        if (!rewriting) skipUnmatched();
        if ((last = readRecord()) != Read::record) return matched ? PassEnd::firstMatch : PassEnd::textRead;
        matchp = skiptonext ? -1 : findMatch(0);
        if (matchp < 0 && !skiptonext && occurrenceGaveUp()) {
            // Not judged: listed as such; a pass that may change the file ends.
            if (tellTooComplex(toldTooComplex) == reportOutOfMemory) return PassEnd::stopWalk;
            if (pass != Pass::listing) return PassEnd::tooComplex;
        } else if (matchp < 0) {
            if (rewriting) writework(rec, reclen);  // a failure is in wferror
        } else if (pass == Pass::findFirst) {
            if (!lookThrough) return PassEnd::firstMatch;
            matched = true;
        } else {
            ++hits;
            ++runhits;
            if (processhit() == hitStopWalk) return PassEnd::stopWalk;
            // The search after a replacement gave up on the rest of the record.
            if (occurrenceGaveUp())
                return tellTooComplex(toldTooComplex) == reportOutOfMemory ? PassEnd::stopWalk
                                                                           : PassEnd::tooComplex;
        }
        if (wferror) return PassEnd::textRead;
    }
}

// Gets the file ready for the editing pass, datfile at its start. In a
// rewriting run the file is judged first (seen: the bytes judged) and opened
// by its name again. The last copy back is settled before another work file
// is made, so work files are numbered as if each had gone at once. Nothing when
// ready; otherwise what searchfile() returns.
std::optional<ScanResult> prepareEditingPass(FileFingerprint& seen)
{
    if (changefile) {
        if (!rewritable(mfile.spec, &seen)) return scanEnded(accessErr("update"));
        // The second pass reads the file under its name again, once it has
        // been judged: it works on the file that is there now (another
        // program may have saved a new one), and any change after the
        // judgement shows in the check before the copy back.
        dos::fclose(datfile);
        datfile = dos::fopen(mfile.spec, "r+t");
        if (!datfile) return scanEnded(accessErr("open"));
    }
    if (settleCopyBack() == reportOutOfMemory) return scanOutOfMemory;
    if (openwork() == workFailed) return scanStopRun;
    return std::nullopt;
}

// Ends the scan of a file whose records have all been dealt with: closes it,
// finishes the work file and, when the file is to change (or could not be
// rewritten in full), copies it back or tells why not; then the summary.
// complete: the editing pass of a rewrite read and wrote the whole text.
ScanResult finishFile(long hits, bool complete, const FileFingerprint& seen)
{
    const bool readFailed = dos::ferror(datfile) != 0;
    dos::fclose(datfile);
    datfile = nullptr;
    if (changefile && wfopen && finishwork() == workFailed) complete = false;
    wfopen = 0;
    if (changefile && (repct != 0 || !complete)) {
        if (copyBack(complete, readFailed, seen) == reportOutOfMemory) return scanOutOfMemory;
    } else if (readFailed && accessErr("read") == reportOutOfMemory) {
        return scanOutOfMemory;
    }
    delwork();
    // A refused line has run oom(), which stops the run: the walk's next call
    // returns at once, so the file's scan itself is over either way.
    filesummary(hits);
    return scanNextFile;
}

}  // namespace

ScanResult searchfile()
{
    if (errcode) return scanStopRun;
    closeFiles();
    const FilesClosedOnExit closeOnExit;
    ++files;
    if (const OpenResult opened = openmfile(); opened != fileOpened)
        return opened == openOutOfMemory ? scanOutOfMemory : scanNextFile;

    // A listing run deals with every match in its one pass. An editing run
    // first only looks for a match, and reads the file again to edit it when
    // there is one.
    long hits = 0;
    Read last = Read::end;
    bool complete = true;
    FileFingerprint seen;
    PassEnd end = scanRecords(searching ? Pass::listing : Pass::findFirst, hits, last);
    if (end == PassEnd::firstMatch) {
        dos::rewind(datfile);
        if (const std::optional<ScanResult> stop = prepareEditingPass(seen)) return *stop;
        const Pass pass = changefile ? Pass::rewriting : Pass::editing;
        end = scanRecords(pass, hits, last);
        if (pass == Pass::rewriting &&
            (end == PassEnd::tooComplex ||
             (end == PassEnd::textRead && (last == Read::tooLong || dos::ferror(datfile) || wferror))))
            complete = false;
    } else if (end == PassEnd::tooComplex && changefile && accessErr("update") == reportOutOfMemory) {
        return scanOutOfMemory;
    }
    if (end == PassEnd::stopWalk) return scanStopWalk;
    return finishFile(hits, complete, seen);
}

LineResult filesummary(long hits)
{
    if (hits == 0 || names) return lineListed;
    char line[lineRoom];
    std::snprintf(line, sizeof line, "-- %s contains %ld matching record%s.", mfile.name, hits,
                  hits == 1 ? "" : "s");
    if (infoline(line) == lineRefused) return lineRefused;
    const char* format = nullptr;
    if (replacing)
        format = testmode ? "-- %4ld strings would have been replaced. TEST MODE --"
                          : "-- %4ld strings replaced. --";
    else if (deleting)
        format = testmode ? "-- %4ld records would have been deleted. TEST MODE --"
                          : "-- %4ld records deleted. --";
    if (!format) return lineListed;
    std::snprintf(line, sizeof line, format, repct);
    if (infoline(line) == lineRefused) return lineRefused;
    char blank[1] = "";
    return addline(blank, 1, -1, -1, -1, -1);
}
