/*
 * Holds the installer's decisions and sums: whether a file already on the disk is replaced, how
 * far the progress bar has come, what text goes to Program Manager, and how file names are split
 * and matched. No function opens a file, touches a window or keeps anything between calls, so they
 * may be called in any order. The percentage that progressPercent returns is in the unit
 * progressBarParts takes.
 */
#include "plan.h"

#include <cctype>
#include <cstring>

#include "setup.h"

ReplaceDecision decideReplace(char mode, DosStamp source, DosStamp target)
{
    switch (mode) {
    case 'D': {
        // Packed dates order as plain integers, and the times count only when the dates are equal.
        // Two equal stamps do not make the target newer, so the file is copied again.
        bool targetNewer =
            source.date < target.date || (source.date == target.date && source.time < target.time);
        return targetNewer ? ReplaceDecision::Skip : ReplaceDecision::Copy;
    }
    case 'N': return ReplaceDecision::Skip;
    case 'P': return ReplaceDecision::AskUser;
    default: return ReplaceDecision::Copy;
    }
}

int16_t progressPercent(uint32_t bytesWritten, int32_t spaceRequired, int filesHandled, int fileCount)
{
    double percent;
    if (spaceRequired > 0)
        percent = double(bytesWritten) / double(uint32_t(spaceRequired)) * 100.0;
    else
        percent = fileCount > 0 ? double(filesHandled) * 100.0 / double(fileCount) : 100.0;
    // The limit comes before the cast because converting a double outside the range of int16_t is
    // undefined. 1,000,000 bytes against a SpaceRequired of 1 make 100,000,000 percent and return
    // 32767. Below the limit the fraction is dropped, and results above 100 can occur.
    if (percent > 32767.0) return 32767;
    return int16_t(percent);
}

BarParts progressBarParts(int x, int y, int percent)
{
    // Three pixels stand for one percent: at x = 10 and 50 percent the edge is 160, so the filled
    // part covers columns 10 to 159 and the empty part 161 to 309.
    const int edge = x + 3 * percent;
    return {{x, y, edge, y + 20}, {edge + 1, y, x + 300, y + 20}};
}

namespace {
// Length of a formatted command as the installer sums it: the format's length
// less two for each "%s", plus the arguments.
uint32_t commandLength(const char* format, const char* a, const char* b)
{
    uint32_t n = uint32_t(std::strlen(format)) - 2 + uint32_t(std::strlen(a));
    if (b) n += uint32_t(std::strlen(b)) - 2;
    return n;
}

std::string formatted(const char* before, const char* a, const char* middle, const char* b, const char* after)
{
    std::string s(before);
    s += a;
    if (middle) {
        s += middle;
        s += b;
    }
    s += after;
    return s;
}
}  // namespace

std::string buildExecuteText(const char* groupTitle, const IconEntry* icons, uint32_t* dataLength)
{
    // Texts go in as they are: Program Manager takes them literally.
    std::string text = formatted("[CreateGroup(", groupTitle, nullptr, nullptr, ")]");
    // The length is summed from the format while the text is joined from pieces, so the two must
    // change together. For the title "Tools" the format's 17 characters less 2 plus 5 give 20, the
    // length of "[CreateGroup(Tools)]".
    uint32_t length = commandLength("[CreateGroup(%s)]", groupTitle, nullptr);
    for (const IconEntry* icon = icons; icon; icon = icon->next.get()) {
        text += formatted("[AddItem(", icon->commandLine, ",", icon->title, ")]");
        length += commandLength("[AddItem(%s,%s)]", icon->commandLine, icon->title);
    }
    if (dataLength) *dataLength = length + 1;
    return text;
}

void splitTargetName(const char* path, char name[9], char ext[5])
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    // The search starts at the base name, so a dot in a directory is not taken for the extension.
    // The last dot decides: "C:\A.B\README.TEXT" gives "README" and ".TEX".
    const char* dot = std::strrchr(base, '.');
    size_t nameLength = dot ? size_t(dot - base) : std::strlen(base);
    if (nameLength > 8) nameLength = 8;
    std::memcpy(name, base, nameLength);
    name[nameLength] = '\0';
    size_t extLength = dot ? std::strlen(dot) : 0;
    if (extLength > 4) extLength = 4;
    if (dot) std::memcpy(ext, dot, extLength);
    ext[extLength] = '\0';
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool isCompressorName(std::string_view key, std::string_view hostName)
{
    if (key.size() < 2 || key.back() != '_' || hostName.empty() || hostName.back() != '_') return false;
    // When both are in the same form the names match outright. Otherwise key NOTES.TX_ (9
    // characters) meets NOTES.TXT_ (10), and only the first 8, "NOTES.TX", are compared; the lost
    // character can be anything.
    if (sameIgnoringCase(key, hostName)) return true;
    // The old form lost the last character: one more before the underscore.
    return hostName.size() == key.size() + 1 &&
           sameIgnoringCase(key.substr(0, key.size() - 1), hostName.substr(0, key.size() - 1));
}
