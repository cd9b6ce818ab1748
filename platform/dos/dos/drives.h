// The drive table, the current drive and each drive's current directory.
//
// DOS paths name host entries through a table of drive letters, each mapped to
// a host directory (default: C: is the host root "/"). The current drive and
// one current directory per drive are kept here in DOS form; the host process's
// own working directory is never changed.
#pragma once

#include <string>
#include <vector>

namespace dos {

// Longest full name of a current directory, drive included ("C:\" + 63).
constexpr int maxCurrentDir = 66;
// Longest DOS path the services accept.
constexpr int maxPath = 80;

struct DriveEntry {
    char letter;           // 'A'..'Z' (lower case accepted)
    std::string hostRoot;  // an existing host directory
};

// Replaces the table. Each drive's current directory becomes its root; the current
// drive and its directory then come from the host's working directory when it lies
// under a drive (deepest ancestor whose DOS name fits the 66-character limit),
// else the current drive is the lowest drive in the table.
// 0 on success; -1 (table unchanged) for a bad letter, a repeated letter, an empty
// table or a root that is not a directory.
int setDriveTable(const std::vector<DriveEntry>& table);

// Back to the default table (C: = "/") and the start state taken from the host.
void resetDriveTable();

// Adds one drive for a while, the rest left as it is: the other drives, the
// current drive and every current directory stay. The new drive's current
// directory is its root. 0, or -1 (table unchanged) for a bad letter, a letter
// in the table or a root that is not a directory.
int addDrive(char letter, const std::string& hostRoot);

// Takes one drive out of the table again, the rest left as it is. When it was
// the current drive, the lowest drive left becomes current. 0, or -1 when the
// letter is not in the table or names its only drive.
int removeDrive(char letter);

// The table in use, sorted by letter.
std::vector<DriveEntry> driveTable();

// Number of logical drives the system reports: the number of the last letter in
// the table (3 for the default, A = 1).
int lastDrive();

// Current drive, 0 = A, 1 = B, 2 = C ...
int getdisk();

// Makes drive (0 = A) current when the table has it; otherwise nothing changes.
// Returns the number of logical drives, as DOS does.
int setdisk(int drive);

// Makes path the current directory of its drive (the current drive when it names
// none); the current drive itself does not change. 0 on success, -1 on failure:
// pathNotFound (missing or not a directory), accessDenied (no search permission),
// invalidDrive, nameTooLong (the DOS full name would exceed maxCurrentDir).
int chdir(const char* path);

// Current directory of drive (0 = current drive, 1 = A ...) without drive letter and
// leading backslash ("" for the root, "DATA\SUB" below it) into dir, which must
// hold 64 bytes. 0 on success, -1 for a drive not in the table.
int getcurdir(int drive, char* dir);

// Full DOS name of the current directory of the current drive ("C:\", "C:\DATA")
// into buf of buflen bytes. Returns buf, or nullptr when it does not fit.
char* getcwd(char* buf, int buflen);

}  // namespace dos
