// The installer's decisions and arithmetic, apart from any window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct IconEntry;

// A DOS packed date and time.
struct DosStamp {
    uint16_t date = 0;
    uint16_t time = 0;
};

// What an existing target asks for under a replace mode.
enum class ReplaceDecision { Copy, Skip, AskUser };

// Mode 'D' keeps a target that is newer than the source; 'N' keeps it; 'P'
// asks; 'Y', any other character and none replace it.
ReplaceDecision decideReplace(char mode, DosStamp source, DosStamp target);

// Percentage shown while copying. Bytes written over SpaceRequired when that
// is a usable divisor (above 0), else the share of the entries handled.
// The result is kept within 16 bits rather than wrapping.
int16_t progressPercent(uint32_t bytesWritten, int32_t spaceRequired, int filesHandled, int fileCount);

// The bar's two parts for percentage p at (x, y): right and bottom edges
// exclusive; the column x + 3p belongs to neither.
struct BarRect {
    int left, top, right, bottom;
};
struct BarParts {
    BarRect filled;
    BarRect empty;
};
BarParts progressBarParts(int x, int y, int percent);

// The execute text for Program Manager: CreateGroup, then one AddItem per
// entry, with nothing between the commands. dataLength counts the NUL sent with it.
std::string buildExecuteText(const char* groupTitle, const IconEntry* icons, uint32_t* dataLength);

// Name (at most 8 characters) and extension with its dot (at most 4) of a
// file name; any drive and directory in front are ignored.
void splitTargetName(const char* path, char name[9], char ext[5]);

// Whether hostName is the name mscompress gives the file that key names: the
// whole name and an underscore (NOTES.TXT_), where the old compressor put the
// underscore in place of the last character (NOTES.TX_). key may be written in
// either form; case is ignored.
bool isCompressorName(std::string_view key, std::string_view hostName);
