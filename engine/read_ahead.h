// Reading ahead: while the walk deals with one file of a folder, a few threads
// open and read the files of that folder it will reach next, and tell which of
// them can hold neither a matching record nor a line too long to be a record.
// Such a file is finished at once when the walk reaches it; any other (one that
// may match, could not be read ahead, or is no plain file as listed) goes the
// walk's own way, read again by the walk in its turn.
//
// The threads only open (without blocking, plain files as the listing names
// them) and read host files relative to the folder's directory held open; they
// never call the DOS layer, whose caches are the walk's.
#pragma once

#include <cstddef>
#include <string>

#include "dos/find.h"

// Text as a record-by-record reading of it in text mode gives it (every CR
// dropped, nothing from a Ctrl-Z on), fed in raw pieces: whether it may hold
// the search string or a line of more than the record limit.
class AheadScan {
public:
    // wanted as the search compares it (upper-cased already with ignoreCase).
    AheadScan(std::string wanted, bool ignoreCase, int lineLimit);

    // Room for the next raw bytes, at least size of them; then take(size).
    char* room(std::size_t size);
    // Judges the size raw bytes just put in room(). False once the text may
    // hold a match or a line too long: reading can stop.
    bool take(std::size_t size);
    // Whether a Ctrl-Z ended the text: nothing after it is read.
    bool ended() const { return ended_; }
    // Ready for another file.
    void restart();

    const std::string& wanted() const { return wanted_; }
    bool ignoreCase() const { return ignoreCase_; }

private:
    std::string wanted_;
    bool ignoreCase_;
    int lineLimit_;
    std::string text_;      // the last bytes of the text before (a match may span pieces), then the piece
    std::size_t kept_ = 0;  // how many of them
    long line_ = 0;         // length of the line the text ends in, so far
    bool ended_ = false;
};

// Starts reading ahead the files of the current folder, whose search is
// cursor, from the entry it handed out last; the reading ends with the guard.
// Nothing is read ahead when the run's search cannot be judged this way (a
// pattern, a search string with a CR or line feed), in a rewriting run, or when
// the machine has one core.
class ReadAheadFolder {
public:
    explicit ReadAheadFolder(const dos::ffblk& cursor);
    ~ReadAheadFolder();
    ReadAheadFolder(const ReadAheadFolder&) = delete;
    ReadAheadFolder& operator=(const ReadAheadFolder&) = delete;
};

// Whether the file named dosName, the walk's next file of the folder read
// ahead, was read to its end and found to hold nothing to report; shown is
// then its name as the list shows it (the host name it was read by). False
// when it was not judged, or may hold something: the walk reads it itself.
bool readAheadFoundNothing(const char* dosName, std::string& shown);

// Ends the run's reading threads (at the end of a walk).
void stopReadAhead();
