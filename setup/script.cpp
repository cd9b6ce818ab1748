// Reading SETUP.INI into the program-wide state.
#include <cstring>

#include "dos/error.h"
#include "dos/files.h"
#include "dos/stream.h"
#include "setup.h"
#include "windows/profile.h"
#include "windows/wsprintf.h"

SetupState setupState;

void resetSetupState()
{
    // Assigning a fresh state destroys the entries of both lists, so no pointer to an entry may be
    // kept across this call.
    setupState = SetupState();
}

namespace {

constexpr int LIST_BUFFER = 4097;

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next comma-free run of characters at or after *cursor; empty fields are
// skipped, as strtok does. Returns false when no run is left.
bool nextField(const char*& cursor, const char*& start, size_t& length)
{
    while (*cursor == ',') ++cursor;
    if (*cursor == '\0') return false;
    start = cursor;
    while (*cursor && *cursor != ',') ++cursor;
    length = size_t(cursor - start);
    return true;
}

// Cuts the text to fit and always ends it with a NUL. The capacity must be at least 1, since
// capacity - 1 would wrap at 0.
void copyCut(char* out, size_t capacity, const char* text, size_t length)
{
    if (length > capacity - 1) length = capacity - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

// Walks the links rather than the entries, so an empty list needs no case of its own. Adding at
// the tail keeps the script's order, and the returned reference stays good when more entries
// follow.
template <typename Entry>
Entry& appended(std::unique_ptr<Entry>& head)
{
    std::unique_ptr<Entry>* link = &head;
    while (*link) link = &(*link)->next;
    *link = std::make_unique<Entry>();
    return **link;
}

template <typename Each>
void forEachKey(const char* section, Each each)
{
    char names[LIST_BUFFER];
    // A null key asks for the names of the section's keys, each ended by a NUL, with an empty name
    // after the last one; that empty name ends the loop. The names sit in a local buffer, so the
    // callback is free to read the script again.
    GetPrivateProfileString(section, nullptr, "", names, sizeof names, setupState.scriptPath);
    for (const char* name = names; *name; name += std::strlen(name) + 1) each(name);
}

}  // namespace

// Reads as far as the digits go: "12K" gives 12, and a text without digits gives 0.
int32_t scriptNumber(const char* text)
{
    while (isSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint32_t value = 0;  // wraps like the 32-bit runtime did, never overflows
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + uint32_t(*text - '0');
    // The sign is applied in unsigned arithmetic, where it cannot overflow. "4294967295" comes out
    // as -1, which progressPercent then treats as no usable divisor.
    return int32_t(negative ? 0u - value : value);
}

bool scriptCanBeRead(std::string& cause)
{
    const char* script = setupState.scriptPath;
    if (dos::access(script, 0) != 0) {
        if (dos::doserrno() == dos::Error::fileNotFound) return true;
        cause = std::string("cannot be looked for (") + dos::errorText(dos::doserrno()) + ")";
        return false;
    }
    dos::File* f = dos::fopen(script, "rb");
    if (!f) {
        cause = std::string("cannot be opened (") + dos::errorText(dos::doserrno()) + ")";
        return false;
    }
    char block[4096];
    while (dos::fread(block, 1, sizeof block, f) > 0) {}
    const bool failed = dos::ferror(f) != 0;
    if (failed) cause = std::string("cannot be read whole (") + dos::errorText(dos::doserrno()) + ")";
    dos::fclose(f);
    return !failed;
}

// Needs scriptPath to be set, and adds to the lists without emptying them first.
void readSetupScript()
{
    SetupState& s = setupState;
    const char* script = s.scriptPath;
    GetPrivateProfileString("Application", "Name", "Setup", s.appName, sizeof s.appName, script);
    char space[81];
    GetPrivateProfileString("Application", "SpaceRequired", "1000000", space, sizeof space, script);
    s.spaceRequired = scriptNumber(space);
    GetPrivateProfileString("Application", "Directory", "C:\\", s.installDir, sizeof s.installDir, script);
    size_t length = std::strlen(s.installDir);
    // Later paths are joined with a backslash of their own, so one at the end is taken off here:
    // the default "C:\" is kept as "C:".
    if (length > 0 && s.installDir[length - 1] == '\\') s.installDir[length - 1] = '\0';
    // The application's name is the default here, so it must have been read before.
    GetPrivateProfileString("Application", "Group Description", s.appName, s.groupDescription,
                            sizeof s.groupDescription, script);
    GetPrivateProfileString("Application", "ReadMe", "NOREADME", s.readMeName, sizeof s.readMeName, script);
    forEachKey("Files", [](const char* key) { addFileEntry(key, false); });
    forEachKey("System", [](const char* key) { addFileEntry(key, true); });
}

void addFileEntry(const char* key, bool isSystem)
{
    FileEntry& entry = appended(setupState.fileList);
    copyCut(entry.sourceName, sizeof entry.sourceName, key, std::strlen(key));
    char value[129];
    GetPrivateProfileString(isSystem ? "System" : "Files", key, "", value, sizeof value,
                            setupState.scriptPath);
    entry.isSystem = isSystem ? 1 : 0;

    const char* cursor = value;
    const char* field;
    size_t length;
    // The value reads as description, disk number, replace mode; a field that is missing leaves
    // the entry's initial value. Since empty fields are skipped, later ones move up: in
    // "Editor,,P" the P is read as the disk number, giving 0, and no mode is set.
    if (nextField(cursor, field, length)) copyCut(entry.description, sizeof entry.description, field, length);
    if (nextField(cursor, field, length)) {
        char number[129];
        copyCut(number, sizeof number, field, length);
        entry.diskNumber = int16_t(scriptNumber(number));
    }
    if (nextField(cursor, field, length)) {
        char mode = field[0];
        // Only the first character counts, and it is raised to a capital because decideReplace
        // compares with capitals.
        entry.replaceMode = (mode >= 'a' && mode <= 'z') ? char(mode - 'a' + 'A') : mode;
    }
}

void readIconList()
{
    forEachKey("Icons", [](const char* key) { addIconEntry(key); });
}

void addIconEntry(const char* key)
{
    IconEntry& icon = appended(setupState.iconList);
    GetPrivateProfileString("Icons", key, "", icon.title, sizeof icon.title, setupState.scriptPath);
    // The directory is built into the text now, so installDir must be final before the icons are
    // read. Key EDIT.EXE under C:\APP gives "C:\APP\EDIT.EXE".
    wnsprintf(icon.commandLine, sizeof icon.commandLine, "%s\\%s", setupState.installDir, key);
}

int fileCount()
{
    int n = 0;
    for (const FileEntry* e = setupState.fileList.get(); e; e = e->next.get()) ++n;
    return n;
}
