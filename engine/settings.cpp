#include "engine/settings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/paths.h"
#include "engine/page_state.h"
#include "engine/run_state.h"
#include "engine/shown_name.h"
#include "engine/typed_path.h"
#include "utils/psstr.h"

namespace {

constexpr std::uint32_t rgb(unsigned r, unsigned g, unsigned b)
{
    return r | (g << 8) | (b << 16);
}

}  // namespace

const std::uint32_t colorx[16] = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255),
};

namespace {

engine::Settings current;

}  // namespace

const engine::Settings& engine::settings()
{
    return current;
}

void resetSettings()
{
    current = engine::Settings{};
}

namespace {

constexpr int iniLineRoom = 131;

// A place counts when a regular file of that name is there and may be read.
bool readableFile(const std::string& path)
{
    if (path.size() > static_cast<std::size_t>(dos::maxPath) || dos::access(path.c_str(), 4) != 0)
        return false;
    dos::ffblk entry;
    return dos::findfirst(path.c_str(), &entry, dos::FA_NORMAL) == 0;
}

// The full name findfile() found, until the next call.
char foundName[fullNameRoom];

const char* found(const std::string& path)
{
    std::snprintf(foundName, sizeof foundName, "%s", path.c_str());
    return foundName;
}

void setFlag(std::int16_t& flag, const char* value)
{
    switch (value[0]) {
    case 'Y':
    case 'T':
    case '1': flag = 1; break;
    case 'N':
    case 'F':
    case '0': flag = 0; break;
    default: break;
    }
}

// As the C library's atoi (white space, a sign, then the leading digits), without overflow.
long leadingNumber(const char* value)
{
    while (*value == ' ' || (*value >= '\t' && *value <= '\r')) ++value;
    bool negative = false;
    if (*value == '+' || *value == '-') negative = *value++ == '-';
    long n = 0;
    for (; *value >= '0' && *value <= '9'; ++value)
        n = n > LONG_MAX / 20 ? LONG_MAX / 20 : n * 10 + (*value - '0');
    return negative ? -n : n;
}

void setColour(std::int16_t& colour, const char* value)
{
    const long n = leadingNumber(value);
    if (n >= 0 && n <= 15) colour = static_cast<std::int16_t>(n);
}

// A count of 0 to maxUndoRuns; anything else leaves the value as it was.
void setUndoRuns(const char* value)
{
    if (value[0] < '0' || value[0] > '9') return;
    const long n = leadingNumber(value);
    if (n <= maxUndoRuns) current.undoruns = n;
}

void setDirectory(char* dir, const char* value)
{
    if (!value[0]) return;
    char text[kpathText + 2];
    std::snprintf(text, kpathText + 1, "%s", value);
    unpad(text, '\\');
    std::strcat(text, "\\");
    std::strcpy(dir, text);
}

struct IniKey {
    const char* key;
    void (*apply)(const char* value);
    // The value as written, not in capitals (a command, not a DOS name).
    bool keepCase = false;
};

// Whether the file being read may name a command for the program to start:
// only one that no other user could have written or put in its place.
bool commandsTrusted = true;

const IniKey iniKeys[] = {
    {"IGNORECASEOPT", [](const char* v) { setFlag(engine::runRequest().options.ignorecase, v); }},
    {"TESTMODEOPT", [](const char* v) { setFlag(engine::runRequest().options.testmode, v); }},
    {"DELETEMATCHINGRECORDSOPT", [](const char* v) { setFlag(engine::runRequest().options.deleting, v); }},
    {"RECURSESUBDIRECTORIESOPT", [](const char* v) { setFlag(engine::runRequest().options.recurse, v); }},
    {"NAMESONLY", [](const char* v) { setFlag(engine::runRequest().options.names, v); }},
    {"REGEXOPT", [](const char* v) { setFlag(engine::runRequest().options.regex, v); }},
    // A longer DOS path is cut to the dos::maxPath characters the path field
    // holds; a longer host path is kept whole where a run looks for one.
    {"DEFAULTPATH",
     [](const char* v) {
         engine::Params& params = engine::runRequest().params;
         std::snprintf(params.kvwpath, sizeof params.kvwpath, "%s", v);
         params.longpath.clear();
         if (!engine::typedAsDosPath(v) && std::strlen(v) >= sizeof params.kvwpath) params.longpath = v;
     }},
    {"KORVEXFILESPATH", [](const char* v) { setDirectory(current.kpath, v); }},
    {"OPENMAXIMIZED", [](const char* v) { setFlag(current.openMaximized, v); }},
    {"COLORSCHEME",
     [](const char* v) {
         using Scheme = engine::Settings::ColourScheme;
         if (streq(v, "SYSTEM")) current.colourScheme = Scheme::system;
         if (streq(v, "LIGHT")) current.colourScheme = Scheme::light;
         if (streq(v, "DARK")) current.colourScheme = Scheme::dark;
     }},
    {"UNDORUNS", setUndoRuns},
    {"MATCHLINECOLOR", [](const char* v) { setColour(current.dataLineColor, v); }},
    {"MATCHPHRASECOLOR", [](const char* v) { setColour(current.matchPhraseColor, v); }},
    {"INFOCOLOR", [](const char* v) { setColour(current.infoColor, v); }},
    {"FILENAMECOLOR", [](const char* v) { setColour(current.fileNameColor, v); }},
    // Y: files and folders are named as the DOS view sees them, as the old program named them.
    {"DOSNAMES", [](const char* v) { setFlag(engine::runRequest().options.dosnames, v); }},
    // Y: runs on host paths search dot-named files and folders too.
    {"HIDDEN", [](const char* v) { setFlag(engine::runRequest().options.hidden, v); }},
    // Y: a host path's files with NUL bytes are listed and changed as text, as the DOS view does.
    {"BINARY", [](const char* v) { setFlag(engine::runRequest().options.binary, v); }},
    {"LINENUMBERS", [](const char* v) { setFlag(engine::runRequest().options.lineNumbers, v); }},
    {"EDITOR",
     [](const char* v) {
         if (commandsTrusted) current.editor = v;
     },
     true},
};

// The DOS form of a program directory given as a host or DOS path, with its
// trailing backslash; "" when there is none or it lies outside every drive.
std::string dosFolder(const char* dir)
{
    if (!dir || !dir[0]) return "";
    std::string dosDir;
    if (dir[0] == '/') {
        if (dos::toDosPath(dir, dosDir) != 0) return "";
    } else {
        dosDir = dir;
    }
    const char last = dosDir.back();
    if (last != '\\' && last != ':' && last != '/') dosDir += '\\';
    return dosDir;
}

void setProgramDir(const char* dir)
{
    std::snprintf(current.programDir, sizeof current.programDir, "%s", dosFolder(dir).c_str());
}

constexpr const char* settingsName = "KORVEXW.INI";

bool readableHostFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path, std::ios::binary).is_open();
}

// The host path of a DOS name found by the DOS lookup, or "".
std::string hostOf(const std::string& dosName)
{
    std::string host;
    return dos::toHostPath(dosName.c_str(), host) == 0 ? host : "";
}

// The settings file in the program's folder: by its DOS name (any case) when
// the folder lies on a drive, else by its host name.
std::string besideProgram(const std::string& folder)
{
    if (folder.empty()) return "";
    const std::string dosDir = dosFolder(folder.c_str());
    if (!dosDir.empty()) return readableFile(dosDir + settingsName) ? hostOf(dosDir + settingsName) : "";
    const std::string path = folder + "/" + settingsName;
    return folder[0] == '/' && readableHostFile(path) ? path : "";
}

// A UTF-8 byte order mark, which editors of today may put first, is no part
// of the first line: kept, it would make that line's key unknown.
void skipByteOrderMark(std::istream& in)
{
    constexpr char mark[] = "\xEF\xBB\xBF";
    const std::streampos begin = in.tellg();
    char start[sizeof mark - 1];
    in.read(start, sizeof start);
    if (in.gcount() == static_cast<std::streamsize>(sizeof start) &&
        std::memcmp(start, mark, sizeof start) == 0)
        return;
    in.clear();
    in.seekg(begin);
}

}  // namespace

const char* findfile(const char* name)
{
    if (current.kpath[0] && readableFile(std::string(current.kpath) + name))
        return found(std::string(current.kpath) + name);
    // With no program directory the bare name is tried, that is, in the current directory.
    if (readableFile(std::string(current.programDir) + name))
        return found(std::string(current.programDir) + name);
    if (const char* hit = dos::searchpath(name)) return found(hit);
    return nullptr;
}

void getConfig(const char* path)
{
    std::string host;
    if (dos::toHostPath(path, host) == 0) readSettingsFile(host);
}

namespace {

// No other user can write the file or its folder, or put another file in its place.
bool writtenOnlyByUs(const struct stat& file, const std::string& folder)
{
    const auto ours = [](const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; };
    struct stat dir {};
    if (!ours(file) || (file.st_mode & (S_IWGRP | S_IWOTH))) return false;
    if (::stat(folder.c_str(), &dir) != 0 || !ours(dir)) return false;
    return !(dir.st_mode & (S_IWGRP | S_IWOTH)) || (dir.st_mode & S_ISVTX);
}

}  // namespace

void readSettingsFile(const std::string& hostPath)
{
    std::error_code error;
    if (hostPath.empty() || !std::filesystem::is_regular_file(hostPath, error)) return;
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    const std::size_t slash = hostPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : hostPath.substr(0, slash);
    // Judged on the file opened, whatever its name leads to by now.
    commandsTrusted = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && writtenOnlyByUs(st, folder);
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in | std::ios::binary);  // closes fd
    std::istream in(&buffer);
    readSettings(in);
    commandsTrusted = true;
}

void readSettings(std::istream& in)
{
    skipByteOrderMark(in);
    // As a DOS text stream reads it (every CR dropped, Ctrl-Z ends the text),
    // in pieces of at most 130 characters, each line end closing one.
    char line[iniLineRoom];
    int length = 0;
    for (std::istreambuf_iterator<char> c(in), end; c != end && *c != '\x1a'; ++c) {
        if (*c == '\r') continue;
        line[length++] = *c;
        if (*c == '\n' || length == iniLineRoom - 1) {
            line[length] = 0;
            parseIniLine(line);
            length = 0;
        }
    }
    if (length > 0) {
        line[length] = 0;
        parseIniLine(line);
    }
}

SettingsPlaces standardSettingsPlaces(const char* programFolder, bool currentFolderAndPath)
{
    SettingsPlaces places;
    // Relative values are to be ignored, so a run in some folder never picks
    // up a file from it.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && config[0] == '/')
        places.userFolder = std::string(config) + "/korvex";
    else if (home && home[0] == '/')
        places.userFolder = std::string(home) + "/.config/korvex";
    places.systemFolder = "/etc/korvex";
    places.programFolder = programFolder ? programFolder : "";
    places.currentFolderAndPath = currentFolderAndPath;
    return places;
}

std::string findSettingsFile(const SettingsPlaces& places)
{
    for (const std::string* folder : {&places.userFolder, &places.systemFolder}) {
        if (folder->empty()) continue;
        const std::string path = *folder + "/" + settingsName;
        if (readableHostFile(path)) return path;
    }
    if (std::string path = besideProgram(places.programFolder); !path.empty()) return path;
    if (places.currentFolderAndPath) {
        if (const char* hit = dos::searchpath(settingsName)) return hostOf(hit);
    }
    return "";
}

void parseIniLine(char* line)
{
    stripcr(line);
    nopad(line, ' ');
    if (!line[0] || line[0] == ';') return;
    // A host path keeps its case (DEFAULTPATH=~/notes/*.txt); the rest of
    // the file is read in capitals, as the DOS view has it.
    const std::string asWritten = line;
    for (char* c = line; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    char* equals = std::strchr(line, '=');
    if (!equals) return;
    *equals = 0;
    char* key = line;
    char* value = equals + 1;
    unpad(key, ' ');
    unlead(value, ' ');
    if (streq(key, "DEFAULTPATH") && !engine::typedAsDosPath(value)) {
        const char* written = asWritten.c_str() + (equals - line) + 1;
        while (*written == ' ') ++written;
        std::memcpy(value, written, std::strlen(value));
    }
    for (const IniKey& k : iniKeys) {
        if (streq(key, k.key)) {
            if (k.keepCase) {
                const char* written = asWritten.c_str() + (equals - line) + 1;
                while (*written == ' ') ++written;
                std::memcpy(value, written, std::strlen(value));
            }
            k.apply(value);
            return;
        }
    }
}

int pgmInitSettings(const char* dir)
{
    return pgmInitSettings(dir, findSettingsFile(standardSettingsPlaces(dir, true)).c_str());
}

int pgmInitSettings(const char* dir, const char* settingsFile)
{
    setProgramDir(dir);
    current.kpath[0] = 0;
    if (settingsFile) readSettingsFile(settingsFile);
    const char* help = findfile("KORVEXW.HLP");
    std::snprintf(current.helpFileName, sizeof current.helpFileName, "%s", help ? help : "KORVEXW.HLP");
    return 0;
}

void engine::setHelpFile(const char* dosName)
{
    std::snprintf(current.helpFileName, sizeof current.helpFileName, "%s", dosName);
}

void engine::setFilesPath(const char* dosFolder)
{
    setDirectory(current.kpath, dosFolder);
}

void engine::setOpenMaximized(bool maximized)
{
    current.openMaximized = maximized ? 1 : 0;
}
