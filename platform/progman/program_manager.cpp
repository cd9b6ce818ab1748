#include "progman/program_manager.h"

#include <utility>
#include <vector>

#include "dos/paths.h"
#include "progman/atomic_file.h"
#include "progman/commands.h"
#include "progman/desktop_entry.h"

namespace kvw::progman {

namespace {

constexpr const char* kIdPrefix = "korvex-";

struct PlannedFile {
    std::string path;
    std::string text;
};

std::string categoryOf(const std::string& groupId)
{
    return "X-" + groupId;
}

// A host path that an Exec key can name as its program, taken literally:
// absolute, UTF-8, no control characters, and no '=' (which the key does
// not allow in a program's path).
bool canBeExecProgram(const std::string& hostPath)
{
    if (hostPath.empty() || hostPath[0] != '/' || !isUtf8(hostPath)) return false;
    for (char c : hostPath)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '=') return false;
    return true;
}

// The title an item without one gets: the file name of its command line.
std::string defaultTitle(const std::string& commandLine)
{
    std::size_t cut = commandLine.find_last_of("\\/:");
    return cut == std::string::npos ? commandLine : commandLine.substr(cut + 1);
}

}  // namespace

HostPathResolver dosHostPathResolver()
{
    return [](std::string_view dosPath) -> std::optional<std::string> {
        std::string path(dosPath);
        std::string host;
        if (dos::toHostPath(path.c_str(), host) != 0) return std::nullopt;
        return host;
    };
}

ProgramManager::ProgramManager(MenuDirs dirs, HostPathResolver resolve)
    : dirs_(std::move(dirs)), resolve_(std::move(resolve))
{}

ProgramManager::Result ProgramManager::execute(std::string_view text)
{
    std::optional<std::vector<Command>> commands = parseCommands(text);
    if (!commands) return Result::BadCommand;

    // Everything is worked out first, so that a text with a command that cannot
    // be carried out changes nothing.
    std::vector<PlannedFile> files;
    std::string groupId = groupId_;
    for (const Command& command : *commands) {
        if (command.kind == Command::CreateGroup) {
            groupId = kIdPrefix + fileIdPart(command.name);
            std::string directoryFile = groupId + ".directory";
            files.push_back({dirs_.desktopDirectories + "/" + directoryFile,
                             directoryEntryText(ansiToUtf8(command.name))});
            files.push_back({dirs_.mergedMenus + "/" + groupId + ".menu",
                             mergedMenuText(groupId, directoryFile, categoryOf(groupId))});
            continue;
        }
        if (groupId.empty()) return Result::BadCommand;
        std::optional<std::string> host = resolve_(command.commandLine);
        if (!host || !canBeExecProgram(*host)) return Result::BadCommand;
        std::string title = command.title.empty() ? defaultTitle(command.commandLine) : command.title;
        files.push_back({dirs_.applications + "/" + groupId + "-" + fileIdPart(title) + ".desktop",
                         applicationEntryText(ansiToUtf8(title), *host, categoryOf(groupId))});
    }

    // The menu file comes after its directory entry, so a desktop that reads
    // the menu while it is being written finds the submenu's name already.
    for (const PlannedFile& file : files)
        if (!writeFileAtomically(file.path, file.text)) return Result::WriteFailed;
    groupId_ = groupId;
    return Result::Done;
}

}  // namespace kvw::progman
