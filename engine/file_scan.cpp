#include "engine/file_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "dos/files.h"
#include "engine/page_state.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "utils/fileops.h"

FileName mfile;
dos::File* datfile = nullptr;
char rec[589] = "";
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
// 0 go on; 2 out of memory.
int keptIn(const char* file, const char* work)
{
    char line[400];
    std::snprintf(line, sizeof line, " Unable to update %s", file);
    if (infoline(line)) return 2;
    std::snprintf(line, sizeof line, " Its full text is kept in %s", work);
    return infoline(line) ? 2 : 0;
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
// 0 go on; 2 out of memory.
int copyBack(bool complete, bool readFailed, const FileFingerprint& seen)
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
                return 0;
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

}  // namespace

int settleCopyBack()
{
    if (!settling.file) return 0;
    const Settling done = std::move(settling);
    settling = Settling();
    const bool synced = dos::fsyncend(done.file) == 0;
    dos::fclose(done.file);
    // Once the copy was on the disk its work file went, on the same thread.
    if (!synced) return keptIn(done.spec.c_str(), done.workSpec.c_str());
    return 0;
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

// Where searchstr first occurs in text[from, length), or -1.
long findIn(const char* text, long length, long from)
{
    return findText(text, length, from, searchstr, std::strlen(searchstr), ignorecase != 0);
}

// Passes over the records ahead that cannot match, in bulk, as far as the
// stream's read-ahead holds them as they will be read. Read one by one they would
// only be found not to match and dropped, so this is for a pass that writes no
// record. Stops before the record that holds the first possible match and before
// a line too long to be a record: the record-by-record reading deals with those.
// (A match can only lie where the search string occurs in the block; one that
// spans records, through a line feed in the search string, is looked at again
// record by record.)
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
        const long at = findIn(data, static_cast<long>(stop), 0);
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
    return static_cast<int>(findIn(rec, reclen, from));
}

namespace {

// Reads the file's bytes, block by block, into each(block, length) and the
// fingerprint; stops early when each returns false. False when the file could
// not be opened or read (print.size is then -1).
template <class Each>
bool readBlocks(const char* path, FileFingerprint& print, Each each)
{
    print = FileFingerprint();
    dos::File* file = dos::fopen(path, "rb");
    if (!file) return false;
    std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    long long size = 0;
    bool going = true;
    unsigned char block[8192];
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

int openmfile()
{
    copyCut(mfile.path, sizeof mfile.path, curdir);
    copyCut(mfile.name, sizeof mfile.name, foundFileName());
    mfile.combine();
    // The first pass only reads: it looks at the file the walk just listed,
    // through the listing. When that fails the same test by name tells why. A
    // file to be rewritten is opened by its name again for the second pass.
    if (changefile) {
        if (dos::accessfound(foundFile(), 2) != 0 && dos::access(mfile.spec, 2) != 0)
            return accessErr("update");
        if (metBefore(mfile.spec)) return 0;  // dealt with once already, under the other name
    }
    datfile = dos::fopenfound(foundFile(), "rt");
    if (!datfile) datfile = dos::fopen(mfile.spec, changefile ? "r+t" : "rt");
    char message[400] = "Searching ";
    copyCut(message + 10, sizeof message - 10, mfile.spec);
    footmsg(message);
    if (!datfile) return accessErr("open");
    return -2;
}

int searchfile()
{
    if (errcode) return -1;
    closeFiles();
    ++files;
    if (const int opened = openmfile(); opened >= 0) return opened;

    long hit = 0;
    bool complete = true;  // the second pass of a rewrite read (and wrote) the whole text
    FileFingerprint seen;  // the bytes the second pass of a rewrite works on
    for (int pass = 0;; pass = 1) {
        if (pass == 1) {
            if (changefile) {
                if (!rewritable(mfile.spec, &seen)) {
                    closeFiles();
                    return accessErr("update");
                }
                // The second pass reads the file under its name again, once it has
                // been judged: it works on the file that is there now (another
                // program may have saved a new one), and any change after the
                // judgement shows in the check before the copy back.
                dos::fclose(datfile);
                datfile = dos::fopen(mfile.spec, "r+t");
                if (!datfile) return accessErr("open");
            }
            // The last copy back is settled before another work file is made, so
            // work files are numbered as if each had gone at once.
            if (settleCopyBack() != 0) {
                closeFiles();
                return 2;
            }
            if (openwork() != 0) {
                closeFiles();
                return -1;
            }
        }
        skiptonext = 0;
        title = 0;
        delrec = 0;
        repct = 0;
        hit = 0;
        recno = 0;

        bool again = false;
        Read got;
        // Records that are not written anywhere need not be read one by one.
        const bool bulk = !(changefile && pass == 1);
        for (;;) {
            if (bulk) skipUnmatched();
            if ((got = readRecord()) != Read::record) break;
            matchp = skiptonext ? -1 : findMatch(0);
            if (matchp < 0) {
                if (changefile && pass == 1) writework(rec, reclen);  // a failure is in wferror
            } else if (pass == 0 && !searching) {
                again = true;
                break;
            } else {
                ++hit;
                ++runhits;
                if (processhit()) {
                    closeFiles();
                    return 1;
                }
            }
            if (wferror) break;
        }
        if (again) {
            dos::rewind(datfile);
            continue;
        }
        if (changefile && pass == 1 && (got == Read::tooLong || dos::ferror(datfile) || wferror))
            complete = false;
        break;
    }

    const bool readFailed = dos::ferror(datfile) != 0;
    dos::fclose(datfile);
    datfile = nullptr;
    if (changefile && wfopen && finishwork() != 0) complete = false;
    wfopen = 0;
    if (changefile && (repct != 0 || !complete)) {
        if (copyBack(complete, readFailed, seen) == 2) return 2;
    } else if (readFailed && accessErr("read")) {
        return 2;
    }
    delwork();
    filesummary(hit);
    return 0;
}

int filesummary(long hits)
{
    if (hits == 0 || names) return 0;
    char line[400];
    std::snprintf(line, sizeof line, "-- %s contains %ld matching record%s.", mfile.name, hits,
                  hits == 1 ? "" : "s");
    if (infoline(line)) return 1;
    const char* format = nullptr;
    if (replacing)
        format = testmode ? "-- %4ld strings would have been replaced. TEST MODE --"
                          : "-- %4ld strings replaced. --";
    else if (deleting)
        format = testmode ? "-- %4ld records would have been deleted. TEST MODE --"
                          : "-- %4ld records deleted. --";
    if (!format) return 0;
    std::snprintf(line, sizeof line, format, repct);
    if (infoline(line)) return 1;
    char blank[1] = "";
    return addline(blank, 1, -1, -1, -1, -1);
}
