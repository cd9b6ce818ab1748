// Buffered text and binary streams on DOS paths.
//
// Text mode ("t", also the default): on reading every CR is dropped, LF ends a
// record and Ctrl-Z ends the text; on writing LF goes out as CR LF and every other
// byte is kept. Binary mode ("b") is byte for byte. Nothing here stops at a NUL byte.
#pragma once

#include <cstdint>
#include <cstdio>  // EOF, SEEK_*; also drops any C macros named like the functions below
#include <string>

#include "dos/emptying.h"
#include "dos/file_id.h"
#include "dos/overwrite_page.h"

namespace dos {

class File;

// Opens path with mode "r", "w" or "r+", each optionally followed by "t" or "b"
// ("rt", "r+t", "wt", "rb", "wb"). "w" creates the file or cuts it to length 0;
// "w" with "x" ("wx", "wxt", "wxb") only creates: when any entry of that name is
// there already (also one made by another process a moment before, or a link)
// it fails with accessDenied and leaves the entry alone. The file it makes is
// readable and writable by its owner only, as a work file holding a copy of
// another file's text must be.
// Directories and system entries (FIFO, socket, device, broken link) are never
// opened. nullptr on failure: fileNotFound, pathNotFound, accessDenied
// (read-only file for "w"/"r+", a directory, a system entry, host refusal).
File* fopen(const char* path, const char* mode);

struct ffblk;

// Opens for reading only ("rt" or "rb") the entry that found's search handed out
// last, as that search saw its directory: the file it listed under that name,
// without looking at the directory again. For a walk that only reads the files
// it lists; whatever writes opens by name. The entry must be a plain file, as
// for fopen. nullptr on failure, with the error as fopen records it
// (invalidHandle for a write mode or when found holds no entry).
File* fopenfound(const ffblk* found, const char* mode);

// Flushes and closes; the stream is gone either way. 0, or EOF when data could not be
// written (now or by an earlier call on this stream).
int fclose(File* f);

// Next character (0..255), or EOF at the end of the data or on a read error.
int fgetc(File* f);

// Reads a record: up to size - 1 characters, stopping after the first LF, and a
// terminating NUL. The record may hold NUL bytes; its length (characters stored,
// without the terminator) goes to *length when length is given. Returns buf, or
// nullptr when nothing was read (end of data or error).
char* fgets(char* buf, int size, File* f, int* length = nullptr);

// The bytes the next reads will return, as far as the stream's read-ahead holds
// them unchanged: up to (not including) the next CR or Ctrl-Z in text mode, all of
// the read-ahead in binary mode. Never reads from the host itself (the reads
// refill the read-ahead), so it costs no host call. *data points into the stream
// until the next call on it. 0 when the read-ahead is empty or the next byte needs
// translation. Lets a caller pass over text in bulk instead of record by record.
std::size_t fpeek(File* f, const char** data);

// Passes over the first n bytes that fpeek showed (never more than it showed).
void fskip(File* f, std::size_t n);

// As fpeek, but the bytes shown may hold CR LF pairs, whose CR the reads drop:
// in text mode they go up to the next Ctrl-Z or the next CR that is not directly
// followed by an LF in the read-ahead. Text with DOS line ends can so be passed
// over in bulk too, by a caller that looks for no CR and no line feed.
std::size_t fpeekLines(File* f, const char** data);

// Passes over the first n bytes that fpeekLines showed (never more than it showed).
void fskipLines(File* f, std::size_t n);

// Reads up to n items of size bytes; returns the number of whole items read.
std::size_t fread(void* buf, std::size_t size, std::size_t n, File* f);

// Writes one character; returns it (as unsigned char), or EOF on failure.
int fputc(int c, File* f);

// Writes the NUL-terminated text; non-negative on success, EOF on failure.
int fputs(const char* s, File* f);

// Writes n items of size bytes (NULs included); returns the number written whole.
std::size_t fwrite(const void* buf, std::size_t size, std::size_t n, File* f);

// Formatted write; the number of characters given, or a negative value on failure.
int fprintf(File* f, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes buffered data to the host; 0 or EOF.
int fflush(File* f);

// fflush, then asks the host to put the data on the disk (the file's bytes and
// length; its times may follow later); 0 or EOF. Several files at once:
// dos/sync_barrier.h.
int fsync(File* f);

// End-of-data and error indicators, as in the C runtime.
int feof(File* f);
int ferror(File* f);

// Position in host bytes (text mode too); fseek takes SEEK_SET, SEEK_CUR or SEEK_END
// and clears the end-of-data indicator. 0 / position on success, -1 on failure.
long ftell(File* f);
int fseek(File* f, long offset, int whence);
void rewind(File* f);

// Sets the file's length, as DOS chsize does, after writing out what is
// buffered: cut there, or made longer with zero bytes. For a file written over
// from its start that may have been longer. 0, or -1 with the error recorded.
int chsize(File* f, long size);

// Cuts the file to nothing on a worker thread (workers/pool.h), for a stream
// whose bytes nobody needs any more (what is buffered to write goes too): on
// a disk told of every block freed, the host makes a cut wait for the disk,
// which the caller need not. Nothing else is to be done with the stream until
// finishEmptying(f) has waited for the cut; fclose waits for it too. The
// end of a run waits for every cut with endEmptying (dos/emptying.h, which
// comes with this header).
void emptyLater(File* f);

// Waits for emptyLater's cut: 0 once the file is empty (or when there is no
// cut), -1 when it failed (the file as it was; the error recorded).
int finishEmptying(File* f);

// The identity (device and inode) of the open file itself: whatever its name
// leads to now, this is the file that was opened. 0, or -1 (invalidHandle).
int fileIdOf(File* f, FileId* id);

// When the open file was made, in nanoseconds since 1970: with its identity,
// it tells a file from one made later in its place that got its inode number
// back. -1 where the file system keeps no such time.
long long birthTimeOf(File* f);

// The host path the system gives the open file ("" for a file whose name is
// gone): the real path, every link resolved, as it was when last asked for,
// while that name still leads to the file. 0, or -1.
int hostPathOf(File* f, std::string& path);

// Writes the bytes of source, from its start, over f from its start, one page
// per host write and in order, then cuts f to that length: the file keeps its
// inode, owner, permissions and links. Both streams must be binary, f open for
// writing; neither is named again. Passes the fault points "overwrite.begin",
// "overwrite.half", "overwrite.written" and "overwrite.cut". 0, or -1 with the
// error recorded (f then holds a torn mix of the two texts).
int overwrite(File* f, File* source);

// The update lock, which every run of the program takes on a file from its
// last look at it to the end of writing it over, and holds on each of its own
// work files while the file is there: a write lock on the whole file that
// belongs to the open stream (fcntl's open-file-description lock), so that
// another run, of this user or another, finds it taken. It goes with fclose,
// or when the process ends however it ends. Never waits. f must be open for
// writing. 0 when it is taken, and also where the host keeps no such locks
// (the file is then written as it always was); -1 with lockViolation when
// another open file holds a lock on the file, invalidHandle for a stream not
// open for writing.
int lockForUpdate(File* f);

// Lets the update lock of f go; nothing when f holds none.
void unlockForUpdate(File* f);

// Whether another open file (in this process or another) holds a lock on the
// file open as f: a live run's work file. f may be open for reading only.
// false where the host keeps no such locks.
bool lockedElsewhere(File* f);

// Packed DOS date and time of the open file. setftime takes effect when the stream
// is closed, after its last write. 0 or -1.
int getftime(File* f, std::uint16_t* date, std::uint16_t* time);
int setftime(File* f, std::uint16_t date, std::uint16_t time);

}  // namespace dos
