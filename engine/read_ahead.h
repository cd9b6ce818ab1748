// Reading ahead: while the walk deals with one file, a few threads open and
// read the files it will reach next, in this folder and in the folders after
// it, and tell which of them can hold neither a matching record nor a line too
// long to be a record. Such a file is finished at once when the walk reaches
// it; any other (one that may match, could not be read ahead, or is no plain
// file as listed) goes the walk's own way, read again by the walk in its turn.
//
// The threads only list folders and open (without blocking, plain files as the
// listing names them) and read host files relative to folders held open; of
// the DOS layer they use only its listing past the caches (dos::listAhead),
// whose caches stay the walk's.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "dos/find.h"

class RecordsPattern;

// Text as a record-by-record reading of it in text mode gives it (every CR
// dropped, nothing from a Ctrl-Z on), fed in raw pieces: whether it may hold
// an occurrence (of the search string, or of a pattern in a record) or a line
// of more than the record limit.
class AheadScan {
public:
    // wanted as the search compares it (upper-cased already with ignoreCase);
    // with byPattern, the pattern as typed or the run's whole search
    // (runPattern()), compiled here for this scanner.
    AheadScan(std::string wanted, bool ignoreCase, int lineLimit, bool byPattern = false);
    ~AheadScan();
    AheadScan(AheadScan&&) noexcept;
    AheadScan& operator=(AheadScan&&) noexcept;

    // Room for the next raw bytes, at least size of them; then take(size).
    char* room(std::size_t size);
    // Judges the size raw bytes just put in room(). False once the text may
    // hold an occurrence or a line too long: reading can stop.
    bool take(std::size_t size);
    // Whether a Ctrl-Z ended the text: nothing after it is read.
    bool ended() const { return ended_; }
    // The text is all taken: false when its last record, one without a line
    // feed, may hold an occurrence.
    bool finish();
    // Ready for another file.
    void restart();

    const std::string& wanted() const { return wanted_; }
    bool ignoreCase() const { return ignoreCase_; }
    bool byPattern() const { return byPattern_; }
    int lineLimit() const { return lineLimit_; }

private:
    std::string wanted_;
    bool ignoreCase_;
    bool byPattern_;
    int lineLimit_;
    std::unique_ptr<RecordsPattern> pattern_;
    // The last bytes of the text before (an occurrence may span pieces: the
    // string's length less one, or a pattern's record so far), then the piece.
    std::string text_;
    std::size_t kept_ = 0;  // how many of them
    long line_ = 0;         // length of the line the text ends in, so far
    bool ended_ = false;
};

// Reading ahead within a folder of the walk and beyond it. Constructed as the
// walk starts on the current folder, before it lists it: names listed ahead for
// that folder are offered to the DOS layer, which takes them when its own look
// finds the folder as it was listed. Once the walk has the folder's files
// (listed), the threads read them, unless they did already: when the walk's
// listing found the folder as it was listed ahead (the same look, the same
// entries in the same order, listed a clock tick after its last change), what
// was read ahead of it counts; otherwise the folder is read ahead anew from
// the walk's own listing. Once the folder's files are known the threads list
// and read the folders the walk will reach after it, in its order, within a
// window of files ahead of the walk. The folder is left with the guard.
//
// A folder the plan did not list (the one the walk starts in, say) is read
// while the walk lists it: the threads read its files as the walk's own
// reading of the folder lists them, in the host's order, while the walk works
// out their DOS names; what they read counts when the folder is still as that
// reading found it, a tick after its last change, once the walk has its files.
//
// Nothing is read ahead when the run's search cannot be judged this way (a
// search string with a CR or line feed), in a run that asks before each
// change, or when the machine has one core. A rewriting run reads ahead with
// fewer readers, sent only as its walk needs them, and never reads its own
// work files ahead.
class ReadAheadFolder {
public:
    // The walk's folder dosDir, its files' pattern, at depth level below the
    // start directory.
    ReadAheadFolder(const char* dosDir, const char* namePattern, int level);
    ~ReadAheadFolder();
    ReadAheadFolder(const ReadAheadFolder&) = delete;
    ReadAheadFolder& operator=(const ReadAheadFolder&) = delete;

    // The walk's search of the folder's files is cursor, at its first entry.
    void listed(const dos::ffblk& cursor);

private:
    std::shared_ptr<struct FolderAhead> planned_;  // the folder as the plan has it, if it does
    bool started_ = false;
    std::string hostDir_;  // the folder's host path, as the plan names folders
};

// Whether the file named dosName, the walk's next file of the folder read
// ahead (dosSpec in full), was read to its end and found to hold nothing to
// report; shown is then its name as the list shows it (the host name it was
// read by). False
// when it was not judged, or may hold something: the walk reads it itself.
bool readAheadFoundNothing(const char* dosName, const char* dosSpec, std::string& shown);

// Ends the walk's reading ahead (at the end of a walk): once the readers at
// work are done, none is sent any more.
void stopReadAhead();

// What reading ahead did in the last walk (or the one going on).
struct ReadAheadCounts {
    std::size_t foldersListed = 0;  // folders the threads listed ahead of the walk
    std::size_t foldersTaken = 0;   // those of them the walk found as listed: what was read counted
    // Folders the walk listed itself whose files were read while it named
    // them, which its listing found as that reading did: what was read counted.
    std::size_t foldersTakenWhileNamed = 0;
};
ReadAheadCounts readAheadCounts();

// Whether the folder at hostPath is listed ahead of the walk just now (the
// walk has not reached it yet).
bool listedAhead(const std::string& hostPath);

// For tests: hook is called with the host path of the folder and the host
// name of each file read ahead, once it is judged and before the walk can
// take the verdict, on the thread that read it (nullptr: none). Set between
// walks only.
void judgedForTests(std::function<void(const std::string& hostDir, const std::string& hostName)> hook);

// For tests: hook is called on the walk's thread with the host path of each
// folder the walk listed itself, once the threads have read every file of it
// they read while the walk named them, before the walk takes what they read
// (nullptr: none).
void whileNamingForTests(std::function<void(const std::string& hostDir)> hook);
