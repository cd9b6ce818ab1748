// Directory change and byte-exact file copy on DOS paths.
#pragma once

// Makes a directory, and the drive it names, current.
// 0 success, 1 no such drive, -1 the directory cannot be made current.
// An empty path returns 0 and changes nothing; a path of backslashes only names
// the root of the current drive.
int setcwd(const char* path);

// Copies source over target byte for byte.
// 0 copied, 1 source not opened, 2 target not opened, -1 read error, -2 write error
// (after -1 or -2 the target holds the bytes copied so far).
int copyFile(const char* source, const char* target);
