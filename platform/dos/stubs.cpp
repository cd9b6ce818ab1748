// Placeholder bodies: every service reports failure until it is written.
#include "dos/dos.h"

namespace dos {
namespace {
// One value for the whole process, not one per thread. Nothing but setDoserrno() changes it: the
// failing calls below leave it alone, so doserrno() still gives whatever was stored last,
// Error::none at the start.
Error lastError = Error::none;
}
Error doserrno() { return lastError; }
void setDoserrno(Error e) { lastError = e; }
const char* errorText(Error) { return "not implemented"; }
int setDriveTable(const std::vector<DriveEntry>&) { return -1; }
void resetDriveTable() {}
std::vector<DriveEntry> driveTable() { return {}; }
int lastDrive() { return 0; }
int getdisk() { return 2; }
int setdisk(int) { return 0; }
int chdir(const char*) { return -1; }
int getcurdir(int, char*) { return -1; }
char* getcwd(char*, int) { return nullptr; }
bool isDosNameChar(unsigned char) { return false; }
bool isValidDosName(std::string_view) { return false; }
// Returns a copy with its case unchanged: "a.txt" comes back as "a.txt".
std::string upperDos(std::string_view t) { return std::string(t); }
// One name out for each name in, in the same order, duplicates included, so a caller may pair the
// two lists by index.
std::vector<std::string> dosNamesFor(const std::vector<std::string>& n) { return n; }
bool matchDosPattern(std::string_view, std::string_view) { return false; }
bool hasWildcard(std::string_view) { return false; }
// The output string is not touched on failure here or in the two conversions below; it keeps what
// the caller had in it.
int fullPath(const char*, std::string&) { return -1; }
int toHostPath(const char*, std::string&) { return -1; }
int toDosPath(std::string_view, std::string&) { return -1; }
int findfirst(const char*, ffblk*, int) { return -1; }
int findnext(ffblk*) { return -1; }
std::uint16_t packDate(const DateTime&) { return 0; }
std::uint16_t packTime(const DateTime&) { return 0; }
DateTime unpack(std::uint16_t, std::uint16_t) { return {}; }
// Writes through neither pointer: a caller that reads the two values afterwards must have set them
// beforehand.
void toPacked(std::time_t, std::uint16_t*, std::uint16_t*) {}
std::time_t fromPacked(std::uint16_t, std::uint16_t) { return 0; }
// No stream is ever opened, so a caller that checks for null never reaches the stream calls below.
File* fopen(const char*, const char*) { return nullptr; }
int fclose(File*) { return EOF; }
int fgetc(File*) { return EOF; }
char* fgets(char*, int, File*, int*) { return nullptr; }
std::size_t fread(void*, std::size_t, std::size_t, File*) { return 0; }
int fputc(int, File*) { return EOF; }
int fputs(const char*, File*) { return EOF; }
std::size_t fwrite(const void*, std::size_t, std::size_t, File*) { return 0; }
int fprintf(File*, const char*, ...) { return -1; }
int fflush(File*) { return EOF; }
int fsync(File*) { return EOF; }
// End of file is never reported, while ferror() always reports an error: a read loop has to stop
// on EOF or a zero count, since one that waits for feof() alone would not end.
int feof(File*) { return 0; }
int ferror(File*) { return 1; }
long ftell(File*) { return -1; }
int fseek(File*, long, int) { return -1; }
void rewind(File*) {}
int getftime(File*, std::uint16_t*, std::uint16_t*) { return -1; }
int setftime(File*, std::uint16_t, std::uint16_t) { return -1; }
int access(const char*, int) { return -1; }
int remove(const char*) { return -1; }
int rename(const char*, const char*) { return -1; }
int replaceFile(const char*, const char*) { return -1; }
int mkdir(const char*) { return -1; }
int rmdir(const char*) { return -1; }
int getftime(const char*, std::uint16_t*, std::uint16_t*) { return -1; }
int setftime(const char*, std::uint16_t, std::uint16_t) { return -1; }
int copyOwnership(const char*, const char*) { return -1; }
const char* searchpath(const char*) { return nullptr; }
// The fault switches have no effect: writes, remove() and rename() fail here whether armed or not.
void failWritesAfter(long long) {}
void failRemove(bool) {}
void failRename(bool) {}
void clearFaults() {}
}  // namespace dos
