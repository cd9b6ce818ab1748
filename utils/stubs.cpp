// Placeholder bodies until the utilities are written.
#include "utils/fileops.h"
#include "utils/filename.h"
#include "utils/psstr.h"

// Gives the string, path and file functions fixed results, ignoring their arguments and writing to
// no buffer. setcwd, copyFile and delstr report failure, while unstrFields returns 0 with its
// destinations unfilled. The same functions are defined in the other utils sources, so a program
// can link only one set.
int unstrFields(const char*, const UnstrField*, std::size_t) { return 0; }
void editstr(char*, char, char, int, int) {}
void editchr(char*, char, char) {}
void stripcr(char*) {}
void unpad(char*, char) {}
void unlead(char*, char) {}
void nopad(char*, char) {}
int delstr(char*, const char*) { return 1; }
int delstrall(char*, const char*) { return 1; }
std::int32_t chksumstr(const char*) { return 0; }
std::int32_t chksumistr(const char*) { return 0; }
void insstr(char*, const char*, int) {}
int isblank(const char*) { return 0; }
int streq(const char*, const char*) { return 0; }
int streqi(const char*, const char*) { return 0; }
FileName::FileName(const char*) {}
void FileName::split() {}
void FileName::join() {}
void FileName::combine() {}
int setcwd(const char*) { return -1; }
int copyFile(const char*, const char*) { return 1; }
