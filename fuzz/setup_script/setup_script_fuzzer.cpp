// SETUP's script, SETUP.INI, over any text: the profile reader looked up as
// the installer does, then the whole script read into the installer's state.
// Every field of that state is a fixed buffer whose end must be kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/drives.h"
#include "setup.h"
#include "support/private_place.h"
#include "windows/profile.h"

namespace {

template <std::size_t N>
bool ended(const char (&text)[N])
{
    return std::memchr(text, 0, N) != nullptr;
}

// A name list: names each ended by a NUL, closed by a second NUL, all within size.
std::vector<std::string> listed(const char* list, int stored, int size)
{
    std::vector<std::string> names;
    FUZZ_CHECK(stored >= 0 && stored < size);
    FUZZ_CHECK(list[stored] == '\0');
    for (int at = 0; at < stored; at += static_cast<int>(names.back().size()) + 1)
        names.emplace_back(list + at);
    return names;
}

// Every section, every key of each and every value, through buffers of a size
// the input chooses, as small as one character.
void lookUpAll(std::string_view text, int size)
{
    std::vector<char> out(static_cast<std::size_t>(size), 'x');
    const std::vector<std::string> sections =
        listed(out.data(), profileLookup(text, nullptr, nullptr, "", out.data(), size), size);
    for (const std::string& section : sections) {
        const std::vector<std::string> keys =
            listed(out.data(), profileLookup(text, section.c_str(), nullptr, "", out.data(), size), size);
        for (const std::string& key : keys) {
            // An empty key would end the list for the installer, which reads it up to the first empty name.
            FUZZ_CHECK(!key.empty());
            const int stored = profileLookup(text, section.c_str(), key.c_str(), "", out.data(), size);
            FUZZ_CHECK(stored >= 0 && stored < size);
            FUZZ_CHECK(std::strlen(out.data()) == static_cast<std::size_t>(stored));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string drive = fuzzing::privatePlace() + "/drive";
    std::filesystem::create_directory(drive);
    if (dos::setDriveTable({{'C', drive}}) != 0) fuzzing::broken("cannot map drive C:");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lookUpAll(text, size > 0 ? 1 + data[0] % 64 : 1);
    lookUpAll(text, 4097);

    fuzzing::writePrivateFile("drive/SETUP.INI", data, size);
    resetSetupState();
    std::strcpy(setupState.scriptPath, "C:\\SETUP.INI");
    readSetupScript();
    readIconList();
    const SetupState& s = setupState;
    FUZZ_CHECK(ended(s.appName) && ended(s.installDir) && ended(s.groupDescription) && ended(s.readMeName));
    for (const FileEntry* f = s.fileList.get(); f; f = f->next.get()) {
        FUZZ_CHECK(ended(f->sourceName) && ended(f->description));
        FUZZ_CHECK(f->sourceName[0] != '\0');
        FUZZ_CHECK(!(f->replaceMode >= 'a' && f->replaceMode <= 'z'));
    }
    for (const IconEntry* i = s.iconList.get(); i; i = i->next.get())
        FUZZ_CHECK(ended(i->title) && ended(i->commandLine));
    resetSetupState();
    return 0;
}
